"""How loud, how bright and how prompt a sound is, measured the way this game's mix is judged.

All functions take float signals at 44100 Hz, full scale = 1.0, shaped (n,) or (n, channels).
Levels are in dBFS, where a full-scale square wave reads 0 dB (so a full-scale sine is -3 dB).

  level (LAeq)   A-weighted RMS: the A curve is applied exactly in the frequency domain, the
                 power averaged over all channels. Effects are measured over their active part,
                 from the first to the last moment their 10 ms envelope is above -40 dBFS;
                 the music over its whole loop, wrapping round as the game plays it.
  in game        the file's level plus the gain the game plays it at: Mix_Volume gets
                 volume * 128 / 255 in whole steps, so effects (200) play at 100/128 and the
                 music (100) at 50/128 of the file's level.
  true peak      highest absolute value after 4x band-limited oversampling (inter-sample peaks
                 that a converter or resampler would reconstruct).
  centroid       the power-weighted mean frequency (Hz) of the spectrum averaged over the active
                 part (Hann frames of 4096, 20 Hz .. 20 kHz): where the sound's energy sits.
                 Weighting by power rather than magnitude keeps a faint hiss from making a
                 deep rumble read as bright.
  lead-in        ms from the file start to the first sample above -40 dBFS, and to the first
                 moment the 10 ms envelope comes within 6 dB of its own maximum.
  loudness       K-weighted, as loudness meters hear it (ITU-R BS.1770, measured by ffmpeg's
                 ebur128 filter, which gives a value every 100 ms): the largest momentary
                 (400 ms) and short-term (3 s) loudness and the integrated (gated) loudness, in
                 LUFS, with the true peak. The K curve counts bass almost in full where the A
                 curve discounts it, so a bass line the A level hardly sees still makes music
                 loud to the ear. An effect is measured with silence around it (0.5 s before,
                 3 s after) so every window that holds it is whole: a noise floor at -100 dBFS,
                 as exact zeros after a sound drive the filter's running sums below zero and
                 its values to "nan"; the music over two loops,
                 its largest momentary and short-term values taken in the second, where every
                 window has the music the game plays before it. The mixer plays a mono effect on
                 both speakers, which a meter counts as 3 LU louder than the mono file read
                 alone: both readings are given ("as played" and "as the file").
The envelope is the RMS over the last 10 ms (causal: it only knows what has already sounded).
"""
import re
import subprocess
import tempfile

import numpy as np

SR = 44100
EFFECT_GAIN = (200 * 128 // 255) / 128.0
MUSIC_GAIN = (100 * 128 // 255) / 128.0
GATE_DBFS = -40.0
ENVELOPE_S = 0.010


def db(x):
    return 20.0 * np.log10(np.maximum(x, 1e-12))


def channels(x):
    x = np.asarray(x, dtype=float)
    return x[:, None] if x.ndim == 1 else x


def a_curve(f):
    """Gain (linear) of the A-weighting curve at frequencies f (Hz); 1.0 at 1 kHz."""
    f2 = np.asarray(f, dtype=float) ** 2
    ra = (12194.0 ** 2 * f2 ** 2) / ((f2 + 20.6 ** 2) * np.sqrt((f2 + 107.7 ** 2) *
                                                                 (f2 + 737.9 ** 2))
                                     * (f2 + 12194.0 ** 2))
    return ra * 10.0 ** (2.0 / 20.0)


def a_weight(x, loop=False):
    """A-weighted copy of x. A loop is filtered round its wrap; anything else is padded with
    silence first, so the filter's ringing at one end does not fold round onto the other."""
    x = channels(x)
    n = len(x)
    size = n if loop else 1 << int(np.ceil(np.log2(2 * n + SR // 10)))
    spec = np.fft.rfft(x, size, axis=0) * a_curve(np.fft.rfftfreq(size, 1.0 / SR))[:, None]
    return np.fft.irfft(spec, size, axis=0)[:n]


def envelope(x, window=ENVELOPE_S):
    """Causal RMS envelope (all channels' power averaged) with one value per sample."""
    power = np.mean(channels(x) ** 2, axis=1)
    w = max(1, int(round(window * SR)))
    c = np.concatenate([[0.0], np.cumsum(power)])
    i = np.arange(1, len(power) + 1)
    return np.sqrt(np.maximum(c[i] - c[np.maximum(i - w, 0)], 0.0) / w)


def active_span(x, gate_dbfs=GATE_DBFS):
    """(start, end) samples of the part whose envelope is above the gate; whole file if none."""
    env = envelope(x)
    above = np.nonzero(env > 10.0 ** (gate_dbfs / 20.0))[0]
    if len(above) == 0:
        return 0, len(env)
    # The causal envelope lags by its window: step the start back so the onset is included.
    return max(0, above[0] - int(ENVELOPE_S * SR)), above[-1] + 1


def laeq(x, loop=False):
    """A-weighted level (dBFS) of the active part of x, or of the whole loop."""
    x = channels(x)
    if loop:
        weighted = a_weight(x, loop=True)
    else:
        a, b = active_span(x)
        weighted = a_weight(x)[a:b]
    return float(10.0 * np.log10(max(np.mean(weighted ** 2), 1e-24)))


def sample_peak(x):
    return float(db(np.abs(x).max()))


def true_peak(x, factor=4, loop=False):
    """Peak after band-limited oversampling by `factor` (zero-padded FFT interpolation); a
    loop is interpolated round its wrap, anything else with silence on both sides."""
    x = channels(x)
    if not loop:
        pad = np.zeros((SR // 20, x.shape[1]))
        x = np.concatenate([pad, x, pad])
    up = np.fft.irfft(np.fft.rfft(x, axis=0), len(x) * factor, axis=0) * factor
    return float(db(np.abs(up).max()))


def centroid(x):
    """Spectral centroid (Hz) of the active part's average power spectrum."""
    x = channels(x)
    a, b = active_span(x)
    part = x[a:b]
    nfft = 4096
    if len(part) < nfft:
        part = np.concatenate([part, np.zeros((nfft - len(part), part.shape[1]))])
    win = np.hanning(nfft)[:, None]
    power = np.zeros(nfft // 2 + 1)
    for start in range(0, len(part) - nfft + 1, nfft // 4):
        power += np.sum(np.abs(np.fft.rfft(part[start:start + nfft] * win, axis=0)) ** 2, axis=1)
    f = np.fft.rfftfreq(nfft, 1.0 / SR)
    band = (f >= 20.0) & (f <= 20000.0)
    return float(np.sum(f[band] * power[band]) / np.sum(power[band]))


def lead_in(x):
    """(ms to the first sample above -40 dBFS, ms until the envelope is within 6 dB of its
    maximum)."""
    x = channels(x)
    loud = np.nonzero(np.abs(x).max(axis=1) > 10.0 ** (GATE_DBFS / 20.0))[0]
    env = envelope(x)
    near = np.nonzero(env >= env.max() * 10.0 ** (-6.0 / 20.0))[0]
    first = loud[0] if len(loud) else len(x)
    return 1000.0 * first / SR, 1000.0 * near[0] / SR


def ebur128(x, loop=False):
    """K-weighted loudness of a signal (mono or stereo, see loudness above), through ffmpeg:
    {"momentary", "short_term", "integrated", "true_peak"} in LUFS and dBFS."""
    x = channels(x)
    if loop:
        signal, first = np.concatenate([x, x]), len(x) / SR
    else:
        silence = np.zeros((SR // 2, x.shape[1]))
        signal = np.concatenate([silence, x, np.zeros((3 * SR, x.shape[1]))])
        floor = 10.0 ** (-100.0 / 20.0)
        signal += np.random.default_rng(1770).uniform(-floor, floor, signal.shape)
        first = 0.0
    with tempfile.NamedTemporaryFile(suffix=".f32") as raw:
        signal.astype("<f4").tofile(raw.name)
        log = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-f", "f32le", "-ar", str(SR),
                              "-ac", str(x.shape[1]), "-i", raw.name, "-af",
                              "ebur128=peak=true:framelog=info", "-f", "null", "-"],
                             check=True, capture_output=True, text=True).stderr
    frames = re.findall(r"t: *([\d.]+) .*? M: *(-?[\d.]+|-inf) S: *(-?[\d.]+|-inf)", log)
    later = [(float(m), float(s)) for t, m, s in frames if float(t) >= first]
    summary = log[log.rindex("Summary:"):]
    return {"momentary": max(m for m, _ in later), "short_term": max(s for _, s in later),
            "integrated": float(re.search(r"I: *(-?[\d.]+) LUFS", summary).group(1)),
            "true_peak": float(re.search(r"Peak: *(-?[\d.]+|-inf) dBFS", summary).group(1))}


def measure(x, gain, loop=False):
    """Everything the table prints about one sound, as a dict."""
    x = channels(x)
    level = laeq(x, loop=loop)
    first, near = lead_in(x)
    a, b = (0, len(x)) if loop else active_span(x)
    played = ebur128(x * gain, loop=loop)
    alone = file_channels(x)
    as_file = played if alone.shape[1] == x.shape[1] else ebur128(alone * gain, loop=loop)
    return {"peak": sample_peak(x), "true_peak": true_peak(x, loop=loop),
            "laeq": level, "game": level + float(db(gain)), "centroid": centroid(x),
            "first_ms": first, "near_ms": near, "seconds": len(x) / SR,
            "active_s": (b - a) / SR, "k": played, "k_file": as_file}


def file_channels(x):
    """The decoded signal as its file holds it: one channel when both are the same."""
    x = channels(x)
    return x[:, :1] if x.shape[1] == 2 and np.array_equal(x[:, 0], x[:, 1]) else x

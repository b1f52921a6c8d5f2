"""Small signal helpers shared by the sound generators (numpy only, 44100 Hz, float signals).

Nothing here uses randomness on its own: every noise source takes the caller's generator, so a
generator script that seeds its own numpy Generator gives the same bytes on every run.
"""
import os
import wave

import numpy as np

SR = 44100

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OTO = os.path.join(ROOT, "data", "oto")


def seconds(duration):
    """Time axis in seconds for a sound of `duration` seconds."""
    return np.arange(int(round(duration * SR))) / SR


def phase_of(freq):
    """Running phase (radians) of an oscillator whose frequency in Hz changes per sample."""
    return 2.0 * np.pi * np.cumsum(freq) / SR


def band_filter(x, low=None, high=None, order=2):
    """Zero-phase Butterworth-shaped band filter done in the frequency domain.

    Meant for stationary noise that is shaped *before* an envelope is applied, so the
    circular wrap of the FFT is inaudible.
    """
    n = len(x)
    spec = np.fft.rfft(x)
    f = np.fft.rfftfreq(n, 1.0 / SR)
    gain = np.ones_like(f)
    if high is not None:
        gain /= np.sqrt(1.0 + (f / high) ** (2 * order))
    if low is not None:
        ratio = (f / low) ** (2 * order)
        gain *= np.sqrt(ratio / (1.0 + ratio))
    return np.fft.irfft(spec * gain, n)


def svf(x, cutoff, q=0.707, mode="bp"):
    """State-variable filter whose cutoff (Hz, scalar or one value per sample) may move.

    Used for swishes and sweeps, where the filter has to glide while the sound plays.
    """
    n = len(x)
    fc = np.broadcast_to(np.asarray(cutoff, dtype=float), (n,))
    g = np.tan(np.pi * np.clip(fc, 10.0, SR * 0.45) / SR)
    k = 1.0 / q
    a1 = 1.0 / (1.0 + g * (g + k))
    a2 = g * a1
    a3 = g * a2
    out = np.empty(n)
    ic1 = ic2 = 0.0
    xs, a1s, a2s, a3s = x.tolist(), a1.tolist(), a2.tolist(), a3.tolist()
    for i in range(n):
        v3 = xs[i] - ic2
        v1 = a1s[i] * ic1 + a2s[i] * v3
        v2 = ic2 + a2s[i] * ic1 + a3s[i] * v3
        ic1 = 2.0 * v1 - ic1
        ic2 = 2.0 * v2 - ic2
        if mode == "bp":
            out[i] = v1
        elif mode == "lp":
            out[i] = v2
        else:
            out[i] = xs[i] - k * v1 - v2
    return out


def smooth_noise(rng, n, rate):
    """Slowly wandering noise in -1..1 with about `rate` changes per second (for wobble/AM)."""
    points = max(4, int(n / SR * rate) + 4)
    knots = rng.uniform(-1.0, 1.0, points)
    pos = np.arange(n) / n * (points - 3) + 1
    i = pos.astype(int)
    frac = pos - i
    # Cosine interpolation between random knots: smooth, no corners.
    w = (1.0 - np.cos(np.pi * frac)) / 2.0
    return knots[i] * (1.0 - w) + knots[i + 1] * w


def exp_env(t, tau):
    """Exponential decay with time constant `tau` seconds."""
    return np.exp(-t / tau)


def attack(t, length):
    """Raised-cosine rise over `length` seconds, 1 afterwards."""
    r = np.clip(t / length, 0.0, 1.0)
    return 0.5 - 0.5 * np.cos(np.pi * r)


def fade_edges(x, fade_in=0.002, fade_out=0.02):
    """Short raised-cosine fades at both ends so no sound starts or stops with a click."""
    x = np.array(x, dtype=float, copy=True)
    n = x.shape[0]
    nin = max(1, int(fade_in * SR))
    nout = max(1, int(fade_out * SR))
    ramp_in = 0.5 - 0.5 * np.cos(np.pi * np.arange(nin) / nin)
    ramp_out = 0.5 + 0.5 * np.cos(np.pi * (np.arange(nout) + 1) / nout)
    if x.ndim == 2:
        ramp_in, ramp_out = ramp_in[:, None], ramp_out[:, None]
    x[:nin] *= ramp_in
    x[n - nout:] *= ramp_out
    return x


def limiter_gain(x, ceiling_dbfs, lookahead=0.0015, release=0.06, loop=False):
    """Gain, one value per sample, that holds the peaks of x (mono or (n, channels)) at or under
    `ceiling_dbfs`, for mastering.

    Works like a look-ahead peak limiter run offline: the gain glides down in a straight line
    over the `lookahead` before each peak that needs it (no distortion from a sudden step) and
    recovers exponentially with time constant `release`. Where nothing is over the ceiling the
    gain is exactly 1. With `loop` the signal is treated as endlessly repeating, so the gain at
    the end leads into the gain at the start just as the sound does.
    """
    x = np.asarray(x, dtype=float)
    peak = np.abs(x) if x.ndim == 1 else np.abs(x).max(axis=1)
    ceiling = 10.0 ** (ceiling_dbfs / 20.0)
    need = np.clip(1.0 - ceiling / np.maximum(peak, 1e-12), 0.0, None)  # gain reduction
    n = len(need)
    if loop:
        need = np.tile(need, 3)
    span = max(1, int(round(lookahead * SR)))
    # Hold each reduction for the look-ahead before its peak...
    held = need.copy()
    for d in range(1, span + 1):
        np.maximum(held[:-d], need[d:], out=held[:-d])
    # ...let it die away exponentially afterwards (the running maximum, in the log domain, of
    # each earlier reduction decayed by the time since)...
    rate = 1.0 / (release * SR)
    with np.errstate(divide="ignore"):
        logs = np.log(held) + np.arange(len(held)) * rate
    decayed = np.exp(np.maximum.accumulate(logs) - np.arange(len(held)) * rate)
    # ...and smooth it with a moving average as long as the look-ahead: the reduction then
    # ramps in a straight line and still covers every peak in full.
    c = np.concatenate([np.zeros(span + 1), np.cumsum(decayed)])
    smooth = (c[span + 1:] - c[:-span - 1]) / (span + 1)
    gain = 1.0 - smooth
    return gain[n:2 * n] if loop else gain


def pan(mono, position):
    """Constant-power pan: position -1 (left) .. 1 (right); returns (n, 2)."""
    angle = (np.asarray(position) + 1.0) * np.pi / 4.0
    return np.stack([mono * np.cos(angle), mono * np.sin(angle)], axis=-1)


def to_int16(x):
    """Float -1..1 to 16-bit samples (rounded, clipped; callers normalise below full scale)."""
    return np.clip(np.round(x * 32767.0), -32768, 32767).astype("<i2")


def write_wav(path, x):
    """16-bit PCM WAV, mono for a 1-D signal, stereo for an (n, 2) signal."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    channels = 1 if x.ndim == 1 else x.shape[1]
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(to_int16(x).tobytes())

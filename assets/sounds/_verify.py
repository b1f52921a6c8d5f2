"""Checks the generated sounds as the game will hear them and draws pictures of them.

Builds _check.c, decodes every effect and the music through SDL2_mixer (Mix_LoadWAV on a
44100 Hz s16 stereo device), then checks and prints:
  - every file loads; each effect is 0.2..3 s, peaks near -3 dBFS, starts and ends near silence;
  - the countdown notes are do (523.25 Hz) and so (783.99 Hz);
  - the music's decoded length equals the tune's loop period exactly, its peak sits between
    -1 and -3 dBFS with no clipped samples, and the loop join (last frame -> first frame)
    steps no more than ordinary neighbouring samples do.
Writes waveform + spectrogram PNGs to /tmp/oto_*.png. Exits non-zero if any check fails.
Not part of the build: run /usr/bin/python3 assets/sounds/_verify.py after assets/build.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFont

sys.dont_write_bytecode = True
from _dsp import OTO, SR
import effects
import music

HERE = os.path.dirname(os.path.abspath(__file__))
LABEL_FONT = "/usr/share/fonts/opentype/mplus/Mplus1-Bold.otf"
failures = []


def check(ok, what):
    print(("  ok   " if ok else "  FAIL ") + what)
    if not ok:
        failures.append(what)


def decode_all(paths):
    """Decode each file with SDL2_mixer; returns {path: float array (n, 2)}."""
    tmp = tempfile.mkdtemp(prefix="oto_check_")
    exe = os.path.join(tmp, "check")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2", "SDL2_mixer"],
                           check=True, capture_output=True, text=True).stdout.split()
    subprocess.run(["gcc", "-O2", os.path.join(HERE, "_check.c"), "-o", exe] + flags, check=True)
    args, raws = [exe], []
    for i, p in enumerate(paths):
        raws.append(os.path.join(tmp, f"{i}.raw"))
        args += [p, raws[-1]]
    subprocess.run(args, check=True)
    return {p: np.fromfile(r, dtype="<i2").reshape(-1, 2).astype(float) / 32768.0
            for p, r in zip(paths, raws)}


def db(x):
    return 20 * np.log10(max(x, 1e-12))


def picture(x, path, title_seconds):
    """Waveform (top) over a log-magnitude spectrogram (0..11 kHz, bottom) of a stereo signal."""
    mono = x.mean(axis=1)
    width, wave_h, spec_h = 1200, 160, 300
    img = Image.new("RGB", (width, wave_h + spec_h), (16, 16, 24))
    d = ImageDraw.Draw(img)
    cols = np.array_split(np.arange(len(mono)), width)
    for c, idx in enumerate(cols):
        for ch, colour in ((0, (120, 200, 255)), (1, (255, 170, 120))):
            seg = x[idx, ch]
            lo, hi = seg.min(), seg.max()
            d.line([(c, wave_h / 2 - hi * wave_h / 2), (c, wave_h / 2 - lo * wave_h / 2)],
                   fill=colour)
    d.line([(0, wave_h / 2 - 0.708 * wave_h / 2), (width, wave_h / 2 - 0.708 * wave_h / 2)],
           fill=(90, 90, 90))
    nfft = 2048
    hop = max(1, (len(mono) - nfft) // width)
    win = np.hanning(nfft)
    frames = [mono[i * hop:i * hop + nfft] for i in range(width)]
    frames = [np.pad(f, (0, nfft - len(f))) * win for f in frames]
    mag = np.abs(np.fft.rfft(np.array(frames), axis=1))[:, :nfft // 4]  # 0..11 kHz
    level = 20 * np.log10(mag + 1e-9)
    level = np.clip((level - (level.max() - 90)) / 90, 0, 1)
    rows = np.linspace(0, level.shape[1] - 1, spec_h).astype(int)[::-1]
    spec = level[:, rows].T
    rgb = np.stack([spec ** 0.8 * 255, spec ** 1.6 * 230, (spec ** 0.5) * 120 + spec ** 3 * 135],
                   -1)
    img.paste(Image.fromarray(rgb.astype(np.uint8)), (0, wave_h))
    label = f"{os.path.basename(path)}  {title_seconds:.2f} s"
    if os.path.exists(LABEL_FONT):  # Japanese file names need a Japanese font
        d.text((4, 4), label, fill=(255, 255, 255), font=ImageFont.truetype(LABEL_FONT, 14))
    img.save(path)


def dominant_hz(x):
    mono = x.mean(axis=1)[: int(0.3 * SR)]
    spec = np.abs(np.fft.rfft(mono * np.hanning(len(mono)), 1 << 20))
    k = int(np.argmax(spec))
    # Parabolic interpolation of the peak bin.
    a, b, c = np.log(spec[k - 1:k + 2])
    return (k + 0.5 * (a - c) / (a - 2 * b + c)) * SR / (1 << 20)


def main():
    se_paths = [os.path.join(OTO, "se", name) for name, _, _ in effects.EFFECTS]
    mp3 = os.path.join(OTO, "piano.mp3")
    decoded = decode_all(se_paths + [mp3])

    print("effects:")
    for path in se_paths:
        x = decoded[path]
        name = os.path.basename(path)
        seconds = len(x) / SR
        peak = db(np.abs(x).max())
        edge = max(np.abs(x[:3]).max(), np.abs(x[-3:]).max())
        print(f"  {name:16s} {seconds:5.2f} s  peak {peak:6.2f} dBFS  "
              f"rms {db(np.sqrt(np.mean(x ** 2))):6.1f} dBFS  edges {edge:.4f}")
        check(0.2 <= seconds <= 3.0, f"{name} length {seconds:.2f} s")
        check(-3.6 <= peak <= -2.4, f"{name} peak {peak:.2f} dBFS")
        check(edge < 0.01, f"{name} starts and ends near silence")
        picture(x, f"/tmp/oto_{os.path.splitext(name)[0]}.png", seconds)
    for name, hz in (("SE_\u30c9.wav", 523.25), ("SE_\u30bd.wav", 783.99)):
        got = dominant_hz(decoded[os.path.join(OTO, "se", name)])
        check(abs(got - hz) < 0.5, f"{name} sounds at {got:.2f} Hz (want {hz})")

    print("music:")
    x = decoded[mp3]
    period = music.loop_samples(music.load_tune())
    size = os.path.getsize(mp3)
    print(f"  decoded {len(x)} frames, loop period {period} frames "
          f"({period / SR:.3f} s), file {size / 1e6:.3f} MB")
    check(len(x) == period, "decoded length equals the loop period")
    check(size < 1.5e6, "mp3 under 1.5 MB")
    peak = np.abs(x).max()
    clipped = int(np.sum(np.abs(x) >= 32767 / 32768.0))
    print(f"  peak {db(peak):.2f} dBFS, rms {db(np.sqrt(np.mean(x ** 2))):.1f} dBFS, "
          f"clipped samples {clipped}")
    check(-3.0 <= db(peak) <= -1.0, "music peak between -1 and -3 dBFS")
    check(clipped == 0, "no clipped samples")
    steps = np.abs(np.diff(x, axis=0))
    typical = np.percentile(steps, 99.0)
    join = np.abs(x[0] - x[-1])
    # Second differences catch a kink (a sudden change of slope) that a plain step misses.
    curve = np.abs(np.diff(x, n=2, axis=0))
    wrapped = np.concatenate([x[-2:], x[:2]])
    join_curve = np.abs(np.diff(wrapped, n=2, axis=0)).max()
    print(f"  join step L {join[0]:.5f} R {join[1]:.5f}; median step {np.median(steps):.5f}, "
          f"99th percentile {typical:.5f}, max {steps.max():.5f}")
    print(f"  join curvature {join_curve:.5f}; 99th percentile {np.percentile(curve, 99):.5f}")
    check(join.max() <= typical, "join step no larger than the 99th percentile step")
    check(join_curve <= np.percentile(curve, 99), "join curvature within the usual range")
    around = np.concatenate([x[-SR // 2:], x[:SR // 2]])
    picture(around, "/tmp/oto_piano_join.png", 1.0)
    # The wrap heard in the game (end of the file, then its start) must be the same music as
    # the unbroken performance across the boundary between the two rendered passes: any gap,
    # offset or missing tail there shows up as a large difference.
    both = music.performance(music.load_tune())
    half = SR // 4
    want = both[period - half:period + half]
    err = around[SR // 2 - half:SR // 2 + half] - want
    snr_join = db(np.sqrt(np.mean(want ** 2)) / np.sqrt(np.mean(err ** 2)))
    whole = both[period:2 * period]
    snr_all = db(np.sqrt(np.mean(whole ** 2)) / np.sqrt(np.mean((x - whole) ** 2)))
    print(f"  decoded vs. unbroken performance: {snr_all:.1f} dB SNR over the loop, "
          f"{snr_join:.1f} dB over the 0.5 s around the join")
    print(f"  the unbroken performance steps by L {abs(both[period, 0] - both[period - 1, 0]):.5f} "
          f"R {abs(both[period, 1] - both[period - 1, 1]):.5f} at that moment")
    check(snr_join > 20.0, "the wrap matches the unbroken performance (SNR > 20 dB)")
    check(snr_join > snr_all - 6.0, "the join is no worse than the rest of the file")
    window = SR // 100  # 10 ms
    quiet = min(np.sqrt(np.mean(around[i:i + window] ** 2))
                for i in range(SR // 2 - 5 * window, SR // 2 + 5 * window, window))
    print(f"  quietest 10 ms within 50 ms of the join: {db(quiet):.1f} dBFS")
    check(db(quiet) > -45.0, "no silent gap at the join")
    picture(x, "/tmp/oto_piano.png", len(x) / SR)
    picture(x[: 8 * SR], "/tmp/oto_piano_start.png", 8.0)

    print("all checks passed" if not failures else f"{len(failures)} check(s) FAILED")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

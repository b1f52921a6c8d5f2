"""Checks the generated sounds as the game will hear them and draws pictures of them.

Builds _check.c, decodes every effect and the music through SDL2_mixer (Mix_LoadWAV on a
44100 Hz s16 stereo device), then prints the sound table: each file's peak and, at the game's
volumes, its true peak, K-weighted loudness (largest momentary and short-term, integrated; by
ffmpeg's ebur128 filter), A-weighted level, spectral centroid, lead-in and length (see
_levels.py for how each is measured), and how far each effect stands over the music; and checks:
  - every file loads; each effect is 0.2..3 s, starts and ends near silence, and peaks at
    -6 dBFS or lower (sample and true peak), so two effects played together stay clear of
    full scale;
  - the countdown notes are do (523.25 Hz) and so (783.99 Hz);
  - the mix: in the game every effect heard over the music (jump, slide, hit, heal, the two
    countdown notes) has its loudest moment (K-weighted momentary) at least 6 LU over the
    music's integrated loudness and over the music's own loudest moment, as played and as the
    mono file alone, and the music stays within 13 LU of the quietest of them; the hit is the
    loudest (A-weighted, by 1 dB or more) and the brightest of the run's sounds; the goal's
    stinger is bright and starts at once; the cheering sounds from its first 5 ms and is within
    6 dB of its loudest within 20 ms;
  - the music's decoded length equals the tune's loop period exactly, it peaks at or under
    -1 dBFS (true peak -0.5) with no clipped samples, and the loop join (last frame -> first
    frame) steps no more than ordinary neighbouring samples do.
Writes waveform + spectrogram PNGs to /tmp/oto_*.png, and /tmp/oto_levels.png (every effect's
envelope in the game against the music's level). Exits non-zero if any check fails.
Not part of the build: run /usr/bin/python3 assets/sounds/_verify.py after the generators.
  --data DIR   measure the files under DIR (laid out like data/oto) instead, e.g. an older copy
               to compare with.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFont

sys.dont_write_bytecode = True
from _dsp import OTO, SR
import _levels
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


# Roles in the mix. The run's sounds are the ones the hit has to stand out from; the music
# plays under those of them heard while running (the pause stops it, the goal's stinger replaces
# it, the cheering comes after it has stopped).
JUMP, SLIDE, HIT, PAUSE, HEAL = "janp.wav", "mawa.wav", "tdamage.wav", "tomar.wav", "aito.wav"
GOAL, CHEER = "SE_\u96f7.wav", "SE_Kansei.wav"
DO, SO = "SE_\u30c9.wav", "SE_\u30bd.wav"
RUN = (JUMP, SLIDE, HIT, PAUSE, HEAL, DO, SO)
OVER_MUSIC = (JUMP, SLIDE, HIT, HEAL, DO, SO)
EFFECT_PEAK_DBFS = -6.0
# Each effect over the music, K-weighted: its loudest moment at least 6 LU over the music's
# integrated loudness and over the music's own loudest moment; and the music no further than
# 13 LU under the quietest of them, so it is still there to be heard.
OVER_MUSIC_LU = 6.0
MUSIC_PRESENT_LU = 13.0
HIT_MARGIN_DB = 1.0


def table(rows, music_row):
    """Prints one line per sound as the game plays it, the music last: the file's peak, then
    in the game the true peak, the K-weighted loudness (largest momentary and short-term,
    integrated), the A-weighted level, the brightness, the lead-in and the length; for an
    effect, how far its largest momentary loudness stands over the music's integrated and over
    the music's largest momentary loudness, as played and, for a mono effect, as the file."""
    music = music_row["k"]
    print(f"  {'':16s} {'file':>6s} | {'in the game (as played)':^39s} | {'':6s} "
          f"{'lead-in':^13s} {'':6s} | {'M max over music':^27s}")
    print(f"  {'sound':16s} {'peak':>6s} | {'t.peak':>6s} {'M max':>6s} {'S max':>6s} "
          f"{'I':>6s} {'LAeq':>6s} | {'centr.':>6s} {'-40dB':>6s} {'-6dB':>6s} {'length':>6s} | "
          f"{'I':>6s} {'M max':>6s} {'file:I':>6s} {'M max':>6s}")
    print(f"  {'':16s} {'dBFS':>6s} | {'dBFS':>6s} {'LUFS':>6s} {'LUFS':>6s} {'LUFS':>6s} "
          f"{'dBFS':>6s} | {'Hz':>6s} {'ms':>6s} {'ms':>6s} {'s':>6s} | {'LU':>6s} {'LU':>6s} "
          f"{'LU':>6s} {'LU':>6s}")
    for name, m in list(rows.items()) + [("piano.mp3", music_row)]:
        k = m["k"]
        over = "" if name == "piano.mp3" else " ".join(
            f"{reading['momentary'] - music[key]:+6.1f}" for reading in (k, m["k_file"])
            for key in ("integrated", "momentary"))
        print(f"  {name:16s} {m['peak']:6.2f} | {k['true_peak']:6.1f} {k['momentary']:6.1f} "
              f"{k['short_term']:6.1f} {k['integrated']:6.1f} {m['game']:6.1f} | "
              f"{m['centroid']:6.0f} {m['first_ms']:6.1f} {m['near_ms']:6.1f} {m['seconds']:6.2f} | "
              f"{over}")


def level_picture(decoded, names, music_game, path):
    """Each effect's 10 ms envelope as heard in the game (dB, first 1.2 s) against the music's
    level in the game: a quick look at which sound leads the mix and how fast each one starts."""
    width, height, top, bottom = 1200, 520, -6.0, -50.0
    img = Image.new("RGB", (width, height), (16, 16, 24))
    d = ImageDraw.Draw(img)
    font = ImageFont.truetype(LABEL_FONT, 13) if os.path.exists(LABEL_FONT) else None

    def y_of(level):
        return (top - level) / (top - bottom) * height

    for level in range(-10, -50, -10):
        d.line([(0, y_of(level)), (width, y_of(level))], fill=(50, 50, 60))
        d.text((2, y_of(level) + 1), f"{level} dB", fill=(120, 120, 130), font=font)
    for ms in range(100, 1200, 100):
        d.line([(ms, 0), (ms, height)], fill=(40, 40, 50))
    d.line([(0, y_of(music_game)), (width, y_of(music_game))], fill=(255, 255, 255), width=2)
    d.text((width - 170, y_of(music_game) - 16), "music (LAeq in game)", fill=(255, 255, 255),
           font=font)
    colours = [(255, 90, 90), (255, 170, 60), (255, 255, 90), (120, 230, 120), (90, 200, 255),
               (140, 140, 255), (230, 120, 255), (255, 150, 200), (180, 180, 180)]
    for i, name in enumerate(names):
        x = decoded[name] * _levels.EFFECT_GAIN
        env = _levels.db(_levels.envelope(_levels.a_weight(x)))
        ms = np.arange(min(len(env), int(1.2 * SR))) * 1000 // SR
        pts = [(int(m), y_of(max(env[int(m * SR / 1000)], bottom))) for m in np.unique(ms)]
        d.line(pts, fill=colours[i % len(colours)], width=2 if name == HIT else 1)
        d.text((width - 170, 10 + 16 * i), name, fill=colours[i % len(colours)], font=font)
    img.save(path)


def main():
    args = sys.argv[1:]
    oto = args[args.index("--data") + 1] if "--data" in args else OTO
    se_paths = [os.path.join(oto, "se", name) for name, *_ in effects.EFFECTS]
    mp3 = os.path.join(oto, "piano.mp3")
    decoded = decode_all(se_paths + [mp3])
    names = [os.path.basename(p) for p in se_paths]
    by_name = {os.path.basename(p): decoded[p] for p in se_paths}

    print("effects:")
    for path in se_paths:
        x = decoded[path]
        name = os.path.basename(path)
        seconds = len(x) / SR
        edge = max(np.abs(x[:3]).max(), np.abs(x[-3:]).max())
        check(0.2 <= seconds <= 3.0, f"{name} length {seconds:.2f} s")
        check(edge < 0.01, f"{name} starts and ends near silence (edges {edge:.4f})")
        picture(x, f"/tmp/oto_{os.path.splitext(name)[0]}.png", seconds)
    for name, hz in ((DO, 523.25), (SO, 783.99)):
        got = dominant_hz(by_name[name])
        check(abs(got - hz) < 0.5, f"{name} sounds at {got:.2f} Hz (want {hz})")

    print("levels in the game (effects x 100/128, music x 50/128): K-weighted loudness by ffmpeg's "
          "ebur128 (M momentary, S short-term, I integrated); LAeq A-weighted, effects over their "
          "part above -40 dBFS, the music over its loop:")
    rows = {name: _levels.measure(by_name[name], _levels.EFFECT_GAIN) for name in names}
    music_row = _levels.measure(decoded[mp3], _levels.MUSIC_GAIN, loop=True)
    table(rows, music_row)
    level_picture(by_name, names, music_row["game"], "/tmp/oto_levels.png")

    print("mix:")
    for name in names:
        m = rows[name]
        check(m["peak"] <= EFFECT_PEAK_DBFS and m["true_peak"] <= EFFECT_PEAK_DBFS,
              f"{name} peaks at or under {EFFECT_PEAK_DBFS:.0f} dBFS "
              f"(sample {m['peak']:.2f}, true {m['true_peak']:.2f})")
    music_peak = 10.0 ** (music_row["peak"] / 20.0) * _levels.MUSIC_GAIN
    for a, b in ((JUMP, HIT), (SLIDE, HIT)):
        both = sum(10.0 ** (rows[x]["true_peak"] / 20.0) for x in (a, b)) * _levels.EFFECT_GAIN
        print(f"  {a} + {b} with their peaks lined up: {db(both):.2f} dBFS in the game, "
              f"{db(both + music_peak):.2f} dBFS with the music's peak as well")
        check(both < 1.0, f"{a} + {b} together stay under full scale in the game")
    bed = music_row["k"]  # the music, K-weighted
    for name in OVER_MUSIC:
        for how, reading in (("as played", rows[name]["k"]), ("as the file", rows[name]["k_file"])):
            loudest = reading["momentary"]
            check(loudest >= bed["integrated"] + OVER_MUSIC_LU and loudest > bed["momentary"],
                  f"{name} {how}: loudest moment {loudest:.1f} LUFS, "
                  f"{loudest - bed['integrated']:+.1f} LU over the music's integrated "
                  f"(want +{OVER_MUSIC_LU:.0f} or more), {loudest - bed['momentary']:+.1f} LU over "
                  f"its loudest moment (want above)")
    quietest = min(rows[name]["k"]["momentary"] for name in OVER_MUSIC)
    check(quietest - bed["integrated"] <= MUSIC_PRESENT_LU,
          f"the music ({bed['integrated']:.1f} LUFS) within {MUSIC_PRESENT_LU:.0f} LU of the "
          f"quietest effect over it ({quietest:.1f} LUFS)")
    hit = rows[HIT]
    for name in RUN:
        if name == HIT:
            continue
        m = rows[name]
        check(hit["game"] >= m["game"] + HIT_MARGIN_DB,
              f"the hit ({hit['game']:.1f}) at least {HIT_MARGIN_DB:.0f} dB louder than "
              f"{name} ({m['game']:.1f})")
        check(hit["centroid"] > m["centroid"],
              f"the hit ({hit['centroid']:.0f} Hz) brighter than {name} ({m['centroid']:.0f} Hz)")
    goal = rows[GOAL]
    check(goal["centroid"] >= 1500.0, f"the goal's stinger is bright (centroid "
          f"{goal['centroid']:.0f} Hz, want 1500 or more)")
    check(goal["near_ms"] <= 20.0, f"the goal's stinger is within 6 dB of its loudest after "
          f"{goal['near_ms']:.1f} ms (want 20 or less)")
    cheer = rows[CHEER]
    check(cheer["first_ms"] <= 5.0, f"the cheering sounds after {cheer['first_ms']:.1f} ms "
          f"(want 5 or less)")
    check(cheer["near_ms"] <= 20.0, f"the cheering is within 6 dB of its loudest after "
          f"{cheer['near_ms']:.1f} ms (want 20 or less)")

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
    print(f"  peak {db(peak):.2f} dBFS, true peak {music_row['true_peak']:.2f} dBFS, "
          f"rms {db(np.sqrt(np.mean(x ** 2))):.1f} dBFS, clipped samples {clipped}")
    check(db(peak) <= -1.0, "music peak at or under -1 dBFS")
    check(music_row["true_peak"] <= -0.5, "music true peak at or under -0.5 dBFS")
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

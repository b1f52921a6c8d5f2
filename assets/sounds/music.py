"""Plays piano_tune.txt on a synthesised piano and writes the looping stage music
data/oto/piano.mp3 (44100 Hz stereo, 192 kbit/s CBR through the `lame` command).

The game plays the file with the loop flag, so the end has to flow into the start. The whole
tune is rendered twice in a row and exactly one loop period is kept from the middle: the notes
and room echo still ringing at the end of the first pass are then already sounding at the start
of the kept copy, just as they will be when the game wraps round. lame stores the encoder delay
and padding in its header, and the decoder uses them to trim the file back to exactly that many
samples.

Run: /usr/bin/python3 assets/sounds/music.py      (needs the Debian packages `lame` and `ffmpeg`)
"""
import os
import re
import subprocess
import sys
import tempfile

import numpy as np

sys.dont_write_bytecode = True
from _dsp import SR, OTO, attack, band_filter, limiter_gain, write_wav
import _levels

HERE = os.path.dirname(os.path.abspath(__file__))
TUNE = os.path.join(HERE, "piano_tune.txt")
OUT = os.path.join(OTO, "piano.mp3")

STEPS_PER_BAR = 8  # eighth notes in a 4/4 bar
# Mastering. The game plays the music at 50/128 and the effects at 100/128. To the ear, and on
# the K-weighted loudness meters judge by, the stride bass counts nearly in full (the A curve
# that the effects are levelled by discounts it), so the music is mastered by its K-weighted
# loudness as the game plays it: there it sits more than 6 LU under the loudest moment of every
# effect of a run, and its own loudest moments stay under theirs (see _verify.py). A gentle low
# shelf takes some weight off the left hand's octaves so the tune stays light under the effects.
# The limiter only guards the ceiling, which leaves room for the encoder's small overshoots.
LOUDNESS_IN_GAME_LUFS = -31.0  # integrated, over the loop, at the game's music volume
SHELF_HZ, SHELF_DB = 140.0, -3.0
PEAK_DBFS = -2.0
DYNAMICS = {"p": 0.45, "mp": 0.58, "mf": 0.72, "f": 0.86}
NOTE_RE = re.compile(r"^([A-G])([#b]?)(-?\d)$")
SEMITONE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


class TuneError(ValueError):
    pass


def midi_of(name):
    """'C4' -> 60 (middle C), 'F#4' -> 66, 'Bb3' -> 58."""
    m = NOTE_RE.match(name)
    if not m:
        raise TuneError(f"not a note: {name!r}")
    letter, accidental, octave = m.groups()
    return 12 * (int(octave) + 1) + SEMITONE[letter] + {"": 0, "#": 1, "b": -1}[accidental]


def load_tune(path=TUNE):
    """Reads the tune file into (tempo, bars); each bar is a dict with the marks and hands."""
    tempo, bars = None, []
    with open(path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):  # '#' also means sharp, so only whole lines
                continue
            where = f"{os.path.basename(path)}:{lineno}"
            if line.startswith("tempo"):
                tempo = float(line.split()[1])
                continue
            fields = [x.strip() for x in line.split("|")]
            if len(fields) != 4:
                raise TuneError(f"{where}: want 'bar | chord marks | right | left'")
            number, head, right, left = fields
            if int(number) != len(bars) + 1:
                raise TuneError(f"{where}: bar {number} out of order")
            words = head.split()
            bar = {"pedal": "ped" in words,
                   "dynamic": next((w for w in words if w in DYNAMICS), None),
                   "hands": (right.split(), left.split())}
            for hand in bar["hands"]:
                if len(hand) != STEPS_PER_BAR:
                    raise TuneError(f"{where}: a hand has {len(hand)} steps, want "
                                    f"{STEPS_PER_BAR}")
            bars.append(bar)
    if tempo is None or not bars:
        raise TuneError(f"{path}: no tempo or no bars")
    return tempo, bars


def sample_at(tempo, sixteenths):
    """Sample position of a time given in sixteenth notes from the start of the tune."""
    return int(round(sixteenths * SR * 15.0 / tempo))


def loop_samples(tune):
    tempo, bars = tune
    return sample_at(tempo, len(bars) * STEPS_PER_BAR * 2)


def note_events(tune):
    """Flattens the tune into notes: (start, key-up, midi, velocity); times in sixteenths.

    A note lasts until its hand plays something else or rests ('.' extends it); in a pedalled
    bar it rings at least to the end of the bar. Loudness follows the bar's dynamic, leans on
    the strong beats, and sets the left hand's off-beat chords back behind the bass notes.
    """
    tempo, bars = tune
    rng = np.random.default_rng(150)  # tiny, fixed unevenness so the playing is not robotic
    events = []
    total = len(bars) * STEPS_PER_BAR * 2
    for hand in (0, 1):
        sounding = []  # [start, midi, velocity, pedal-until] of notes whose key is still down

        def let_go(at):
            for start, midi, vel, pedal_end in sounding:
                events.append((start, max(at, pedal_end), midi, vel))
            sounding.clear()

        level = DYNAMICS["mf"]
        for b, bar in enumerate(bars):
            level = DYNAMICS.get(bar["dynamic"], level)
            bar_start = b * STEPS_PER_BAR * 2
            bar_end = bar_start + STEPS_PER_BAR * 2
            for s, token in enumerate(bar["hands"][hand]):
                pos = bar_start + 2 * s
                if token == ".":
                    continue
                if token == "-":
                    let_go(pos)
                    continue
                for half, part in enumerate(token.split("/")):
                    at = pos + half
                    let_go(at)
                    notes = sorted(midi_of(n) for n in part.split("+"))
                    beat_pos = (at - bar_start) % 16
                    accent = {0: 0.08, 8: 0.04, 4: 0.02, 12: 0.02}.get(
                        beat_pos, -0.03 if beat_pos % 2 == 0 else -0.06)
                    for i, midi in enumerate(notes):
                        if hand == 0:
                            vel = level + 0.1 + accent - (0.15 if i < len(notes) - 1 else 0.0)
                        elif len(notes) >= 3:
                            vel = level - 0.24 + 0.5 * accent  # the "pah" of oom-pah
                        else:
                            vel = level - 0.04 + accent
                        vel += rng.uniform(-0.025, 0.025)
                        vel = round(float(np.clip(vel, 0.2, 1.0)), 2)
                        sounding.append([at, midi, vel, bar_end if bar["pedal"] else 0])
        let_go(total)
    events.sort()
    return events


def piano_note(midi, velocity, held):
    """One piano note, mono: `held` samples with the key down, then the damper's release.

    Additive model of a struck string: partials slightly sharp of the harmonic series (stiff
    strings), each one decaying faster the higher it is, with a quick first drop and a slower
    ringing tail; two strings a fraction of a cent apart for the slow beating of a real piano;
    a short felt-and-wood knock at the hammer strike. Harder strokes are louder and brighter.
    """
    rng = np.random.default_rng(midi * 1000 + int(round(velocity * 100)))
    f0 = 440.0 * 2.0 ** ((midi - 69) / 12.0)
    stiffness = min(1e-4 * 2.0 ** ((midi - 21) / 24.0), 2e-3)
    ring = float(np.clip(14.0 * 2.0 ** (-(midi - 36) / 16.0), 0.9, 16.0))  # seconds to -60 dB
    tau = ring / 6.91
    release = 0.05 + 0.25 * 2.0 ** (-(midi - 36) / 12.0)  # damper time constant, s
    length = min(held / SR + 7.0 * release, 9.2 * tau) + 0.005
    n = int(length * SR)
    t = np.arange(n) / SR
    key_up = held / SR
    damper = np.where(t < key_up, 1.0, np.exp(-(t - key_up) / release))
    tilt = 1.55 - 0.8 * velocity
    detune = 2.0 ** (rng.uniform(0.25, 0.6) / 1200.0)
    out = np.zeros(n)
    total = 0.0
    for k in range(1, 40):
        fk = k * f0 * np.sqrt(1.0 + stiffness * k * k)
        if fk > min(11000.0, SR * 0.45):
            break
        # The hammer hits about an eighth of the way along the string, which weakens the
        # partials near the 8th; the lowest notes have a weak fundamental of their own.
        amp = (0.35 + abs(np.sin(np.pi * k / 8.3))) / k ** tilt
        if k == 1:
            amp *= float(np.clip((midi - 26) / 24.0, 0.45, 1.0))
        tau_k = tau / (1.0 + 0.2 * (k - 1) + fk / 4000.0)
        env = 0.65 * np.exp(-t / (tau_k * 0.25)) + 0.35 * np.exp(-t / tau_k)
        # Both strings are struck by the same hammer, so they start in phase and drift apart.
        phase = rng.uniform(0, 2 * np.pi)
        strings = (np.sin(2 * np.pi * fk * detune * t + phase)
                   + 0.9 * np.sin(2 * np.pi * fk / detune * t + phase))
        out += amp * env * strings
        total += amp
    out /= 1.9 * total
    out *= attack(t, 0.0025 if midi < 60 else 0.0012)
    knock_len = min(n, int(0.05 * SR))
    knock = band_filter(rng.standard_normal(knock_len), 80.0, min(7000.0, f0 * 6 + 1200.0))
    knock = knock / np.abs(knock).max() * np.exp(-t[:knock_len] / 0.004)
    out[:knock_len] += 0.05 * velocity * knock * attack(t[:knock_len], 0.0008)
    out *= damper * velocity ** 1.6
    fade = min(n, int(0.005 * SR))
    out[n - fade:] *= np.linspace(1.0, 0.0, fade)
    return out


def room_impulse(rng, seconds=1.6, decay=1.25):
    """A small bright room: early reflections, then a diffuse tail whose highs die first.

    Returns a stereo impulse response of unit energy per channel; the two sides use different
    noise so the echo spreads around the listener.
    """
    n = int(seconds * SR)
    t = np.arange(n) / SR
    tau = decay / 6.91
    channels = []
    for _ in range(2):
        noise = rng.standard_normal(n)
        low = band_filter(noise, None, 1800.0)
        tail = (low * np.exp(-t / tau) + (noise - low) * np.exp(-t / (tau * 0.4)))
        tail *= attack(t - 0.012, 0.02) * (t > 0.012)
        for delay, gain in zip(rng.uniform(0.004, 0.03, 6), rng.uniform(-0.5, 0.5, 6)):
            tail[int(delay * SR)] += gain * 8.0
        channels.append(tail / np.sqrt(np.sum(tail ** 2)))
    return np.stack(channels, axis=-1)


def convolve(signal, impulse):
    """Long convolution through the FFT (the whole double pass in one go)."""
    size = 1 << int(np.ceil(np.log2(len(signal) + len(impulse))))
    spec = np.fft.rfft(signal, size) * np.fft.rfft(impulse, size)
    return np.fft.irfft(spec, size)[: len(signal)]


def render(tune):
    """The tune rendered twice in a row (plus tails), stereo, with the room added."""
    tempo, _ = tune
    period = loop_samples(tune)
    events = note_events(tune)
    cache = {}
    notes = []
    for start, end, midi, vel in events:
        a, b = sample_at(tempo, start), sample_at(tempo, end)
        key = (midi, vel, b - a)
        if key not in cache:
            cache[key] = piano_note(midi, vel, b - a)
        notes.append((a, midi, cache[key]))
    longest = max(len(x) for x in cache.values())
    dry = np.zeros((2 * period + longest, 2))
    for a, midi, sound in notes:
        # Spread the keyboard across the stereo field, bass a little left, treble right.
        angle = (np.clip((midi - 62) / 30.0, -1.0, 1.0) * 0.45 + 1.0) * np.pi / 4.0
        gains = np.array([np.cos(angle), np.sin(angle)])
        for p in (0, period):
            dry[a + p:a + p + len(sound)] += sound[:, None] * gains
    ir = room_impulse(np.random.default_rng(7))
    wet = np.stack([convolve(dry[:, c], ir[:, c]) for c in range(2)], axis=-1)
    return dry + 0.22 * wet


def encode(pcm, path):
    """16-bit stereo PCM -> MP3 through lame (CBR 192 kbit/s, joint stereo, no ReplayGain)."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "piano.wav")
        write_wav(wav, pcm)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-q", "2", "-b", "192", "--cbr",
                        "-m", "j", wav, path], check=True)


def low_shelf(x):
    """x (n, 2) with the bass under SHELF_HZ turned down by SHELF_DB: a first-order shelf, zero
    phase, applied through the FFT (the ends it wraps round are outside the kept loop)."""
    size = len(x)
    f = np.fft.rfftfreq(size, 1.0 / SR)
    low = 10.0 ** (SHELF_DB / 20.0)
    ratio = (f / SHELF_HZ) ** 2
    gain = np.sqrt((low ** 2 + ratio) / (1.0 + ratio))
    return np.fft.irfft(np.fft.rfft(x, axis=0) * gain[:, None], size, axis=0)


def master_gain(loop):
    """Gain, one value per sample of one loop period, that brings the loop to
    LOUDNESS_IN_GAME_LUFS when the game plays it, with its peaks limited to PEAK_DBFS. The
    limiter runs round the loop, so the gain at the end of the period leads into the gain at its
    start exactly as the music does."""
    target = LOUDNESS_IN_GAME_LUFS - float(_levels.db(_levels.MUSIC_GAIN))
    scale, gain = 1.0, np.ones(len(loop))
    for _ in range(3):  # limiting takes a hair off the loudness: settle both together
        loudness = _levels.ebur128(loop * gain[:, None], loop=True)["integrated"]
        scale *= 10.0 ** ((target - loudness) / 20.0)
        gain = scale * limiter_gain(loop * scale, PEAK_DBFS, loop=True)
    return gain


def performance(tune):
    """The double pass, mastered: every sample gets the gain of its place in the loop, so the
    loop kept from the middle is mastered exactly and the join is the same music."""
    period = loop_samples(tune)
    both = low_shelf(render(tune))
    gain = master_gain(both[period:2 * period])
    tiled = np.tile(gain, -(-len(both) // period))[:len(both)]
    return both * tiled[:, None]


def main():
    tune = load_tune()
    period = loop_samples(tune)
    loop = performance(tune)[period:2 * period]
    # Triangular dither below one step of 16 bits, from a fixed seed.
    rng = np.random.default_rng(2)
    loop = loop + (rng.random(loop.shape) - rng.random(loop.shape)) / 32767.0
    encode(loop, OUT)
    print(f"  piano.mp3: {period} samples per loop ({period / SR:.2f} s), "
          f"{os.path.getsize(OUT)} bytes")


if __name__ == "__main__":
    main()

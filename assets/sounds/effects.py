"""Synthesises the game's nine sound effects into data/oto/se/*.wav.

Every effect is built from oscillators and shaped noise with numpy; each one has its own fixed
seed, so a run always writes the same bytes. The game plays them at volume 200 of 255 and lets
one effect overlap itself up to three times, and different effects overlap, so they are kept
short, levelled to a common loudness and peak at -6 dBFS or lower.

Run: /usr/bin/python3 assets/sounds/effects.py
"""
import os
import sys

import numpy as np

sys.dont_write_bytecode = True
from _dsp import (SR, OTO, attack, band_filter, fade_edges, pan, phase_of, seconds, smooth_noise,
                  svf, write_wav)
import _levels

SE_DIR = os.path.join(OTO, "se")
# Ceiling for every effect (true peak): two effects at once (jump + hit, slide + hit) then stay
# under full scale even before the game turns them down.
PEAK_DBFS = -6.0


def jump():
    """janp.wav: a springy rising "boing" with a little whoosh of air under it."""
    rng = np.random.default_rng(101)
    t = seconds(0.26)
    # The pitch springs up from 260 Hz to about 820 Hz and settles, with a damped wobble
    # like a coil spring that has just been released.
    rise = 1.0 - np.exp(-t / 0.055)
    wobble = 1.0 + 0.07 * np.sin(2 * np.pi * 22.0 * t) * np.exp(-t / 0.09)
    freq = (260.0 + 560.0 * rise) * wobble
    ph = phase_of(freq)
    tone = np.sin(ph) + 0.28 * np.sin(2 * ph) + 0.08 * np.sin(3 * ph)
    tone *= attack(t, 0.004) * np.exp(-t / 0.11)
    # Air: noise through a band that climbs with the jump.
    air = svf(rng.standard_normal(len(t)), 900.0 + 2600.0 * rise, q=1.2)
    air *= attack(t, 0.02) * np.exp(-t / 0.06) * 0.35
    return tone + air


def slide():
    """mawa.wav: a quick skidding swish as the player drops into a slide."""
    rng = np.random.default_rng(202)
    t = seconds(0.30)
    n = len(t)
    # The swish: a resonant band sweeping down from a hiss to a rub. It stays under the hit's
    # brightness: the top of the spectrum is the hit's.
    sweep = 3000.0 * (700.0 / 3000.0) ** (t / t[-1])
    swish = svf(band_filter(rng.standard_normal(n), None, 3500.0), sweep, q=1.6)
    # The skid: the same kind of noise made gritty by fast, irregular bursts of friction.
    grit = np.abs(band_filter(rng.standard_normal(n), 30.0, 140.0))
    grit = 0.55 + grit / grit.max()
    rub = band_filter(rng.standard_normal(n), 250.0, 1400.0) * grit
    env = attack(t, 0.025) * np.exp(-np.maximum(t - 0.05, 0.0) / 0.085)
    mix = swish / np.abs(swish).max() + 0.45 * rub / np.abs(rub).max()
    # Gentle saturation tames the noise's rare spikes, so the swish is as loud as the other
    # effects under the same peak.
    return np.tanh(1.8 * mix) / np.tanh(1.8) * env


def damage():
    """tdamage.wav: a hard, crunchy smack with a ringing "ouch" sting, then a buzzy tone
    sliding down an octave. Getting hit is the one sound the player must never miss, so it is
    the loudest and the brightest of the run's sounds and is driven into soft saturation to
    stay dense under the same peak as the others."""
    rng = np.random.default_rng(303)
    t = seconds(0.36)
    n = len(t)
    # Smack: a burst of bright noise, gone in a few hundredths of a second.
    smack = band_filter(rng.standard_normal(n), 1800.0, 11000.0)
    smack = smack / np.abs(smack).max() * attack(t, 0.0006) * np.exp(-t / 0.018)
    # Knock: a pitched crack that drops from 2.9 to 1.7 kHz, the wooden "tok" of the blow.
    knock_ph = phase_of(1700.0 + 1200.0 * np.exp(-t / 0.012))
    knock = np.sin(knock_ph) * attack(t, 0.0008) * np.exp(-t / 0.03)
    # Bonk: the round body of the bump, a pitch drop from 520 to 240 Hz.
    bonk_ph = phase_of(240.0 + 280.0 * np.exp(-t / 0.03))
    bonk = (np.sin(bonk_ph) + 0.3 * np.sin(2 * bonk_ph)) * attack(t, 0.001) * np.exp(-t / 0.05)
    # Sting: a few inharmonic partials like a struck piece of metal, the bright "ouch".
    sting = np.zeros(n)
    for freq, amp, tau in ((2310.0, 1.0, 0.11), (3460.0, 0.8, 0.09), (4780.0, 0.6, 0.07),
                           (6250.0, 0.45, 0.05), (7930.0, 0.3, 0.035)):
        sting += amp * np.sin(2 * np.pi * freq * t + rng.uniform(0, 6.3)) * np.exp(-t / tau)
    sting *= attack(t, 0.0008) * (1.0 + 0.25 * np.sin(2 * np.pi * 31.0 * t))
    # "Bzzow": a buzzy narrow-pulse tone falling an octave from 1100 Hz, starting under the
    # smack and carrying the sound after it; a quick wobble makes it sound dazed. A pulse a
    # tenth of a cycle wide keeps its overtones strong far up, so the buzz is bright.
    tt = np.maximum(t - 0.015, 0.0)
    tone_freq = 1100.0 * 0.5 ** np.clip(tt / 0.26, 0.0, 1.0)
    tone_freq *= 1.0 + 0.02 * np.sin(2 * np.pi * 11.0 * tt)
    tph = phase_of(tone_freq)
    tone = np.zeros(n)
    for k in range(1, int(14000.0 / 1100.0) + 1):
        tone += np.sinc(k * 0.1) * np.sin(k * tph)
    tone *= attack(t - 0.015, 0.008) * np.exp(-tt / 0.14)
    mix = 1.0 * smack + 0.6 * knock + 0.3 * bonk + 0.75 * sting + 0.35 * tone
    # Soft saturation: rounds the highest peaks, thickens the body and adds crunch on top.
    drive = 2.2
    return np.tanh(drive * mix / np.abs(mix).max()) / np.tanh(drive)


def pop(t, freq, tau):
    """A small bubble-like "pop": the pitch slips down onto the note within a few ms."""
    f = freq * (1.0 + 0.35 * np.exp(-np.maximum(t, 0.0) / 0.005))
    ph = phase_of(f)
    body = np.sin(ph) + 0.15 * np.sin(2 * ph)
    return body * attack(t, 0.003) * np.exp(-np.maximum(t, 0.0) / tau)


def pause():
    """tomar.wav: two gentle pops stepping down a fourth (C6 then G5)."""
    t = seconds(0.25)
    first = pop(t, 1046.50, 0.035)
    second = np.zeros_like(t)
    start = int(0.095 * SR)
    second[start:] = pop(t[:len(t) - start], 783.99, 0.055)
    return first + 0.9 * second


def chime(t, freq, tau):
    """A clean bell tone: a strong fundamental with a few quickly fading overtones.

    The overtone at 4.2x is deliberately off the harmonic series; it gives the strike its
    metallic shimmer and dies away within a few hundredths of a second, leaving a pure note.
    """
    tt = np.maximum(t, 0.0)
    partials = ((1.0, 1.0, 1.0), (2.0, 0.32, 0.45), (3.0, 0.10, 0.25), (4.2, 0.07, 0.1),
                (5.4, 0.035, 0.06))
    out = np.zeros_like(t)
    for ratio, amp, decay in partials:
        if ratio * freq < SR * 0.45:
            out += amp * np.sin(2 * np.pi * ratio * freq * tt) * np.exp(-tt / (tau * decay))
    return out * attack(t, 0.0015)


def heal():
    """aito.wav: a bright rising arpeggio (C6 E6 G6 C7 E7) with sparkles on top."""
    rng = np.random.default_rng(505)
    t = seconds(0.42)
    out = np.zeros_like(t)
    notes = (1046.50, 1318.51, 1567.98, 2093.00, 2637.02)
    for i, freq in enumerate(notes):
        start = i * 0.048
        # The last note rings on; the run up to it is quick and light.
        tau = 0.16 if i == len(notes) - 1 else 0.07
        out += chime(t - start, freq, tau) * (t >= start) * (0.7 + 0.08 * i)
    # Sparkles: tiny high pings scattered over the arpeggio.
    for _ in range(14):
        start = rng.uniform(0.03, 0.33)
        freq = rng.uniform(3800.0, 7200.0)
        tt = t - start
        out += (0.12 * np.sin(2 * np.pi * freq * np.maximum(tt, 0.0)) * (tt >= 0)
                * attack(tt, 0.001) * np.exp(-np.maximum(tt, 0.0) / 0.018))
    return out


def brass(t, freq, length):
    """One brassy note (additive sawtooth) of `length` seconds starting at t = 0.

    Like a trumpet's "blat": the pitch scoops up onto the note within 25 ms while the tone
    opens from dull to bright, settles a little, and a late vibrato warms a held note. Each
    note is accented (it falls back by about 5 dB over its first few tenths of a second) and
    dies away quickly once released, so a short note is a crisp stab.
    """
    tt = np.maximum(t, 0.0)
    scoop = 1.0 - 0.03 * np.exp(-tt / 0.012)
    vib = 1.0 + 0.006 * np.sin(2 * np.pi * 5.5 * tt) * np.clip((tt - 0.25) / 0.2, 0.0, 1.0)
    ph = phase_of(freq * scoop * vib)
    # Number of strong harmonics: opens to about 15 over the attack, then settles to 9.
    reach = (9.0 + 7.0 * np.exp(-tt / 0.08)) * (0.25 + 0.75 * attack(tt, 0.015))
    out = np.zeros_like(t)
    for k in range(1, int(13000.0 / freq) + 1):
        out += np.exp(-k / reach) / k ** 0.7 * np.sin(k * ph)
    accent = 0.55 + 0.45 * np.exp(-tt / 0.15)
    release = np.exp(-np.maximum(tt - length, 0.0) / 0.07)
    return out * attack(tt, 0.004) * accent * release * (t >= 0)


def goal_stinger():
    """SE_雷.wav (stereo): the goal's "ta-daa!" stinger, bright and festive.

    A thunderclap of a crack opens it at once, with a quick brass stab on G ("ta"); then the
    big C major chord ("daa!") lands with a cymbal crash and a sparkling run up two octaves,
    and rings out. The chord's voices sit across the stereo field; the crash is wide.
    """
    rng = np.random.default_rng(606)
    t = seconds(1.4)
    n = len(t)
    out = np.zeros((n, 2))
    # Crack: a sharp burst of bright noise, the flash of the goal.
    crack = band_filter(rng.standard_normal(n), 1500.0, 12000.0)
    crack = crack / np.abs(crack).max() * attack(t, 0.0008) * np.exp(-t / 0.02)
    out += pan(crack * 0.7, 0.0)
    # "Ta": G major, short and punchy.
    for freq, where in ((392.00, -0.5), (493.88, 0.4), (587.33, -0.2), (783.99, 0.5)):
        out += pan(brass(t, freq, 0.09) * 0.32, where)
    # "Daa!": C major over a low C, landing at 140 ms and held.
    land = 0.14
    for freq, where in ((261.63, 0.0), (523.25, -0.55), (659.26, 0.45), (783.99, -0.25),
                        (1046.50, 0.6)):
        out += pan(brass(t - land, freq, 0.75) * 0.3, where)
    # Crash: a splash of high noise and metallic ringing, different on each side.
    tl = np.maximum(t - land, 0.0)
    crash_env = attack(t - land, 0.002) * (t >= land) * np.exp(-tl / 0.35)
    for ch in range(2):
        hiss = band_filter(rng.standard_normal(n), 3500.0, 14000.0)
        ring = sum(np.sin(2 * np.pi * f * t + rng.uniform(0, 6.3))
                   for f in rng.uniform(3000.0, 9000.0, 12))
        out[:, ch] += (0.5 * hiss / np.abs(hiss).max() + 0.05 * ring) * crash_env
    # Sparkles: a quick run of chimes up the C major chord, alternating left and right.
    for i, freq in enumerate((1046.50, 1318.51, 1567.98, 2093.00, 2637.02, 3135.96, 4186.01)):
        start = land + 0.03 + i * 0.035
        out += pan(chime(t - start, freq, 0.25) * (t >= start) * 0.16, 0.6 * (-1) ** i)
    # A touch of saturation, as from a band playing flat out: it rounds off the few highest
    # peaks where the chord, the crash and the first sparkles coincide.
    drive = 1.6
    return np.tanh(drive * out / np.abs(out).max()) / np.tanh(drive)


def voice(rng, t, start, length, f0, vowels, rise):
    """One person in the crowd shouting a vowel glide ("yaay!", "wooo!"), reaching full voice
    `rise` seconds after `start`.

    Built additively: harmonics of the voice's pitch, each weighted by how close it falls to
    the formants (mouth resonances) of the vowel at that moment.
    """
    tt = t - start
    live = (tt >= 0) & (tt < length)
    tv = np.clip(tt[live], 0.0, length)
    u = tv / length
    # Excited pitch: jumps up at the start, then sags as breath runs out; a little vibrato.
    contour = 1.0 + 0.28 * np.sin(np.pi * np.clip(u * 1.6, 0.0, 1.0)) - 0.12 * u
    vib = 1.0 + 0.015 * np.sin(2 * np.pi * rng.uniform(4.5, 6.5) * tv + rng.uniform(0, 6.3))
    pitch = f0 * contour * vib
    # Formant glide between the listed vowels over the shout.
    pos = u * (len(vowels) - 1)
    idx = np.minimum(pos.astype(int), len(vowels) - 2)
    frac = (pos - idx)[:, None]
    table = np.array(vowels, dtype=float)
    formants = table[idx] * (1 - frac) + table[idx + 1] * frac
    ph = phase_of(pitch)
    sound = np.zeros(len(tv))
    for k in range(1, int(5000.0 / f0)):
        hk = k * pitch
        weight = np.zeros(len(tv))
        for j, (bw, gain) in enumerate(((90.0, 1.0), (120.0, 0.7), (170.0, 0.35))):
            weight += gain / (1.0 + ((hk - formants[:, j]) / bw) ** 2)
        sound += weight / k ** 0.6 * np.sin(k * ph + rng.uniform(0, 6.3))
    env = attack(tv, rise) * np.clip((length - tv) / 0.35, 0.0, 1.0) ** 1.5
    out = np.zeros(len(t))
    out[live] = sound * env
    return out


def crowd():
    """SE_Kansei.wav (stereo): a crowd cheering and clapping after the goal.

    The cheer bursts out at once, the way a crowd erupts the moment the runner crosses the
    line: most voices shout from the first hundredths of a second together with a volley of
    claps, more join within half a second, a second wave comes in later, and it all dies down.
    """
    rng = np.random.default_rng(707)
    t = seconds(2.5)
    n = len(t)
    out = np.zeros((n, 2))
    # Formants (F1, F2, F3) of the vowels used by the shouts.
    i_, e_, a_, o_, u_ = (300, 2250, 2900), (480, 1950, 2600), (760, 1300, 2500), \
        (520, 900, 2450), (330, 850, 2300)
    shouts = ((i_, e_, a_, e_), (i_, e_, e_), (u_, o_, o_), (a_, a_, o_), (i_, a_, a_))
    for v in range(26):
        high = v % 3 != 0  # two in three voices are high (kids and women), one low
        f0 = rng.uniform(210.0, 330.0) if high else rng.uniform(105.0, 160.0)
        if v < 14:  # the burst
            start, rise = rng.uniform(0.0, 0.008), rng.uniform(0.004, 0.01)
        elif v < 20:  # joining in
            start, rise = rng.uniform(0.05, 0.45), 0.06
        else:  # the second wave
            start, rise = rng.uniform(0.7, 1.2), 0.06
        length = rng.uniform(0.7, 1.5)
        vowels = shouts[rng.integers(len(shouts))]
        sig = voice(rng, t, start, length, f0, vowels, rise)
        out += pan(sig / (np.abs(sig).max() + 1e-9) * rng.uniform(0.5, 1.0),
                   rng.uniform(-0.8, 0.8))
    voices = out / np.abs(out).max()
    # Hubbub: breathy noise in the speech band, so the crowd sounds like many more people.
    hub = np.stack([band_filter(rng.standard_normal(n), 350.0, 3000.0) for _ in range(2)], -1)
    hub /= np.abs(hub).max()
    hub *= (0.8 + 0.2 * smooth_noise(rng, n, 6.0))[:, None]
    # Applause: many short claps, each a burst of band-limited noise, thickest early on.
    claps = np.zeros((n, 2))
    clap_len = int(0.03 * SR)
    ct = np.arange(clap_len) / SR
    banks = [band_filter(rng.standard_normal(SR), lo, lo * 2.6) for lo in (700, 900, 1200, 1500)]
    banks = [b / np.abs(b).max() for b in banks]
    # A volley of claps together with the burst of voices, then a clapping that thins out.
    volley = list(np.sort(rng.uniform(0.0, 0.02, 6)))
    time = 0.0
    while time < 2.4:
        i = int(time * SR)
        if i + clap_len >= n:
            break
        bank = banks[rng.integers(len(banks))]
        off = rng.integers(0, SR - clap_len)
        burst = bank[off:off + clap_len] * attack(ct, 0.001) * np.exp(-ct / 0.007)
        claps[i:i + clap_len] += pan(burst * rng.uniform(0.4, 1.0), rng.uniform(-0.9, 0.9))
        rate = 70.0 * np.exp(-time / 1.6) + 10.0  # claps per second
        time = volley.pop(0) if volley else time + rng.exponential(1.0 / rate)
    claps /= np.abs(claps).max()
    whole = attack(t, 0.004) * np.clip((2.5 - t) / 1.1, 0.0, 1.0) ** 1.3
    mix = (voices * 1.0 + hub * 0.22 + claps * 0.55) * whole[:, None]
    # Soft saturation rounds off the moments where many shouts and claps line up (most of all
    # in the opening burst), so the cheer keeps its body under the effects' common peak.
    drive = 1.3
    return np.tanh(drive * mix / np.abs(mix).max()) / np.tanh(drive)


def do_note():
    """SE_ド.wav: the countdown beep, the note do (C5, 523.25 Hz) on a clean chime."""
    t = seconds(0.42)
    return chime(t, 523.25, 0.17)


def so_note():
    """SE_ソ.wav: the start signal, so (G5, 783.99 Hz), a fifth above do, ringing longer."""
    t = seconds(0.65)
    return chime(t, 783.99, 0.26)


# File name, generator, level (A-weighted dBFS over the sound's active part, see _levels.py),
# fade-out length (s). Every effect is levelled to a common loudness so none jumps out or
# hides, with two exceptions: the hit sits 2 dB above the rest and the goal's stinger 1 dB.
# In the game the music plays 6 dB quieter relative to the effects (50/128 against 100/128)
# and is mastered by its K-weighted loudness to sit well under them (see music.py). Names are written with escapes so they are the
# precomposed (NFC) characters the game's code uses: 雷 = U+96F7, ド = U+30C9, ソ = U+30BD.
COMMON = -21.0
EFFECTS = (
    ("janp.wav", jump, COMMON, 0.03),
    ("mawa.wav", slide, COMMON, 0.04),
    ("tdamage.wav", damage, COMMON + 2.0, 0.04),
    ("tomar.wav", pause, COMMON, 0.03),
    ("aito.wav", heal, COMMON, 0.05),
    ("SE_\u96f7.wav", goal_stinger, COMMON + 1.0, 0.15),
    ("SE_Kansei.wav", crowd, COMMON, 0.1),
    ("SE_\u30c9.wav", do_note, COMMON, 0.06),
    ("SE_\u30bd.wav", so_note, COMMON, 0.08),
)


def master(name, sound, level, fade_out):
    """Fades the edges and sets the sound to `level`; refuses a sound that would then peak
    above the ceiling (make it denser, or give it a lower level, rather than clip it)."""
    sound = fade_edges(sound, fade_in=0.0015, fade_out=fade_out)
    # The active part depends on the level, so settle the gain in a few rounds.
    for _ in range(3):
        sound = sound * 10.0 ** ((level - _levels.laeq(sound)) / 20.0)
    peak = _levels.true_peak(sound)
    if peak > PEAK_DBFS:
        raise SystemExit(f"{name}: at {level} dB it would peak at {peak:.2f} dBFS, over the "
                         f"{PEAK_DBFS} dBFS ceiling")
    return sound


def main():
    for name, make, level, fade_out in EFFECTS:
        sound = master(name, make(), level, fade_out)
        write_wav(os.path.join(SE_DIR, name), sound)
        print(f"  {name}: {sound.shape[0] / SR:.2f} s, peak {_levels.sample_peak(sound):.2f} dBFS")


if __name__ == "__main__":
    main()

"""Synthesises the game's nine sound effects into data/oto/se/*.wav.

Every effect is built from oscillators and shaped noise with numpy; each one has its own fixed
seed, so a run always writes the same bytes. The game plays them at volume 200 of 255 and lets
one effect overlap itself up to three times, so they are kept short and peak at -3 dBFS.

Run: /usr/bin/python3 assets/sounds/effects.py
"""
import os
import sys

import numpy as np

sys.dont_write_bytecode = True
from _dsp import (SR, OTO, attack, band_filter, exp_env, fade_edges, normalise, pan, phase_of,
                  seconds, smooth_noise, svf, write_wav)

SE_DIR = os.path.join(OTO, "se")
PEAK_DBFS = -3.0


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
    # The swish: a resonant band sweeping down from a hiss to a rub.
    sweep = 4200.0 * (950.0 / 4200.0) ** (t / t[-1])
    swish = svf(rng.standard_normal(n), sweep, q=1.6)
    # The skid: the same kind of noise made gritty by fast, irregular bursts of friction.
    grit = np.abs(band_filter(rng.standard_normal(n), 30.0, 140.0))
    grit = 0.55 + grit / grit.max()
    rub = band_filter(rng.standard_normal(n), 250.0, 1400.0) * grit
    env = attack(t, 0.025) * np.exp(-np.maximum(t - 0.05, 0.0) / 0.085)
    return (swish / np.abs(swish).max() + 0.45 * rub / np.abs(rub).max()) * env


def damage():
    """tdamage.wav: a soft rubbery bonk, then a short sad tone sliding down."""
    rng = np.random.default_rng(303)
    t = seconds(0.36)
    # Bonk: a sine whose pitch drops fast, like a bump on the head; round, not harsh.
    bonk_freq = 120.0 + 260.0 * np.exp(-t / 0.025)
    bph = phase_of(bonk_freq)
    bonk = (np.sin(bph) + 0.25 * np.sin(2 * bph)) * attack(t, 0.002) * np.exp(-t / 0.07)
    thud = band_filter(rng.standard_normal(len(t)), 80.0, 1500.0)
    thud = thud / np.abs(thud).max() * attack(t, 0.001) * np.exp(-t / 0.012) * 0.5
    # "Bwoo": a mellow square-ish tone falling from 620 to 310 Hz (an octave down), starting
    # just after the bonk.
    tt = np.maximum(t - 0.07, 0.0)
    tone_freq = 620.0 * 0.5 ** np.clip(tt / 0.24, 0.0, 1.0)
    tone_freq *= 1.0 + 0.012 * np.sin(2 * np.pi * 9.0 * tt)
    tph = phase_of(tone_freq)
    tone = np.sin(tph) + 0.3 * np.sin(3 * tph) + 0.12 * np.sin(5 * tph)
    tone *= attack(t - 0.07, 0.012) * np.exp(-tt / 0.16) * 0.55
    return bonk + thud + tone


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


def thunder():
    """SE_雷.wav (stereo): a sharp thunder clap, crackle, then a long rolling rumble."""
    rng = np.random.default_rng(606)
    t = seconds(1.55)
    n = len(t)
    out = np.zeros((n, 2))
    # The clap: a burst of broadband noise with a few close echoes (the bolt's branches),
    # a little wider on the right.
    crack = band_filter(rng.standard_normal(n), 150.0, 9000.0)
    crack /= np.abs(crack).max()
    crack_env = np.zeros(n)
    for delay, level, tau in ((0.000, 1.0, 0.030), (0.022, 0.7, 0.025), (0.051, 0.55, 0.040),
                              (0.094, 0.4, 0.060)):
        tt = t - delay
        crack_env += level * (tt >= 0) * attack(tt, 0.0015) * np.exp(-np.maximum(tt, 0) / tau)
    out += pan(crack * crack_env, 0.15)
    # Crackle: sparse snaps that thin out over the first half second.
    snaps = np.zeros(n)
    times = np.sort(rng.uniform(0.02, 0.55, 70))
    for s in times:
        i = int(s * SR)
        snaps[i] += rng.uniform(0.3, 1.0) * np.exp(-s / 0.18) * rng.choice((-1.0, 1.0))
    crackle = band_filter(snaps, 600.0, 6000.0)
    crackle_kernel = np.exp(-np.arange(int(0.006 * SR)) / (0.0015 * SR))
    crackle = np.convolve(crackle, crackle_kernel)[:n]
    crackle /= np.abs(crackle).max()
    out += np.stack([crackle, np.roll(crackle, 37)], axis=-1) * 0.35
    # Rumble: deep noise, different on each side for width, rolling in loudness as the sound
    # bounces off far hills; it swells just after the clap and dies over the rest.
    common = band_filter(rng.standard_normal(n), 25.0, 220.0, order=3)
    for ch in range(2):
        own = band_filter(rng.standard_normal(n), 25.0, 220.0, order=3)
        mid = band_filter(rng.standard_normal(n), 200.0, 900.0)
        roll = 0.65 + 0.35 * smooth_noise(rng, n, 9.0)
        body = (common + 0.6 * own) / np.abs(common).max() + 0.18 * mid / np.abs(mid).max()
        swell = attack(t - 0.03, 0.18) * (t >= 0.03)
        decay = np.exp(-np.maximum(t - 0.25, 0.0) / 0.42)
        out[:, ch] += body * roll * swell * decay * 0.9
    return out


def voice(rng, t, start, length, f0, vowels):
    """One person in the crowd shouting a vowel glide ("yaay!", "wooo!").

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
    env = attack(tv, 0.06) * np.clip((length - tv) / 0.35, 0.0, 1.0) ** 1.5
    out = np.zeros(len(t))
    out[live] = sound * env
    return out


def crowd():
    """SE_Kansei.wav (stereo): a crowd cheering and clapping after the goal."""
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
        start = rng.uniform(0.0, 0.45) if v < 20 else rng.uniform(0.7, 1.2)
        length = rng.uniform(0.7, 1.5)
        vowels = shouts[rng.integers(len(shouts))]
        sig = voice(rng, t, start, length, f0, vowels)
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
    time = 0.02
    while time < 2.4:
        rate = 70.0 * np.exp(-time / 1.6) + 10.0  # claps per second
        time += rng.exponential(1.0 / rate)
        i = int(time * SR)
        if i + clap_len >= n:
            break
        bank = banks[rng.integers(len(banks))]
        off = rng.integers(0, SR - clap_len)
        burst = bank[off:off + clap_len] * attack(ct, 0.001) * np.exp(-ct / 0.007)
        claps[i:i + clap_len] += pan(burst * rng.uniform(0.4, 1.0), rng.uniform(-0.9, 0.9))
    claps /= np.abs(claps).max()
    whole = attack(t, 0.12) * np.clip((2.5 - t) / 1.1, 0.0, 1.0) ** 1.3
    return (voices * 1.0 + hub * 0.22 + claps * 0.55) * whole[:, None]


def do_note():
    """SE_ド.wav: the countdown beep, the note do (C5, 523.25 Hz) on a clean chime."""
    t = seconds(0.42)
    return chime(t, 523.25, 0.17)


def so_note():
    """SE_ソ.wav: the start signal, so (G5, 783.99 Hz), a fifth above do, ringing longer."""
    t = seconds(0.65)
    return chime(t, 783.99, 0.26)


# File name, generator, fade-out length (s). Names are written with escapes so they are the
# precomposed (NFC) characters the game's code uses: 雷 = U+96F7, ド = U+30C9, ソ = U+30BD.
EFFECTS = (
    ("janp.wav", jump, 0.03),
    ("mawa.wav", slide, 0.04),
    ("tdamage.wav", damage, 0.04),
    ("tomar.wav", pause, 0.03),
    ("aito.wav", heal, 0.05),
    ("SE_\u96f7.wav", thunder, 0.15),
    ("SE_Kansei.wav", crowd, 0.1),
    ("SE_\u30c9.wav", do_note, 0.06),
    ("SE_\u30bd.wav", so_note, 0.08),
)


def main():
    for name, make, fade_out in EFFECTS:
        sound = normalise(fade_edges(make(), fade_in=0.0015, fade_out=fade_out), PEAK_DBFS)
        write_wav(os.path.join(SE_DIR, name), sound)
        print(f"  {name}: {sound.shape[0] / SR:.2f} s")


if __name__ == "__main__":
    main()

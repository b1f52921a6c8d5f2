#!/usr/bin/env python3
"""Writes a seeded random input script for pokotan-sim that wanders through every mode and menu.

    tools/soak_input.py SEED FRAMES > input.txt

Busy stretches press buttons in bursts, mostly the decide button and the arrows, so that menus
are left as often as they are entered, runs are started, paused, restarted and given up; now
and then they walk a menu down to one of its items and take it. Calm
stretches between them only jump and slide now and then, so that a run goes on until it is lost
or reaches its goal. Keys and joypad bits mix, so both reach the button map. Escape, which ends
the game, is never pressed.
"""
import random
import sys

# (key, weight): decide and the arrows move through the menus and jump or slide in a run; back
# and pause open and close the rest; LEFT, RIGHT and A are mapped but unused by the game.
BUSY_KEYS = [("Z", 30), ("UP", 20), ("DOWN", 20), ("X", 8), ("C", 8),
             ("LEFT", 3), ("RIGHT", 3), ("A", 2)]
CALM_KEYS = [("UP", 1), ("DOWN", 1)]
# The default map puts up on pad bit 3, down on 0, decide on 7, back on 6, pause on 4; the other
# bits belong to no button.
PAD_BITS = list(range(16))


def press(rng, frame, key):
    """A tap (down for one frame), or a hold of a few frames."""
    if rng.random() < 0.7:
        return [(frame, "tap", key)]
    return [(frame, "down", key), (frame + rng.randint(2, 40), "up", key)]


def menu_walk(rng, frame):
    """Decide, down a few items, decide: picks any item of a menu as often as the first."""
    keys = ["Z"] + ["DOWN"] * rng.randint(0, 3) + ["Z"]
    for key in keys:
        yield frame, "tap", key
        frame += rng.randint(8, 20)


def stretch(rng, start, length, keys, gaps, pad_share, walk_share):
    names = [key for key, _ in keys]
    weights = [weight for _, weight in keys]
    frame = start + rng.randint(*gaps)
    while frame < start + length:
        if rng.random() < walk_share:
            yield from menu_walk(rng, frame)
            frame += 100
            continue
        key = rng.choices(names, weights)[0]
        if rng.random() < pad_share:
            key = f"pad:{rng.choice(PAD_BITS)}"
        yield from press(rng, frame, key)
        frame += rng.randint(*gaps)


def events(seed, frames):
    rng = random.Random(seed)
    frame = 1
    while frame < frames:
        busy = rng.randint(300, 3000)
        yield from stretch(rng, frame, busy, BUSY_KEYS, (3, 60), 0.15, 0.1)
        frame += busy
        calm = rng.randint(1500, 10000)
        yield from stretch(rng, frame, calm, CALM_KEYS, (20, 200), 0.0, 0.0)
        frame += calm


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: tools/soak_input.py SEED FRAMES > input.txt")
    seed, frames = int(sys.argv[1]), int(sys.argv[2])
    for frame, kind, key in sorted(events(seed, frames), key=lambda event: event[0]):
        if frame <= frames:
            print(frame, kind, key)


if __name__ == "__main__":
    main()

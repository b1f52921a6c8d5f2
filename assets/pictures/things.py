"""Draws data/gazo/敵.png: the things that come at the player, the goal gate, the countdown
and the life gauge. 4 x 4 cells of 128 x 128, cell centre (64, 64).

Things travel left towards the player, so they face LEFT. Each body fills its contact boxes
(in cell pixels) so that a hit looks fair:
  0 the floating ghost   x 50..71, y 34..94
  1 the diving crow      x 38..72, y 24..64 (head); x 51..76, y 64..96; x 58..84, y 96..120
  2 the hedgehog         x 40..65, y 44..84, sitting on the ground line at row 59
"""
import math
import os
import random
import sys

from PIL import Image, ImageChops

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import (FONT_BLACK, PALETTE, SUPER, Figure, Sheet, capsule_points, darker,  # noqa: E402
                    dilate, ellipse_points, font, heart_points, lighter, limb_shapes, mix,
                    smooth_points, star_points)

CELL = 128
OUT = PALETTE["outline"]
WHITE = (255, 255, 255, 255)
BLUSH = (255, 120, 140, 130)

GHOST = (246, 240, 255, 255)
GHOST_SHADE = (150, 120, 210, 70)
CROW = (66, 62, 92, 255)
CROW_WING = (48, 46, 72, 255)
CROW_SHEEN = (112, 118, 170, 255)
BEAK = (255, 190, 60, 255)
QUILLS = (132, 90, 64, 255)
QUILL_TIPS = (176, 128, 92, 255)
HEDGEHOG_FACE = (255, 226, 186, 255)


def ghost(fig):
    """The lane-changer: a tall little ghost, floating with its tail streaming behind."""
    body = smooth_points([(60.5, 33.6), (68.5, 36.2), (72.0, 45), (72.2, 60), (71.6, 74), (73.8, 84),
                          (71.0, 94.5), (66.5, 88.5), (62.0, 92.5), (57.5, 86.5), (53.0, 89.5),
                          (50.2, 80), (49.4, 62), (49.6, 46), (52.5, 37.0)], steps=10)
    arm_front = ellipse_points(47.5, 62.5, 4.2, 2.8, 25)
    arm_back = ellipse_points(73.5, 61.0, 3.8, 2.6, -30)
    fig.part([arm_back], darker(GHOST, 0.1), width=1.5, shading=None)
    fig.part([body], GHOST, width=1.8, shading=(2.4, 1.2), shade_colour=GHOST_SHADE)
    fig.part([arm_front], GHOST, width=1.5, shading=(0.8, 0.8), shade_colour=GHOST_SHADE)
    # face looking left, mouth open for a cheeky "boo"
    for ex, ey in ((53.8, 48.5), (61.2, 48.5)):
        fig.blob([ellipse_points(ex, ey, 2.1, 3.2)], OUT)
        fig.blob([ellipse_points(ex - 0.6, ey - 1.2, 0.9, 1.0)], WHITE)
    mouth = smooth_points([(55.0, 54.6), (59.6, 54.6), (58.8, 58.8), (55.8, 58.8)], steps=5)
    fig.part([mouth], (200, 70, 110, 255), width=0.9, shading=None)
    fig.blob([ellipse_points(57.2, 58.0, 1.5, 1.0)], PALETTE["pink"])
    for cx in (51.0, 64.8):
        fig.blob([ellipse_points(cx, 54.0, 2.1, 1.2)], BLUSH)
    # a shine on the forehead
    fig.blob([ellipse_points(56.0, 40.0, 2.6, 1.5, -30)], (255, 255, 255, 230))


def crow(fig):
    """The tall flyer: a chubby crow diving forward, head first, tail trailing up right."""
    # far wing, raised behind the body
    far_wing = smooth_points([(66, 58), (72, 40), (84, 27), (92, 24), (91, 34), (86, 46), (80, 60), (72, 68)])
    fig.part([far_wing], CROW_WING, width=1.6, shading=None)
    for k in range(3):
        fig.stroke([(80 + 3 * k, 40 + 5 * k), (88 + 1.5 * k, 30 + 6 * k)], 0.8, mix(CROW_WING, CROW_SHEEN, 0.5))
    # tail feathers and tucked feet
    tail = [smooth_points([(68, 92), (76, 104), (83, 117), (87, 112), (83, 99), (75, 88)], steps=6),
            smooth_points([(63, 96), (66, 108), (70, 121), (76, 120), (76, 106), (72, 93)], steps=6)]
    fig.part(tail, CROW_WING, width=1.6, shading=None)
    for fx, fy in ((63.0, 92.0), (69.0, 90.0)):
        fig.part(limb_shapes([(fx, fy), (fx + 1.0, fy + 7), (fx - 2.5, fy + 10)], [1.4, 1.2, 1.1]), BEAK,
                 width=1.2, shading=None)
    # body leaning forward
    body = ellipse_points(63.5, 78.0, 12.5, 19.5, -30)
    belly = ellipse_points(59.5, 80.5, 6.5, 12.5, -30)
    fig.part([body], CROW, width=1.8, patches=[([belly], mix(CROW, CROW_SHEEN, 0.45))])
    # near wing folded down along the body, flicking back
    near_wing = smooth_points([(62, 66), (74, 60), (90, 58), (100, 64), (92, 70), (96, 76), (86, 79),
                               (88, 86), (76, 84), (66, 78)])
    fig.part([near_wing], CROW, width=1.6, shading=(1.2, 1.5))
    for k in range(3):
        fig.stroke([(72 + 3 * k, 70 + 2 * k), (86 + 2 * k, 65 + 7 * k)], 0.8, mix(CROW, CROW_SHEEN, 0.6))
    # big round head with a tuft
    tuft = [smooth_points([(54, 28), (58, 18), (62, 16), (61, 22), (64, 26)], steps=5),
            smooth_points([(60, 28), (67, 21), (70, 22), (67, 29)], steps=5)]
    head = ellipse_points(55.5, 44.0, 16.8, 18.8)
    fig.part([head] + tuft, CROW, width=1.8, shading=(2.0, 2.0),
             patches=[([ellipse_points(49.0, 52.0, 8.0, 6.5)], mix(CROW, CROW_SHEEN, 0.35))])
    # beak pointing left
    upper = smooth_points([(42, 40.5), (31, 44.5), (26.5, 47.5), (33, 48.5), (43, 48.5)], steps=5)
    lower = smooth_points([(42, 48.5), (32, 49.5), (30, 51.5), (37, 53.5), (43, 52.5)], steps=5)
    fig.part([lower], darker(BEAK, 0.15), width=1.4, shading=None)
    fig.part([upper], BEAK, width=1.4, shading=None)
    fig.blob([ellipse_points(35.5, 45.0, 3.0, 0.9, -16)], lighter(BEAK, 0.55))
    # eye: big, white, with a determined brow
    fig.part([ellipse_points(47.0, 38.5, 5.2, 6.0)], WHITE, width=1.2, shading=None)
    fig.blob([ellipse_points(45.0, 39.5, 2.6, 3.4)], OUT)
    fig.blob([ellipse_points(44.0, 38.0, 1.0, 1.1)], WHITE)
    fig.stroke([(40.5, 30.5), (52.0, 34.0)], 2.0)
    fig.blob([ellipse_points(53.0, 48.5, 3.0, 1.7)], BLUSH)
    fig.blob([ellipse_points(60.0, 32.0, 3.2, 2.0, -30)], mix(CROW, CROW_SHEEN, 0.9))


def hedgehog(fig):
    """The ground obstacle: a round hedgehog asleep on the path, quills up."""
    ground = 59.0
    # quills: a zigzag dome over the back, drawn as one outlined part
    pts = []
    n = 15
    for i in range(n + 1):
        t = math.pi * (0.02 + 0.96 * i / n)
        ox, oy = 53.5 - 15.5 * math.cos(t), ground + 1.0 - 17.5 * math.sin(t)
        ix, iy = 53.5 - 11.0 * math.cos(t + 0.1), ground + 1.0 - 12.5 * math.sin(t + 0.1)
        pts.append((ox, oy))
        if i < n:
            pts.append((ix, iy))
    pts = [(x, min(y, ground + 2.0)) for x, y in pts]
    dome = pts + [(69.0, ground + 2.5), (42.0, ground + 2.5)]
    fig.part([dome], QUILLS, width=1.5, shading=(1.5, 1.5),
             patches=[([ellipse_points(56.0, ground - 3.5, 9.0, 6.5)], QUILL_TIPS)])
    # a few quill lines for texture
    for x0, y0, x1, y1 in ((52, 50, 54, 45.5), (58, 50, 61.5, 46.5), (63, 54, 67, 51.5),
                           (47, 53, 47.5, 48.5), (56.5, 55.5, 59.5, 52.5)):
        fig.stroke([(x0, y0), (x1, y1)], 0.8, darker(QUILLS, 0.35))
    # face poking out to the left
    face = smooth_points([(47.0, 48.5), (40.0, 51.0), (34.5, 55.0), (36.5, 59.5), (44.0, 61.0), (50.0, 59.0)],
                         steps=6)
    fig.part([face], HEDGEHOG_FACE, width=1.5, shading=(1.0, 1.0))
    fig.part([ellipse_points(34.8, 55.2, 2.0, 1.8)], OUT, width=0.5, shading=None)   # nose
    fig.blob([ellipse_points(34.3, 54.5, 0.7, 0.5)], (255, 255, 255, 200))
    fig.stroke([(39.8, 53.6), (41.6, 54.6), (43.4, 53.6)], 0.9, smooth=True)         # sleepy eye
    fig.blob([ellipse_points(42.0, 57.5, 2.0, 1.2)], BLUSH)
    # tiny feet
    for fx in (43.0, 61.0):
        fig.part([ellipse_points(fx, ground + 1.8, 2.8, 1.8)], HEDGEHOG_FACE, width=1.2, shading=None)
    # sleep bubble
    fig.part([ellipse_points(30.0, 48.0, 2.6, 2.6)], (220, 240, 255, 220), width=0.9, shading=None)
    fig.blob([ellipse_points(29.2, 47.2, 0.8, 0.8)], WHITE)


# ---------------------------------------------------------------------------------------------
# The goal gate: stands on row 72 (the ground line), 128 wide, waving while it celebrates.

POLE = (255, 252, 246, 255)
POLE_STRIPE = PALETTE["red"]
BANNER = PALETTE["cream"]
BALLOONS = [PALETTE["red"], PALETTE["yellow"], PALETTE["blue"], PALETTE["pink"], PALETTE["green"]]


def goal(fig, frame):
    """frame 1 is the still picture shown while the gate approaches; 0 and 2 celebrate."""
    ground = 72.0
    bob = (-1.5, 0.0, 1.5)[frame]
    # chequered finish line on the ground between the poles
    squares = []
    for col in range(22):
        for row in range(2):
            if (col + row) % 2:
                x0 = 20 + col * 4
                squares.append([(x0, ground - 1.5 + row * 3), (x0 + 4, ground - 1.5 + row * 3),
                                (x0 + 4, ground + 1.5 + row * 3), (x0, ground + 1.5 + row * 3)])
    fig.part([[(18, ground - 1.5), (110, ground - 1.5), (110, ground + 4.5), (18, ground + 4.5)]], WHITE,
             width=1.2, patches=[(squares, mix(OUT, WHITE, 0.15))], shading=None)
    # balloons tied to the pole tops, bobbing
    for px, side in ((14.0, 1), (114.0, -1)):
        for k, (dx, dy) in enumerate(((-6.5, 13.0), (6.5, 12.0), (0.0, 6.5))):
            bx = px + dx
            by = dy + 1.5 + (bob if k % 2 == 0 else -bob) * 0.8
            fig.stroke([(px, 24), (bx, by + 4.5)], 0.6)
        for k, (dx, dy) in enumerate(((-6.5, 13.0), (6.5, 12.0), (0.0, 6.5))):
            bx = px + dx
            by = dy + 1.5 + (bob if k % 2 == 0 else -bob) * 0.8
            colour = BALLOONS[(k + (0 if side > 0 else 2)) % len(BALLOONS)]
            fig.part([ellipse_points(bx, by, 5.0, 5.8)], colour, width=1.3, shading=(1.2, 1.2))
            fig.blob([ellipse_points(bx - 1.7, by - 2.2, 1.3, 1.8, 20)], (255, 255, 255, 190))
    # poles with candy stripes
    for px in (14.0, 114.0):
        pole = capsule_points(px, 22.0, px, ground + 1.0, 3.3)
        stripes = [[(px - 5, y), (px + 5, y - 3.5), (px + 5, y + 0.5), (px - 5, y + 4)]
                   for y in range(24, int(ground) + 2, 8)]
        fig.part([pole], POLE, width=1.5, patches=[(stripes, POLE_STRIPE)], shading=(1.4, 0))
        fig.part([ellipse_points(px, ground + 1.0, 6.5, 2.8)], darker(POLE_STRIPE, 0.1), width=1.3,
                 shading=None)
    # the banner, sagging a little in the middle and swaying while it celebrates
    top = 22.0 + bob * 0.6
    sway = (-1.0, 0.0, 1.0)[frame]
    banner = smooth_points([(12, top - sway), (64, top + 3.0), (116, top + sway), (116, top + 20 + sway),
                            (64, top + 23), (12, top + 20 - sway)], steps=8)
    fig.part([banner], BANNER, width=1.8, shading=(0, 1.5),
             patches=[([capsule_points(10, top + 18.5 - sway, 64, top + 21.5, 2.0),
                        capsule_points(64, top + 21.5, 118, top + 18.5 + sway, 2.0)], PALETTE["orange"])])
    for px in (14.0, 114.0):   # the knobs that hold the banner
        fig.part([ellipse_points(px, top + 9.5, 3.6, 3.6)], PALETTE["yellow"], width=1.3, shading=(1.0, 1.0))
    glyphs = fig.text_mask("GOAL", font(FONT_BLACK, 24), (36, top + 2.0, 92, top + 18.5), keep_ratio=True)
    fig.mask_part(glyphs, PALETTE["red"], width=1.5)
    # sparkles and confetti
    rng = random.Random(40 + frame)
    if frame == 1:
        for x, y in ((32, 52), (96, 50), (64, 58)):
            fig.part([star_points(x, y, 3.8, 1.3, 4)], WHITE, width=0.9, shading=None)
    else:
        for i in range(18):
            x = rng.uniform(22, 106)
            y = rng.uniform(7, 66) if i % 4 else rng.uniform(46, 66)
            if 18 < y < 47 and 8 < x < 120:
                y = 48 + (y - 18) * 0.6
            colour = BALLOONS[i % len(BALLOONS)]
            if i % 3 == 0:
                fig.part([star_points(x, y, 3.8, 1.5)], PALETTE["yellow"], width=0.9, shading=None)
            else:
                fig.part([ellipse_points(x, y, 2.3, 1.2, rng.uniform(0, 180))], colour, width=0.8, shading=None)


# ---------------------------------------------------------------------------------------------
# Countdown signs, drawn at the middle of the screen.

COUNT_COLOURS = {"3": PALETTE["red"], "2": PALETTE["orange"], "1": PALETTE["yellow"]}


def big_sign(fig, text, colour, box, burst=False):
    """Chunky lettering: a coloured face inside a white rim, the dark outline and a drop shadow."""
    if burst:
        fig.part([star_points(64, 64, 60, 41, 12, -90)], (255, 244, 170, 255), width=2.0, shading=None)
        fig.blob([star_points(64, 64, 52, 44, 12, -75)], (255, 226, 110, 255))
    glyphs = fig.text_mask(text, font(FONT_BLACK, 120), box, keep_ratio=True)
    shadow = Image.new("L", glyphs.size, 0)
    shadow.paste(glyphs, (fig.s(3), fig.s(4)))
    fig.fill_mask(dilate(shadow, 4.5 * SUPER), (58, 40, 52, 90))
    fig.mask_part(glyphs, WHITE, width=4.5)
    face = erode(glyphs, 2.2 * SUPER)
    fig.fill_mask(face, colour)
    # the upper part a shade lighter, like light on a rounded surface
    bbox = face.getbbox()
    if bbox:
        upper = Image.new("L", face.size, 0)
        upper.paste(255, (0, 0, face.width, bbox[1] + (bbox[3] - bbox[1]) * 2 // 5))
        fig.fill_mask(ImageChops.multiply(face, upper), (255, 255, 255, 70))


def erode(mask, radius):
    return ImageChops.invert(dilate(ImageChops.invert(mask), radius))


# ---------------------------------------------------------------------------------------------
# Life gauge: three hearts in cell rows 40..72 (the top left corner of the screen).

def life_gauge(fig, lives):
    for i in range(3):
        cx, cy = 22 + i * 29, 55
        heart = heart_points(cx, cy, 26)
        if i < lives:
            fig.part([heart], PALETTE["red"], width=2.0, shading=(1.8, 1.8))
            fig.blob([ellipse_points(cx - 5.5, cy - 5.0, 3.2, 2.2, -35)], (255, 255, 255, 200))
        else:
            fig.part([heart], (236, 228, 240, 200), width=2.0, shading=None)
            fig.blob([heart_points(cx, cy + 0.5, 14)], (200, 188, 210, 150))


def build():
    sheet = Sheet(4, 4, CELL, CELL)
    for index, painter in ((0, ghost), (1, crow), (2, hedgehog)):
        fig = Figure(CELL, CELL)
        painter(fig)
        sheet.put(index, fig)
    for frame in range(3):
        fig = Figure(CELL, CELL)
        goal(fig, frame)
        sheet.put(4 + frame, fig)
    for k, text in enumerate(("3", "2", "1")):
        fig = Figure(CELL, CELL)
        big_sign(fig, text, COUNT_COLOURS[text], (24, 12, 104, 116))
        sheet.put(8 + k, fig)
    fig = Figure(CELL, CELL)
    big_sign(fig, "GO!", PALETTE["green"], (9, 26, 116, 102), burst=True)
    sheet.put(11, fig)
    for lives in range(4):
        fig = Figure(CELL, CELL)
        life_gauge(fig, lives)
        sheet.put(12 + lives, fig)
    return sheet


if __name__ == "__main__":
    print(build().save("gazo/敵.png"))

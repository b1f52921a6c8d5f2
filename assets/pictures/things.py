"""Draws data/gazo/敵.png: the things that come at the player, the goal gate, the countdown
and the life gauge. 4 x 6 cells of 128 x 128, cell centre (64, 64): 0..2 the things, 4..6 the
goal, 8..11 the countdown, 12..15 the life gauge, and 16..21 the things' other frames (the
crow's wing beat 16 and 17, the hedgehog's steps 18 and 19, the ghost's rippling hem 20 and 21),
which the game draws in turn with the first, the picture the rules give each thing.

Things travel left towards the player, so they face LEFT. Each body fills its contact boxes
(in cell pixels) so that a hit looks fair:
  0 the floating ghost   x 50..71, y 34..94
  1 the diving crow      x 38..72, y 24..64 (head); x 51..76, y 64..96; x 58..84, y 96..120
  2 the hedgehog         x 40..65, y 44..84, standing on the ground line at row 91
"""
import math
import os
import random
import sys

from PIL import Image, ImageChops

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import (FONT_BLACK, PALETTE, SUPER, Figure, Sheet, capsule_points, darker,  # noqa: E402
                    dilate, ellipse_points, font, heart_points, lighter, limb_shapes, mix,
                    rotate_points, smooth_points, star_points)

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
QUILLS = (96, 70, 160, 255)        # violet: nothing else on the run's ground is this colour
QUILL_TIPS = (214, 200, 250, 255)
QUILL_SHINE = (150, 128, 212, 255)
HEDGEHOG_FACE = (255, 226, 186, 255)


# The ghost's hem ripples through three shapes as it floats (cells 0, 20, 21): each lists the
# hem's scallops from its trailing point, right, to its front, left, and how the little arms sway.
GHOST_HEMS = (
    dict(hem=[(73.8, 84), (71.0, 94.5), (66.5, 88.5), (62.0, 92.5), (57.5, 86.5), (53.0, 89.5)],
         arms=(25, -30)),
    dict(hem=[(74.4, 85), (72.8, 93.0), (67.5, 90.5), (62.5, 89.0), (58.0, 89.5), (53.5, 87.0)],
         arms=(15, -20)),
    dict(hem=[(73.2, 83), (70.0, 92.0), (66.0, 93.0), (61.0, 88.0), (56.5, 91.0), (52.0, 86.5)],
         arms=(35, -40)),
)


def ghost(fig, hem):
    """The lane-changer: a tall little ghost, floating with its tail streaming behind."""
    body = smooth_points([(60.5, 33.6), (68.5, 36.2), (72.0, 45), (72.2, 60), (71.6, 74)]
                         + hem["hem"] + [(50.2, 80), (49.4, 62), (49.6, 46), (52.5, 37.0)], steps=10)
    front_turn, back_turn = hem["arms"]
    arm_front = ellipse_points(47.5, 62.5, 4.2, 2.8, front_turn)
    arm_back = ellipse_points(73.5, 61.0, 3.8, 2.6, back_turn)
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


# The crow's wing beat (cells 1, 16, 17): how far each wing turns about its shoulder from the
# picture's middle position, in degrees clockwise on the screen (negative raises it).
CROW_BEATS = (dict(far=0.0, near=0.0), dict(far=-26.0, near=-40.0), dict(far=52.0, near=36.0))
FAR_SHOULDER = (67.0, 62.0)
NEAR_SHOULDER = (64.0, 70.0)


def wing(points, shoulder, turn):
    return rotate_points(points, shoulder[0], shoulder[1], turn)


def crow(fig, beat):
    """The tall flyer: a chubby crow diving forward, head first, tail trailing up right."""
    # far wing, raised behind the body
    far_wing = smooth_points([(66, 58), (72, 40), (84, 27), (92, 24), (91, 34), (86, 46), (80, 60), (72, 68)])
    fig.part([wing(far_wing, FAR_SHOULDER, beat["far"])], CROW_WING, width=1.6, shading=None)
    for k in range(3):
        fig.stroke(wing([(80 + 3 * k, 40 + 5 * k), (88 + 1.5 * k, 30 + 6 * k)], FAR_SHOULDER, beat["far"]),
                   0.8, mix(CROW_WING, CROW_SHEEN, 0.5))
    # tail feathers trailing back, and legs hanging down with the talons open: it swoops at
    # the cat's head, so the way past is under it
    tail = [smooth_points([(70, 90), (80, 99), (91, 107), (94, 101), (87, 93), (78, 86)], steps=6),
            smooth_points([(67, 94), (75, 105), (84, 114), (89, 110), (83, 100), (75, 90)], steps=6)]
    fig.part(tail, CROW_WING, width=1.6, shading=None)
    for hip, knee, foot in (((63.0, 90.0), (66.0, 99.0), (60.5, 108.0)),
                            ((70.0, 91.0), (74.0, 101.0), (68.5, 111.0))):
        toes = [limb_shapes([foot, (foot[0] + 5.5 * math.cos(math.radians(a)),
                                    foot[1] + 5.5 * math.sin(math.radians(a)))], [1.3, 0.9])[0]
                for a in (75, 115, 155)]   # talons reaching forward
        fig.part(limb_shapes([hip, knee, foot], [1.6, 1.4, 1.3]) + toes, BEAK, width=1.2, shading=None)
    # body leaning forward
    body = ellipse_points(63.5, 78.0, 12.5, 19.5, -30)
    belly = ellipse_points(59.5, 80.5, 6.5, 12.5, -30)
    fig.part([body], CROW, width=1.8, patches=[([belly], mix(CROW, CROW_SHEEN, 0.45))])
    # near wing folded down along the body, flicking back
    near_wing = smooth_points([(62, 66), (74, 60), (90, 58), (100, 64), (92, 70), (96, 76), (86, 79),
                               (88, 86), (76, 84), (66, 78)])
    fig.part([wing(near_wing, NEAR_SHOULDER, beat["near"])], CROW, width=1.6, shading=(1.2, 1.5))
    for k in range(3):
        fig.stroke(wing([(72 + 3 * k, 70 + 2 * k), (86 + 2 * k, 65 + 7 * k)], NEAR_SHOULDER, beat["near"]),
                   0.8, mix(CROW, CROW_SHEEN, 0.6))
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
    fig.blob([ellipse_points(44.6, 40.8, 2.6, 3.4)], OUT)    # looking down at the cat
    fig.blob([ellipse_points(43.6, 39.3, 1.0, 1.1)], WHITE)
    fig.stroke([(40.5, 30.5), (52.0, 34.0)], 2.0)
    fig.blob([ellipse_points(53.0, 48.5, 3.0, 1.7)], BLUSH)
    fig.blob([ellipse_points(60.0, 32.0, 3.2, 2.0, -30)], mix(CROW, CROW_SHEEN, 0.9))


def spike_crown(cx, cy, rx, ry, reach, a0, a1):
    """Sharp quills fanning round an ellipse from angle a0 to a1 (degrees, 0 = right, -90 = up):
    one tip per entry of `reach` (how far past the ellipse it pokes, as a scale of it), with
    the valleys between them on the ellipse itself."""
    pts = []
    n = len(reach)
    for i in range(n):
        for k, scale in ((i, reach[i]), (i + 0.5, 1.0)):
            t = math.radians(a0 + (a1 - a0) * (k + 0.25) / n)
            pts.append((cx + scale * rx * math.cos(t), cy + scale * ry * math.sin(t)))
    return pts


# The hedgehog stamps on the spot as the path carries it along (cells 2, 18, 19): both feet down,
# then the front foot up, then the back foot, the body rising a pixel and a half with each lifted foot.
HEDGEHOG_STEPS = (dict(bob=0.0, lifts=(0.0, 0.0)), dict(bob=1.5, lifts=(0.0, 3.4)),
                  dict(bob=1.5, lifts=(3.4, 0.0)))


def hedgehog(fig, step):
    """The ground obstacle: a hedgehog wide awake on the path with every quill up: jump it.
    Violet quills with pale tips, so it stands out against the wooden fence and the grass;
    it fills its box and sits on the ground line at row 91 (screen y 320)."""
    ground = 91.0
    rise = -step["bob"]
    back = Figure(fig.width, fig.height)
    hedgehog_back(back)
    fig.paste(back, 0, rise)
    # feet planted on the ground line (the back one on the right), lifted in turn
    for fx, lift in zip((61.0, 44.0), step["lifts"]):
        fig.part([ellipse_points(fx, ground - 2.2 - lift, 3.6, 2.2)], darker(HEDGEHOG_FACE, 0.45),
                 width=1.2, shading=None)
    front = Figure(fig.width, fig.height)
    hedgehog_face(front)
    fig.paste(front, 0, rise)


def hedgehog_back(fig):
    """The round back bristling with quills."""
    cx, cy, rx, ry = 54.0, 75.0, 14.0, 14.5
    reach = [1.45, 1.7, 1.55, 1.95, 1.7, 2.0, 1.75, 1.95, 1.6, 1.75, 1.5, 1.55, 1.35]
    crown = spike_crown(cx, cy, rx, ry, reach, -178, 40)
    base = [(cx + rx * math.cos(math.radians(a)), cy + ry * math.sin(math.radians(a)))
            for a in range(40, 190, 10)]
    # the whole crown in the pale tip colour, then the quills' dark roots over it
    fig.part([crown + base], QUILL_TIPS, width=1.6, shading=None)
    roots = spike_crown(cx, cy, rx, ry, [1.0 + (r - 1.0) * 0.45 for r in reach], -178, 40)
    fig.blob([roots + base], QUILLS)
    fig.part([ellipse_points(cx, cy, rx * 1.08, ry * 1.08)], QUILLS, width=0, shading=(2.0, 2.0))
    for i in range(1, len(reach), 2):   # a shine line along every other quill
        t = math.radians(-178 + 218 * (i + 0.25) / len(reach))
        x0, y0 = cx + 0.8 * rx * math.cos(t), cy + 0.8 * ry * math.sin(t)
        x1, y1 = cx + 1.3 * rx * math.cos(t), cy + 1.3 * ry * math.sin(t)
        fig.stroke([(x0, y0), (x1, y1)], 0.9, QUILL_SHINE)


def hedgehog_face(fig):
    """The face and pointed snout to the left, towards the player."""
    face = smooth_points([(50.0, 67.0), (44.5, 67.5), (39.0, 72.0), (33.0, 77.5), (31.5, 80.5),
                          (35.0, 83.0), (42.0, 86.8), (50.0, 87.0), (54.0, 79.0)], steps=6)
    fig.part([face], HEDGEHOG_FACE, width=1.6, shading=(1.2, 1.2))
    fig.part([ellipse_points(32.2, 79.2, 2.6, 2.3)], OUT, width=0.5, shading=None)    # nose
    fig.blob([ellipse_points(31.5, 78.4, 0.9, 0.7)], (255, 255, 255, 210))
    # a wide-open eye with a cross brow: awake and not moving out of the way
    fig.part([ellipse_points(42.5, 74.5, 3.3, 3.9)], WHITE, width=1.0, shading=None)
    fig.blob([ellipse_points(41.3, 75.1, 2.0, 2.5)], OUT)
    fig.blob([ellipse_points(40.7, 74.1, 0.8, 0.9)], WHITE)
    fig.stroke([(38.0, 68.5), (46.5, 70.0)], 1.6)
    fig.stroke([(35.5, 84.0), (38.0, 85.0), (40.5, 84.2)], 0.9, smooth=True)         # mouth
    fig.blob([ellipse_points(46.0, 81.5, 2.3, 1.4)], BLUSH)


# ---------------------------------------------------------------------------------------------
# The goal gate. The game draws it at y 280, so its row 104 is the grass line (screen y 320); the
# cat runs through the arch in front of it with the top of its head at row 32, so the GOAL sign
# keeps above row 30 and the posts stand well apart (the opening is about 83 pixels).

POLE = (255, 252, 246, 255)
POLE_STRIPE = PALETTE["red"]
BANNER = PALETTE["cream"]
BALLOONS = [PALETTE["red"], PALETTE["yellow"], PALETTE["blue"], PALETTE["pink"], PALETTE["green"]]
GATE_GROUND = 104.0
GATE_POSTS = (19.0, 109.0)
SIGN_TOP = 5.0


def finish_line(fig, ground):
    """A chequered strip lying on the grass between the posts."""
    x0, x1 = GATE_POSTS[0] + 2, GATE_POSTS[1] - 2
    cols = int((x1 - x0) // 4)
    squares = []
    for col in range(cols):
        for row in range(2):
            if (col + row) % 2:
                sx = x0 + col * 4
                squares.append([(sx, ground - 2 + row * 3), (sx + 4, ground - 2 + row * 3),
                                (sx + 4, ground + 1 + row * 3), (sx, ground + 1 + row * 3)])
    fig.part([[(x0, ground - 2), (x0 + cols * 4, ground - 2), (x0 + cols * 4, ground + 4), (x0, ground + 4)]],
             WHITE, width=1.2, patches=[(squares, mix(OUT, WHITE, 0.15))], shading=None)


def balloon_bunch(fig, px, side, bob, first_colour):
    """Two balloons tied to a post below the sign, floating on the outer side."""
    spots = ((side * 7.5, 40.0), (side * 5.5, 54.0))
    knot = (px, 64.0)
    for k, (dx, y) in enumerate(spots):
        fig.stroke([knot, (px + dx, y + (bob if k else -bob) + 5.0)], 0.6)
    for k, (dx, y) in enumerate(spots):
        bx, by = px + dx, y + (bob if k else -bob)
        colour = BALLOONS[(first_colour + k) % len(BALLOONS)]
        fig.part([ellipse_points(bx, by, 5.0, 5.8)], colour, width=1.3, shading=(1.2, 1.2))
        fig.blob([ellipse_points(bx - 1.7, by - 2.2, 1.3, 1.8, 20)], (255, 255, 255, 190))


def goal(fig, frame):
    """frame 1 is the still picture shown while the gate approaches; 0 and 2 celebrate."""
    ground = GATE_GROUND
    bob = (-1.0, 0.0, 1.0)[frame]
    finish_line(fig, ground)
    for px, side, colour in ((GATE_POSTS[0], -1, 0), (GATE_POSTS[1], 1, 2)):
        balloon_bunch(fig, px, side, bob, colour)
    # posts with candy stripes, standing on the grass
    for px in GATE_POSTS:
        pole = capsule_points(px, SIGN_TOP + 10.0, px, ground, 3.3)
        stripes = [[(px - 5, y), (px + 5, y - 3.5), (px + 5, y + 0.5), (px - 5, y + 4)]
                   for y in range(int(SIGN_TOP) + 24, int(ground) - 2, 8)]
        fig.part([pole], POLE, width=1.5, patches=[(stripes, POLE_STRIPE)], shading=(1.4, 0))
        fig.part([ellipse_points(px, ground, 6.5, 2.6)], darker(POLE_STRIPE, 0.1), width=1.3, shading=None)
    # the sign across the top, sagging a little and swaying while it celebrates
    top = SIGN_TOP + max(0.0, bob) * 0.6
    sway = (-1.0, 0.0, 1.0)[frame]
    left, right = GATE_POSTS[0] - 7, GATE_POSTS[1] + 7
    # (points near each corner keep the curve from bulging past the cell's edges)
    banner = smooth_points([(left, top + 4 - sway), (left + 4, top + 1 - sway), (64, top + 2.5),
                            (right - 4, top + 1 + sway), (right, top + 4 + sway), (right, top + 18 + sway),
                            (right - 4, top + 21 + sway), (64, top + 23), (left + 4, top + 21 - sway),
                            (left, top + 18 - sway)], steps=8)
    fig.part([banner], BANNER, width=1.8, shading=(0, 1.5),
             patches=[([capsule_points(left - 2, top + 19.5 - sway, 64, top + 21.5, 2.0),
                        capsule_points(64, top + 21.5, right + 2, top + 19.5 + sway, 2.0)], PALETTE["orange"])])
    for px in GATE_POSTS:   # the knobs that hold the sign
        fig.part([ellipse_points(px, top + 10.5, 3.6, 3.6)], PALETTE["yellow"], width=1.3, shading=(1.0, 1.0))
    glyphs = fig.text_mask("GOAL", font(FONT_BLACK, 24), (33, top + 3.0, 95, top + 19.5), keep_ratio=True)
    fig.mask_part(glyphs, PALETTE["red"], width=1.5)
    # sparkles and confetti under the sign, inside the cell
    rng = random.Random(40 + frame)
    if frame == 1:
        for x, y in ((36, 44), (92, 42), (64, 52)):
            fig.part([star_points(x, y, 3.8, 1.3, 4)], WHITE, width=0.9, shading=None)
    else:
        for i in range(18):
            x = rng.uniform(26, 102)
            y = rng.uniform(36, 96)
            colour = BALLOONS[i % len(BALLOONS)]
            if i % 3 == 0:
                fig.part([star_points(x, y, 3.8, 1.5)], PALETTE["yellow"], width=0.9, shading=None)
            else:
                fig.part([ellipse_points(x, y, 2.3, 1.2, rng.uniform(0, 180))], colour, width=0.8, shading=None)


# ---------------------------------------------------------------------------------------------
# Countdown signs, drawn at the middle of the screen (cell rows 128..256 of the screen), over the
# cat: the cat's head comes up to screen y 248, so every sign keeps to the cell's rows 0..100.

COUNT_COLOURS = {"3": PALETTE["red"], "2": PALETTE["orange"], "1": PALETTE["yellow"]}
COUNT_BOX = (32, 8, 96, 86)     # the digits' ink; outline and shadow reach about 9 further
BURST_MIDDLE = 50               # the "GO!" burst's centre row; its spikes reach 47 + 2 rows


def big_sign(fig, text, colour, box, burst=False):
    """Chunky lettering: a coloured face inside a white rim, the dark outline and a drop shadow."""
    if burst:
        cx, cy = 64, BURST_MIDDLE
        wide = 1.22   # stretched sideways to hold the word
        outer = [(cx + (x - cx) * wide, y) for x, y in star_points(cx, cy, 47, 33, 14, -90)]
        inner = [(cx + (x - cx) * wide, y) for x, y in star_points(cx, cy, 40, 34, 14, -77)]
        fig.part([outer], (255, 244, 170, 255), width=2.0, shading=None)
        fig.blob([inner], (255, 226, 110, 255))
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
    sheet = Sheet(4, 6, CELL, CELL)
    for painter, frames, cells in ((ghost, GHOST_HEMS, (0, 20, 21)), (crow, CROW_BEATS, (1, 16, 17)),
                                   (hedgehog, HEDGEHOG_STEPS, (2, 18, 19))):
        for frame, index in zip(frames, cells):
            fig = Figure(CELL, CELL)
            painter(fig, frame)
            sheet.put(index, fig)
    for frame in range(3):
        fig = Figure(CELL, CELL)
        goal(fig, frame)
        sheet.put(4 + frame, fig)
    for k, text in enumerate(("3", "2", "1")):
        fig = Figure(CELL, CELL)
        big_sign(fig, text, COUNT_COLOURS[text], COUNT_BOX)
        sheet.put(8 + k, fig)
    fig = Figure(CELL, CELL)
    big_sign(fig, "GO!", PALETTE["green"], (20, BURST_MIDDLE - 19, 108, BURST_MIDDLE + 17), burst=True)
    sheet.put(11, fig)
    for lives in range(4):
        fig = Figure(CELL, CELL)
        life_gauge(fig, lives)
        sheet.put(12 + lives, fig)
    return sheet


if __name__ == "__main__":
    print(build().save("gazo/敵.png"))

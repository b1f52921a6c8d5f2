"""Draws data/gazo/みけ.png: the player (Mike, a calico cat) and the rival (Pon, a tanuki).

8 x 4 cells of 96 x 96; every sprite faces right (the game mirrors the sheet itself).
The player stands with its feet on row 84 of its cell and fills the standing hit box
x 38..58, y 22..82; while sliding it lies along x 24..72, y 64..80. The rival stands on
row 88 of its cell (the game draws it 4 pixels higher on the screen than the player, so both
stand on the grass line at screen y 320).
Cel 14 is the bump: a flash the game lays over the player for a moment after a thing hits it,
centred on the place of the hit. Cel 7, caught, is also the falling body of a lost last life;
cel 18 is the rival's catch, drawn in front of the player.
"""
import math
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import (PALETTE, Figure, Sheet, capsule_points, darker, ellipse_points,  # noqa: E402
                    lighter, limb_shapes, mix, rotate_points, smooth_points, star_points,
                    tube_points)

CELL = 96
OUT = PALETTE["outline"]
FUR = PALETTE["white"]
FUR_FAR = (226, 220, 230, 255)          # white fur on the far side of the body, in shadow
ORANGE = PALETTE["orange"]
ORANGE_FAR = darker(ORANGE, 0.16)
BLACK = PALETTE["black_fur"]
PINK = PALETTE["pink"]
BLUSH = (255, 120, 140, 120)
COLLAR = PALETTE["red"]
BELL = PALETTE["yellow"]
SPEED = (255, 255, 255, 215)            # speed streaks
DUST = (238, 214, 178, 255)             # puffs of dry soil kicked up by a slide

# The rival: a tanuki in a long bright scarf.
TANUKI = (186, 132, 88, 255)
TANUKI_FAR = darker(TANUKI, 0.18)
TANUKI_DARK = (92, 64, 58, 255)
TANUKI_CREAM = PALETTE["cream"]
SCARF = (56, 176, 214, 255)
SCARF_STRIPE = PALETTE["yellow"]
LEAF = PALETTE["green"]


def at(origin, x, y, angle=0.0):
    """Point (x, y) of a part's own frame, turned by angle and moved to origin."""
    ox, oy = origin
    a = math.radians(angle)
    return (ox + x * math.cos(a) - y * math.sin(a), oy + x * math.sin(a) + y * math.cos(a))


def shape_at(points, origin, angle=0.0):
    return [at(origin, x, y, angle) for x, y in points]


# ---------------------------------------------------------------------------------------------
# Cat parts. Every pose below is a dictionary of joint positions in cell pixels.

def draw_tail(fig, path, radii=(3.0, 2.8, 2.5, 2.3, 2.1)):
    radii = list(radii)[:len(path)] + [radii[-1]] * max(0, len(path) - len(radii))
    tail = tube_points(path, radii)
    tip = path[-1]
    ring = path[-2]
    fig.part([tail], ORANGE_FAR, patches=[
        ([ellipse_points(tip[0], tip[1], 4.2, 4.2)], BLACK),
        ([ellipse_points(ring[0], ring[1], 1.8, 4.0)], BLACK)])


def draw_leg(fig, hip, knee, foot, foot_angle, fur, far=False):
    shapes = limb_shapes([hip, knee, foot], [3.3, 2.7, 2.3])
    paw = ellipse_points(foot[0] + 1.6 * math.cos(math.radians(foot_angle)),
                         foot[1] + 1.6 * math.sin(math.radians(foot_angle)), 3.9, 2.4, foot_angle)
    fig.part(shapes + [paw], fur, shading=(1.2, 1.2) if not far else None)


def draw_arm(fig, shoulder, elbow, hand, fur, far=False):
    shapes = limb_shapes([shoulder, elbow, hand], [2.4, 2.1, 2.0])
    shapes.append(ellipse_points(hand[0], hand[1], 2.7, 2.7))
    fig.part(shapes, fur, shading=None if far else (1.0, 1.0))


def torso_shape(cx, cy, tilt, rx=7.6, ry=12.8):
    pts = [(0, -ry), (rx * 0.78, -ry * 0.72), (rx, 0.05 * ry), (rx * 0.86, ry * 0.72), (0, ry),
           (-rx * 0.9, ry * 0.72), (-rx, 0.0), (-rx * 0.72, -ry * 0.72)]
    return shape_at(smooth_points(pts, steps=8), (cx, cy), tilt)


def draw_torso(fig, cx, cy, tilt, rx=7.6, ry=12.8):
    body = torso_shape(cx, cy, tilt, rx, ry)
    back_patch = shape_at(smooth_points([(-12, -9), (-2, -12), (1, -6), (-1, 1), (-4, 5), (-12, 6)]),
                          (cx, cy), tilt)
    hip_spot = shape_at(ellipse_points(-3.5, 8.5, 3.4, 2.6, -20), (cx, cy), tilt)
    belly = shape_at(ellipse_points(3.6, 2.5, 3.6, 8.0), (cx, cy), tilt)
    fig.part([body], FUR, patches=[([back_patch], ORANGE), ([hip_spot], BLACK),
                                   ([belly], lighter(FUR, 0.5))])


def ear_shapes(hx, hy, tilt, swept=False):
    far = [(-10.5, -4.0), (-10.4, -17.6), (-2.6, -9.6)]
    near = [(1.4, -10.2), (8.8, -18.2), (10.8, -4.6)]
    if swept:   # ears laid back flat against the wind (sliding)
        far = rotate_points(far, 0, -1, -32)
        near = rotate_points(near, 0, -1, -80)
    return shape_at(far, (hx, hy), tilt), shape_at(near, (hx, hy), tilt)


def draw_head(fig, hx, hy, tilt=0.0, face="normal", mouth="w", swept=False, rx=12.6, ry=10.6):
    far_ear, near_ear = ear_shapes(hx, hy, tilt, swept)
    skull = shape_at(ellipse_points(0, 0, rx, ry), (hx, hy), tilt)
    # cheek fluff: the head is a little wider at the bottom, like a real cat's
    cheeks = shape_at(ellipse_points(1.0, 3.0, rx + 0.6, ry - 3.2), (hx, hy), tilt)
    orange_patch = smooth_points([(-16, -24), (-1, -24), (-1.5, -9), (-4.5, -4.0), (-9.5, -0.5), (-16, 0)])
    black_patch = smooth_points([(2.0, -26), (16, -26), (16, -4.5), (10.5, -5.8), (6.0, -7.8), (2.0, -11)])
    if swept:
        orange_patch = rotate_points(orange_patch, 0, -1, -32)
        black_patch = rotate_points(black_patch, 0, -1, -80)
    orange_patch = shape_at(orange_patch, (hx, hy), tilt)
    black_patch = shape_at(black_patch, (hx, hy), tilt)
    fig.part([skull, cheeks, far_ear, near_ear], FUR,
             patches=[([orange_patch], ORANGE), ([black_patch], BLACK)], shading=(1.4, 1.6))
    # inner ears
    for ear, k in ((far_ear, 0.42), (near_ear, 0.42)):
        cx = sum(p[0] for p in ear) / 3
        cy = sum(p[1] for p in ear) / 3
        inner = [(cx + (x - cx) * k, cy + (y - cy) * k + 0.8) for x, y in ear]
        fig.blob([inner], PINK)
    draw_face(fig, hx, hy, tilt, face, mouth)


def draw_face(fig, hx, hy, tilt, face, mouth):
    P = lambda x, y: at((hx, hy), x, y, tilt)  # noqa: E731
    far_eye, near_eye = P(1.8, 0.4), P(8.9, 0.4)
    # blush
    for (x, y) in (P(-1.8, 4.4), P(11.6, 4.2)):
        fig.blob([ellipse_points(x, y, 2.1, 1.25)], BLUSH)
    if face in ("normal", "focus", "open"):
        for (x, y), rx in ((far_eye, 1.7), (near_eye, 1.95)):
            fig.blob([ellipse_points(x, y, rx, 2.75)], OUT)
            fig.blob([ellipse_points(x + 0.55, y - 1.1, 0.8, 0.9)], (255, 255, 255, 255))
        if face == "focus":   # eager brows, leaning into the run
            for (x, y), d in ((far_eye, 1), (near_eye, 1)):
                fig.stroke([(x - 1.9, y - 3.7), (x + 1.8, y - 2.9 + 0.2 * d)], 0.9)
    elif face == "happy":   # ^ ^
        for (x, y) in (far_eye, near_eye):
            fig.stroke([(x - 1.8, y + 0.8), (x, y - 1.3), (x + 1.8, y + 0.8)], 1.1, smooth=True)
    elif face == "shock":   # wide white eyes, pupils shrunk and glancing back over the shoulder
        for (x, y), rx in ((far_eye, 2.5), (near_eye, 2.8)):
            fig.part([ellipse_points(x, y - 0.5, rx, 3.4)], (255, 255, 255, 255), width=1.0,
                     shading=None)
            fig.blob([ellipse_points(x - rx * 0.4, y - 0.3, 1.1, 1.4)], OUT)
        for (x, y) in (far_eye, near_eye):   # brows shot up
            fig.stroke([(x - 2.2, y - 6.2), (x + 1.8, y - 7.0)], 0.9)
    elif face == "squint":  # > <  (strain of the slide)
        for (x, y), s in ((far_eye, 1), (near_eye, -1)):
            fig.stroke([(x - 1.6 * s, y - 1.7), (x + 1.4 * s, y), (x - 1.6 * s, y + 1.7)], 1.0)
    # nose and mouth
    nx, ny = P(6.0, 3.7)
    fig.part([[(nx - 1.3, ny - 0.6), (nx + 1.3, ny - 0.6), (nx, ny + 0.8)]], PINK, width=0.5,
             shading=None)
    mx, my = P(6.0, 4.9)
    if mouth == "w":
        fig.stroke([(mx - 2.0, my), (mx - 1.0, my + 1.0), (mx, my), (mx + 1.0, my + 1.0),
                    (mx + 2.0, my)], 0.7, smooth=True)
    elif mouth in ("open", "wavy"):
        m = [(mx - 2.0, my - 0.3), (mx + 2.0, my - 0.3), (mx + 1.5, my + 2.2), (mx, my + 3.0),
             (mx - 1.5, my + 2.2)]
        fig.part([smooth_points(m, steps=5)], (226, 84, 104, 255), width=0.7, shading=None)
        fig.blob([ellipse_points(mx, my + 2.0, 1.2, 0.8)], PINK)
    # whiskers on the near cheek poke out past the face
    for (a, b) in (((12.0, 3.0), (16.8, 1.8)), ((12.2, 5.0), (16.8, 5.6))):
        fig.stroke([P(*a), P(*b)], 0.55)


def draw_collar(fig, hx, hy, tilt):
    band = [at((hx, hy), x, y, tilt) for x, y in [(-6.0, 9.4), (6.5, 10.8)]]
    fig.part([capsule_points(*band[0], *band[1], 1.5)], COLLAR, width=1.0, shading=None)
    bx, by = at((hx, hy), 5.2, 13.0, tilt)
    fig.part([ellipse_points(bx, by, 2.1, 2.1)], BELL, width=0.9, shading=None)
    fig.blob([ellipse_points(bx - 0.5, by - 0.6, 0.7, 0.6)], (255, 255, 255, 220))


def draw_cat(fig, pose):
    bx, by, bt = pose["body"]
    hip = at((bx, by), -0.5, 9.0, bt)
    shoulder = at((bx, by), 2.0, -7.5, bt)
    for fx in pose.get("behind", []):
        fx(fig)
    draw_tail(fig, pose["tail"], pose.get("tail_radii", (3.0, 2.8, 2.5, 2.3, 2.1)))
    fa, fl = pose["far_arm"], pose["far_leg"]
    draw_arm(fig, at((bx, by), 0.5, -7.5, bt), fa[0], fa[1], FUR_FAR, far=True)
    draw_leg(fig, at((bx, by), -2.0, 8.5, bt), fl[0], fl[1], fl[2], FUR_FAR, far=True)
    draw_torso(fig, bx, by, bt)
    nl = pose["near_leg"]
    draw_leg(fig, hip, nl[0], nl[1], nl[2], FUR)
    hx, hy, ht = pose["head"]
    draw_collar(fig, hx, hy, ht)
    draw_head(fig, hx, hy, ht, pose.get("face", "normal"), pose.get("mouth", "w"))
    na = pose["near_arm"]
    draw_arm(fig, shoulder, na[0], na[1], FUR)
    for fx in pose.get("front", []):
        fx(fig)


# ---------------------------------------------------------------------------------------------
# Effects around the player

def speed_lines(rows, x_right, lengths):
    def fx(fig):
        for (y, length) in zip(rows, lengths):
            fig.stroke([(x_right - length, y), (x_right, y)], 1.4, SPEED)
            fig.stroke([(x_right - length, y), (x_right, y)], 0.5, (255, 255, 255, 255))
    return fx


def dust(puffs):
    """Little clouds of soil, each three bumps on a flat bottom."""
    def fx(fig):
        for (x, y, r) in puffs:
            bumps = [ellipse_points(x - r * 0.8, y + r * 0.2, r * 0.7, r * 0.6),
                     ellipse_points(x, y - r * 0.2, r * 0.85, r * 0.8),
                     ellipse_points(x + r * 0.8, y + r * 0.25, r * 0.65, r * 0.55)]
            fig.part(bumps, DUST, width=0.9, shading=(0.7, 0.7))
    return fx


def exclamation(x, y, turn):
    """A red "!" flung up beside the head: caught by surprise."""
    def fx(fig):
        bar = [at((x, y), px, py, turn) for px, py in ((-2.4, -9.5), (2.4, -9.5), (1.2, 2.5), (-1.2, 2.5))]
        dot = at((x, y), 0.0, 6.4, turn)
        fig.part([smooth_points(bar, steps=3), ellipse_points(dot[0], dot[1], 2.0, 2.0)], PALETTE["red"],
                 width=1.3, shading=None)
    return fx


def sweat(x, y):
    def fx(fig):
        drop = smooth_points([(x, y - 2.6), (x + 1.6, y + 0.4), (x, y + 1.8), (x - 1.6, y + 0.4)])
        fig.part([drop], (170, 220, 255, 255), width=0.8, shading=None)
    return fx


def draw_slide(fig, phase):
    """Belly slide, head first, ears laid back: the body lies along x 24..72, y 64..80."""
    kick = 0.0 if phase == 0 else 1.0
    # the puffs keep a few pixels clear of the cell's left edge
    dust([(14.5, 80.5, 4.0), (8.0, 77.0, 2.6)] if phase == 0 else
         [(13.5, 80.0, 3.6), (19.5, 82.0, 2.4), (8.5, 78.5, 2.8)])(fig)
    draw_tail(fig, [(32, 72), (25, 67.5 + kick), (22, 61), (24.5 - kick, 55), (21 - kick, 52)])
    # far leg kicked back, far arm reaching forward along the ground
    draw_leg(fig, (36, 75), (29.5, 78.0), (24.5, 79.5 + kick), 190, FUR_FAR, far=True)
    draw_arm(fig, (55, 75), (64, 78.5), (75.0 - kick, 79.8), FUR_FAR, far=True)
    # body stretched along the ground
    body = smooth_points([(29, 73), (40, 68.5), (54, 68.0), (59, 75), (52, 82.4), (38, 82.6), (29.5, 79.5)])
    back_patch = smooth_points([(27, 64), (43, 63), (44.5, 70), (39, 73.5), (33, 74.5), (27, 74)])
    hip_spot = ellipse_points(35.5, 79.0, 3.0, 2.2, 10)
    belly = ellipse_points(46, 80.6, 9.0, 2.4)
    fig.part([body], FUR, patches=[([back_patch], ORANGE), ([hip_spot], BLACK),
                                   ([belly], lighter(FUR, 0.5))])
    draw_leg(fig, (33, 77.5), (27, 79.5), (21.0, 80.3 - kick * 0.6), 182, FUR)
    draw_head(fig, 60.5, 71.0, 4.0, face="squint", mouth="open", swept=True, rx=11.6, ry=9.8)
    draw_arm(fig, (56, 77), (65, 80.2), (73.5 + kick, 80.3), FUR)
    speed_lines([67.5, 73.5], 16 - 2 * kick, [9, 6])(fig)


# ---------------------------------------------------------------------------------------------
# Player poses. body = (x, y, lean), head = (x, y, tilt); legs: (knee, foot, paw angle);
# arms: (elbow, paw).

READY = dict(
    body=(47.5, 59.5, 4), head=(50.0, 34.0, 4), face="focus", mouth="w",
    far_leg=((42.0, 73.0), (38.5, 81.0), 0), near_leg=((54.5, 72.5), (55.5, 81.0), 0),
    far_arm=((44.0, 55.5), (46.5, 60.5)), near_arm=((55.5, 55.0), (58.5, 51.5)),
    tail=[(41.5, 66), (35, 63), (32, 55), (34, 48), (30, 44)])

RUN = [
    dict(body=(47.5, 58.5, 11), head=(51.0, 33.5, 4), face="normal",
         far_leg=((42.5, 73.5), (36.5, 76.5), -30), near_leg=((55.5, 72.5), (58.5, 81.0), 0),
         far_arm=((55.5, 53.5), (59.0, 50.0)), near_arm=((44.5, 54.5), (40.5, 52.0)),
         tail=[(41, 66), (34, 64), (29, 58), (29, 51), (26, 47)]),
    dict(body=(48.0, 57.0, 9), head=(51.5, 32.0, 2), face="normal",
         far_leg=((53.0, 69.5), (46.0, 75.0), -35), near_leg=((49.0, 73.5), (47.5, 81.0), 0),
         far_arm=((51.0, 55.0), (54.5, 56.5)), near_arm=((50.0, 55.5), (47.0, 58.0)),
         tail=[(41, 65), (34, 61), (31, 54), (33, 47), (30, 43)]),
    dict(body=(47.5, 58.5, 11), head=(51.0, 33.5, 4), face="normal",
         far_leg=((54.0, 72.5), (57.5, 81.0), 0), near_leg=((43.5, 74.0), (37.0, 76.5), -30),
         far_arm=((45.0, 54.5), (41.0, 52.5)), near_arm=((56.5, 53.5), (60.0, 50.0)),
         tail=[(41, 66), (34, 65), (28, 61), (26, 54), (27, 49)]),
]

AIR = [
    dict(body=(48.0, 55.0, 6), head=(51.0, 30.5, 2), face="happy", mouth="open",
         far_leg=((45.0, 69.0), (39.0, 72.0), -20), near_leg=((55.5, 66.0), (52.0, 73.5), 20),
         far_arm=((44.0, 45.0), (42.5, 39.5)), near_arm=((58.0, 46.0), (60.5, 40.0)),
         tail=[(41, 62), (34, 64), (28, 62), (25, 56), (26, 51)]),
    dict(body=(48.0, 56.0, 4), head=(51.0, 31.5, 0), face="happy", mouth="open",
         far_leg=((43.5, 70.5), (39.5, 77.0), 10), near_leg=((54.5, 70.0), (55.0, 77.5), 10),
         far_arm=((43.5, 49.0), (40.0, 45.5)), near_arm=((58.5, 49.0), (62.0, 45.5)),
         tail=[(41, 63), (33, 66), (27, 63), (25, 57), (22, 54)]),
]

# Caught: stopped dead, upright and leaning back in fright, paws flung up, tail bristling
# straight up, eyes wide and glancing back at the rival who has hold of it from behind.
CAUGHT = dict(
    body=(48.5, 58.0, -7), head=(49.5, 32.5, -7), face="shock", mouth="open",
    far_leg=((44.0, 73.5), (41.0, 81.0), 0), near_leg=((54.5, 73.5), (56.5, 81.0), 0),
    far_arm=((40.5, 45.5), (35.5, 39.0)), near_arm=((61.5, 47.0), (68.5, 41.5)),
    tail=[(41.5, 64), (36, 58), (33.5, 50), (33.5, 42), (31.5, 36)],
    tail_radii=(3.0, 3.3, 3.6, 3.6, 3.2),
    front=[exclamation(73.0, 17.0, 16)])


def fast(pose, lean, reach, lines):
    """The same stride leaning harder into the wind, with speed streaks behind."""
    p = dict(pose)
    bx, by, bt = pose["body"]
    hx, hy, ht = pose["head"]
    p["body"] = (bx + 1.5, by + 1.0, bt + lean)
    p["head"] = (hx + 5.0, hy + 3.0, ht + 8)
    p["face"] = "focus"
    p["mouth"] = "open"
    p["near_leg"] = ((pose["near_leg"][0][0] + reach, pose["near_leg"][0][1]),
                     (pose["near_leg"][1][0] + reach * 1.4, pose["near_leg"][1][1]), pose["near_leg"][2])
    p["tail"] = [(x - 1.5 * i, y + 1.2 * i) for i, (x, y) in enumerate(pose["tail"])]
    p["behind"] = [speed_lines(*lines)]
    p["front"] = [sweat(hx + 5.0 - 14.0, hy + 3.0 - 7.0)]
    return p


FAST = [
    fast(RUN[0], 14, 1.0, ([40, 50, 61, 71], 30, [14, 10, 16, 9])),
    fast(RUN[1], 14, 0.0, ([42, 53, 63, 73], 28, [10, 16, 11, 14])),
    fast(RUN[2], 14, -1.0, ([39, 49, 60, 70], 30, [16, 9, 14, 12])),
]


# ---------------------------------------------------------------------------------------------
# The rival: Pon the tanuki, drawn with its feet on row 57 and moved down to row 88.

def draw_scarf_ends(fig, phase):
    if phase == 0:
        path_a = [(41, 28), (34, 27), (28, 24), (22, 25)]
        path_b = [(41, 29.5), (36, 32), (31, 33), (26, 31.5)]
    else:
        path_a = [(41, 28), (34, 25.5), (28, 26.5), (22, 23.5)]
        path_b = [(41, 29.5), (36, 30.5), (30, 34), (25.5, 34.5)]
    for path in (path_b, path_a):
        tube = tube_points(path, [2.0, 2.1, 2.2, 2.3])
        stripes = [ellipse_points(path[i][0], path[i][1], 1.0, 3.4, 10) for i in (1, 2)]
        fig.part([tube], SCARF, patches=[(stripes, SCARF_STRIPE)], width=1.3)


# The rival's poses: the two strides of its run, and the catch: it has pounced on the player from
# behind and hugs it round the waist, both arms reaching forward, beaming. The game draws the
# catch in front of the player, whose middle is 15 pixels to the right, so the paws meet there.
RIVAL_STRIDES = (
    dict(tail=[(40, 43), (33, 42), (28, 38), (26, 33)], scarf=0,
         legs=(((41.5, 50.5), (39.0, 53.5)), ((51.0, 51.0), (53.5, 54.0))),
         arms=(((52.0, 37.5), (55.5, 36.5)), ((43.5, 39.5), (41.0, 41.5))), face="run"),
    dict(tail=[(40, 43), (33, 44), (27, 41), (24, 37)], scarf=1,
         legs=(((50.0, 51.0), (53.0, 54.0)), ((43.0, 51.0), (39.5, 53.0))),
         arms=(((42.0, 38.5), (39.5, 40.5)), ((51.5, 38.5), (55.0, 37.0))), face="run"),
)
RIVAL_CATCH = dict(
    tail=[(40, 43), (34, 39), (31, 32), (32, 26)], scarf=1,
    legs=(((40.5, 50.5), (36.5, 53.5)), ((51.5, 50.5), (55.0, 54.0))),
    arms=(((54.5, 35.0), (61.5, 35.5)), ((56.0, 38.5), (63.5, 38.0))), face="grin")


def draw_tanuki(fig, pose):
    # striped bushy tail behind
    tail = pose["tail"]
    tail_shape = tube_points(tail, [3.4, 4.4, 4.4, 3.6])
    rings = [ellipse_points(tail[i][0], tail[i][1], 1.4, 5.5, -40 + 15 * i) for i in (1, 3)]
    fig.part([tail_shape], TANUKI, patches=[(rings, TANUKI_DARK)])
    draw_scarf_ends(fig, pose["scarf"])
    # legs: short, dark like a real tanuki's
    far_leg, near_leg = pose["legs"]
    far_arm, near_arm = pose["arms"]
    hip_far, hip_near = (44.5, 46.5), (47.5, 47.0)
    for hip, (knee, foot) in ((hip_far, far_leg),):
        fig.part(limb_shapes([hip, knee, foot], [2.9, 2.5, 2.3])
                 + [ellipse_points(foot[0] + 1.2, foot[1] + 0.2, 3.3, 2.1)], darker(TANUKI_DARK, 0.1),
                 shading=None)
    fig.part(limb_shapes([(45, 35), far_arm[0], far_arm[1]], [2.2, 2.0, 2.0])
             + [ellipse_points(far_arm[1][0], far_arm[1][1], 2.4, 2.4)], darker(TANUKI_DARK, 0.1),
             shading=None)
    # round body with a cream belly
    body = ellipse_points(46.5, 41.5, 9.4, 9.6)
    belly = ellipse_points(50.0, 43.5, 5.6, 6.6)
    fig.part([body], TANUKI, patches=[([belly], TANUKI_CREAM)])
    for hip, (knee, foot) in ((hip_near, near_leg),):
        fig.part(limb_shapes([hip, knee, foot], [3.0, 2.6, 2.4])
                 + [ellipse_points(foot[0] + 1.2, foot[1] + 0.2, 3.5, 2.2)], TANUKI_DARK, shading=None)
    # scarf knot around the neck
    fig.part([capsule_points(38.5, 29.5, 55.5, 31.5, 2.9)], SCARF,
             patches=[([ellipse_points(44, 30.5, 1.1, 4.0, 10), ellipse_points(51, 31.3, 1.1, 4.0, 10)],
                       SCARF_STRIPE)], width=1.3)
    # head
    hx, hy = 48.5, 20.5
    ears = [ellipse_points(hx - 7.0, hy - 8.0, 3.6, 3.4), ellipse_points(hx + 5.5, hy - 8.8, 3.6, 3.4)]
    skull = ellipse_points(hx, hy, 11.4, 9.4)
    cheeks = ellipse_points(hx + 1.0, hy + 3.0, 12.2, 6.2)
    mask_l = smooth_points([(hx - 3.0, hy - 2.0), (hx + 1.5, hy - 2.5), (hx + 2.0, hy + 3.0),
                            (hx - 1.0, hy + 4.8), (hx - 4.2, hy + 2.2)])
    mask_r = smooth_points([(hx + 4.5, hy - 2.5), (hx + 9.5, hy - 2.8), (hx + 10.5, hy + 2.0),
                            (hx + 8.0, hy + 4.6), (hx + 5.0, hy + 3.0)])
    muzzle = ellipse_points(hx + 4.8, hy + 5.2, 4.2, 3.0)
    fig.part([skull, cheeks] + ears, TANUKI,
             patches=[(ears, TANUKI_DARK), ([mask_l, mask_r], TANUKI_DARK), ([muzzle], TANUKI_CREAM)],
             shading=(1.4, 1.4))
    for ex, ey in ((hx - 6.8, hy - 7.6), (hx + 5.7, hy - 8.4)):
        fig.blob([ellipse_points(ex, ey + 0.4, 1.6, 1.5)], mix(TANUKI, PINK, 0.5))
    # leaf on the head, a tanuki's trick
    leaf = smooth_points([(hx - 1.5, hy - 9.0), (hx + 1.5, hy - 14.0), (hx + 0.5, hy - 17.5),
                          (hx - 3.5, hy - 14.0)])
    fig.part([leaf], LEAF, width=1.1, shading=None)
    fig.stroke([(hx - 1.0, hy - 9.5), (hx - 0.5, hy - 15.0)], 0.5, darker(LEAF, 0.5))
    if pose["face"] == "grin":   # eyes squeezed shut with glee, mouth wide open: got you!
        for ex in (hx - 0.6, hx + 7.0):   # pale arcs, to show on the dark mask
            fig.stroke([(ex - 2.0, hy + 1.8), (ex, hy - 0.6), (ex + 2.0, hy + 1.8)], 1.2,
                       TANUKI_CREAM, smooth=True)
        mouth = smooth_points([(hx + 2.6, hy + 6.0), (hx + 8.6, hy + 5.6), (hx + 7.4, hy + 9.2),
                               (hx + 4.6, hy + 9.6)], steps=5)
        fig.part([mouth], (226, 84, 104, 255), width=0.7, shading=None)
        fig.blob([ellipse_points(hx + 6.5, hy + 4.4, 1.6, 1.1)], OUT)  # nose
    else:   # eyes bright and mischievous
        for ex, rx in ((hx - 1.0, 1.5), (hx + 6.6, 1.7)):
            fig.blob([ellipse_points(ex, hy + 0.8, rx + 0.9, 2.9)], (255, 255, 255, 255))
            fig.blob([ellipse_points(ex + 0.5, hy + 1.0, rx, 2.2)], OUT)
            fig.blob([ellipse_points(ex + 1.0, hy + 0.0, 0.6, 0.7)], (255, 255, 255, 255))
        fig.blob([ellipse_points(hx + 6.5, hy + 4.4, 1.6, 1.1)], OUT)  # nose
        fig.stroke([(hx + 3.2, hy + 6.6), (hx + 5.2, hy + 7.6), (hx + 7.6, hy + 6.4)], 0.7,
                   smooth=True)
    for (x, y) in ((hx - 6.0, hy + 4.2),):
        fig.blob([ellipse_points(x, y, 1.9, 1.1)], BLUSH)
    # near arm last, pumping
    fig.part(limb_shapes([(47, 35.5), near_arm[0], near_arm[1]], [2.3, 2.1, 2.1])
             + [ellipse_points(near_arm[1][0], near_arm[1][1], 2.5, 2.5)], TANUKI_DARK, shading=None)


# ---------------------------------------------------------------------------------------------
# The bump: the game lays it over the player for a moment after a thing hits it, centred on the
# place where the two met (the chest for a crow, low for a hedgehog, lower still in a slide), so
# the burst is drawn round the middle of its cell.

BUMP_CENTRE = (48.0, 48.0)
BUMP_REACH = [21.5, 17.5, 22.5, 18.5, 20.5, 16.5, 22.0, 18.0, 21.0, 17.0, 22.5]  # ragged spikes
BUMP_FLASH = (255, 228, 84, 255)
BUMP_RIM = (255, 150, 60, 255)


def ragged_star(cx, cy, reach, inner, turn=-90.0):
    """A burst whose spikes reach a different length each, like a comic book "bonk"."""
    pts = []
    n = len(reach)
    for i in range(2 * n):
        r = reach[i // 2] if i % 2 == 0 else inner
        a = math.radians(turn) + math.pi * i / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def bump_cell():
    fig = Figure(CELL, CELL)
    cx, cy = BUMP_CENTRE
    fig.part([ragged_star(cx, cy, BUMP_REACH, 11.0)], BUMP_RIM, width=1.6, shading=None)
    fig.blob([ragged_star(cx, cy, [r - 4.0 for r in BUMP_REACH], 8.5)], BUMP_FLASH)
    fig.blob([ragged_star(cx, cy, [r * 0.5 for r in BUMP_REACH], 5.0, turn=-75.0)], (255, 255, 236, 255))
    # sparks flung out up and to the right, the way the bump came from
    for (x, y, r) in ((18.5, -22.5, 3.4), (20.0, 17.0, 2.6), (-15.0, -27.0, 2.8)):
        fig.part([star_points(cx + x, cy + y, r, r * 0.38, 4)], (255, 255, 255, 255), width=0.9,
                 shading=None)
    for (x0, y0, x1, y1) in ((13.5, -16.0, 18.0, -20.5), (16.5, 4.0, 21.5, 5.2), (-5.5, -21.0, -7.0, -26.5)):
        segment = [(cx + x0, cy + y0), (cx + x1, cy + y1)]
        fig.stroke(segment, 1.6, OUT)
        fig.stroke(segment, 0.6, (255, 255, 255, 255))
    return fig


def player_cell(index):
    fig = Figure(CELL, CELL)
    if index == 1:
        draw_cat(fig, READY)
    elif index in (2, 3, 4):
        draw_cat(fig, RUN[index - 2])
    elif index in (5, 6):
        draw_cat(fig, AIR[index - 5])
    elif index == 7:
        draw_cat(fig, CAUGHT)
    elif index in (8, 9):
        draw_slide(fig, index - 8)
    elif index in (10, 11, 12):
        draw_cat(fig, FAST[index - 10])
    return fig


RIVAL_DROP = 31  # rows from where draw_tanuki puts the paws (57) to the grass line (88)


def rival_cell(pose):
    fig = Figure(CELL, CELL)
    draw_tanuki(fig, pose)
    # the game draws the rival at y 280 (cell rows 232..328 of the screen): moving the finished
    # picture down puts its paws on row 88, on the grass line at screen y 320 like the player's
    picture = fig.final()
    lowered = Image.new("RGBA", picture.size, (0, 0, 0, 0))
    lowered.paste(picture.crop((0, 0, CELL, CELL - RIVAL_DROP)), (0, RIVAL_DROP))
    return lowered


def build():
    sheet = Sheet(8, 4, CELL, CELL)
    for i in range(1, 13):
        sheet.put(i, player_cell(i))
    sheet.put(14, bump_cell())
    for i in (16, 17):
        sheet.put(i, rival_cell(RIVAL_STRIDES[i - 16]))
    sheet.put(18, rival_cell(RIVAL_CATCH))
    return sheet


if __name__ == "__main__":
    print(build().save("gazo/みけ.png"))

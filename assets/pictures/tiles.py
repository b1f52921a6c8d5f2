"""Draws the tile sheet data/gazo/マップ.png: 32 x 24 tiles of 32 x 32.

Tile n sits in row n // 32, column n % 32, and its number decides how the player collides
with it, so every ground piece must go to its own range:
  0..159    solid blocks (grass-topped ground, soil, stone, bricks)
  160..179  one-way ledges, stood on from above
  192, 204  45-degree slopes rising / falling to the right
  352/384   gentle rise, left / right cell;  448/416 gentle fall, left / right cell
  512/480   steep rise, lower / upper cell;  544/576 steep fall, upper / lower cell
Everything else is scenery that never collides; the flowers, bushes, fences, signs, clouds,
trees and party pieces live in rows 6 (from column 20) to 10.

The ground of a slope is drawn from the same line the collision uses, so a character's feet
meet the grass edge exactly on flat ground and on every slope.

This file is also imported by the map generator for the tile numbers below.
"""
import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import PALETTE, SUPER, Canvas, Sheet  # noqa: E402
from _world import OUTLINE, cloud, heart, mix, star  # noqa: E402

CELL = 32
COLS, ROWS = 32, 24

# ---- tile numbers (the maps use these names) ----------------------------------------------
GRASS = 0            # grass on soil, open on both sides: the running ground's surface
GRASS_L = 1          # grass-topped ground ending on its left, rounded corner
GRASS_R = 2          # ... ending on its right
GRASS_LR = 3         # a one-cell-wide grass-topped column
ISLAND_L = 4         # a floating grass strip, one cell thick: left end, middle, right end
ISLAND_M = 5
ISLAND_R = 6
ISLAND_ONE = 7       # a single floating grass block
SOIL = 32            # plain soil inside the ground
SOIL_L = 33          # soil with the ground's left side
SOIL_R = 34          # ... right side
SOIL_B = 35          # the underside of a floating piece of ground
SOIL_BL = 36
SOIL_BR = 37
SOIL_PEBBLES = 38    # soil with a few stones in it (for still screens)
SOIL_ROOTS = 39      # soil with a root and a small bone
# Under the low end of a slope the slope's grass runs on into the block below it; these
# blocks carry that end of the grass so it meets the flat ground beside them.
FOOT_UP = 40         # under the low (left) end of a 45-degree rise
FOOT_DOWN = 41       # under the low (right) end of a 45-degree fall
FOOT_GENTLE_UP = 42  # under a gentle rise's left cell
FOOT_GENTLE_DOWN = 43  # under a gentle fall's right cell
FOOT_STEEP_UP = 44   # under a steep rise's lower cell
FOOT_STEEP_DOWN = 45  # under a steep fall's lower cell
STONE = 64           # a rounded grey stone block
BRICK = 65           # a brick wall that tiles in every direction
BRICK_TOP = 66       # the top row of a brick wall, with a capping line
CRATE = 67           # a wooden box
STONE_GRASS = 68     # a stone block with a grass cap
PLANK_L, PLANK_M, PLANK_R, PLANK_ONE = 160, 161, 162, 163      # wooden ledges
CLOUD_L, CLOUD_M, CLOUD_R, CLOUD_ONE = 164, 165, 166, 167      # cloud ledges
SLOPE_UP = 192
SLOPE_DOWN = 204
GENTLE_UP_LEFT, GENTLE_UP_RIGHT = 352, 384
GENTLE_DOWN_LEFT, GENTLE_DOWN_RIGHT = 448, 416
STEEP_UP_LOWER, STEEP_UP_UPPER = 512, 480
STEEP_DOWN_UPPER, STEEP_DOWN_LOWER = 544, 576

# Scenery: single cells ...
FLOWER_RED, FLOWER_YELLOW, DAISY, TULIP = 224, 225, 226, 227
TUFT, MUSHROOM, ROCK, SIGN = 228, 229, 230, 231
FENCE_L, FENCE_M, FENCE_R, FENCE_POST = 232, 233, 234, 235
HEART, SPARKLE, BUNTING_A, BUNTING_B = 241, 242, 243, 244
BALLOON_RED, BALLOON_BLUE, BALLOON_YELLOW = 245, 246, 247
# ... and pieces of several cells: name -> (first tile, width, height) in cells; the tile of
# the piece's cell (r, c) is first + 32 * r + c.
PIECES = {
    "bush": (236, 2, 1),
    "big_bush": (238, 3, 1),
    "cloud": (256, 3, 2),
    "small_cloud": (259, 2, 1),
    "tree": (261, 2, 3),
    "pine": (263, 1, 2),
    "flag": (264, 1, 2),
    "balloons": (265, 2, 2),
}


def piece_tile(name, r, c):
    first, w, h = PIECES[name]
    assert 0 <= r < h and 0 <= c < w, (name, r, c)
    return first + 32 * r + c


# ---- colours ----------------------------------------------------------------------------
GRASS_LIGHT = (196, 240, 136, 255)
GRASS_MID = PALETTE["grass"]
GRASS_SHADE = (86, 168, 80, 255)
SOIL_COL = PALETTE["soil"]
SOIL_SHADE = (150, 96, 60, 255)
SOIL_SPOT = PALETTE["dark_soil"]
WOOD = (214, 156, 96, 255)
WOOD_LIGHT = (236, 190, 128, 255)
WOOD_DARK = (168, 112, 70, 255)
STONE_COL = (176, 172, 184, 255)
STONE_LIGHT = (214, 212, 222, 255)
STONE_DARK = (138, 134, 150, 255)
BRICK_COL = (222, 120, 84, 255)
BRICK_LIGHT = (244, 160, 112, 255)
MORTAR = (186, 92, 66, 255)
LEAF = PALETTE["green"]
LEAF_LIGHT = (150, 222, 112, 255)
LEAF_DARK = PALETTE["dark_green"]

# ---- the ground, drawn as distance fields --------------------------------------------------
# Depths below the grass surface, in pixels, measured square to the surface line.
LINE_W = 2.2        # the outline along the ground line
LIGHT_TO = 4.6      # the sunlit top of the grass
GRASS_TO = 10.0     # grass
SHADE_TO = 12.0     # the shaded underside of the grass lip
SOIL_SHADOW = 6.0   # how far the grass's soft shadow reaches into the soil
CORNER_R = 7.0      # roundness of the ground's free corners


def grid():
    """Pixel-centre coordinates of one supersampled cell, in final-size pixels."""
    v = (np.arange(CELL * SUPER) + 0.5) / SUPER
    return np.meshgrid(v, v)


def edge_distance(X, Y, left=False, right=False, top=False, bottom=False, r=CORNER_R):
    """Distance inside the outline of a block whose listed sides are its free edges.

    Free sides meeting at a corner are joined by a quarter circle of radius r; sides not
    listed continue into the neighbouring block, so nothing is drawn there.
    """
    d = np.full(X.shape, np.inf)
    for closed, dist in ((left, X), (right, CELL - X), (top, Y), (bottom, CELL - Y)):
        if closed:
            d = np.minimum(d, dist)
    for h_side, v_side, cx, cy in ((left, top, r, r), (right, top, CELL - r, r),
                                   (left, bottom, r, CELL - r), (right, bottom, CELL - r, CELL - r)):
        if h_side and v_side:
            zone = ((X < r) if cx == r else (X > CELL - r)) & ((Y < r) if cy == r else (Y > CELL - r))
            d = np.where(zone, r - np.hypot(X - cx, Y - cy), d)
    return d


def paint_ground(edge, depth):
    """RGBA pixels of ground from `edge`, the distance inside its outline (square to the
    outline, so the line keeps one weight on every slope), and `depth`, how far a pixel lies
    straight below the grass line (+inf where the block has no grass on top). Measuring the
    grass straight down keeps its underside level where a slope meets flat ground.
    Pixels outside (edge < 0) stay clear.
    """
    rgba = np.zeros(edge.shape + (4,), dtype=float)
    rgba[:] = SOIL_COL
    # the grass lip throws a soft shadow onto the soil just below it
    t = np.clip((depth - SHADE_TO) / SOIL_SHADOW, 0.0, 1.0)
    shadow = np.where(np.isfinite(depth), 1.0 - t, 0.0)[..., None]
    rgba = rgba * (1 - shadow * 0.55) + np.array(SOIL_SHADE, float) * (shadow * 0.55)
    rgba[depth < SHADE_TO] = GRASS_SHADE
    rgba[depth < GRASS_TO] = GRASS_MID
    rgba[(edge < LIGHT_TO) & (depth < GRASS_TO)] = GRASS_LIGHT
    # soil sides get a faint darker rim inside their outline, like the grass's shade
    side = (edge < LINE_W + 2.5) & (depth >= SHADE_TO)
    rgba[side] = rgba[side] * 0.8 + np.array(SOIL_SHADE, float) * 0.2
    rgba[edge < LINE_W] = OUTLINE
    rgba[edge < 0] = (0, 0, 0, 0)
    return rgba


def to_canvas(rgba):
    c = Canvas(CELL, CELL)
    c.image = Image.fromarray(np.round(rgba).astype(np.uint8), "RGBA")
    c.draw = ImageDraw.Draw(c.image)
    return c


def block(left=False, right=False, top=False, bottom=False, grass=None):
    """A flat ground block; `grass` (default: when the top is free) puts grass on top."""
    X, Y = grid()
    edge = edge_distance(X, Y, left, right, top, bottom)
    grass = top if grass is None else grass
    depth = Y if grass else np.full(X.shape, np.inf)
    return to_canvas(paint_ground(edge, depth))


def slope(surface, angle):
    """A slope cell whose ground line is y = surface(xm) inside the cell (it may leave the
    cell: the steep slopes run through two stacked cells). Filled below the line."""
    X, Y = grid()
    depth = Y - surface(X)
    return to_canvas(paint_ground(depth * math.cos(angle), depth))


GENTLE = math.atan(0.5)
STEEP = math.atan(2.0)
SLOPES = {
    SLOPE_UP: (lambda x: 32 - x, math.pi / 4),
    SLOPE_DOWN: (lambda x: x, math.pi / 4),
    GENTLE_UP_LEFT: (lambda x: 32 - 0.5 * x, GENTLE),
    GENTLE_UP_RIGHT: (lambda x: 16 - 0.5 * x, GENTLE),
    GENTLE_DOWN_LEFT: (lambda x: 0.5 * x, GENTLE),
    GENTLE_DOWN_RIGHT: (lambda x: 16 + 0.5 * x, GENTLE),
    STEEP_UP_LOWER: (lambda x: 32 - 2 * x, STEEP),
    STEEP_UP_UPPER: (lambda x: 64 - 2 * x, STEEP),
    STEEP_DOWN_UPPER: (lambda x: 2 * x, STEEP),
    STEEP_DOWN_LOWER: (lambda x: 2 * x - 32, STEEP),
}
# the block under each slope's low end: the same line, one cell further up
FEET = {
    FOOT_UP: SLOPE_UP,
    FOOT_DOWN: SLOPE_DOWN,
    FOOT_GENTLE_UP: GENTLE_UP_LEFT,
    FOOT_GENTLE_DOWN: GENTLE_DOWN_RIGHT,
    FOOT_STEEP_UP: STEEP_UP_LOWER,
    FOOT_STEEP_DOWN: STEEP_DOWN_LOWER,
}


def foot(slope_tile):
    surface, angle = SLOPES[slope_tile]
    return slope(lambda x: surface(x) - CELL, angle)


def pebble(c, x, y, rx, ry, colour=STONE_COL):
    c.ellipse(x - rx, y - ry, x + rx, y + ry, fill=colour, width=1.3)
    c.ellipse(x - rx * 0.55, y - ry * 0.6, x + rx * 0.05, y - ry * 0.1, fill=STONE_LIGHT,
              outline=None)


def soil_pebbles():
    c = block()
    pebble(c, 9, 11, 4.2, 3.0)
    pebble(c, 23, 22, 3.2, 2.4, (196, 176, 150, 255))
    c.ellipse(19, 7, 21.5, 9, fill=SOIL_SPOT, outline=None)
    c.ellipse(6, 24, 8.5, 26, fill=SOIL_SPOT, outline=None)
    c.ellipse(27, 9, 29, 10.6, fill=SOIL_SPOT, outline=None)
    return c


def soil_roots():
    c = block()
    root = (146, 94, 58, 255)
    c.line([(0, 6), (7, 9), (13, 8), (19, 12)], fill=root, width=1.6)
    c.line([(7, 9), (9, 14)], fill=root, width=1.2)
    # a little buried bone, a wink for anyone who digs
    bone = (250, 240, 222, 255)
    c.line([(14, 23), (24, 20)], fill=OUTLINE, width=4.6)
    for bx, by in ((13.5, 21.6), (13.6, 25), (24.6, 18.6), (24.4, 22.0)):
        c.ellipse(bx - 2.3, by - 2.3, bx + 2.3, by + 2.3, fill=bone, width=1.1)
    c.line([(14, 23), (24, 20)], fill=bone, width=2.4)
    c.ellipse(4, 24, 6.5, 26, fill=SOIL_SPOT, outline=None)
    c.ellipse(26, 5, 28, 6.6, fill=SOIL_SPOT, outline=None)
    return c


def stone_block(grass_cap=False):
    c = Canvas(CELL, CELL)
    c.rect(1, 1, 31, 31, fill=STONE_COL, width=2, radius=6)
    c.rect(3.5, 3.5, 28.5, 11, fill=STONE_LIGHT, outline=None, radius=3)
    c.rect(3.5, 23, 28.5, 28.5, fill=STONE_DARK, outline=None, radius=3)
    c.rect(1, 1, 31, 31, fill=None, width=2, radius=6)
    c.ellipse(21, 15, 25, 18, fill=STONE_DARK, outline=None)
    if grass_cap:
        c.rect(0.5, 0, 31.5, 9, fill=GRASS_MID, width=2, radius=4)
        c.rect(2.5, 1.8, 29.5, 4.2, fill=GRASS_LIGHT, outline=None, radius=1)
        for x in (5, 13, 21, 27):  # grass dripping over the stone's edge
            c.ellipse(x - 3, 4, x + 3, 11.5, fill=GRASS_MID, width=0)
            c.line([(x - 3, 9), (x - 1.5, 11), (x + 1.5, 11), (x + 3, 9)], width=1.6)
        c.line([(0.5, 1), (31.5, 1)], width=2.2)
    return c


def brick(top=False):
    c = Canvas(CELL, CELL, MORTAR)
    rows = [(1, 15, 0), (17, 31, 8)]
    for y0, y1, shift in rows:
        for x in range(-16 + shift, 33, 16):
            c.rect(x + 1.2, y0 + 0.4, x + 14.8, y1 - 0.4, fill=BRICK_COL, outline=None, radius=2)
            c.rect(x + 2.6, y0 + 1.8, x + 10, y0 + 4.5, fill=BRICK_LIGHT, outline=None, radius=1)
    if top:
        c.rect(-2, 0, 34, 4.5, fill=BRICK_LIGHT, outline=None)
        c.line([(-2, 1.1), (34, 1.1)], width=2.2)
        c.line([(-2, 4.6), (34, 4.6)], fill=MORTAR, width=1.4)
    return c


def crate():
    c = Canvas(CELL, CELL)
    c.rect(1, 1, 31, 31, fill=WOOD, width=2, radius=3)
    for y in (10.5, 21.5):
        c.line([(2, y), (30, y)], fill=WOOD_DARK, width=1.4)
    c.line([(5, 27), (27, 5)], fill=WOOD_DARK, width=3.2)
    c.line([(5, 27), (27, 5)], fill=WOOD_LIGHT, width=1.4)
    c.rect(1, 1, 31, 31, fill=None, width=2, radius=3)
    for x, y in ((5, 5), (27, 5), (5, 27), (27, 27)):
        c.ellipse(x - 1.2, y - 1.2, x + 1.2, y + 1.2, fill=OUTLINE, outline=None)
    return c


def plank(left, right):
    """A wooden ledge: its walking surface is the cell's top edge."""
    c = Canvas(CELL, CELL)
    x0 = 2 if left else -4
    x1 = 30 if right else 36
    c.rect(x0 + 1, 4, x1 - 1, 13.5, fill=WOOD_DARK, width=2, radius=3)  # the beam beneath
    c.rect(x0, 0.6, x1, 10, fill=WOOD, width=2, radius=3)
    c.rect(x0 + 2, 2.2, x1 - 2, 4.4, fill=WOOD_LIGHT, outline=None, radius=1)
    c.line([(x0 + 1, 7.5), (x1 - 1, 7.5)], fill=WOOD_DARK, width=1.0)
    for nx in (6, 26):
        c.ellipse(nx - 1, 4.6, nx + 1, 6.6, fill=OUTLINE, outline=None)
    return c


def cloud_ledge(left, right):
    """A cloud to stand on: flat along the cell's top edge, two puffs underneath in every
    cell, so pieces side by side make one long cloud."""
    c = Canvas(CELL, CELL)
    x0 = 3 if left else -8
    x1 = 29 if right else 40
    white, shade = PALETTE["white"], (214, 230, 250, 255)
    centres = [x for x in (-8, 8, 24, 40) if x0 + 4 <= x <= x1 - 4]
    for grow, col in ((2, OUTLINE), (0, white)):
        c.rect(x0 - grow, 2 - grow, x1 + grow, 10 + grow, fill=col, outline=None, radius=4 + grow)
        for px in centres:
            c.ellipse(px - 8.5 - grow, 3 - grow, px + 8.5 + grow, 16 + grow, fill=col, outline=None)
    for px in centres:
        c.ellipse(px - 6, 10.5, px + 5, 14, fill=shade, outline=None)
    return c


# ---- scenery ------------------------------------------------------------------------------
def stem(c, x0, y0, x1, y1, w=1.8):
    c.line([(x0, y0), (x1, y1)], width=w + 2.4)
    c.line([(x0, y0), (x1, y1)], fill=LEAF_DARK, width=w)


def leaf(c, x, y, dx, dy):
    c.polygon([(x, y), (x + dx * 0.5 - dy * 0.35, y + dy * 0.5 + dx * 0.35), (x + dx, y + dy),
               (x + dx * 0.5 + dy * 0.35, y + dy * 0.5 - dx * 0.35)], fill=LEAF, width=1.3)


def flower(petal, centre=PALETTE["yellow"], petals=5, r=4.2, cy=12):
    c = Canvas(CELL, CELL)
    stem(c, 16, 32, 16, cy + 2)
    leaf(c, 16, 27, -7, -4)
    leaf(c, 16, 24, 7, -4)
    for k in range(petals):
        a = 2 * math.pi * k / petals - math.pi / 2
        x, y = 16 + r * math.cos(a), cy + r * math.sin(a)
        c.ellipse(x - 3.6, y - 3.6, x + 3.6, y + 3.6, fill=petal, width=1.4)
    c.ellipse(16 - 2.8, cy - 2.8, 16 + 2.8, cy + 2.8, fill=centre, width=1.3)
    return c


def tulip():
    c = Canvas(CELL, CELL)
    stem(c, 16, 32, 16, 16)
    leaf(c, 16, 30, -6, -9)
    leaf(c, 16, 30, 6, -9)
    pink, light = PALETTE["pink"], (255, 196, 206, 255)
    c.polygon([(10, 8), (13, 12), (16, 7), (19, 12), (22, 8), (22, 15), (19, 19), (13, 19),
               (10, 15)], fill=pink, width=1.5)
    c.line([(13, 12), (13.5, 16)], fill=light, width=1.3)
    return c


def tuft():
    c = Canvas(CELL, CELL)
    blades = [(8, -0.5, 19), (12, -0.2, 13), (16, 0.1, 9), (20, 0.35, 14), (24, 0.6, 20)]
    for x, lean, top in blades:
        tip = (x + lean * 9, top)
        c.polygon([(x - 2.6, 32), tip, (x + 2.6, 32)], fill=LEAF, width=1.4)
    c.line([(5, 31.2), (27, 31.2)], fill=LEAF, width=1.5)
    return c


def mushroom():
    c = Canvas(CELL, CELL)
    c.rect(12.5, 18, 19.5, 31.5, fill=PALETTE["cream"], width=1.6, radius=3)
    c.draw.chord(c.box(6, 9, 26, 30), 180, 360, fill=PALETTE["red"], outline=OUTLINE,
                 width=c.s(1.6))
    c.line([(6.4, 19.5), (25.6, 19.5)], width=1.6)
    for x, y, r in ((11.5, 15, 2.0), (19, 12.5, 2.2), (22.6, 17, 1.4)):
        c.ellipse(x - r, y - r, x + r, y + r, fill=PALETTE["white"], outline=None)
    return c


def rock():
    c = Canvas(CELL, CELL)
    c.draw.chord(c.box(3, 14, 29, 46), 180, 360, fill=STONE_COL, outline=OUTLINE, width=c.s(1.8))
    c.line([(3.5, 31), (28.5, 31)], width=1.8)
    c.ellipse(8, 18.5, 16, 22.5, fill=STONE_LIGHT, outline=None)
    c.ellipse(20, 25, 25, 28, fill=STONE_DARK, outline=None)
    return c


def signpost():
    c = Canvas(CELL, CELL)
    c.rect(14, 14, 18.5, 32, fill=WOOD_DARK, width=1.6, radius=1)
    c.polygon([(3, 5), (23, 5), (29.5, 11), (23, 17), (3, 17)], fill=WOOD, width=1.8)
    c.line([(5, 7.5), (21, 7.5)], fill=WOOD_LIGHT, width=1.2)
    c.polygon([(8, 9.5), (17, 9.5), (17, 7.5), (22, 11), (17, 14.5), (17, 12.5), (8, 12.5)],
              fill=PALETTE["white"], width=1.0)
    return c


def fence(left, right, post_only=False):
    """Fence pieces join side by side: rails run to both edges of a middle piece."""
    c = Canvas(CELL, CELL)
    r0 = 8 if left else -2
    r1 = 24 if right else 34
    if not post_only:
        for y in (13, 22):
            c.rect(r0, y - 2.4, r1, y + 2.4, fill=WOOD, width=1.6, radius=1.5)
            c.line([(r0 + 1.5, y - 1.1), (r1 - 1.5, y - 1.1)], fill=WOOD_LIGHT, width=1.0)
    x = 16 if not (left or right) else (8 if left else 24)
    posts = [x] if not post_only else [16]
    for px in posts:
        c.polygon([(px - 3.4, 32), (px - 3.4, 8), (px, 4.4), (px + 3.4, 8), (px + 3.4, 32)],
                  fill=WOOD, width=1.6)
        c.line([(px - 1.4, 9), (px - 1.4, 29)], fill=WOOD_LIGHT, width=1.1)
    return c


def bunting(colours):
    """A string of flags sagging across the cell; pieces side by side make a long garland."""
    c = Canvas(CELL, CELL)
    pts = [(x, 3 + 3.5 * math.sin(math.pi * x / 32)) for x in np.linspace(-0.5, 32.5, 17)]
    for i, fx in enumerate((8, 24)):
        y = 3 + 3.5 * math.sin(math.pi * fx / 32)
        c.polygon([(fx - 6.5, y - 0.6), (fx + 6.5, y + 0.6), (fx, y + 13)], fill=colours[i],
                  width=1.4)
    c.line(pts, width=1.4)
    return c


def balloon(colour, cx=16, cy=11):
    c = Canvas(CELL, CELL)
    c.line([(cx, cy + 10), (cx - 2, cy + 14), (cx + 1.5, cy + 17), (cx - 1, 32)], width=1.2)
    c.polygon([(cx - 2.2, cy + 11.5), (cx + 2.2, cy + 11.5), (cx, cy + 8)], fill=colour, width=1.2)
    c.ellipse(cx - 8, cy - 9.5, cx + 8, cy + 10, fill=colour, width=1.8)
    c.ellipse(cx - 5, cy - 6, cx - 1.5, cy - 1, fill=mix(colour, PALETTE["white"], 0.6),
              outline=None)
    return c


def sparkle():
    c = Canvas(CELL, CELL)
    star(c, 16, 16, 11, PALETTE["yellow"], inner=0.42, width=1.6)
    c.ellipse(13, 11, 16, 14, fill=(255, 246, 200, 255), outline=None)
    return c


def heart_tile():
    c = Canvas(CELL, CELL)
    heart(c, 16, 17, 11, PALETTE["pink"], width=1.8)
    c.ellipse(9.5, 10.5, 13.5, 14, fill=(255, 214, 222, 255), outline=None)
    return c


def puffs(c, blobs, fill, light, dark, width=2):
    """Round leafy mass: outline pass, then fill, a dark underside and light tops."""
    for x, y, r in blobs:
        c.ellipse(x - r - width, y - r - width, x + r + width, y + r + width, fill=OUTLINE,
                  outline=None)
    for x, y, r in blobs:
        c.ellipse(x - r, y - r, x + r, y + r, fill=fill, outline=None)
    for x, y, r in blobs:
        c.ellipse(x - r * 0.55, y + r * 0.25, x + r * 0.75, y + r * 0.85, fill=dark, outline=None)
    for x, y, r in blobs:
        c.ellipse(x - r * 0.6, y - r * 0.7, x + r * 0.1, y - r * 0.15, fill=light, outline=None)


def bush(w):
    c = Canvas(32 * w, 32)
    if w == 2:
        blobs = [(14, 21, 10), (30, 16, 13), (47, 21, 11), (24, 24, 8), (40, 25, 7)]
    else:
        blobs = [(15, 21, 11), (33, 15, 14), (52, 17, 13), (70, 21, 12), (26, 25, 8), (60, 25, 8)]
    puffs(c, blobs, LEAF, LEAF_LIGHT, mix(LEAF, LEAF_DARK, 0.45))
    c.line([(blobs[0][0] - 4, 31.2), (blobs[-1][0] + 2, 31.2)], width=1.6)
    if w == 3:
        for x, y in ((24, 14), (46, 10), (62, 18)):
            c.ellipse(x - 2.2, y - 2.2, x + 2.2, y + 2.2, fill=PALETTE["red"], width=1.0)
    return c


def tree():
    c = Canvas(64, 96)
    trunk = (150, 98, 62, 255)
    c.polygon([(25, 96), (27, 56), (37, 56), (39, 96)], fill=trunk, width=2)
    c.line([(30, 60), (30, 92)], fill=(182, 126, 84, 255), width=1.6)
    c.polygon([(20, 96), (26, 88), (38, 88), (44, 96)], fill=trunk, width=2)
    blobs = [(18, 42, 14), (44, 40, 15), (32, 24, 17), (20, 24, 11), (46, 22, 10), (32, 46, 12)]
    puffs(c, blobs, LEAF, LEAF_LIGHT, mix(LEAF, LEAF_DARK, 0.45))
    for x, y in ((22, 34), (42, 30), (34, 44)):
        c.ellipse(x - 2.8, y - 2.8, x + 2.8, y + 2.8, fill=PALETTE["orange"], width=1.2)
    return c


def pine():
    c = Canvas(32, 64)
    c.rect(13, 50, 19, 64, fill=(150, 98, 62, 255), width=1.8, radius=1)
    for y0, half, h in ((30, 14, 22), (18, 11, 19), (6, 8, 16)):
        c.polygon([(16 - half, y0 + h), (16, y0), (16 + half, y0 + h)], fill=LEAF_DARK, width=1.8)
        c.polygon([(16 - half * 0.5, y0 + h * 0.55), (16, y0 + 3), (16 - half * 0.1, y0 + h * 0.75)],
                  fill=LEAF, outline=None)
    return c


def flag():
    c = Canvas(32, 64)
    c.rect(6, 4, 9.5, 64, fill=PALETTE["white"], width=1.4, radius=1.5)
    c.ellipse(4.5, 1, 11, 7.5, fill=PALETTE["yellow"], width=1.4)
    c.polygon([(9.5, 8), (29, 13), (26, 18), (29, 24), (9.5, 28)], fill=PALETTE["red"], width=1.6)
    star(c, 17, 18, 4.5, PALETTE["yellow"], width=1.0)
    return c


def balloons():
    c = Canvas(64, 64)
    for (x, y, col) in ((22, 18, PALETTE["red"]), (42, 14, PALETTE["blue"]),
                        (32, 28, PALETTE["yellow"])):
        c.line([(x, y + 10), (32, 62)], width=1.1)
    for (x, y, col) in ((22, 18, PALETTE["red"]), (42, 14, PALETTE["blue"]),
                        (32, 28, PALETTE["yellow"])):
        c.ellipse(x - 9, y - 11, x + 9, y + 11, fill=col, width=1.8)
        c.ellipse(x - 6, y - 8, x - 2, y - 2, fill=mix(col, PALETTE["white"], 0.6), outline=None)
    c.line([(30, 58), (34, 58)], width=2.2)
    return c


def put_piece(sheet, name, canvas):
    first, w, h = PIECES[name]
    image = canvas.final()
    assert image.size == (32 * w, 32 * h), name
    for r in range(h):
        for col in range(w):
            sheet.put(first + 32 * r + col, image.crop((col * 32, r * 32, col * 32 + 32, r * 32 + 32)))


def collision_kind(n):
    """The collision family of tile n; used here to keep scenery off the ground ranges."""
    if 0 <= n <= 159:
        return "solid"
    if 160 <= n <= 179:
        return "ledge"
    for lo, hi in ((192, 211), (352, 364), (384, 396), (416, 428), (448, 460), (480, 492),
                   (512, 524), (544, 556), (576, 588)):
        if lo <= n <= hi:
            return "slope"
    return "scenery"


def build():
    sheet = Sheet(COLS, ROWS, CELL, CELL)
    ground = {
        GRASS: block(top=True),
        GRASS_L: block(top=True, left=True),
        GRASS_R: block(top=True, right=True),
        GRASS_LR: block(top=True, left=True, right=True),
        ISLAND_L: block(top=True, left=True, bottom=True),
        ISLAND_M: block(top=True, bottom=True),
        ISLAND_R: block(top=True, right=True, bottom=True),
        ISLAND_ONE: block(top=True, left=True, right=True, bottom=True),
        SOIL: block(),
        SOIL_L: block(left=True),
        SOIL_R: block(right=True),
        SOIL_B: block(bottom=True),
        SOIL_BL: block(left=True, bottom=True),
        SOIL_BR: block(right=True, bottom=True),
        SOIL_PEBBLES: soil_pebbles(),
        SOIL_ROOTS: soil_roots(),
        STONE: stone_block(),
        BRICK: brick(),
        BRICK_TOP: brick(top=True),
        CRATE: crate(),
        STONE_GRASS: stone_block(grass_cap=True),
        PLANK_L: plank(True, False), PLANK_M: plank(False, False),
        PLANK_R: plank(False, True), PLANK_ONE: plank(True, True),
        CLOUD_L: cloud_ledge(True, False), CLOUD_M: cloud_ledge(False, False),
        CLOUD_R: cloud_ledge(False, True), CLOUD_ONE: cloud_ledge(True, True),
    }
    for n, (surface, angle) in SLOPES.items():
        ground[n] = slope(surface, angle)
    for n, slope_tile in FEET.items():
        ground[n] = foot(slope_tile)
    scenery = {
        FLOWER_RED: flower(PALETTE["red"]),
        FLOWER_YELLOW: flower(PALETTE["yellow"], centre=PALETTE["orange"]),
        DAISY: flower(PALETTE["white"], petals=7, r=4.6, cy=13),
        TULIP: tulip(),
        TUFT: tuft(),
        MUSHROOM: mushroom(),
        ROCK: rock(),
        SIGN: signpost(),
        FENCE_L: fence(True, False),
        FENCE_M: fence(False, False),
        FENCE_R: fence(False, True),
        FENCE_POST: fence(False, False, post_only=True),
        HEART: heart_tile(),
        SPARKLE: sparkle(),
        BUNTING_A: bunting((PALETTE["red"], PALETTE["yellow"])),
        BUNTING_B: bunting((PALETTE["blue"], PALETTE["green"])),
        BALLOON_RED: balloon(PALETTE["red"]),
        BALLOON_BLUE: balloon(PALETTE["blue"]),
        BALLOON_YELLOW: balloon(PALETTE["yellow"]),
    }
    for n, canvas in ground.items():
        sheet.put(n, canvas)
    for n, canvas in scenery.items():
        assert collision_kind(n) == "scenery", n
        sheet.put(n, canvas)
    makers = {"bush": lambda: bush(2), "big_bush": lambda: bush(3), "small_cloud": None,
              "cloud": None, "tree": tree, "pine": pine, "flag": flag, "balloons": balloons}
    for name, (first, w, h) in PIECES.items():
        for r in range(h):
            for col in range(w):
                n = first + 32 * r + col
                assert collision_kind(n) == "scenery" and n not in scenery, (name, n)
        if name in ("cloud", "small_cloud"):
            c = Canvas(32 * w, 32 * h)
            if name == "cloud":
                cloud(c, 48, 36, 84, 40, shade=(222, 236, 252, 255))
            else:
                cloud(c, 32, 17, 56, 22, shade=(222, 236, 252, 255))
        else:
            c = makers[name]()
        put_piece(sheet, name, c)
    return sheet


def check_ground_lines(sheet):
    """Every walkable tile must show its ground exactly where the player's feet meet it:
    clear above the collision line and solid below it, column by column (allowing a pixel of
    anti-aliasing either side). A mismatch stops the build."""
    alpha = np.asarray(sheet.image)[..., 3].astype(int)

    def cell(n):
        r, c = divmod(n, COLS)
        return alpha[r * CELL:(r + 1) * CELL, c * CELL:(c + 1) * CELL]

    lines = {n: surface for n, (surface, _) in SLOPES.items()}
    for n in (GRASS, GRASS_L, GRASS_R, GRASS_LR, ISLAND_L, ISLAND_M, ISLAND_R, ISLAND_ONE,
              PLANK_L, PLANK_M, PLANK_R, PLANK_ONE, CLOUD_L, CLOUD_M, CLOUD_R, CLOUD_ONE):
        lines[n] = lambda x: 0.0 * x
    # free corners are rounded and ledge ends are rounded off: check their middles only
    inner = {GRASS_L: range(8, 32), GRASS_R: range(0, 24), GRASS_LR: range(8, 24),
             ISLAND_L: range(8, 32), ISLAND_R: range(0, 24), ISLAND_ONE: range(8, 24),
             PLANK_L: range(7, 32), PLANK_R: range(0, 25), PLANK_ONE: range(7, 25),
             CLOUD_L: range(8, 32), CLOUD_R: range(0, 24), CLOUD_ONE: range(8, 24)}
    for n, surface in lines.items():
        a = cell(n)
        for xm in inner.get(n, range(CELL)):
            line = float(surface(np.array([xm + 0.5]))[0])
            above = a[:max(0, int(math.floor(line)) - 1), xm]
            below = a[max(0, int(math.ceil(line)) + 1):min(CELL, int(math.ceil(line)) + 8), xm]
            assert (above < 16).all(), ("ground drawn above its line", n, xm)
            assert (below > 240).all(), ("gap under the ground line", n, xm)


if __name__ == "__main__":
    tile_sheet = build()
    check_ground_lines(tile_sheet)
    tile_sheet.save("gazo/マップ.png")

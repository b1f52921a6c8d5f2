"""Draws the big pictures, data/gazo/大物.png and its English twin data/gazo/en/大物.png: 2 x 2
cells of 512 x 384 (cell 0 has no words and is the same in both).

0: the scrolling ground. The game draws it twice side by side, centred at (x, 193) and
   (x + 512, 193), sliding left over the tile map and under the characters, so its left and
   right edges must join and it shows one row lower than its own rows (screen y = row + 1).
   It carries everything that shows the running: grass tufts and flowers on the ground line
   (screen y 320), the grass's wavy underside, stones in the soil, a stretch of fence, and a
   way-marker driven into the path's near edge, below the line.
1: the game-over picture over the frozen run: a dark ribbon with the lettering in the band
   between the run's time (digits at y 16..48, drawn over this picture) and the retry menu.
   The game draws this picture over the retry menu (x 128..384, y 128..256), so that part is
   left fully transparent and nothing dims the rest of the screen: the menu must look alive.
2: the high-score screen, opaque. The game draws the numbers on it in 32 x 32 digit cells:
   three best times centred at y 132, 196, 260 over x 64..208, and the best distance at
   y 320 over x 64..186; the labels stay right of x 215.
"""
import functools
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import (FONT_BLACK, FONT_BOLD, PALETTE, Canvas, Sheet, font,  # noqa: E402
                    save_languages, words_font)
from _world import OUTLINE, lettering, mix, star, translucent, vertical_gradient, with_alpha  # noqa: E402
import tiles as T  # noqa: E402

W, H = 512, 384
GROUND = 320 - 1       # the ground line (screen y 320) in the scrolling picture's own rows
BAND = GROUND + 12     # the underside of the grass band

# The words of the game-over picture and the high-score screen, by language.
WORDS = {
    "ja": {
        "over": "ゲームオーバー",   # the small line under GAME OVER
        "heading": ("ハイスコア", "HIGH SCORES"),
        "rows": [("コース1", "みじかい"), ("コース2", "ふつう"), ("コース3", "ながい"),
                 ("エンドレス", "きょり")],
        "back": "もどる",
    },
    "en": {
        "over": "Nice try!",
        "heading": ("High Scores", "YOUR BEST RUNS"),
        "rows": [("Course 1", "Short"), ("Course 2", "Normal"), ("Course 3", "Long"),
                 ("Endless", "Distance")],
        "back": "Back",
    },
}


class Wrapped:
    """Draws on a canvas three times, 512 pixels apart, so shapes crossing an edge come back
    in on the other side and the picture tiles seamlessly."""

    def __init__(self, canvas):
        self.c = canvas

    def each(self, draw):
        for dx in (-W, 0, W):
            draw(dx)

    def __getattr__(self, name):
        method = getattr(self.c, name)

        def call(*args, **kwargs):
            for dx in (-W, 0, W):
                method(*shift(name, args, dx), **kwargs)
        return call


def shift(name, args, dx):
    if name in ("ellipse", "rect"):
        x0, y0, x1, y1 = args[:4]
        return (x0 + dx, y0, x1 + dx, y1) + tuple(args[4:])
    if name in ("polygon", "line"):
        return ([(x + dx, y) for x, y in args[0]],) + tuple(args[1:])
    raise ValueError(name)


def grass_tuft(w, x, h, rng):
    blades = rng.choice((3, 4, 5))
    span = 3.2 * blades
    for k in range(blades):
        bx = x - span / 2 + (k + 0.5) * span / blades
        lean = (k - (blades - 1) / 2) * 1.8 + rng.uniform(-0.8, 0.8)
        top = GROUND - h * rng.uniform(0.65, 1.0) * (1.0 if k % 2 else 0.8)
        w.polygon([(bx - 2.4, GROUND + 3), (bx + lean, top), (bx + 2.4, GROUND + 3)],
                  fill=T.LEAF, width=1.3)


def little_flower(w, x, colour, rng):
    h = rng.uniform(8, 12)
    w.line([(x, GROUND + 2), (x + 0.5, GROUND - h)], fill=OUTLINE, width=3.2)
    w.line([(x, GROUND + 2), (x + 0.5, GROUND - h)], fill=T.LEAF_DARK, width=1.4)
    cy = GROUND - h - 1
    for k in range(5):
        a = 2 * math.pi * k / 5 - math.pi / 2
        px, py = x + 0.5 + 2.8 * math.cos(a), cy + 2.8 * math.sin(a)
        w.ellipse(px - 2.4, py - 2.4, px + 2.4, py + 2.4, fill=colour, width=1.1)
    w.ellipse(x + 0.5 - 1.7, cy - 1.7, x + 0.5 + 1.7, cy + 1.7, fill=PALETTE["yellow"], width=1.0)


def fence(w, x0, x1):
    """A low wooden fence standing on the ground line, from x0 to x1."""
    posts = list(range(int(x0), int(x1) + 1, 30))
    for y in (GROUND - 20, GROUND - 9):
        w.rect(posts[0] - 2, y - 2.4, posts[-1] + 2, y + 2.4, fill=T.WOOD, width=1.5, radius=1.5)
        w.line([(posts[0], y - 1.1), (posts[-1], y - 1.1)], fill=T.WOOD_LIGHT, width=1.0)
    for px in posts:
        w.polygon([(px - 3.2, GROUND + 2), (px - 3.2, GROUND - 26), (px, GROUND - 29.5),
                   (px + 3.2, GROUND - 26), (px + 3.2, GROUND + 2)], fill=T.WOOD, width=1.5)
        w.line([(px - 1.3, GROUND - 25), (px - 1.3, GROUND - 2)], fill=T.WOOD_LIGHT, width=1.0)


def marker_post(w, x):
    """A little white way-marker with a red band, driven into the near edge of the path: its top
    stays below the grass line, in front of the lane the runners and the things use, so it never
    reads as something in the way."""
    top = BAND - 6
    w.rect(x - 3.5, top, x + 3.5, top + 20, fill=PALETTE["white"], width=1.5, radius=3)
    w.rect(x - 2.7, top + 4, x + 2.7, top + 8, fill=PALETTE["red"], outline=None)


def scrolling_ground():
    rng = random.Random(7)
    c = Canvas(W, H)
    w = Wrapped(c)
    # the grass's underside: irregular rounded drips hanging from the band, all the way round
    x = 0.0
    drips = []
    while x < W - 14:
        width = rng.uniform(10, 22)
        drips.append((x, width, rng.uniform(2.5, 5.5)))
        x += width + rng.uniform(1, 4)
    def drip_pass(dx):
        for grow, colour in ((1.5, OUTLINE), (0.0, T.GRASS_SHADE)):
            for x, width, depth in drips:
                box = c.box(x + dx - grow, BAND - depth - 1, x + dx + width + grow, BAND + depth + grow)
                c.draw.chord(box, 0, 180, fill=colour)
    w.each(drip_pass)
    # darker strokes in the grass band
    for k in range(22):
        x = k * W / 22 + rng.uniform(-5, 5)
        y = GROUND + rng.uniform(5, 8)
        w.line([(x, y + 3), (x + 0.8, y - 0.5)], fill=T.GRASS_SHADE, width=1.2)
        w.line([(x + 3, y + 3), (x + 4.2, y + 0.5)], fill=T.GRASS_SHADE, width=1.2)
    # stones and specks in the soil
    for k in range(11):
        x = k * W / 11 + rng.uniform(0, 30)
        y = rng.uniform(BAND + 14, H - 7)
        rx = rng.uniform(3.5, 7.5)
        col = rng.choice([T.STONE_COL, (196, 176, 150, 255), (214, 186, 146, 255)])
        w.ellipse(x - rx, y - rx * 0.7, x + rx, y + rx * 0.7, fill=col, width=1.4)
        w.ellipse(x - rx * 0.55, y - rx * 0.45, x, y - rx * 0.05, fill=mix(col, PALETTE["white"], 0.5),
                  outline=None)
    for k in range(34):
        x = rng.uniform(0, W)
        y = rng.uniform(BAND + 8, H - 2)
        r = rng.uniform(1.0, 1.8)
        w.ellipse(x - r * 1.3, y - r, x + r * 1.3, y + r, fill=T.SOIL_SPOT, outline=None)
    for k in range(5):  # short strata dashes
        x = k * W / 5 + rng.uniform(0, 60)
        y = rng.uniform(BAND + 10, H - 8)
        w.line([(x, y), (x + 10, y + 1), (x + 18, y)], fill=T.SOIL_SHADE, width=1.6)
    # the fence and a way-marker, then tufts and flowers along the line
    fence(w, 292, 442)
    marker_post(w, 170)
    for k in range(14):
        x = k * W / 14 + rng.uniform(0, 18)
        grass_tuft(w, x, rng.uniform(6, 11), rng)
    for x, col in ((60, PALETTE["red"]), (226, PALETTE["yellow"]), (250, PALETTE["white"]),
                   (474, PALETTE["pink"])):
        little_flower(w, x, col, rng)
    return c


def tear(c, x, y, r, colour):
    """A teardrop: a circle of radius r at (x, y) drawn up to a point above it."""
    d = 2.3 * r
    phi = math.acos(r / d)
    pts = [(x, y - d)]
    for k in range(25):
        a = phi + (2 * math.pi - 2 * phi) * k / 24  # from the up direction, through the bottom
        pts.append((x + r * math.sin(a), y - r * math.cos(a)))
    c.polygon(pts, fill=colour, width=1.6)
    c.ellipse(x - r * 0.55, y - r * 0.45, x - r * 0.05, y + r * 0.2, fill=(226, 234, 255, 255),
              outline=None)


MENU_HOLE = (128, 128, 384, 256)   # where the retry menu shows through, untouched
RIBBON = (54, 126)                 # the game-over ribbon's rows, between the time and the menu


def game_over(language):
    c = Canvas(W, H)
    top, bottom = RIBBON
    # a dusky ribbon across the screen, its edges a little lighter, with a soft shadow under it
    translucent(c, "rect", -4, top + 3, W + 4, bottom - 0.5, fill=(30, 22, 40, 70), outline=None)
    vertical_gradient(c, top, bottom - 3, [(0.0, (44, 34, 70, 215)), (0.5, (34, 26, 54, 200)),
                                           (1.0, (44, 34, 70, 215))])
    for y in (top + 2.5, bottom - 5.5):
        translucent(c, "rect", -4, y - 0.8, W + 4, y + 0.8, fill=(200, 190, 240, 150), outline=None)
    # "GAME OVER" fills the ribbon, the small line under it keeps above the menu
    lettering(c, 256, 78, "GAME OVER", FONT_BLACK, 38,
              [(140, 170, 240, 255), (170, 140, 230, 255)], rim=PALETTE["white"], rim_w=2.5,
              outline_w=3.0, shadow=(0, 3), gloss=0.55,
              angles=[3, -2, 2, -3, 0, 3, -2, 2, -3], lifts=[0, 2, 0, 2, 0, 2, 0, 2, 0], tracking=1)
    lettering(c, 256, 110, WORDS[language]["over"], FONT_BOLD, 13, [PALETTE["white"]], rim_w=0,
              outline_w=2.5, shadow=(0, 2), gloss=0.0, tracking=2 if language == "ja" else 0.5)
    # falling tears at the ribbon's ends
    for x, y, r in ((70, 84, 6.0), (444, 88, 5.5), (104, 106, 4.2), (410, 108, 4.5)):
        tear(c, x, y, r, (120, 150, 230, 255))
    picture = c.final()
    # whatever the drawing above did, the menu's rectangle stays fully see-through
    picture.paste((0, 0, 0, 0), MENU_HOLE)
    return picture


def stopwatch(c, x, y, r, colour):
    c.rect(x - 2.5, y - r - 5, x + 2.5, y - r + 1, fill=colour, width=1.4, radius=1)
    c.ellipse(x - r, y - r, x + r, y + r, fill=PALETTE["white"], width=2)
    c.ellipse(x - r + 3, y - r + 3, x + r - 3, y + r - 3, fill=None, outline=colour, width=1.6)
    c.line([(x, y), (x, y - r + 5)], width=1.8)
    c.line([(x, y), (x + r * 0.45, y + r * 0.2)], width=1.8)
    c.ellipse(x - 1.6, y - 1.6, x + 1.6, y + 1.6, fill=OUTLINE, outline=None)


def infinity(c, x, y, colour):
    pts = []
    for k in range(65):
        t = 2 * math.pi * k / 64
        d = 1 + math.sin(t) ** 2
        pts.append((x + 12 * math.cos(t) / d, y + 12 * math.sin(t) * math.cos(t) / d))
    c.line(pts, fill=OUTLINE, width=6.5)
    c.line(pts, fill=colour, width=3.2)


def high_scores(language):
    words = WORDS[language]
    heading, tag = words["heading"]
    c = Canvas(W, H)
    vertical_gradient(c, 0, H, [(0.0, (255, 214, 160)), (0.5, (255, 232, 196)),
                                (1.0, (255, 222, 186))])
    # soft polka dots on the paper
    dot = (255, 244, 226, 255)
    for row in range(0, 14):
        for col in range(0, 18):
            x = col * 32 + (16 if row % 2 else 0)
            y = row * 30 + 6
            c.ellipse(x - 5, y - 5, x + 5, y + 5, fill=dot, outline=None)
    # heading
    lettering(c, 256, 42, heading, FONT_BLACK, 40,
              [PALETTE["orange"], PALETTE["red"], PALETTE["pink"], PALETTE["purple"],
               PALETTE["blue"]], rim_w=2.5, outline_w=2.5, shadow=(0, 4), gloss=0.5,
              angles=[-3, 3, -2, 3, -3], tracking=-1)
    c.rect(188, 74, 324, 92, fill=PALETTE["red"], width=1.8, radius=9)
    c.text(256, 83.5, tag, font(FONT_BOLD, 12), PALETTE["white"], outline=None)
    for x, yy, r in ((112, 44, 11), (400, 44, 11), (84, 70, 6), (428, 70, 6)):
        star(c, x, yy, r, PALETTE["yellow"], width=1.6, inner=0.48)
    rows = zip((132, 196, 260, 320), words["rows"],
               ((104, 150, 220, 255), (96, 170, 150, 255), (214, 120, 110, 255), (150, 116, 200, 255)))
    label_font, small_font = font(FONT_BOLD, 21), words_font(language, 14)
    for i, (y, (label, sub), colour) in enumerate(rows):
        panel = (14, y - 24, 498, y + 24)
        translucent(c, "rect", panel[0] + 2, panel[1] + 4, panel[2] + 2, panel[3] + 4,
                    fill=with_alpha(OUTLINE, 60), outline=None, radius=14)
        c.rect(*panel, fill=colour, width=2.2, radius=14)
        c.rect(panel[0] + 4, panel[1] + 3.5, panel[2] - 4, y - 10, fill=mix(colour, PALETTE["white"], 0.25),
               outline=None, radius=10)
        # the well behind the numbers: a mid-tone so white digits with dark rims both read
        right = 212 if i < 3 else 190
        c.rect(58, y - 18, right, y + 18, fill=mix(colour, OUTLINE, 0.35), width=1.8, radius=9)
        if i < 3:
            stopwatch(c, 36, y + 2, 12, colour)
        else:
            infinity(c, 36, y, PALETTE["yellow"])
        c.text(232, y + 1, label, label_font, PALETTE["white"], stroke=2.5, anchor="lm")
        c.rect(386, y - 12, 482, y + 12, fill=PALETTE["white"], width=1.8, radius=12)
        c.text(434, y + 1, sub, small_font, OUTLINE, outline=None)
    # how to go back
    c.rect(396, 352, 420, 376, fill=PALETTE["white"], width=1.8, radius=6)
    c.text(408, 364.5, "X", font(FONT_BLACK, 15), OUTLINE, outline=None)
    c.text(428, 365, words["back"], words_font(language, 16), PALETTE["brown"], outline=None,
           anchor="lm")
    return c


@functools.cache
def ground():
    """The scrolling ground has no words: drawn once for both languages."""
    return scrolling_ground().final()


def build(language):
    sheet = Sheet(2, 2, W, H)
    sheet.put(0, ground())
    sheet.put(1, game_over(language))
    sheet.put(2, high_scores(language))
    return sheet


if __name__ == "__main__":
    save_languages(build, "大物.png")

"""Draws the stage backgrounds, data/gazo/背景.png and its English twin data/gazo/en/背景.png:
3 x 5 cells of 512 x 448.

The game draws a stage's cell centred on the 512 x 384 screen, so cell row y shows at screen
row y - 32 (32 rows are hidden above and below). Every stage's grass line is at screen y 320
(cell row 352): the map's grass tiles cover the rest below it.

 0  the title screen, with the "press Z" prompt where the menu panel covers it once it opens,
    and a calm strip of hill under it for the game to write the run's keys on (HINT_ROOM)
 1  the run's sky, sun and far mountains: the part of the run's scenery that never moves
 2  the closing party picture, with a sign saying Z goes back to the title
Cells 0 and 2 carry words, in each sheet's language; the others are the same in both.
 3  the run's clouds, see-through elsewhere
 4  the run's hills and little town, see-through above them
The game lays 3 and 4 over 1 twice side by side and slides them left as the run goes on, the
clouds at a twentieth of the ground's pace and the town at a quarter, so those two cells join
seamlessly left to right (every wave of their hills repeats within 512 pixels).
"""
import functools
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import (FONT_BLACK, FONT_BOLD, PALETTE, SUPER, Canvas, Sheet, font,  # noqa: E402
                    save_languages, words_font)
from _world import (OUTLINE, cloud, heart, key_cap, layer_like, lettering, mix, star,  # noqa: E402
                    translucent, vertical_gradient, with_alpha)
import tiles as T  # noqa: E402

W, H = 512, 448
TOP = 32  # cell row of the screen's top edge
GROUND = 320 + TOP  # cell row of the grass line on every stage

SKY_TOP = PALETTE["sky_top"]
SKY = PALETTE["sky"]
HAZE = (222, 240, 250, 255)
WARM_HAZE = (255, 240, 214, 255)
TITLE_COLOURS = [PALETTE["orange"], PALETTE["pink"], PALETTE["yellow"], PALETTE["green"],
                 PALETTE["blue"], PALETTE["purple"], PALETTE["red"]]

# The words painted into the title and the closing screen, by language. The prompts are
# (the words left of the key, the words right of it, a small caption under them or None).
WORDS = {
    "ja": {
        "start": ("", "でスタート", "PRESS Z TO START"),
        "cheer": "おめでとう！",
        "thanks": ("さいごまで あそんでくれて", "ありがとう！"),
        "back": ("", "タイトルへ", "BACK TO TITLE"),
    },
    "en": {
        "start": ("Press", "to start!", None),
        "cheer": "You did it!",
        "thanks": ("Thank you for playing", "all the way to the end!"),
        "back": ("", "Back to Title", None),
    },
}



def sy(screen_y):
    """Cell row of a screen row."""
    return screen_y + TOP


def hill_line(c, base, bumps, fill, outline, width=2.0, shade=None):
    """A rolling hill band: its top follows a sum of soft waves over base (cell rows)."""
    pts = []
    for x in range(-4, W + 5, 4):
        y = base
        for amp, period, phase in bumps:
            y -= amp * (0.5 + 0.5 * math.cos(2 * math.pi * (x / period + phase)))
        pts.append((x, y))
    poly = pts + [(W + 4, H + 4), (-4, H + 4)]
    c.polygon(poly, fill=fill, outline=None)
    if shade is not None:
        # a lighter sunlit rim just under the crest
        c.line([(x, y + 4) for x, y in pts], fill=shade, width=4)
    c.line(pts, fill=outline, width=width)
    return pts


def rays(c, cx, cy, count, colour, spread=0.5, turn=0.0):
    layer = layer_like(c)
    for k in range(count):
        a0 = 2 * math.pi * (k + turn) / count
        a1 = a0 + 2 * math.pi * spread / count
        r = 900
        layer.polygon([(cx, cy), (cx + r * math.cos(a0), cy + r * math.sin(a0)),
                       (cx + r * math.cos(a1), cy + r * math.sin(a1))], fill=colour, outline=None)
    c.image.alpha_composite(layer.image)


def house(c, x, base, w, h, wall, roof, outline, window):
    c.rect(x, base - h, x + w, base, fill=wall, outline=outline, width=1.2, radius=1)
    c.polygon([(x - 2.5, base - h + 0.5), (x + w / 2, base - h - w * 0.55), (x + w + 2.5, base - h + 0.5)],
              fill=roof, outline=outline, width=1.2)
    if w >= 10:
        c.rect(x + w / 2 - 2, base - h * 0.62, x + w / 2 + 2, base - h * 0.62 + 3.5, fill=window,
               outline=None, radius=0.8)


def town(c, base, haze_t):
    """A little far-away town on a hill: houses, a clock tower and a windmill, faded by the
    distance so they stay quiet behind the run."""
    def hz(col, t=haze_t):
        return mix(col, HAZE, t)
    outline = mix(OUTLINE, HAZE, 0.55)
    window = hz((255, 226, 140, 255), haze_t * 0.6)
    walls = [(255, 246, 232, 255), (255, 226, 206, 255), (246, 236, 210, 255), (236, 230, 246, 255)]
    roofs = [(228, 96, 80, 255), (246, 150, 60, 255), (90, 140, 210, 255), (200, 110, 160, 255)]
    # the clock tower
    tx = 300
    c.rect(tx, base - 46, tx + 12, base, fill=hz(walls[2]), outline=outline, width=1.2)
    c.polygon([(tx - 2, base - 45.5), (tx + 6, base - 62), (tx + 14, base - 45.5)], fill=hz(roofs[2]),
              outline=outline, width=1.2)
    c.ellipse(tx + 2.5, base - 41, tx + 9.5, base - 34, fill=hz(PALETTE["white"]), outline=outline,
              width=1)
    specs = [(252, 14, 13, 0), (268, 12, 18, 1), (282, 15, 12, 3), (316, 13, 16, 0),
             (331, 16, 12, 2), (349, 12, 15, 1), (238, 11, 10, 2), (364, 11, 10, 3)]
    for i, (x, w, h, k) in enumerate(specs):
        house(c, x, base + (i % 3) * 1.5, w, h, hz(walls[k]), hz(roofs[(k + i) % 4]), outline, window)
    # a windmill a little way off
    wx, wy = 404, base - 2
    c.polygon([(wx - 6, wy), (wx - 4, wy - 24), (wx + 4, wy - 24), (wx + 6, wy)], fill=hz(walls[0]),
              outline=outline, width=1.2)
    c.polygon([(wx - 5.5, wy - 23.5), (wx, wy - 31), (wx + 5.5, wy - 23.5)], fill=hz(roofs[0]),
              outline=outline, width=1.2)
    hub = (wx, wy - 25)
    for k in range(4):
        a = math.radians(20 + 90 * k)
        tip = (hub[0] + 17 * math.cos(a), hub[1] + 17 * math.sin(a))
        side = (hub[0] + 15 * math.cos(a + 0.28), hub[1] + 15 * math.sin(a + 0.28))
        c.polygon([hub, tip, side], fill=hz((255, 252, 246, 255)), outline=outline, width=1.0)
    c.ellipse(hub[0] - 1.6, hub[1] - 1.6, hub[0] + 1.6, hub[1] + 1.6, fill=outline, outline=None)


def round_tree(c, x, base, r, fill, outline, trunk):
    c.rect(x - r * 0.18, base - r * 1.1, x + r * 0.18, base, fill=trunk, outline=outline, width=1)
    c.ellipse(x - r, base - r * 2.6, x + r, base - r * 0.8, fill=fill, outline=outline, width=1.2)


def title_background(language):
    c = Canvas(W, H)
    vertical_gradient(c, 0, H, [(0.0, (120, 186, 246)), (0.45, (170, 222, 252)),
                                (0.72, (230, 246, 250)), (1.0, WARM_HAZE)])
    # soft light fanning out from behind the name
    rays(c, 256, sy(110), 18, (255, 255, 255, 34), spread=0.5)
    # clouds around the edges, leaving the name and the menu clear
    soft = mix(OUTLINE, (170, 222, 252, 255), 0.45)
    for x, y, w, h in ((44, sy(28), 90, 36), (470, sy(40), 96, 40), (62, sy(196), 80, 30),
                       (452, sy(190), 86, 32), (400, sy(-8), 70, 26)):
        cloud(c, x, y, w, h, outline=soft, width=1.8, shade=(226, 240, 252, 255))
    # far hills, then near hills reaching down to the grass line
    hill_line(c, sy(272), [(26, 260, 0.1), (14, 150, 0.6)], mix(PALETTE["green"], HAZE, 0.55),
              mix(OUTLINE, HAZE, 0.5), width=1.6)
    # (the near hill rises behind the prompt, so its crest keeps above the hint's strip)
    hill_line(c, sy(314), [(36, 720, -256 / 720), (6, 128, 0.25)], HINT_GREEN,
              mix(OUTLINE, HAZE, 0.25), width=1.8, shade=mix(PALETTE["grass"], HAZE, 0.3))
    for x, y in ((104, sy(274)), (136, sy(268)), (380, sy(266))):   # clear of the prompt
        round_tree(c, x, y, 7, mix(PALETTE["dark_green"], HAZE, 0.45), mix(OUTLINE, HAZE, 0.5),
                   mix(PALETTE["brown"], HAZE, 0.45))
    # sparkles around the name
    for x, y, r, col in ((34, sy(64), 9, PALETTE["yellow"]), (484, sy(120), 8, PALETTE["yellow"]),
                         (70, sy(150), 6, PALETTE["white"]), (440, sy(52), 6, PALETTE["white"]),
                         (24, sy(112), 5, PALETTE["pink"]), (494, sy(78), 5, PALETTE["pink"])):
        star(c, x, y, r, col, width=1.4, inner=0.45)
    # the game's name, bouncing a little letter by letter
    lettering(c, 256, sy(88), "ぽこたんらん！", FONT_BLACK, 66, TITLE_COLOURS,
              rim_w=3.0, outline_w=3.0, shadow=(0, 5), gloss=0.5,
              angles=[6, -5, 4, -4, 5, -6, 8], lifts=[-3, 4, -4, 3, -3, 4, -2], tracking=-3)
    # a ribbon under the name with its reading in Latin letters
    rib_y = sy(150)
    ribbon = [(120, rib_y - 14), (392, rib_y - 14), (404, rib_y), (392, rib_y + 14),
              (120, rib_y + 14), (108, rib_y)]
    tail = mix(PALETTE["red"], OUTLINE, 0.25)
    for dx in (-1, 1):
        inner, outer = 256 + dx * 136, 256 + dx * 174
        notch = 256 + dx * 162
        c.polygon([(inner, rib_y - 6), (outer, rib_y - 6), (notch, rib_y + 7), (outer, rib_y + 20),
                   (inner, rib_y + 20)], fill=tail, width=2)
    c.polygon(ribbon, fill=PALETTE["red"], width=2.2)
    c.line([(122, rib_y - 9), (390, rib_y - 9)], fill=(244, 120, 110, 255), width=2)
    c.text(256, rib_y + 1, "POKOTAN RUN!", font(FONT_BOLD, 17), PALETTE["white"], stroke=0,
           outline=None)
    start_prompt(c, language)
    return c


# The title menu opens centred at (256, 288) and its card is opaque over screen x 146..366,
# y 234..330, so the prompt painted here is hidden the moment the menu comes up (and the
# high-score screen covers the whole screen). It keeps above the grass tiles at y 320.
PROMPT = (160, 240, 352, 290)   # screen x0, y0, x1, y1
# Under the prompt, a strip of the near hill is kept plain (one colour, no crest, no tree, no map
# tile) for a line of text the game writes there: screen x0, y0, x1, y1. Letters in the outline
# colour read on its green at 7.2 : 1; white ones need a dark rim (1.9 : 1 alone).
HINT_ROOM = (112, 296, 400, 316)
HINT_GREEN = mix(PALETTE["green"], HAZE, 0.2)


def key_prompt(c, language, words, box, look):
    """The key cap with words beside it, centred in box (screen pixels). words: the words left of
    the key, the words right of it, and a small caption under the right ones (or None). look:
    the key's size, the letters' size, the caption's, the gaps beside the key, and how far the
    right words rise and the caption drops from the middle when there is a caption."""
    before, after, caption = words
    cap, size, small_size, gap, rise, drop = look
    x0, y0, x1, y1 = box
    letters, small = words_font(language, size), font(FONT_BOLD, small_size)
    w_before = letters.getlength(before) / SUPER + gap if before else 0
    w_after = max(letters.getlength(after), small.getlength(caption or "")) / SUPER
    left = (x0 + x1) / 2 - (w_before + cap + gap + w_after) / 2
    mid = sy((y0 + y1) / 2)
    if before:
        c.text(left, mid, before, letters, PALETTE["brown"], outline=None, anchor="lm")
    key_cap(c, left + w_before, mid - cap / 2, cap)
    right = left + w_before + cap + gap
    c.text(right, mid - (rise if caption else 0), after, letters, PALETTE["brown"], outline=None,
           anchor="lm")
    if caption:
        c.text(right + 1, mid + drop, caption, small, PALETTE["orange"], outline=None, anchor="lm")


def start_prompt(c, language):
    """[Z] でスタート / PRESS Z TO START on a little card in front of the hills."""
    x0, y0, x1, y1 = PROMPT
    translucent(c, "rect", x0 + 2, sy(y0) + 4, x1 + 2, sy(y1) + 4, fill=with_alpha(OUTLINE, 60),
                outline=None, radius=16)
    c.rect(x0, sy(y0), x1, sy(y1), fill=PALETTE["white"], width=2.2, radius=16)
    c.rect(x0 + 4, sy(y0) + 4, x1 - 4, sy(y1) - 4, fill=None, outline=PALETTE["yellow"], width=1.4,
           radius=12)
    key_prompt(c, language, WORDS[language]["start"], PROMPT, (32, 19, 10, 10, 7, 12))


def sun(c, x, y, r):
    """A warm round sun in a soft glow that fades into the sky."""
    for k in range(10, 0, -1):   # the glow: rings from wide and faint to close and brighter
        g = r * (1.0 + 0.13 * k)
        translucent(c, "ellipse", x - g, y - g, x + g, y + g, fill=(255, 250, 220, 16), outline=None)
    c.ellipse(x - r, y - r, x + r, y + r, fill=(255, 222, 96, 255), outline=(240, 170, 70, 255),
              width=2)
    c.ellipse(x - r * 0.62, y - r * 0.66, x - r * 0.06, y - r * 0.14, fill=(255, 244, 188, 255),
              outline=None)


def run_sky():
    """Cell 1: the sky with the sun, and the far blue mountains on the horizon, too far off to
    move while the cat runs."""
    c = Canvas(W, H)
    vertical_gradient(c, 0, H, [(0.0, SKY_TOP), (0.5, SKY), (0.72, (200, 232, 250)),
                                (0.79, HAZE), (1.0, HAZE)])
    sun(c, 446, sy(66), 22)
    hill_line(c, sy(246), [(46, 420, 0.15), (20, 170, 0.5)], mix((150, 170, 220, 255), HAZE, 0.45),
              mix(OUTLINE, HAZE, 0.6), width=1.4)
    # under the ground line, hidden by the grass tiles
    c.rect(-2, GROUND + 8, W + 2, H + 2, fill=PALETTE["soil"], outline=None)
    return c


# The clouds: (x, cell y, width, height); each is drawn three times, 512 pixels apart, so one
# crossing an edge comes back in on the other side.
RUN_CLOUDS = [(80, sy(52), 110, 40), (300, sy(30), 80, 28), (452, sy(96), 104, 38),
              (196, sy(122), 70, 22), (500, sy(150), 80, 26), (360, sy(168), 60, 20)]


def run_clouds():
    """Cell 3: the clouds alone, drifting slowly over the sun and the mountains."""
    c = Canvas(W, H)
    soft = mix(OUTLINE, SKY, 0.55)
    for x, y, w, h in RUN_CLOUDS:
        for dx in (-W, 0, W):
            cloud(c, x + dx, y, w, h, fill=(255, 255, 255, 255), outline=soft, width=1.6,
                  shade=(230, 242, 252, 255))
    return c


def run_town():
    """Cell 4: the town's hill with its houses, windmill and trees, then the near green hills
    down to the grass line. Every wave's period divides 512, so the hills join at the edges."""
    c = Canvas(W, H)
    hill_line(c, sy(276), [(30, 512, 0.45), (8, 128, 0.2)], mix(PALETTE["green"], HAZE, 0.6),
              mix(OUTLINE, HAZE, 0.55), width=1.4)
    town(c, sy(252), 0.45)
    for x in (96, 128, 430, 460):
        round_tree(c, x, sy(268) + (6 if x < 200 else 0), 6, mix(PALETTE["dark_green"], HAZE, 0.5),
                   mix(OUTLINE, HAZE, 0.55), mix(PALETTE["brown"], HAZE, 0.5))
    hill_line(c, sy(308), [(18, 256, 0.3), (6, 128, 0.7)], mix(PALETTE["grass"], HAZE, 0.35),
              mix(OUTLINE, HAZE, 0.4), width=1.6, shade=mix(PALETTE["grass"], HAZE, 0.15))
    # under the ground line, hidden by the grass tiles
    c.rect(-2, GROUND + 8, W + 2, H + 2, fill=PALETTE["soil"], outline=None)
    return c


def confetti(c, rng, count, area, avoid=()):
    colours = [PALETTE["red"], PALETTE["yellow"], PALETTE["blue"], PALETTE["green"],
               PALETTE["pink"], PALETTE["purple"], PALETTE["orange"]]
    placed = 0
    while placed < count:
        x, y = rng.uniform(area[0], area[2]), rng.uniform(area[1], area[3])
        if any(a[0] <= x <= a[2] and a[1] <= y <= a[3] for a in avoid):
            continue
        placed += 1
        col = colours[rng.randrange(len(colours))]
        kind = rng.random()
        if kind < 0.55:
            a = rng.uniform(0, math.pi)
            w, h = rng.uniform(3.0, 4.5), rng.uniform(6, 9)
            dx, dy = math.cos(a), math.sin(a)
            pts = [(x + dx * h / 2 - dy * w / 2, y + dy * h / 2 + dx * w / 2),
                   (x + dx * h / 2 + dy * w / 2, y + dy * h / 2 - dx * w / 2),
                   (x - dx * h / 2 + dy * w / 2, y - dy * h / 2 - dx * w / 2),
                   (x - dx * h / 2 - dy * w / 2, y - dy * h / 2 + dx * w / 2)]
            c.polygon(pts, fill=col, width=1.1)
        elif kind < 0.8:
            r = rng.uniform(2.4, 3.6)
            c.ellipse(x - r, y - r, x + r, y + r, fill=col, width=1.1)
        else:
            star(c, x, y, rng.uniform(4, 6), col, width=1.1, turn=rng.uniform(0, 1))


def streamer(c, x0, y0, length, colour, rng):
    pts = []
    phase = rng.uniform(0, 6.28)
    for k in range(0, int(length), 2):
        pts.append((x0 + 5 * math.sin(phase + k / 7.0), y0 + k))
    c.line(pts, fill=OUTLINE, width=4.2)
    c.line(pts, fill=colour, width=2.2)


def cong_background(language):
    words = WORDS[language]
    rng = random.Random(2024)
    c = Canvas(W, H)
    vertical_gradient(c, 0, H, [(0.0, (255, 196, 150)), (0.4, (255, 226, 170)),
                                (0.75, (255, 244, 214)), (1.0, (255, 248, 226))])
    rays(c, 256, sy(120), 22, (255, 255, 255, 60), spread=0.5)
    hill_line(c, sy(272), [(30, 300, 0.2), (12, 128, 0.6)], mix(PALETTE["green"], WARM_HAZE, 0.45),
              mix(OUTLINE, WARM_HAZE, 0.45), width=1.6)
    hill_line(c, sy(308), [(20, 512, 0.5), (6, 100, 0.2)], mix(PALETTE["grass"], WARM_HAZE, 0.15),
              mix(OUTLINE, WARM_HAZE, 0.3), width=1.8, shade=mix(PALETTE["grass"], WARM_HAZE, 0.35))
    # streamers hanging from the garland along the top
    for x, col in ((20, PALETTE["pink"]), (150, PALETTE["yellow"]), (360, PALETTE["blue"]),
                   (492, PALETTE["green"])):
        streamer(c, x, sy(8), 60 + rng.uniform(0, 40), col, rng)
    # balloons at the two sides
    # (their strings end above the flags that stand on the grass at both edges, y 256..320)
    for x, y, col in ((40, sy(140), PALETTE["red"]), (64, sy(180), PALETTE["yellow"]),
                      (30, sy(200), PALETTE["blue"]), (470, sy(142), PALETTE["purple"]),
                      (440, sy(184), PALETTE["pink"]), (482, sy(204), PALETTE["green"])):
        c.line([(x, y + 18), (x + 4, y + 40), (x - 2, y + 62)], width=1.2)
        c.polygon([(x - 3, y + 20), (x + 3, y + 20), (x, y + 15)], fill=col, width=1.2)
        c.ellipse(x - 14, y - 17, x + 14, y + 17, fill=col, width=2)
        c.ellipse(x - 9, y - 12, x - 3, y - 3, fill=mix(col, PALETTE["white"], 0.6), outline=None)
    confetti(c, rng, 90, (0, sy(0), W, sy(280)),
             avoid=[(40, sy(50), 472, sy(240)), (-20, sy(110), 100, sy(290)),
                    (412, sy(110), 530, sy(290)), (SIGN_CLEAR[0], sy(SIGN_CLEAR[1]),
                                                   SIGN_CLEAR[2], sy(SIGN_CLEAR[3]))])
    # the message
    lettering(c, 256, sy(92), words["cheer"], FONT_BLACK, 62 if language == "ja" else 54,
              [PALETTE["red"], PALETTE["orange"], PALETTE["yellow"], PALETTE["green"],
               PALETTE["blue"], PALETTE["pink"]],
              rim_w=3.0, outline_w=3.0, shadow=(0, 5), gloss=0.5,
              angles=[-5, 4, -3, 4, -4, 6], lifts=[2, -3, 3, -3, 2, -2], tracking=-2)
    lettering(c, 256, sy(150), "Congratulations!", FONT_BLACK, 28, [PALETTE["white"]],
              rim_w=0, outline_w=3.0, shadow=(0, 3), gloss=0.0, tracking=0.5)
    # the thank-you card
    card = (96, sy(186), 416, sy(238))
    translucent(c, "rect", card[0] + 2, card[1] + 4, card[2] + 2, card[3] + 4,
                fill=with_alpha(OUTLINE, 70), outline=None, radius=14)
    c.rect(*card, fill=PALETTE["white"], width=2.2, radius=14)
    c.rect(card[0] + 5, card[1] + 5, card[2] - 5, card[3] - 5, fill=None,
           outline=PALETTE["pink"], width=1.4, radius=10)
    heart(c, card[0] + 18, (card[1] + card[3]) / 2, 7, PALETTE["pink"], width=1.4)
    heart(c, card[2] - 18, (card[1] + card[3]) / 2, 7, PALETTE["pink"], width=1.4)
    thanks, warmly = words["thanks"]
    c.text(256, sy(205), thanks, words_font(language, 17), PALETTE["outline"], outline=None)
    c.text(256, sy(224), warmly, words_font(language, 17), PALETTE["red"], outline=None)
    back_sign(c, language)
    # under the grass line, hidden by the grass tiles
    c.rect(-2, GROUND + 8, W + 2, H + 2, fill=PALETTE["soil"], outline=None)
    return c


# The closing screen waits for Z to go back to the title: a little wooden sign says so, standing
# on the grass at the bottom middle (the map keeps its flowers and bushes clear of it).
PROMPT_SIGN = (190, 262, 322, 304)   # the board: screen x0, y0, x1, y1
SIGN_CLEAR = (184, 252, 328, 320)    # the confetti keeps off the sign and a little round it


def back_sign(c, language):
    """[Z] タイトルへ / BACK TO TITLE on a wooden board with two legs on the grass line."""
    x0, y0, x1, y1 = PROMPT_SIGN
    for px in (x0 + 18, x1 - 18):
        c.rect(px - 3, sy(y1) - 2, px + 3, GROUND + 3, fill=T.WOOD_DARK, width=1.6, radius=1.5)
    translucent(c, "rect", x0 + 2, sy(y0) + 3, x1 + 2, sy(y1) + 3, fill=with_alpha(OUTLINE, 60),
                outline=None, radius=8)
    c.rect(x0, sy(y0), x1, sy(y1), fill=T.WOOD, width=2.0, radius=8)
    c.rect(x0 + 4, sy(y0) + 4, x1 - 4, sy(y1) - 4, fill=PALETTE["cream"], outline=None, radius=5)
    key_prompt(c, language, WORDS[language]["back"], PROMPT_SIGN,
               (26, 16, 9, 7, 5, 10) if language == "ja" else (26, 13, 9, 7, 5, 10))


@functools.cache
def still_cells():
    """The cells without words, drawn once for both languages: the run's sky, clouds and town."""
    return run_sky().final(), run_clouds().final(), run_town().final()


def build(language):
    sheet = Sheet(3, 5, W, H)
    sky, clouds, town = still_cells()
    sheet.put(0, title_background(language))
    sheet.put(1, sky)
    sheet.put(2, cong_background(language))
    sheet.put(3, clouds)
    sheet.put(4, town)
    return sheet


if __name__ == "__main__":
    save_languages(build, "背景.png")

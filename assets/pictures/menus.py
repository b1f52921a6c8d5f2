"""Draws data/gazo/選択.png: the menus, one picture per cursor position. 4 x 6 cells of 256 x 128.

 0..2   title menu, three items        4..7   title menu with the closing screen unlocked
 8..10  course selection               3      the "goal!" banner
 12..14 pause menu                     16..17 retry menu
Title menus are drawn centred at (256, 288) of the screen; the pause and retry menus at
(256, 192), over the frozen game. The chosen item sits on a bright pill with a paw beside it,
the others are dimmed.
"""
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import (FONT_BLACK, FONT_BOLD, FONT_ROUND, PALETTE, SUPER, Figure, Sheet, darker,  # noqa: E402
                    ellipse_points, font, lighter, rotate_points, smooth_points, star_points)

W, H = 256, 128
OUT = PALETTE["outline"]
WHITE = (255, 255, 255, 255)
PANEL = (255, 248, 232, 255)   # opaque: the title's "press Z" prompt hides under it
PANEL_EDGE = (255, 222, 170, 255)
PILL = PALETTE["orange"]
PILL_EDGE = darker(PALETTE["orange"], 0.25)
DIM = (150, 122, 124, 255)
DIM_EN = (190, 168, 164, 255)
ON_EN = (92, 48, 40, 255)
UNIT = (255, 250, 232, 255)     # the cream of the score's digits and its "m"
# The course menu's unchosen captions and the key hints: at least 4.5 : 1 against the card and
# the hints' pill (WCAG's contrast for text), where DIM and DIM_EN are softer.
CAPTION = (112, 84, 88, 255)
CAPTION_EN = (122, 98, 98, 255)

MAIN_ITEMS = [("コースレース", "RACE"), ("エンドレス", "ENDLESS"), ("ハイスコア", "HIGH SCORES")]
CLOSING_ITEM = ("エンディング", "ENDING")
# course lengths in metres, as the endless run counts its distance (20 pixels of run a metre):
# 7000, 10000 and 12000 pixels
COURSES = [("コース1", "みじかい", "SHORT", "350"), ("コース2", "ふつう", "NORMAL", "500"),
           ("コース3", "ながい", "LONG", "600")]
PAUSE_ITEMS = [("つづける", "RESUME"), ("やりなおす", "RESTART"), ("タイトルへ", "TITLE")]
RETRY_ITEMS = [("もういちど", "RETRY"), ("タイトルへ", "TITLE")]


def panel(fig, heading=None):
    """A soft rounded card with a drop shadow; an optional tab on top for a heading."""
    fig.rect(8, 8, 250, 126, (58, 40, 52, 60), outline=None, radius=20)
    fig.rect(5, 4, 247, 122, PANEL, width=2.2, radius=20)
    fig.rect(10, 9, 242, 117, None, outline=PANEL_EDGE, width=1.6, radius=15)
    for x, y in ((18, 16), (238, 112)):  # paw-print corners
        paw(fig, x, y, 0.55, (255, 214, 170, 255), outline=None)
    if heading:
        jp, en = heading
        f_jp, f_en = font(FONT_BOLD, 15), font(FONT_BOLD, 8)
        w_jp = f_jp.getlength(jp) / SUPER
        w_en = f_en.getlength(en) / SUPER
        total = w_jp + 5 + w_en
        left = 128 - total / 2
        fig.rect(left - 14, 7, left + total + 14, 31, PALETTE["blue"], width=1.8, radius=12)
        fig.text(left, 19, jp, f_jp, WHITE, stroke=1.8, anchor="lm")
        fig.text(left + w_jp + 5, 20.5, en, f_en, (220, 236, 255, 255), outline=None, anchor="lm")


def paw(fig, x, y, scale=1.0, colour=PALETTE["pink"], outline=OUT, angle=90.0):
    """A cat's paw print; with angle 90 its toes point right, towards the chosen item."""
    def P(px, py):
        return rotate_points([(px * scale, py * scale)], 0, 0, angle)[0]
    pads = []
    cx, cy = P(0, 2.6)
    pads.append(ellipse_points(x + cx, y + cy, 4.6 * scale, 3.8 * scale, angle))
    for bx, by in ((-5.4, -3.0), (-2.0, -6.4), (2.0, -6.4), (5.4, -3.0)):
        px, py = P(bx, by)
        pads.append(ellipse_points(x + px, y + py, 1.9 * scale, 2.3 * scale, angle))
    if outline is None:
        fig.blob(pads, colour)
        return
    for pad in pads:
        fig.part([pad], colour, width=1.2, shading=None)


def overlay(fig, x0, y0, x1, y1, colour, radius):
    """A translucent rounded bar blended over what is already drawn."""
    mask = Image.new("L", fig.image.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle(fig.box(x0, y0, x1, y1), radius=fig.s(radius), fill=255)
    fig.fill_mask(mask, colour)


def item_row(fig, y, height, jp, en, chosen, jp_size=17, extra=None):
    """One menu line centred at y: Japanese on the left, the English name on the right."""
    x0, x1 = 34, 232
    if chosen:
        overlay(fig, x0, y - height / 2 + 2, x1, y + height / 2 + 2, PILL_EDGE, height / 2)
        fig.rect(x0, y - height / 2, x1, y + height / 2, PILL, width=1.8, radius=height / 2)
        overlay(fig, x0 + 9, y - height / 2 + 2.5, x1 - 9, y - height / 2 + 4.8, (255, 255, 255, 110), 1.2)
        paw(fig, x0 - 14, y, 1.05)
        fig.text(x0 + 14, y + 0.5, jp, font(FONT_ROUND, jp_size), WHITE, stroke=1.7, anchor="lm")
        if en:
            fig.text(x1 - 12, y + 1, en, font(FONT_BOLD, 9), ON_EN, outline=None, anchor="rm")
    else:
        fig.text(x0 + 14, y + 0.5, jp, font(FONT_ROUND, jp_size), DIM, outline=DIM, stroke=0.35,
                 anchor="lm")
        if en:
            fig.text(x1 - 12, y + 1, en, font(FONT_BOLD, 9), DIM_EN, outline=None, anchor="rm")
    if extra:
        extra(fig, y, chosen)


def menu(items, cursor, heading=None, top=None, bottom=None):
    fig = Figure(W, H)
    panel(fig, heading)
    n = len(items)
    top = top if top is not None else (16 if n > 3 else 20)
    bottom = bottom if bottom is not None else (112 if n > 3 else 108)
    step = (bottom - top) / n
    height = min(step - 3, 26)
    for i, (jp, en) in enumerate(items):
        item_row(fig, top + step * (i + 0.5), height, jp, en, i == cursor, jp_size=17 if n < 4 else 15)
    return fig


def key_hint(fig, x0, x1, text):
    """A button hint on a soft pill along the card's bottom edge."""
    fig.rect(x0, 104, x1, 118, (255, 236, 206, 255), outline=None, radius=7)
    fig.text((x0 + x1) / 2, 111.5, text, font(FONT_ROUND, 10), CAPTION, outline=CAPTION,
             stroke=0.25)


def course_menu(cursor):
    """Three rows: the course, its length in words over the English word, and in metres. The
    rows are 31 pixels apart so the highlight's pill (26 high) holds both lines of the words,
    clear of its outline, and keeps clear of the key hints under it."""
    fig = Figure(W, H)
    panel(fig)
    top, step = 9.5, 31
    for i, (name, word, en, length) in enumerate(COURSES):
        y = top + step * (i + 0.5)
        chosen = i == cursor
        item_row(fig, y, 26, name, None, chosen, jp_size=16)
        colour = WHITE if chosen else DIM
        fig.text(117, y - 4.0, word, font(FONT_ROUND, 11), WHITE if chosen else CAPTION,
                 outline=OUT if chosen else CAPTION, stroke=1.3 if chosen else 0.25, anchor="lm")
        fig.text(117.5, y + 6.5, en, font(FONT_BOLD, 9), ON_EN if chosen else CAPTION_EN,
                 outline=None, anchor="lm")
        fig.text(209, y + 1, length, font(FONT_BLACK, 15), colour, outline=OUT if chosen else None,
                 stroke=2.0, anchor="rm")
        # the unit, in the bold lower-case m of the endless run's distance
        fig.text(213.5, y + 2.5, "m", font(FONT_BLACK, 12), UNIT if chosen else DIM,
                 outline=OUT if chosen else None, stroke=1.6, anchor="lm")
    key_hint(fig, 18, 88, "Z: けってい")
    key_hint(fig, 168, 238, "X: もどる")
    return fig


def clear_banner():
    """Drawn centred at (256, 128) over the run, so the cell spans screen y 64..192; the retry
    menu comes up centred at (256, 192) a few seconds later, its heading tab from screen y 135.
    So the whole banner keeps to the cell's rows 0..63 (screen y 64..127), and the ribbon's
    tails stay inside its sides."""
    fig = Figure(W, H)
    red = PALETTE["red"]
    # ribbon tails folded behind
    for side in (-1, 1):
        def X(v):
            return 128 + side * v
        tail = [(X(92), 28), (X(122), 28), (X(111), 40), (X(122), 52), (X(92), 52)]
        fig.part([tail], darker(red, 0.18), width=2.2, shading=None)
        fold = [(X(92), 52), (X(102), 57), (X(102), 47)]
        fig.part([fold], darker(red, 0.45), width=1.6, shading=None)
    ribbon = smooth_points([(30, 21), (128, 15), (226, 21), (226, 50), (128, 44), (30, 50)], steps=10)
    fig.part([ribbon], red, width=2.4, shading=(0, 2.0),
             patches=[([smooth_points([(24, 21), (128, 15), (232, 21), (232, 26), (128, 20), (24, 26)],
                                      steps=10)], lighter(red, 0.35))])
    glyphs = fig.text_mask("ゴール！", font(FONT_BLACK, 60), (58, 19, 198, 46), keep_ratio=True)
    fig.mask_part(glyphs, PALETTE["yellow"], width=2.4)
    # "CLEAR!" tag pinned on the ribbon's top edge
    fig.rect(94, 2, 162, 19, WHITE, width=1.8, radius=8.5)
    fig.text(128, 11, "CLEAR!", font(FONT_BLACK, 12), PALETTE["orange"], stroke=1.4)
    # stars and sparkles around it, all above row 63
    for x, y, r, c in ((52, 10, 6.5, PALETTE["yellow"]), (204, 10, 6.5, PALETTE["yellow"]),
                       (18, 12, 5, PALETTE["pink"]), (238, 12, 5, PALETTE["blue"]),
                       (62, 57, 4.5, PALETTE["green"]), (194, 57, 4.5, PALETTE["pink"])):
        fig.part([star_points(x, y, r, r * 0.45)], c, width=1.4, shading=None)
    for x, y in ((76, 7.5), (180, 7.5), (34, 57), (222, 57)):
        fig.part([star_points(x, y, 3.2, 1.1, 4)], WHITE, width=0.9, shading=None)
    return fig


def build():
    sheet = Sheet(4, 6, W, H)
    for c in range(3):
        sheet.put(c, menu(MAIN_ITEMS, c))
    sheet.put(3, clear_banner())
    for c in range(4):
        sheet.put(4 + c, menu(MAIN_ITEMS + [CLOSING_ITEM], c))
    for c in range(3):
        sheet.put(8 + c, course_menu(c))
    for c in range(3):
        sheet.put(12 + c, menu(PAUSE_ITEMS, c, heading=("ポーズ", "PAUSE"), top=32, bottom=116))
    for c in range(2):
        # the heading tab and items sit a little lower in the card than the pause menu's
        sheet.put(16 + c, menu(RETRY_ITEMS, c, heading=("どうする？", "NEXT?"), top=38, bottom=116))
    return sheet


if __name__ == "__main__":
    print(build().save("gazo/選択.png"))

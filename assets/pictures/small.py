"""Draws data/gazo/小物.png: 16 x 12 cells of 32 x 32.

 0..9  the digits, at most 15 pixels wide (the score places them 16 pixels apart)
 10    the colon of a time m:ss.mmm, between the minutes and the seconds
 11    the distance unit "m", drawn 26 pixels right of the last digit
 12    the healing fish of the endless run
 13    left fully transparent: the game shows it for the title's and the closing screen's
       "press Z" prompts and for the first moment of every effect, all over the screen, so
       the prompts are painted into the stage backgrounds instead (背景.png cells 0 and 2)
 14    the decimal point of a time, before the milliseconds
 15    the spawner, an invisible object: left fully transparent
 16    a dash, in every digit's place of a time not kept yet (the high scores)
"""
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import (FONT_BLACK, PALETTE, Figure, Sheet, darker, dilate, ellipse_points,  # noqa: E402
                    font, heart_points, smooth_points, star_points)

CELL = 32
OUT = PALETTE["outline"]
DIGIT = (255, 250, 232, 255)
DIGIT_TOP = (255, 255, 255, 255)
WHITE = (255, 255, 255, 255)

# Digit ink box: 10 x 19 pixels, so with the 2-pixel outline a digit stays within 14 x 23.
INK_W, INK_H = 10.0, 19.0
BASELINE = 25.5


def lettering(fig, char, width, height, baseline=BASELINE):
    """One bold character, squeezed to the given ink size if it is wider, centred in the cell."""
    fnt = font(FONT_BLACK, 40)
    probe = Image.new("L", (fnt.size * 3, fnt.size * 3), 0)
    ImageDraw.Draw(probe).text((fnt.size, fnt.size), char, font=fnt, fill=255)
    x0, y0, x1, y1 = probe.getbbox()
    w = min(width, height * (x1 - x0) / (y1 - y0))
    x0 = (CELL - w) / 2
    return fig.text_mask(char, fnt, (x0, baseline - height, x0 + w, baseline))


def sign(fig, mask):
    """Cream lettering with the dark outline and a soft shadow under it."""
    shadow = Image.new("L", mask.size, 0)
    shadow.paste(mask, (0, fig.s(1.5)))
    fig.fill_mask(dilate(shadow, 2.0 * 4), (58, 40, 52, 110))
    fig.mask_part(mask, DIGIT, width=2.0)


def digit(index):
    fig = Figure(CELL, CELL)
    sign(fig, lettering(fig, str(index), INK_W, INK_H))
    return fig


def separator():
    fig = Figure(CELL, CELL)
    for y in (12.5, 21.5):
        fig.part([ellipse_points(16, y, 2.3, 2.3)], DIGIT, width=1.8, shading=None)
    return fig


def decimal_point():
    """Sits on the digits' baseline, so 0:10.256 reads as seconds and their fraction."""
    fig = Figure(CELL, CELL)
    fig.part([ellipse_points(16, BASELINE - 2.4, 2.6, 2.6)], DIGIT, width=1.8, shading=None)
    return fig


def dash():
    """Half a digit's height up, as wide as a digit."""
    fig = Figure(CELL, CELL)
    middle = BASELINE - INK_H / 2
    fig.rect(16 - INK_W / 2, middle - 1.6, 16 + INK_W / 2, middle + 1.6, DIGIT, width=1.8, radius=1.6)
    return fig


def metres():
    fig = Figure(CELL, CELL)
    sign(fig, lettering(fig, "m", 15.0, 13.0))
    return fig


FISH_SCALE = 0.82          # the fish is drawn on a 32-pixel plan, then shrunk ...
FISH_SHIFT = (3.0, 3.8)    # ... and moved so the tail and the sparkle keep 1.5 pixels off the edges


def fish():
    """A plump coral fish with a heart on its side: it gives back a life."""
    fig = Figure(CELL, CELL)
    k = FISH_SCALE

    def P(points):
        return [(FISH_SHIFT[0] + x * k, FISH_SHIFT[1] + y * k) for x, y in points]

    def E(cx, cy, rx, ry):
        return P(ellipse_points(cx, cy, rx, ry))

    body_c = (255, 128, 110, 255)
    tail = smooth_points([(24.0, 16.0), (29.5, 10.0), (30.0, 13.5), (28.2, 16.2), (30.0, 19.5), (29.0, 23.0)],
                         steps=5)
    fig.part([P(tail)], darker(body_c, 0.1), width=1.4, shading=None)
    fin = smooth_points([(12.0, 9.5), (16.5, 5.0), (21.5, 6.5), (21.0, 10.0)], steps=5)
    fig.part([P(fin)], darker(body_c, 0.1), width=1.3, shading=None)
    body = smooth_points([(2.0, 16.5), (6.0, 10.5), (14.0, 7.5), (22.0, 10.0), (26.5, 16.0), (22.0, 22.0),
                          (14.0, 24.5), (6.0, 22.0)], steps=8)
    fig.part([P(body)], body_c, width=1.5, patches=[([E(13.0, 22.5, 10.0, 4.0)], (255, 230, 206, 255))],
             shading=(1.0, 1.0))
    # gill line, eye, smile, cheek
    fig.stroke(P([(10.5, 12.0), (9.5, 16.0), (10.5, 20.0)]), 0.8, darker(body_c, 0.45), smooth=True)
    fig.blob([E(6.6, 14.6, 1.8, 2.1)], OUT)
    fig.blob([E(6.1, 13.9, 0.7, 0.8)], WHITE)
    fig.stroke(P([(3.6, 18.4), (5.0, 19.4), (6.8, 19.0)]), 0.7, smooth=True)
    # a little heart on its side: it heals
    fig.part([P(heart_points(17.5, 15.8, 7.4))], (255, 246, 250, 255), width=0.9, shading=None)
    fig.blob([P(heart_points(17.5, 15.9, 5.0))], PALETTE["red"])
    fig.part([P(star_points(26.5, 3.0, 3.6, 1.3, 4))], WHITE, width=0.8, shading=None)
    return fig


def build():
    sheet = Sheet(16, 12, CELL, CELL)
    for i in range(10):
        sheet.put(i, digit(i))
    sheet.put(10, separator())
    sheet.put(11, metres())
    sheet.put(12, fish())
    sheet.put(14, decimal_point())
    sheet.put(16, dash())
    return sheet


if __name__ == "__main__":
    print(build().save("gazo/小物.png"))

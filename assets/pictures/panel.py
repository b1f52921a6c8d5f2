"""Draws data/gazo/パネル.png: the card of the options screen, 480 x 352, drawn centred at
(256, 192) over the dimmed title, and in cell 1 the bar under its chosen row, 432 x 22.

A deep blue card with a cream edge and paw prints in its corners, so that the game's white
lettering (drawn from 文字.png while the game runs) reads on it at well over 4.5 : 1.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import PALETTE, Figure, Sheet  # noqa: E402
from menus import paw  # noqa: E402

W, H = 480, 352
BAR_W, BAR_H = 432, 22
CARD = (36, 46, 92, 255)
CARD_EDGE = (255, 236, 200, 255)
INNER_EDGE = (70, 86, 150, 255)
CHOSEN = (78, 100, 178, 255)
PAW = (88, 106, 172, 255)


def card():
    fig = Figure(W, H)
    fig.rect(6, 7, W - 2, H - 1, (0, 0, 0, 90), outline=None, radius=22)
    fig.rect(3, 3, W - 5, H - 5, CARD, outline=PALETTE["outline"], width=2.2, radius=22)
    fig.rect(7, 7, W - 9, H - 9, None, outline=CARD_EDGE, width=2.0, radius=18)
    fig.rect(13, 13, W - 15, H - 15, None, outline=INNER_EDGE, width=1.2, radius=13)
    for x, y in ((28, 28), (W - 30, H - 30)):
        paw(fig, x, y, 0.8, PAW, outline=None)
    return fig


def bar():
    fig = Figure(W, H)
    fig.rect(1, 1, BAR_W - 1, BAR_H - 1, CHOSEN, outline=PALETTE["yellow"], width=1.4, radius=9)
    paw(fig, 12, BAR_H / 2, 0.55, PALETTE["yellow"], outline=None)
    return fig


def main():
    sheet = Sheet(1, 2, W, H)
    sheet.put(0, card())
    sheet.put(1, bar())
    sheet.save("gazo/パネル.png")


if __name__ == "__main__":
    main()

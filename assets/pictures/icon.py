"""Draws data/icon.png: the 128 x 128 window and desktop icon, Mike's face.

The face is the same drawing as the sprite's head, enlarged a little under four times, so the icon and the
player always match.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import DATA, SUPER, Figure  # noqa: E402
from characters import draw_head  # noqa: E402

SIZE = 128
ZOOM = 3.6   # icon pixels per sprite pixel


class ZoomedFigure(Figure):
    """A Figure whose drawing coordinates are sprite pixels, enlarged ZOOM times."""

    def __init__(self, width, height, zoom):
        self.zoom = zoom
        super().__init__(width, height)

    def s(self, v):
        return int(round(v * SUPER * self.zoom))


def build():
    fig = ZoomedFigure(SIZE, SIZE, ZOOM)
    draw_head(fig, 16.6, 21.8, 0.0, face="normal", mouth="w")
    return fig.final()


if __name__ == "__main__":
    path = os.path.join(DATA, "icon.png")
    image = build()
    assert image.size == (SIZE, SIZE) and image.mode == "RGBA"
    image.save(path, optimize=True)
    print(path)

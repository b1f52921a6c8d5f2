"""Draws the icons, Mike's face: data/icons/pokotan-N.png for each size of the desktop's icon
theme and for the web page's manifest (192 x 192 and 512 x 512), and data/icon.png, the window
icon, which is the 128 x 128 one.

The face is the same drawing as the sprite's head, enlarged a little under four times at 128 x 128
(and in proportion at the other sizes), so the icon and the player always match.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import DATA, SUPER, Figure  # noqa: E402
from characters import draw_head  # noqa: E402

SIZE = 128                 # the window icon
SIZES = (48, 64, 128, 256)  # the icon theme's sizes; a menu wants 48 x 48 at least
WEB_SIZES = (192, 512)     # the web page's manifest asks for these; the desktop installs none
ZOOM = 3.6                 # icon pixels per sprite pixel at SIZE


class ZoomedFigure(Figure):
    """A Figure whose drawing coordinates are sprite pixels, enlarged ZOOM times."""

    def __init__(self, width, height, zoom):
        self.zoom = zoom
        super().__init__(width, height)

    def s(self, v):
        return int(round(v * SUPER * self.zoom))


def build(size=SIZE):
    fig = ZoomedFigure(size, size, ZOOM * (size / SIZE))
    draw_head(fig, 16.6, 21.8, 0.0, face="normal", mouth="w")
    return fig.final()


def save(image, path):
    image.save(path, optimize=True)
    print(path)


if __name__ == "__main__":
    os.makedirs(os.path.join(DATA, "icons"), exist_ok=True)
    for size in SIZES + WEB_SIZES:
        image = build(size)
        assert image.size == (size, size) and image.mode == "RGBA"
        save(image, os.path.join(DATA, "icons", f"pokotan-{size}.png"))
        if size == SIZE:
            save(image, os.path.join(DATA, "icon.png"))

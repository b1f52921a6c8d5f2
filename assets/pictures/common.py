"""Shared drawing helpers for the game's picture sheets.

Every sheet is drawn at 4x its final size and scaled down with a box filter, which gives
smooth anti-aliased edges; pixel positions in the helpers below are in final-size pixels
unless a name says otherwise.
"""
import os
from PIL import Image, ImageDraw, ImageFont

SUPER = 4  # supersampling factor used by Canvas

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "data")

# Lettering: M PLUS 1 (SIL OFL) for bold signs and digits, Motoya L Maruberi (Apache-2.0)
# for the soft rounded menu text. Both come from Debian packages (fonts-mplus,
# fonts-motoya-l-maruberi); the rendered pictures may be shipped under either licence.
FONT_BLACK = "/usr/share/fonts/opentype/mplus/Mplus1-Black.otf"
FONT_BOLD = "/usr/share/fonts/opentype/mplus/Mplus1-ExtraBold.otf"
FONT_ROUND = "/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf"

# The game's palette: warm, bright, with one dark outline colour for everything.
PALETTE = {
    "outline": (58, 40, 52, 255),
    "white": (255, 252, 246, 255),
    "cream": (255, 236, 200, 255),
    "orange": (246, 150, 60, 255),
    "brown": (120, 78, 52, 255),
    "black_fur": (62, 56, 66, 255),
    "pink": (255, 150, 170, 255),
    "red": (230, 70, 70, 255),
    "yellow": (255, 214, 70, 255),
    "green": (110, 196, 90, 255),
    "dark_green": (60, 140, 70, 255),
    "grass": (132, 210, 96, 255),
    "soil": (176, 116, 70, 255),
    "dark_soil": (130, 82, 52, 255),
    "sky": (140, 206, 250, 255),
    "sky_top": (96, 160, 236, 255),
    "blue": (80, 140, 230, 255),
    "purple": (160, 110, 210, 255),
    "grey": (150, 150, 160, 255),
    "shadow": (0, 0, 0, 70),
}


def font(path, size):
    """A font at `size` final-size pixels, scaled for the supersampled canvas."""
    return ImageFont.truetype(path, size * SUPER)


class Canvas:
    """A transparent RGBA picture drawn at SUPER times its final size."""

    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.image = Image.new("RGBA", (width * SUPER, height * SUPER), background)
        self.draw = ImageDraw.Draw(self.image)

    @staticmethod
    def s(v):
        return int(round(v * SUPER))

    def box(self, x0, y0, x1, y1):
        return [self.s(x0), self.s(y0), self.s(x1), self.s(y1)]

    def ellipse(self, x0, y0, x1, y1, fill, outline=PALETTE["outline"], width=2):
        self.draw.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                          width=self.s(width) if outline else 0)

    def rect(self, x0, y0, x1, y1, fill, outline=PALETTE["outline"], width=2, radius=0):
        self.draw.rounded_rectangle(self.box(x0, y0, x1, y1), radius=self.s(radius), fill=fill,
                                    outline=outline, width=self.s(width) if outline else 0)

    def polygon(self, points, fill, outline=PALETTE["outline"], width=2):
        pts = [(self.s(x), self.s(y)) for x, y in points]
        self.draw.polygon(pts, fill=fill)
        if outline:
            self.draw.line(pts + [pts[0]], fill=outline, width=self.s(width), joint="curve")

    def line(self, points, fill=PALETTE["outline"], width=2):
        self.draw.line([(self.s(x), self.s(y)) for x, y in points], fill=fill,
                       width=self.s(width), joint="curve")

    def text(self, x, y, string, fnt, fill, outline=PALETTE["outline"], stroke=3, anchor="mm"):
        """Text centred on (x, y) by default, with a dark outline for legibility."""
        self.draw.text((self.s(x), self.s(y)), string, font=fnt, fill=fill, anchor=anchor,
                       stroke_width=self.s(stroke) if outline else 0, stroke_fill=outline)

    def paste(self, other, x, y):
        """Composite another Canvas with its top-left at (x, y)."""
        self.image.alpha_composite(other.image, (self.s(x), self.s(y)))

    def final(self):
        return self.image.resize((self.width, self.height), Image.Resampling.BOX)


class Sheet:
    """A grid of equal cells, saved as one PNG: cell i is row i // cols, column i % cols."""

    def __init__(self, cols, rows, cell_w, cell_h):
        self.cols, self.rows, self.cell_w, self.cell_h = cols, rows, cell_w, cell_h
        self.image = Image.new("RGBA", (cols * cell_w, rows * cell_h), (0, 0, 0, 0))

    def put(self, index, picture):
        """Place a final-size PIL image (or Canvas) into cell `index`."""
        if isinstance(picture, Canvas):
            picture = picture.final()
        assert picture.size == (self.cell_w, self.cell_h), (index, picture.size)
        col, row = index % self.cols, index // self.cols
        self.image.paste(picture, (col * self.cell_w, row * self.cell_h))

    def save(self, relative_path):
        path = os.path.join(DATA, relative_path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.image.save(path, optimize=True)
        return path

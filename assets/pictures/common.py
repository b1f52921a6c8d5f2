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
# M PLUS 1's bold for the English words: the round font's Latin letters are as wide as its kana.
FONT_WORDS = "/usr/share/fonts/opentype/mplus/Mplus1-Bold.otf"

# The sheets with words are drawn once per language: the Japanese one in gazo/, the English one
# under the same name in gazo/en/, with the same grid and every cell in the same place, so the
# game swaps the whole sheet when the player picks a language.
LANGUAGES = ("ja", "en")


def sheet_path(name, language):
    return os.path.join("gazo", name) if language == "ja" else os.path.join("gazo", language, name)


def words_font(language, size):
    """The letters of a sheet's words: the round kana, or M PLUS 1's bold Latin letters."""
    return font(FONT_ROUND if language == "ja" else FONT_WORDS, size)


def save_languages(build, name):
    """Draws the sheet `name` in every language: build(language) gives its Sheet."""
    for language in LANGUAGES:
        print(build(language).save(sheet_path(name, language)))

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


# ---------------------------------------------------------------------------------------------
# Outlined cartoon shapes for the characters, things and signs.
#
# A shape is a closed list of (x, y) points in final-size pixels. A Figure composes "parts":
# every part is a union of shapes filled with one colour, ringed by the dark outline, with
# optional patches of other colours clipped to it (a cat's fur patches, a belly) and a soft
# shade on the side away from the light (the light comes from the upper left).

import math

import numpy as np
from PIL import ImageChops


def mix(c1, c2, t):
    """Colour c1 moved a fraction t of the way to c2 (alpha taken from c1)."""
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c1[:3], c2[:3])) + (c1[3],)


def darker(colour, t=0.22):
    return mix(colour, PALETTE["outline"], t)


def lighter(colour, t=0.45):
    return mix(colour, (255, 255, 255, 255), t)


def ellipse_points(cx, cy, rx, ry, angle=0.0, steps=56):
    """An ellipse turned by `angle` degrees (clockwise on screen, since y points down)."""
    a = math.radians(angle)
    ca, sa = math.cos(a), math.sin(a)
    pts = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + x * ca - y * sa, cy + x * sa + y * ca))
    return pts


def capsule_points(x0, y0, x1, y1, r0, r1=None, steps=14):
    """A stadium from (x0, y0) to (x1, y1), radius r0 at the start and r1 at the end."""
    r1 = r0 if r1 is None else r1
    ang = math.atan2(y1 - y0, x1 - x0)
    pts = []
    for i in range(steps + 1):  # half circle around the end
        t = ang - math.pi / 2 + math.pi * i / steps
        pts.append((x1 + r1 * math.cos(t), y1 + r1 * math.sin(t)))
    for i in range(steps + 1):  # half circle around the start
        t = ang + math.pi / 2 + math.pi * i / steps
        pts.append((x0 + r0 * math.cos(t), y0 + r0 * math.sin(t)))
    return pts


def limb_shapes(points, radii):
    """A bent limb or tail: capsules joining consecutive points, radius per point."""
    return [capsule_points(*points[i], *points[i + 1], radii[i], radii[i + 1])
            for i in range(len(points) - 1)]


def smooth_points(points, closed=True, steps=8):
    """A Catmull-Rom curve through the control points (closed loop by default)."""
    n = len(points)
    out = []
    segs = n if closed else n - 1
    for i in range(segs):
        p0 = points[(i - 1) % n] if closed else points[max(i - 1, 0)]
        p1 = points[i % n]
        p2 = points[(i + 1) % n]
        p3 = points[(i + 2) % n] if closed else points[min(i + 2, n - 1)]
        for k in range(steps):
            t = k / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(
                0.5 * (2 * p1[j] + (-p0[j] + p2[j]) * t + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2
                       + (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3) for j in (0, 1)))
    if not closed:
        out.append(tuple(points[-1]))
    return out


def tube_points(path, radii, steps=6):
    """A closed outline around a smooth open path with a radius per control point
    (a tapering tail, a scarf end, a speed streak)."""
    pts = smooth_points(path, closed=False, steps=steps)
    rs = []
    for i in range(len(path) - 1):
        for k in range(steps):
            rs.append(radii[i] + (radii[i + 1] - radii[i]) * k / steps)
    rs.append(radii[-1])
    left, right = [], []
    for i, (x, y) in enumerate(pts):
        ax, ay = pts[max(i - 1, 0)]
        bx, by = pts[min(i + 1, len(pts) - 1)]
        dx, dy = bx - ax, by - ay
        d = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / d, dx / d
        left.append((x + nx * rs[i], y + ny * rs[i]))
        right.append((x - nx * rs[i], y - ny * rs[i]))
    # round caps at both ends
    cap_end = []
    x, y = pts[-1]
    ang = math.atan2(pts[-1][1] - pts[-2][1], pts[-1][0] - pts[-2][0])
    for k in range(1, 8):
        t = ang + math.pi / 2 - math.pi * k / 8
        cap_end.append((x + rs[-1] * math.cos(t), y + rs[-1] * math.sin(t)))
    cap_start = []
    x, y = pts[0]
    ang = math.atan2(pts[1][1] - pts[0][1], pts[1][0] - pts[0][0])
    for k in range(1, 8):
        t = ang - math.pi / 2 - math.pi * k / 8
        cap_start.append((x + rs[0] * math.cos(t), y + rs[0] * math.sin(t)))
    return left + cap_end + right[::-1] + cap_start


def rotate_points(points, cx, cy, angle):
    a = math.radians(angle)
    ca, sa = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * ca - (y - cy) * sa, cy + (x - cx) * sa + (y - cy) * ca)
            for x, y in points]


def star_points(cx, cy, r_out, r_in, spikes=5, angle=-90.0):
    pts = []
    for i in range(spikes * 2):
        r = r_out if i % 2 == 0 else r_in
        t = math.radians(angle) + math.pi * i / spikes
        pts.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return pts


def heart_points(cx, cy, size, steps=64):
    """A plump heart about `size` pixels wide, centred on (cx, cy)."""
    pts = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        pts.append((cx + x * size / 34.0, cy + (y + 1.5) * size / 34.0))
    return pts


def dilate(mask, radius):
    """Grow an L mask (supersampled pixels) by a disc of `radius` pixels."""
    a = np.asarray(mask, dtype=np.uint8)
    r = int(math.ceil(radius))
    h, w = a.shape
    padded = np.zeros((h + 2 * r, w + 2 * r), dtype=np.uint8)
    padded[r:r + h, r:r + w] = a
    out = np.zeros_like(a)
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            if dx * dx + dy * dy <= radius * radius:
                np.maximum(out, padded[r + dy:r + dy + h, r + dx:r + dx + w], out=out)
    return Image.fromarray(out, "L")


class Figure(Canvas):
    """A Canvas that builds pictures from outlined parts."""

    def mask(self, shapes, grow=0.0):
        """The supersampled coverage of a union of shapes, grown by `grow` pixels."""
        m = Image.new("L", self.image.size, 0)
        d = ImageDraw.Draw(m)
        r = self.s(grow)
        for pts in shapes:
            sp = [(self.s(x), self.s(y)) for x, y in pts]
            d.polygon(sp, fill=255)
            if r > 0:
                d.line(sp + sp[:1], fill=255, width=2 * r)
                for x, y in sp:
                    d.ellipse([x - r, y - r, x + r, y + r], fill=255)
        return m

    def fill_mask(self, mask, colour):
        layer = Image.new("RGBA", self.image.size, colour[:3] + (255,))
        if len(colour) > 3 and colour[3] < 255:
            mask = mask.point(lambda v, a=colour[3]: v * a // 255)
        layer.putalpha(mask)
        self.image.alpha_composite(layer)

    def part(self, shapes, fill, outline=PALETTE["outline"], width=1.5, patches=(),
             shading=(1.6, 1.6), shade_colour=None):
        """Draw a union of shapes as one outlined part; returns its coverage mask.

        patches: (shapes, colour) pairs painted inside the part only.
        shading: how far the shaded crescent reaches from the lower right edge, or None.
        """
        inner = self.mask(shapes)
        if outline is not None and width > 0:
            self.fill_mask(self.mask(shapes, width), outline)
        self.fill_mask(inner, fill)
        for pshapes, colour in patches:
            self.fill_mask(ImageChops.multiply(self.mask(pshapes), inner), colour)
        if shading:
            dx, dy = self.s(shading[0]), self.s(shading[1])
            shifted = Image.new("L", inner.size, 0)
            shifted.paste(inner, (-dx, -dy))
            crescent = ImageChops.subtract(inner, shifted)
            self.fill_mask(crescent, shade_colour or (58, 40, 52, 46))
        return inner

    def mask_part(self, mask, fill, outline=PALETTE["outline"], width=1.5):
        """Outline and fill an arbitrary supersampled mask (lettering squeezed to fit)."""
        if outline is not None and width > 0:
            self.fill_mask(dilate(mask, width * SUPER), outline)
        self.fill_mask(mask, fill)

    def blob(self, shapes, colour):
        """Flat shapes without outline (inner ears, cheeks, highlights)."""
        self.fill_mask(self.mask(shapes), colour)

    def stroke(self, points, width, colour=PALETTE["outline"], smooth=False):
        """A line with round ends, e.g. a mouth, a whisker, a speed line."""
        if smooth and len(points) > 2:
            points = smooth_points(points, closed=False, steps=6)
        sp = [(self.s(x), self.s(y)) for x, y in points]
        layer = Image.new("RGBA", self.image.size, (0, 0, 0, 0))
        d = ImageDraw.Draw(layer)
        w = max(1, self.s(width))
        d.line(sp, fill=colour, width=w, joint="curve")
        r = w / 2
        for x, y in (sp[0], sp[-1]):
            d.ellipse([x - r, y - r, x + r, y + r], fill=colour)
        self.image.alpha_composite(layer)

    def text_mask(self, string, fnt, box, anchor_x=0.5, anchor_y=0.5, keep_ratio=False):
        """Lettering rendered then fitted into box = (x0, y0, x1, y1); returns a mask."""
        probe = Image.new("L", (fnt.size * (len(string) + 2), fnt.size * 3), 0)
        ImageDraw.Draw(probe).text((fnt.size, fnt.size), string, font=fnt, fill=255)
        glyph = probe.crop(probe.getbbox())
        x0, y0, x1, y1 = [self.s(v) for v in box]
        w, h = x1 - x0, y1 - y0
        if keep_ratio:
            k = min(w / glyph.width, h / glyph.height)
            w, h = max(1, int(round(glyph.width * k))), max(1, int(round(glyph.height * k)))
        glyph = glyph.resize((w, h), Image.Resampling.LANCZOS).point(lambda v: 255 if v >= 128 else 0)
        m = Image.new("L", self.image.size, 0)
        m.paste(glyph, (x0 + int(((x1 - x0) - w) * anchor_x), y0 + int(((y1 - y0) - h) * anchor_y)))
        return m

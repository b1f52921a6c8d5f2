"""Drawing helpers shared by the world pictures: the tile map, the stage backgrounds and the
big pictures (scrolling ground, game over, high scores).

Everything here draws on common.Canvas, so the same 4x supersampling and the one outline colour
carry through. Pixel positions are final-size pixels.
"""
import math

import numpy as np
from PIL import Image, ImageDraw

from common import FONT_BLACK, PALETTE, SUPER, Canvas, font

OUTLINE = PALETTE["outline"]


def mix(a, b, t):
    """Colour a moved a fraction t of the way to colour b (alpha mixed too)."""
    a = tuple(a) + (255,) * (4 - len(a))
    b = tuple(b) + (255,) * (4 - len(b))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def with_alpha(colour, alpha):
    return tuple(colour[:3]) + (int(alpha),)


def vertical_gradient(canvas, y0, y1, stops, x0=0, x1=None):
    """Fill rows y0..y1 of the canvas with a gradient through `stops` [(t, colour), ...]."""
    x1 = canvas.width if x1 is None else x1
    ys = np.arange(canvas.s(y0), canvas.s(y1))
    t = (ys - ys[0] + 0.5) / max(1, len(ys))
    ts = [p for p, _ in stops]
    cols = np.array([list(c) + [255] * (4 - len(c)) for _, c in stops], dtype=float)
    rgba = np.stack([np.interp(t, ts, cols[:, k]) for k in range(4)], axis=1)
    strip = np.repeat(rgba[:, None, :], canvas.s(x1) - canvas.s(x0), axis=1)
    layer = Image.fromarray(np.round(strip).astype(np.uint8), "RGBA")
    canvas.image.alpha_composite(layer, (canvas.s(x0), canvas.s(y0)))


def layer_like(canvas):
    """A new transparent canvas of the same size, for drawing something to blend in later."""
    return Canvas(canvas.width, canvas.height)


def translucent(canvas, shape, *args, **kwargs):
    """Draw one see-through shape ("rect", "ellipse", "polygon") blended over the canvas.
    (Drawing straight onto the canvas would replace the pixels, punching a see-through hole.)"""
    layer = layer_like(canvas)
    getattr(layer, shape)(*args, **kwargs)
    canvas.image.alpha_composite(layer.image)


def cloud(canvas, cx, cy, w, h, fill=PALETTE["white"], outline=OUTLINE, width=2, shade=None):
    """A soft cartoon cloud: a flat-bottomed row of overlapping puffs inside a w x h box."""
    puffs = [(-0.30, 0.10, 0.30), (-0.08, -0.12, 0.36), (0.18, -0.02, 0.32), (0.34, 0.16, 0.22)]
    # outline pass first (bigger puffs), fill pass over it, so only the outer rim shows
    for grow, colour in ((width, outline), (0, fill)):
        if colour is None:
            continue
        for px, py, r in puffs:
            rx, ry = r * w * 0.62 + grow, r * h * 1.25 + grow
            x, y = cx + px * w, cy + py * h
            canvas.ellipse(x - rx, y - ry, x + rx, y + ry, fill=colour, outline=None)
        canvas.rect(cx - w * 0.42 - grow, cy + h * 0.02 - grow, cx + w * 0.46 + grow,
                    cy + h * 0.42 + grow, fill=colour, outline=None, radius=h * 0.2 + grow)
    if shade is not None:
        canvas.rect(cx - w * 0.36, cy + h * 0.22, cx + w * 0.40, cy + h * 0.38, fill=shade,
                    outline=None, radius=h * 0.08)


def glyph_layer(text, fnt, fill, rim, rim_w, outline_w, shadow, gloss):
    """One letter as a 4x RGBA image: gloss-shaded colour, a light rim and the dark outline."""
    probe = ImageDraw.Draw(Image.new("L", (1, 1)))
    pad = int((rim_w + outline_w) * SUPER) + 8 * SUPER
    l, t, r, b = probe.textbbox((0, 0), text, font=fnt, anchor="mm")
    w, h = r - l + 2 * pad, b - t + 2 * pad
    ox, oy = -l + pad, -t + pad
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    ow = int(round((rim_w + outline_w) * SUPER))
    rw = int(round(rim_w * SUPER))
    if shadow:
        sdx, sdy = int(shadow[0] * SUPER), int(shadow[1] * SUPER)
        d.text((ox + sdx, oy + sdy), text, font=fnt, anchor="mm", fill=OUTLINE,
               stroke_width=ow, stroke_fill=OUTLINE)
    d.text((ox, oy), text, font=fnt, anchor="mm", fill=OUTLINE, stroke_width=ow,
           stroke_fill=OUTLINE)
    if rw > 0:
        d.text((ox, oy), text, font=fnt, anchor="mm", fill=rim, stroke_width=rw, stroke_fill=rim)
    # the letter body: a vertical gradient from a light top to the colour, through its mask
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).text((ox, oy), text, font=fnt, anchor="mm", fill=255)
    top, bottom = (mix(fill, PALETTE["white"], gloss), fill) if gloss else (fill, fill)
    gl, gt, gr, gb = mask.getbbox() or (0, 0, w, h)
    t = np.clip((np.arange(h) - gt) / max(1, gb - gt), 0, 1)[:, None]
    t = np.minimum(1.0, t * 1.8)  # the light part is the top third or so
    grad = np.zeros((h, w, 4), dtype=float)
    for k in range(4):
        grad[..., k] = top[k] + (bottom[k] - top[k]) * t
    body = Image.fromarray(np.round(grad).astype(np.uint8), "RGBA")
    img.paste(body, (0, 0), mask)
    return img, (ox, oy)


def lettering(canvas, cx, cy, text, font_path, size, fills, rim=PALETTE["white"], rim_w=2.0,
              outline_w=2.5, shadow=(0, 3), gloss=0.45, angles=None, lifts=None, tracking=0.0):
    """Big cheerful lettering centred on (cx, cy).

    Each character gets its own colour from `fills` (cycled), an optional tilt in degrees
    (`angles`) and an optional vertical offset (`lifts`), so a title can bounce.
    """
    fnt = font(font_path, size)
    advances = [fnt.getlength(ch) / SUPER + tracking for ch in text]
    total = sum(advances) - tracking
    x = cx - total / 2
    for i, ch in enumerate(text):
        mid = x + advances[i] / 2 - tracking / 2
        x += advances[i]
        if ch == " ":
            continue
        fill = fills[i % len(fills)]
        img, (ox, oy) = glyph_layer(ch, fnt, fill, rim, rim_w, outline_w, shadow, gloss)
        angle = angles[i % len(angles)] if angles else 0.0
        if angle:
            img = img.rotate(angle, resample=Image.Resampling.BICUBIC, center=(ox, oy),
                             expand=False)
        lift = lifts[i % len(lifts)] if lifts else 0.0
        px = int(round(canvas.s(mid) - ox))
        py = int(round(canvas.s(cy + lift) - oy))
        canvas.image.alpha_composite(img, (max(0, px), max(0, py)),
                                     (max(0, -px), max(0, -py)))
    return total


def star(canvas, cx, cy, r, fill, outline=OUTLINE, width=1.5, points=5, inner=0.5, turn=0.0):
    """A chubby star (rounded by the curve joints of its outline)."""
    pts = []
    for k in range(points * 2):
        a = math.pi * k / points - math.pi / 2 + turn
        rr = r if k % 2 == 0 else r * inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    canvas.polygon(pts, fill=fill, outline=outline, width=width)


def heart(canvas, cx, cy, r, fill, outline=OUTLINE, width=1.5):
    pts = []
    for k in range(48):
        t = 2 * math.pi * k / 48
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * r / 16, cy - y * r / 16))
    canvas.polygon(pts, fill=fill, outline=outline, width=width)


def key_cap(canvas, x, y, size, letter="Z"):
    """A yellow key cap with a bold letter on it, `size` pixels square with its top-left corner at
    (x, y): the key the player presses."""
    k = size / 26.0
    top = PALETTE["yellow"]
    canvas.rect(x, y, x + 26 * k, y + 26 * k, fill=mix(top, OUTLINE, 0.25), width=1.8, radius=6 * k)
    canvas.rect(x + 2 * k, y + 0.8 * k, x + 24 * k, y + 20.5 * k, fill=top, outline=None, radius=5 * k)
    canvas.rect(x + 4 * k, y + 2.4 * k, x + 15 * k, y + 4.8 * k, fill=mix(top, PALETTE["white"], 0.6),
                outline=None, radius=1.2 * k)
    canvas.text(x + 13 * k, y + 11 * k, letter, font(FONT_BLACK, int(round(15 * k))), OUTLINE, outline=None)

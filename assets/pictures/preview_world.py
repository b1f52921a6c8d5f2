"""Composes screens of the game from the world pictures and the maps, for looking at them.

Writes PNG files into /tmp/pokotan_preview (never into data/), and the same screens with the
English sheets into /tmp/pokotan_preview/en: the title screen, the run at a
few scroll positions with stand-ins where the player and the things stand, the game-over
screen, the high-score screen with sample numbers, the closing "cong" screen, and a test strip
of every slope with its collision line drawn over it in red.

Pictures are placed the way the game places them: the stage background centred at (256, 192)
(for the run, the still sky with the clouds and the town laid over it twice side by side,
slid left by a twentieth and a quarter of the ground's way), the tile map cell by cell from the
top-left, the scrolling picture centred at (x, 193) and (x + 512, 193), and full-screen pictures
centred at (256, 192). The player stands at (240, 284) on the grass line at y 320. When the character, thing,
digit and menu sheets exist they are used; otherwise plain boxes stand in for them.
"""
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import DATA, FONT_BLACK, LANGUAGES, PALETTE, Canvas, font, sheet_path  # noqa: E402
import tiles as T  # noqa: E402

OUT = "/tmp/pokotan_preview"
SCREEN = (512, 384)


def sheet_cells(name, cw, ch, language="ja"):
    """The cells of a sheet in the language, or of the Japanese one for a sheet without words."""
    path = os.path.join(DATA, sheet_path(name, language))
    if not os.path.exists(path):
        path = os.path.join(DATA, "gazo", name)
    if not os.path.exists(path):
        return None
    img = Image.open(path).convert("RGBA")
    cols, rows = img.width // cw, img.height // ch
    return [img.crop((c * cw, r * ch, c * cw + cw, r * ch + ch)) for r in range(rows) for c in range(cols)]


def atoi(text):
    text = text.lstrip()
    sign, i = 1, 0
    if text[:1] in "+-":
        sign, i = (-1 if text[0] == "-" else 1), 1
    digits = ""
    while i < len(text) and text[i].isdigit():
        digits += text[i]
        i += 1
    return sign * int(digits) if digits else 0


def load_map(name):
    """Cell values and object cells of a map, read the way the game reads it."""
    with open(os.path.join(DATA, "csv", name + ".csv"), encoding="ascii") as f:
        texts = f.read().replace("\n", ",").split(",")
    cells, objects = [[0] * 16 for _ in range(12)], []
    for i in range(16 * 12):
        r, c, text = i // 16, i % 16, texts[i]
        v = atoi(text)
        if v == 0 and text != "0":
            obj_name, _, value = text.partition(":")
            objects.append((obj_name, c * 32 + 16, r * 32 + 16))
            v = atoi(value)
        cells[r][c] = v
    return cells, objects


def draw_map(screen, tiles, cells):
    for i in range(-1, 13):
        for j in range(-1, 17):
            v = cells[i % 12][j % 16]
            if 0 <= v < len(tiles):
                layer = Image.new("RGBA", SCREEN, (0, 0, 0, 0))
                layer.paste(tiles[v], (j * 32, i * 32))
                screen.alpha_composite(layer)


def centred(screen, picture, x, y):
    layer = Image.new("RGBA", SCREEN, (0, 0, 0, 0))
    layer.paste(picture, (int(round(x - picture.width / 2)), int(round(y - picture.height / 2))))
    screen.alpha_composite(layer)


def stand_in(screen, x, y, w, h, label, colour=(255, 80, 160)):
    d = ImageDraw.Draw(screen)
    d.rectangle([x - w / 2, y - h / 2, x + w / 2 - 1, y + h / 2 - 1], outline=colour + (255,), width=2)
    d.text((x - w / 2 + 4, y - h / 2 + 3), label, fill=colour + (255,))


def digit_cells():
    """Digits 0..9, the separator and the distance unit, 32 x 32 each; from the small-things
    sheet when it exists, else drawn here in the lettering font."""
    cells = sheet_cells("小物.png", 32, 32)
    if cells is not None:
        return cells[:12]
    out = []
    for ch in "0123456789:m":
        c = Canvas(32, 32)
        c.text(16, 16, ch, font(FONT_BLACK, 24), PALETTE["white"], stroke=2.5)
        out.append(c.final())
    return out


def draw_time(screen, digits, x0, y, t):
    m, t = divmod(min(t, 599999), 60000)
    s, ms = divmod(t, 1000)
    seq = [m, 10, s // 10, s % 10, 10, ms // 100, ms // 10 % 10, ms % 10]
    for k, d in enumerate(seq):
        centred(screen, digits[d], x0 + 16 * k, y)


def draw_distance(screen, digits, x0, y, n):
    for k, ch in enumerate("%05d" % min(n, 99999)):
        centred(screen, digits[int(ch)], x0 + 16 * k, y)
    centred(screen, digits[11], x0 + 90, y)


def run_layers(screen, bgs, scroll):
    """The run's far layers for the ground picture at x = scroll: the ground moves 3 pixels a
    unit of run distance, the clouds 0.15 and the town 0.75."""
    distance = (256 - scroll) / 3.0
    for index, pace in ((3, 0.15), (4, 0.75)):
        offset = (distance * pace) % 512
        centred(screen, bgs[index], 256 - offset, 192)
        centred(screen, bgs[index], 256 - offset + 512, 192)


def stage(bg, tiles, map_name, big=None, scroll=None, layers=None):
    screen = Image.new("RGBA", SCREEN, (0, 0, 0, 255))
    cells, objects = load_map(map_name)
    centred(screen, bg, 256, 192)
    if layers is not None:
        run_layers(screen, layers, 256 if scroll is None else scroll)
    draw_map(screen, tiles, cells)
    if big is not None and scroll is not None:
        centred(screen, big, scroll, 193)
        centred(screen, big, scroll + 512, 193)
    return screen, objects


def slope_strip(tiles):
    """Every slope family between flat ground, with the collision line drawn in red."""
    cells = [[-1] * 16 for _ in range(12)]
    for c in range(16):
        for r in range(9, 12):
            cells[r][c] = T.SOIL
        cells[8][c] = T.GRASS
    # hills of 45-degree, gentle and steep slopes, left to right, with their feet
    layout = [
        (7, 1, T.SLOPE_UP), (7, 2, T.GRASS), (7, 3, T.SLOPE_DOWN),
        (8, 1, T.FOOT_UP), (8, 2, T.SOIL), (8, 3, T.FOOT_DOWN),
        (7, 5, T.GENTLE_UP_LEFT), (7, 6, T.GENTLE_UP_RIGHT), (7, 7, T.GRASS),
        (7, 8, T.GENTLE_DOWN_LEFT), (7, 9, T.GENTLE_DOWN_RIGHT),
        (8, 5, T.FOOT_GENTLE_UP), (8, 6, T.SOIL), (8, 7, T.SOIL), (8, 8, T.SOIL),
        (8, 9, T.FOOT_GENTLE_DOWN),
        (7, 11, T.STEEP_UP_LOWER), (6, 11, T.STEEP_UP_UPPER), (6, 12, T.GRASS),
        (7, 12, T.SOIL), (6, 13, T.STEEP_DOWN_UPPER), (7, 13, T.STEEP_DOWN_LOWER),
        (8, 11, T.FOOT_STEEP_UP), (8, 12, T.SOIL), (8, 13, T.FOOT_STEEP_DOWN),
        # ground pieces, blocks and ledges
        (1, 1, T.GRASS_L), (1, 2, T.GRASS), (1, 3, T.GRASS_R), (2, 1, T.SOIL_BL),
        (2, 2, T.SOIL_B), (2, 3, T.SOIL_BR), (1, 5, T.GRASS_LR), (2, 5, T.SOIL_PEBBLES),
        (1, 7, T.STONE), (1, 8, T.STONE_GRASS), (1, 10, T.BRICK_TOP), (1, 11, T.BRICK_TOP),
        (2, 10, T.BRICK), (2, 11, T.BRICK), (1, 13, T.CRATE), (2, 13, T.SOIL_ROOTS),
        (4, 1, T.PLANK_L), (4, 2, T.PLANK_M), (4, 3, T.PLANK_R), (4, 5, T.PLANK_ONE),
        (4, 8, T.CLOUD_L), (4, 9, T.CLOUD_M), (4, 10, T.CLOUD_R), (4, 12, T.CLOUD_ONE),
        (5, 5, T.ISLAND_L), (5, 6, T.ISLAND_M), (5, 7, T.ISLAND_R), (5, 14, T.ISLAND_ONE),
    ]
    for r, c, v in layout:
        cells[r][c] = v
    screen = Image.new("RGBA", SCREEN, PALETTE["sky"])
    draw_map(screen, tiles, cells)
    # the collision line: the lowest free pixel over each column, from the tile formulas
    lines = Image.new("RGBA", SCREEN, (0, 0, 0, 0))
    d = ImageDraw.Draw(lines)
    for r in range(12):
        for c in range(16):
            v = cells[r][c]
            if v in T.SLOPES:
                surface, _ = T.SLOPES[v]
                pts = [(c * 32 + xm, r * 32 + surface(xm)) for xm in range(33)]
                pts = [(x, y) for x, y in pts if r * 32 <= y <= r * 32 + 32]
                d.line(pts, fill=(255, 0, 0, 255), width=1)
    screen.alpha_composite(lines)
    return screen


def main(language):
    out = OUT if language == "ja" else os.path.join(OUT, language)
    tiles = sheet_cells("マップ.png", 32, 32)
    bgs = sheet_cells("背景.png", 512, 448, language)
    bigs = sheet_cells("大物.png", 512, 384, language)
    maps = [os.path.join(DATA, "csv", n + ".csv") for n in ("title", "main", "cong")]
    if tiles is None or bgs is None or bigs is None or not all(map(os.path.exists, maps)):
        # the build makes the maps after the pictures: on a first build there is nothing to
        # compose yet, and the previews are only for looking at
        print("preview_world: world sheets or maps not built yet, no previews written")
        return
    os.makedirs(out, exist_ok=True)
    menus = sheet_cells("選択.png", 256, 128, language)
    smalls = sheet_cells("小物.png", 32, 32)
    chara = sheet_cells("みけ.png", 96, 96)
    enemies = sheet_cells("敵.png", 128, 128, language)
    digits = digit_cells()

    # title: the press-to-start prompt is painted in the background; then the main menu over it
    screen, _ = stage(bgs[0], tiles, "title")
    screen.save(os.path.join(out, "title_start.png"))
    if menus:
        centred(screen, menus[0], 256, 288)
    else:
        stand_in(screen, 256, 288, 256, 128, "menu")
    screen.save(os.path.join(out, "title_menu.png"))

    # the run, at a few scroll positions
    for x in (256, 130, 0, -128, -254):
        screen, objects = stage(bgs[1], tiles, "main", bigs[0], x, layers=bgs)
        if chara:
            centred(screen, chara[2], 240, 284)
        else:
            stand_in(screen, 240, 284, 32, 72, "P")
        # things: an obstacle on the ground (kind 2), a flyer (kind 1), a lane-changer (kind 0)
        # and a healing item (kind 3)
        for kind, tx, ty in ((2, 430, 293), (1, 330, 212), (0, 120, 192), (3, 480, 160)):
            picture = None
            if kind == 3 and smalls:
                picture = smalls[12]
            elif kind != 3 and enemies:
                picture = enemies[kind]
            if picture is not None:
                centred(screen, picture, tx, ty)
            else:
                stand_in(screen, tx, ty, 40, 40, "kind%d" % kind, (40, 60, 200))
        draw_time(screen, digits, 216, 32, 75432)
        screen.save(os.path.join(out, "main_%+04d.png" % x))

    # game over: the game draws its picture over the retry menu, which shows through untouched
    screen, _ = stage(bgs[1], tiles, "main", bigs[0], 100, layers=bgs)
    menu_screen = screen.copy()
    centred(screen, bigs[1], 256, 192)
    screen.save(os.path.join(out, "gameover.png"))
    if menus:
        centred(menu_screen, menus[16], 256, 192)
    else:
        stand_in(menu_screen, 256, 192, 256, 128, "retry menu")
    centred(menu_screen, bigs[1], 256, 192)
    menu_screen.save(os.path.join(out, "gameover_menu.png"))

    screen, _ = stage(bgs[0], tiles, "title")
    centred(screen, bigs[2], 256, 192)
    for y, t in ((132, 83712), (196, 134095), (260, 599999)):
        draw_time(screen, digits, 80, y, t)
    draw_distance(screen, digits, 80, 320, 4821)
    screen.save(os.path.join(out, "hiscore.png"))

    # the closing screen: its "Z: back to the title" sign is painted in the background
    screen, objects = stage(bgs[2], tiles, "cong")
    screen.save(os.path.join(out, "cong.png"))

    if language == "ja":
        slope_strip(tiles).save(os.path.join(out, "slopes.png"))


if __name__ == "__main__":
    for each in LANGUAGES:
        main(each)

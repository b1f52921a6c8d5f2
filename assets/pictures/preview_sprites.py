"""Puts the sprite sheets into game-like scenes for looking at them (writes only to /tmp).

    /usr/bin/python3 assets/pictures/preview_sprites.py [OUTDIR]   (default /tmp/sprite_preview)

Every sprite is placed with its cell centre at the object's screen position, as the game
draws it: player at (240, 284), rival at (x, 280), things in their lanes, the goal at
(x, 280), the life gauge at (64, 32), the time and distance displays as the score draws
them, the menus at their screen places; the grass line is at y 320. Writes each scene at 1:1 and zoomed 2x, plus a
strip of every player pose and a scene with the contact boxes outlined.
When the world sheets (背景.png, 大物.png) exist, they are used as the backdrop.
"""
import os
import sys

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
GAZO = os.path.join(os.path.dirname(os.path.dirname(HERE)), "data", "gazo")
OUT_DIR = sys.argv[1] if len(sys.argv) > 1 else "/tmp/sprite_preview"
SCREEN = (512, 384)
GROUND = 320
PLAYER = (240, 284)

SHEETS = {  # name: (file, columns, cell width, cell height)
    "chara": ("みけ.png", 8, 96, 96),
    "enemy": ("敵.png", 4, 128, 128),
    "small": ("小物.png", 16, 32, 32),
    "menu": ("選択.png", 4, 256, 128),
    "big": ("大物.png", 2, 512, 384),
    "bg": ("背景.png", 3, 512, 448),
}

# Contact boxes relative to the object's centre, as the hit test sees them (things face left,
# so their boxes are already mirrored here).
PLAYER_BOX = [(-10, -26, 10, 34)]
SLIDE_BOX = [(-24, 16, 24, 32)]
THING_BOXES = {
    0: [(-14, -30, 7, 30)],
    1: [(-25.6, -40, 8, 0), (-12.8, 0, 12, 32), (-6.4, 32, 20, 56)],
    2: [(-24, -20, 1, 20)],
    3: [(-16, -16, 16, 16)],
}


def load(name):
    path = os.path.join(GAZO, SHEETS[name][0])
    return Image.open(path).convert("RGBA") if os.path.exists(path) else None


def cell(sheet_name, index, sheets):
    img = sheets[sheet_name]
    _, cols, cw, ch = SHEETS[sheet_name]
    col, row = index % cols, index // cols
    return img.crop((col * cw, row * ch, (col + 1) * cw, (row + 1) * ch))


def put(scene, sheets, sheet_name, index, x, y):
    """Draw a cell with its centre at (x, y), as the game's sprite draw does."""
    picture = cell(sheet_name, index, sheets)
    scene.alpha_composite(picture, (int(round(x - picture.width / 2)), int(round(y - picture.height / 2))))


def backdrop(sheets, stage=1):
    scene = Image.new("RGBA", SCREEN, (140, 206, 250, 255))
    if sheets.get("bg") is not None:
        # the run's scenery is the still sky with the clouds and the town laid over it
        for index in ((1, 3, 4) if stage == 1 else (stage,)):
            scene.alpha_composite(cell("bg", index, sheets), (0, -32))
    else:
        d = ImageDraw.Draw(scene)
        for y in range(GROUND):
            t = y / GROUND
            d.line([(0, y), (511, y)], fill=(int(96 + 44 * t), int(160 + 46 * t), int(236 + 14 * t), 255))
        d.rectangle([0, GROUND, 511, 383], fill=(176, 116, 70, 255))
        d.rectangle([0, GROUND, 511, GROUND + 8], fill=(132, 210, 96, 255))
        d.line([(0, GROUND), (511, GROUND)], fill=(60, 140, 70, 255))
    if sheets.get("big") is not None and stage == 1:
        overlay = cell("big", 0, sheets)
        scene.alpha_composite(overlay, (0, 1))
    return scene


def score_time(scene, sheets, millis, x=150, y=32):
    m, rest = divmod(millis, 60000)
    sec, ms = divmod(rest, 1000)
    pics = [(16, m), (32, 10), (48, sec // 10), (64, sec % 10), (80, 10),
            (96, ms // 100), (112, ms // 10 % 10), (128, ms % 10)]
    for dx, index in pics:
        put(scene, sheets, "small", index, x + dx, y)


def score_distance(scene, sheets, n, x=150, y=32):
    digits = f"{n:05d}"
    for k, ch in enumerate(digits):
        put(scene, sheets, "small", int(ch), x + 48 + 16 * k, y)
    put(scene, sheets, "small", 11, x + 138, y)


def boxes(scene, x, y, rects, colour=(255, 0, 0, 255)):
    d = ImageDraw.Draw(scene)
    for x1, y1, x2, y2 in rects:
        d.rectangle([x + x1, y + y1, x + x2, y + y2], outline=colour)


def save(image, name):
    os.makedirs(OUT_DIR, exist_ok=True)
    image.save(os.path.join(OUT_DIR, name + ".png"))
    image.resize((image.width * 2, image.height * 2), Image.Resampling.NEAREST).save(
        os.path.join(OUT_DIR, name + "_x2.png"))


def play_scene(sheets, with_boxes=False, fast=False):
    scene = backdrop(sheets)
    things = [(0, 392, 192), (0, 330, 288), (1, 470, 212), (2, 150, 293)]
    for kind, x, y in things:
        put(scene, sheets, "enemy", kind, x, y)
        if with_boxes:
            boxes(scene, x, y, THING_BOXES[kind])
    put(scene, sheets, "small", 12, 250, 160)        # healing fish
    put(scene, sheets, "chara", 16, 60, 280)         # rival
    put(scene, sheets, "chara", 10 if fast else 2, *PLAYER)
    if with_boxes:
        boxes(scene, 250, 160, THING_BOXES[3], (255, 160, 0, 255))
        boxes(scene, *PLAYER, PLAYER_BOX, (0, 0, 255, 255))
    score_time(scene, sheets, 83456)
    put(scene, sheets, "enemy", 14, 64, 32)          # life gauge, two lives
    return scene


def poses_strip(sheets, with_boxes):
    """Every player pose at its place, cut out around the player, side by side; then the bump
    flash over a running pose, and the rival."""
    crops = []
    x, y = PLAYER
    for index in (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14):
        scene = backdrop(sheets)
        if index == 14:
            put(scene, sheets, "chara", 2, x, y)
        put(scene, sheets, "chara", index, x, y)
        if with_boxes:
            boxes(scene, x, y, SLIDE_BOX if index in (8, 9) else PLAYER_BOX, (0, 0, 255, 255))
        crops.append(scene.crop((x - 64, y - 62, x + 64, y + 58)))
    rival = backdrop(sheets)
    for index, rx in ((16, 60), (17, 140)):
        put(rival, sheets, "chara", index, rx, 280)
    crops.append(rival.crop((10, 222, 190, 342)))
    strip = Image.new("RGBA", (sum(c.width + 2 for c in crops), 120), (255, 255, 255, 255))
    x = 0
    for c in crops:
        strip.alpha_composite(c, (x, 0))
        x += c.width + 2
    return strip


def main():
    sheets = {name: load(name) for name in SHEETS}
    missing = [SHEETS[name][0] for name in ("chara", "enemy", "small", "menu") if sheets[name] is None]
    if missing:   # the build runs this before every sheet exists; nothing to show yet
        print("preview skipped, not built yet:", ", ".join(missing))
        return

    save(play_scene(sheets), "play")
    save(play_scene(sheets, with_boxes=True), "play_boxes")
    save(poses_strip(sheets, False), "poses")
    save(poses_strip(sheets, True), "poses_boxes")

    # countdown, endless mode display and lives
    scene = backdrop(sheets)
    put(scene, sheets, "chara", 1, *PLAYER)
    put(scene, sheets, "chara", 16, 64, 280)
    put(scene, sheets, "enemy", 9, 256, 192)
    score_distance(scene, sheets, 1234)
    put(scene, sheets, "enemy", 15, 64, 32)
    save(scene, "countdown")
    strip = Image.new("RGBA", (4 * 130, 130), (140, 206, 250, 255))
    for k, index in enumerate((8, 9, 10, 11)):
        strip.alpha_composite(cell("enemy", index, sheets), (k * 130, 0))
    save(strip, "countdown_signs")

    # goal reached: the gate at (252, 280) with the cat running through it, the banner at
    # (256, 128)
    scene = backdrop(sheets)
    put(scene, sheets, "enemy", 4, 252, 280)
    put(scene, sheets, "chara", 11, 264, 284)
    put(scene, sheets, "chara", 17, 120, 280)
    put(scene, sheets, "menu", 3, 256, 128)
    score_time(scene, sheets, 75432)
    save(scene, "goal")
    strip = backdrop(sheets)
    for k, index in enumerate((5, 4, 6)):
        put(strip, sheets, "enemy", index, 90 + k * 166, 280)
    save(strip, "goal_frames")

    # title: the press-to-start prompt is painted in the background; the menus come up over
    # it at (256, 288)
    for name, index in (("title_press", None), ("title_menu", 1), ("title_menu4", 7), ("title_course", 9)):
        scene = backdrop(sheets, 0)
        if index is not None:
            put(scene, sheets, "menu", index, 256, 288)
        save(scene, name)

    # pause and retry menus over the frozen run at (256, 192)
    scene = play_scene(sheets)
    put(scene, sheets, "menu", 13, 256, 192)
    save(scene, "pause")
    # the game draws the game-over picture over the retry menu
    scene = play_scene(sheets)
    put(scene, sheets, "menu", 16, 256, 192)
    if sheets.get("big") is not None:
        scene.alpha_composite(cell("big", 1, sheets))
    save(scene, "retry")

    # high-score digits over the high-score panel picture (or the title sky)
    scene = backdrop(sheets, 0)
    if sheets.get("big") is not None:
        scene.alpha_composite(cell("big", 2, sheets))
    for row, t in enumerate((83456, 125000, 599999)):
        score_time(scene, sheets, t, x=64, y=132 + 64 * row)
    score_distance(scene, sheets, 1234, x=32, y=320)
    save(scene, "hiscore")

    # caught: the dazed player and the rival right behind it
    scene = backdrop(sheets)
    put(scene, sheets, "chara", 7, *PLAYER)
    put(scene, sheets, "chara", 16, 225, 280)
    save(scene, "caught")
    print(OUT_DIR)


if __name__ == "__main__":
    main()

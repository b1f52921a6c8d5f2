"""Writes the three stage maps, data/csv/title.csv, main.csv and cong.csv.

A map is one screen: 16 columns x 12 rows of 32-pixel cells. Each cell holds a tile number of
the tile sheet (-1 for an empty cell) or an object cell "name:value", which makes the object at
the cell's centre and stores the value as the cell's tile (negative: nothing drawn).

The camera never moves and the map wraps at its edges, so the running is shown by the
scrolling ground picture and the things coming in, not by the map: the run's map is a plain
strip of ground that joins itself at the left and right edges.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "assets", "pictures"))
import tiles as T  # noqa: E402

W, H = 16, 12
EMPTY = -1
OBJECTS = ("title", "zenta", "backimg", "monoMan", "kurezi")


def empty_map():
    return [[EMPTY] * W for _ in range(H)]


def place(grid, r, c, value):
    assert grid[r][c] == EMPTY, ("cell already used", r, c, grid[r][c])
    grid[r][c] = value


def place_piece(grid, name, r0, c0):
    """Put a scenery piece of several cells with its top-left cell at (r0, c0)."""
    _, w, h = T.PIECES[name]
    for r in range(h):
        for c in range(w):
            place(grid, r0 + r, c0 + c, T.piece_tile(name, r, c))


def obj(name, value=EMPTY):
    assert name in OBJECTS, name
    return "%s:%d" % (name, value)


GROUND_ROW = 10  # every stage's grass line is the top of row 10, y 320
PLAYER_CELL = (9, 7)  # x 240, feet on y 320: where the rival, the things and the goal expect it


def ground(g):
    for c in range(W):
        g[GROUND_ROW][c] = T.GRASS
        g[GROUND_ROW + 1][c] = T.SOIL


def main_map():
    """The run: the player stands in row 9, column 7, with its feet on the grass line at y 320;
    the rival is drawn relative to x 256 and the goal fires as the gate passes it."""
    g = empty_map()
    ground(g)
    place(g, 0, 0, obj("backimg"))
    place(g, 0, 15, obj("monoMan"))
    place(g, *PLAYER_CELL, obj("zenta"))
    return g


def title_map():
    """The title: the run's meadow; the menu stands on the grass in the middle (columns 4..11,
    rows 7..9 are left clear for it), a tree and a bush frame it."""
    g = empty_map()
    ground(g)
    g[11][1] = T.SOIL_PEBBLES
    g[11][14] = T.SOIL_ROOTS
    place_piece(g, "tree", 7, 0)
    place(g, 9, 2, T.FLOWER_RED)
    place(g, 9, 13, T.SIGN)
    place_piece(g, "bush", 9, 14)
    place(g, 0, 0, obj("title"))
    return g


def cong_map():
    """The closing screen: a party on the run's grass line; garlands hang along the top edge.
    The closing effect stands just above the grass at the bottom centre (row 9, column 8)."""
    g = empty_map()
    ground(g)
    for c in range(W):
        g[0][c] = T.BUNTING_A if c % 2 == 0 else T.BUNTING_B
    place_piece(g, "flag", 8, 0)
    place_piece(g, "flag", 8, 15)
    # columns 6..9 of row 9 stay clear: the background's "Z: back to the title" sign stands there
    for c, tile in ((1, T.TULIP), (2, T.FLOWER_YELLOW), (5, T.DAISY), (10, T.DAISY),
                    (13, T.FLOWER_RED), (14, T.TULIP)):
        place(g, 9, c, tile)
    place_piece(g, "bush", 9, 3)
    place_piece(g, "bush", 9, 11)
    place(g, 9, 8, obj("kurezi"))
    return g


def cell_text(v):
    return v if isinstance(v, str) else str(v)


def check(name, grid):
    """Rules every shipped map keeps; a broken map stops the build here, not in the game."""
    assert len(grid) == H and all(len(row) == W for row in grid), name
    names = []
    for row in grid:
        for v in row:
            text = cell_text(v)
            assert len(text.encode("ascii")) <= 15, (name, text)
            if isinstance(v, str):
                obj_name, value = v.split(":")
                assert obj_name in OBJECTS and int(value) < 0, (name, v)
                names.append(obj_name)
            else:
                assert v == EMPTY or 0 <= v < 768, (name, v)
    return names


def check_main(grid):
    names = check("main", grid)
    assert sorted(names) == ["backimg", "monoMan", "zenta"], names
    assert grid[PLAYER_CELL[0]][PLAYER_CELL[1]] == obj("zenta")
    for c in range(W):
        assert grid[GROUND_ROW][c] == T.GRASS, "the run's ground must be unbroken: it wraps"
        for r in range(GROUND_ROW, H):
            assert T.collision_kind(grid[r][c]) == "solid"
    # nothing the player could bump into above the ground
    for r in range(GROUND_ROW):
        for c in range(W):
            v = grid[r][c]
            if isinstance(v, int) and v >= 0:
                assert T.collision_kind(v) == "scenery", (r, c, v)


def check_title(grid):
    names = check("title", grid)
    assert names.count("title") == 1, names
    # the menu picture covers x 128..384, y 224..352: columns 4..11, rows 7..10, the last on
    # the grass
    for r in range(7, GROUND_ROW):
        for c in range(4, 12):
            assert grid[r][c] == EMPTY, ("menu area", r, c)


def check_cong(grid):
    names = check("cong", grid)
    assert names.count("kurezi") == 1, names


def write(name, grid):
    text = "".join(",".join(cell_text(v) for v in row) + "\n" for row in grid)
    path = os.path.join(ROOT, "data", "csv", name + ".csv")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    maps = {"title": title_map(), "main": main_map(), "cong": cong_map()}
    check_title(maps["title"])
    check_main(maps["main"])
    check_cong(maps["cong"])
    for map_name, map_grid in maps.items():
        write(map_name, map_grid)

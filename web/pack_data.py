#!/usr/bin/env python3
"""Packs the slimmed data folder into the files the web page downloads.

    python3 web/pack_data.py DATA SITE        e.g.  python3 web/pack_data.py web-data site

The pictures with words come in each language (gazo/NAME.png in Japanese, gazo/en/NAME.png in
English): each language's go into a pack of their own, so that a player downloads the pictures of
the language the game shows and the other language's only when the game switches to it. The rest
of the game's files go into one pack, but the sounds, which the page brings once the title is
shown (the game plays on without them until they are in):

    SITE/pokotan.data        every file of DATA but the pictures with words and the sounds
    SITE/pokotan-ja.data     gazo/NAME.png for every gazo/en/NAME.png
    SITE/pokotan-en.data     gazo/en/*.png
    SITE/pokotan-sound.data  oto/**

A pack is a 4-byte little-endian length, that many bytes of UTF-8 JSON listing the files as
[[path, size], ...] (paths relative to DATA, with /), then the files' bytes one after the other
in that order. Files are listed sorted, so the same data makes the same packs; a pack whose bytes
would not change is not written again. Exit status: 0 done, 2 bad arguments.
"""
import json
import os
import struct
import sys

DATA_KINDS = ("gazo", "oto", "csv")  # the folders the game reads; anything else is the page's
LANGUAGE_FOLDER = "gazo/en"


def data_files(root):
    """The game's files under root, as sorted relative paths with /."""
    found = []
    for kind in DATA_KINDS:
        for folder, _, names in os.walk(os.path.join(root, kind)):
            for name in names:
                if name.startswith("."):
                    continue  # a file being written by slim_data.py
                path = os.path.relpath(os.path.join(folder, name), root)
                found.append(path.replace(os.sep, "/"))
    return sorted(found)


def packs_of(paths):
    """{pack file name: [paths]} for the data's relative paths."""
    english = [p for p in paths if p.startswith(LANGUAGE_FOLDER + "/")]
    japanese = ["gazo/" + p[len(LANGUAGE_FOLDER) + 1:] for p in english]
    japanese = [p for p in japanese if p in paths]
    sounds = [p for p in paths if p.startswith("oto/")]
    rest = [p for p in paths if p not in english + japanese + sounds]
    return {"pokotan.data": rest, "pokotan-ja.data": japanese, "pokotan-en.data": english,
            "pokotan-sound.data": sounds}


def pack_bytes(root, paths):
    contents = []
    for path in paths:
        with open(os.path.join(root, path), "rb") as f:
            contents.append(f.read())
    index = json.dumps([[p, len(c)] for p, c in zip(paths, contents)], ensure_ascii=False,
                       separators=(",", ":")).encode()
    return struct.pack("<I", len(index)) + index + b"".join(contents)


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)
    return True


def main(argv):
    if len(argv) != 3 or not os.path.isdir(argv[1]):
        print("usage: pack_data.py DATA SITE", file=sys.stderr)
        return 2
    root, site = argv[1], argv[2]
    os.makedirs(site, exist_ok=True)
    for name, paths in packs_of(data_files(root)).items():
        data = pack_bytes(root, paths)
        changed = write_if_changed(os.path.join(site, name), data)
        print(f"pack_data: {name}: {len(paths)} files, {len(data)} bytes"
              f"{'' if changed else ' (unchanged)'}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

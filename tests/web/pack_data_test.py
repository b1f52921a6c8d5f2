#!/usr/bin/env python3
"""Tests web/pack_data.py, the packs the web page downloads, on a small folder made here: which
file goes into which pack (a Japanese picture only beside an English one of its name, the sounds
apart, the page's own files in none), every file read back from its pack as the page reads it,
and a rerun that leaves unchanged packs as they were.

    python3 tests/web/pack_data_test.py
"""
import importlib.util
import json
import os
import struct
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "web", "pack_data.py")
spec = importlib.util.spec_from_file_location("pack_data", SCRIPT)
pack_data = importlib.util.module_from_spec(spec)
spec.loader.exec_module(pack_data)

# path: bytes; the names hold Japanese as the game's do.
DATA = {
    "gazo/背景.png": b"japanese background",
    "gazo/en/背景.png": b"english background",
    "gazo/みけ.png": b"the cat, no words",
    "gazo/en/文字だけ.png": b"english only",
    "oto/piano.mp3": b"music",
    "oto/se/janp.wav": b"jump",
    "csv/stage1.csv": b"1,2,3\n",
    "icons/pokotan-192.png": b"the page's icon",
    "gazo/.slim-data-half.png": b"being written",
}
PACKS = {
    "pokotan.data": ["csv/stage1.csv", "gazo/みけ.png"],
    "pokotan-ja.data": ["gazo/背景.png"],
    "pokotan-en.data": ["gazo/en/文字だけ.png", "gazo/en/背景.png"],
    "pokotan-sound.data": ["oto/piano.mp3", "oto/se/janp.wav"],
}


def unpack(data):
    """{path: bytes} of a pack, read as page.js reads it."""
    (length,) = struct.unpack("<I", data[:4])
    index = json.loads(data[4:4 + length].decode())
    files, at = {}, 4 + length
    for path, size in index:
        files[path] = data[at:at + size]
        at += size
    assert at == len(data), "bytes after the last file"
    return files


class PackDataTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")
        self.site = os.path.join(self.tmp.name, "site")
        for path, content in DATA.items():
            os.makedirs(os.path.dirname(os.path.join(self.data, path)), exist_ok=True)
            with open(os.path.join(self.data, path), "wb") as f:
                f.write(content)

    def tearDown(self):
        self.tmp.cleanup()

    def read(self, name):
        with open(os.path.join(self.site, name), "rb") as f:
            return f.read()

    def test_each_file_in_its_pack_and_read_back_whole(self):
        self.assertEqual(pack_data.main(["pack_data.py", self.data, self.site]), 0)
        self.assertEqual(sorted(os.listdir(self.site)), sorted(PACKS))
        for name, paths in PACKS.items():
            files = unpack(self.read(name))
            self.assertEqual(sorted(files), paths, name)
            for path in paths:
                self.assertEqual(files[path], DATA[path], path)

    def test_a_rerun_keeps_unchanged_packs_and_rewrites_a_changed_one(self):
        pack_data.main(["pack_data.py", self.data, self.site])
        stamps = {n: os.stat(os.path.join(self.site, n)).st_mtime_ns for n in PACKS}
        os.utime(os.path.join(self.site, "pokotan.data"), ns=(1, 1))
        with open(os.path.join(self.data, "oto/se/janp.wav"), "wb") as f:
            f.write(b"a new jump")
        pack_data.main(["pack_data.py", self.data, self.site])
        self.assertEqual(os.stat(os.path.join(self.site, "pokotan.data")).st_mtime_ns, 1)
        self.assertEqual(os.stat(os.path.join(self.site, "pokotan-en.data")).st_mtime_ns,
                         stamps["pokotan-en.data"])
        self.assertEqual(unpack(self.read("pokotan-sound.data"))["oto/se/janp.wav"], b"a new jump")

    def test_bad_arguments_are_refused(self):
        for argv in (["pack_data.py"], ["pack_data.py", os.path.join(self.tmp.name, "none"),
                                        self.site]):
            self.assertEqual(pack_data.main(argv), 2, argv)


if __name__ == "__main__":
    unittest.main()

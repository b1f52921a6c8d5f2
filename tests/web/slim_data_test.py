#!/usr/bin/env python3
"""Tests web/slim_data.py, the slimmed data folder of the web page, on a small folder made here:
its PNG reader against pictures written with every scanline filter, the pixel check, and whole
runs: which effects go mono or to a lower rate, pictures and maps kept exact, the music's loop
kept to the sample, reruns that skip what is up to date, and the same bytes from the same data.

    python3 tests/web/slim_data_test.py        (needs optipng, sox and lame)
"""
import array
import importlib.util
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "web", "slim_data.py")
spec = importlib.util.spec_from_file_location("slim_data", SCRIPT)
slim_data = importlib.util.module_from_spec(spec)
spec.loader.exec_module(slim_data)

RATE = 44100
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
# Adam7: each pass's first column and row and its steps, as the PNG format lays them out.
PASSES = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
          (0, 1, 1, 2))


# ---- making the files ---------------------------------------------------------------------------

def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered(kind, line, prior, bpp):
    """The scanline as the PNG filter `kind` writes it."""
    out = bytearray()
    for i, x in enumerate(line):
        a = line[i - bpp] if i >= bpp else 0
        b = prior[i]
        c = prior[i - bpp] if i >= bpp else 0
        predicted = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
        out.append((x - predicted) % 256)
    return bytes([kind]) + out


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png_file(path, width, height, colour, pixels, filters, interlace=0, plte=b"", trns=b""):
    """Writes an 8-bit PNG of pixels (a list of rows of bytes), each scanline filtered with the
    next filter of the list in turn; returns the scanlines as stored, unfiltered."""
    bpp = CHANNELS[colour]
    if interlace:
        images = [[b"".join(pixels[y][x * bpp:(x + 1) * bpp] for x in range(x0, width, dx))
                   for y in range(y0, height, dy)] for x0, y0, dx, dy in PASSES]
        images = [rows for rows in images if rows and rows[0]]
    else:
        images = [pixels]
    stream, lines, turn = b"", [], 0
    for rows in images:
        prior = bytes(len(rows[0]))
        for line in rows:
            stream += filtered(filters[turn % len(filters)], line, prior, bpp)
            lines.append(line)
            prior, turn = line, turn + 1
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, interlace)) +
                (chunk(b"PLTE", plte) if plte else b"") + (chunk(b"tRNS", trns) if trns else b"") +
                chunk(b"IDAT", zlib.compress(stream, 9)) + chunk(b"IEND", b""))
    return b"".join(lines)


def random_pixels(width, height, channels, seed, top=255):
    rng = random.Random(seed)
    return [bytes(rng.randint(0, top) for _ in range(width * channels)) for _ in range(height)]


def tone(frequency, seconds=0.4, level=0.5):
    """A sine with 10 ms fades at both ends (an abrupt start would spread over every band)."""
    n = int(RATE * seconds)
    fade = int(RATE * 0.01)
    return [level * math.sin(2 * math.pi * frequency * i / RATE) *
            min(1.0, i / fade, (n - 1 - i) / fade) for i in range(n)]


def wav_file(path, *channels):
    samples = array.array("h", (round(x * 32767) for frame in zip(*channels) for x in frame))
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


def wav_info(path):
    with wave.open(path, "rb") as w:
        return (w.getnchannels(), w.getframerate(), w.getnframes(),
                array.array("h", w.readframes(w.getnframes())))


def decoded_frames(mp3, folder):
    out = os.path.join(folder, "decoded.wav")
    subprocess.run(["lame", "--quiet", "--decode", mp3, out], check=True)
    return wav_info(out)[2]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def run_script(src, out):
    return subprocess.run([sys.executable, SCRIPT, src, out], capture_output=True, text=True)


def mix(*signals):
    return [sum(x) for x in zip(*signals)]


def panned(signal, k):
    """(1 + k, 1 - k) times signal: the side channel is k * k of the mid's energy."""
    return [x * (1 + k) for x in signal], [x * (1 - k) for x in signal]


# The effects of the fixture: name, channels -> what the script must make of them.
EFFECTS = [
    # equal channels of a low tone: mono, and half the rate
    ("同じ左右.wav", lambda: (tone(1000), tone(1000)), 1, 22050),
    # equal channels, treble up to 18 kHz: mono, at the full rate
    ("同じ高音.wav", lambda: (tone(18000), tone(18000)), 1, 44100),
    # two different tones: stereo stays
    ("違う左右.wav", lambda: (tone(440), tone(660)), 2, 22050),
    # the side channel 30 dB under the mid stays; 50 dB under goes
    ("少し違う左右.wav", lambda: panned(tone(440), 10 ** (-30 / 20)), 2, 22050),
    ("ほぼ同じ左右.wav", lambda: panned(tone(440), 10 ** (-50 / 20)), 1, 22050),
    # a tone at 13 kHz: above what 22050 Hz keeps, under what 32000 Hz keeps
    ("高音13k.wav", lambda: (tone(13000),), 1, 32000),
    # a tone at 18 kHz: only the full rate keeps it
    ("高音18k.wav", lambda: (tone(18000),), 1, 44100),
    # a 13 kHz overtone 25 dB under the sound keeps it; 50 dB under, it goes
    ("小さな高音.wav", lambda: (mix(tone(1000), tone(13000, level=0.5 * 10 ** (-25 / 20))),),
     1, 32000),
    ("微かな高音.wav", lambda: (mix(tone(1000), tone(13000, level=0.5 * 10 ** (-50 / 20))),),
     1, 22050),
]


def make_data(root):
    """The fixture's data folder; returns the picture's expected scanlines."""
    for folder in ("gazo", "oto/se", "csv"):
        os.makedirs(os.path.join(root, folder))
    # Opaque grey: optipng would make it a grey picture if it were allowed to.
    grey = [bytes(v for x in range(40) for v in (x * 6, x * 6, x * 6, 255)) for _ in range(30)]
    pixels = png_file(os.path.join(root, "gazo", "みけ.png"), 40, 30, 6, grey, [4, 1, 3])
    for name, make, _, _ in EFFECTS:
        wav_file(os.path.join(root, "oto", "se", name), *make())
    left, right = tone(440, 1.5, 0.3), tone(550, 1.5, 0.3)
    wav_file(os.path.join(root, "tune.wav"), left, right)
    subprocess.run(["lame", "--quiet", "--noreplaygain", "-q", "2", "-b", "192", "--cbr", "-m",
                    "j", os.path.join(root, "tune.wav"), os.path.join(root, "oto", "piano.mp3")],
                   check=True)
    os.unlink(os.path.join(root, "tune.wav"))
    with open(os.path.join(root, "csv", "main.csv"), "wb") as f:
        f.write("0,1,2\r\n3,4,5\r\n# みけ\r\n".encode())
    with open(os.path.join(root, "readme.txt"), "wb") as f:
        f.write(b"not the game's\n")
    return pixels


# ---- the tests ----------------------------------------------------------------------------------

class PngReaderTest(unittest.TestCase):
    """The reader the pixel check stands on, against scanlines filtered here."""

    CASES = [
        # name, width, height, colour type, interlace, palette, transparency
        ("RGBA", 7, 5, 6, 0, b"", b""),
        ("RGB, interlaced", 11, 9, 2, 1, b"", b""),
        ("grey and alpha, interlaced, tiny", 3, 2, 4, 1, b"", b""),
        ("palette with transparency", 6, 4, 3, 0, bytes(range(12)), b"\x00\x80\xff\x40"),
    ]

    def test_every_filter_reads_back(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name, width, height, colour, interlace, plte, trns in self.CASES:
                top = 3 if colour == 3 else 255
                for first in range(5):  # every filter on the first row, above no row
                    with self.subTest(name, first=first):
                        path = os.path.join(tmp, "p.png")
                        pixels = random_pixels(width, height, CHANNELS[colour], first, top)
                        filters = [first] + [k for k in range(5) if k != first]
                        lines = png_file(path, width, height, colour, pixels, filters,
                                         interlace, plte, trns)
                        header, got_plte, got_trns, got = slim_data.read_png(path)
                        self.assertEqual(header, (width, height, 8, colour, 0, 0, interlace))
                        self.assertEqual((got_plte, got_trns), (plte, trns))
                        self.assertEqual(got, lines)

    def test_damaged_files_are_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "p.png")
            png_file(path, 5, 5, 6, random_pixels(5, 5, 4, 1), [0])
            with open(path, "rb") as f:
                good = f.read()
            idat = good.index(b"IDAT")
            for name, data in [("a byte of the pixels changed",
                                good[:idat + 10] + bytes([good[idat + 10] ^ 1]) + good[idat + 11:]),
                               ("cut short", good[:idat + 20]),
                               ("not a PNG", b"GIF89a" + good[6:])]:
                with self.subTest(name):
                    with open(path, "wb") as f:
                        f.write(data)
                    with self.assertRaises(slim_data.SlimError):
                        slim_data.read_png(path)


class PixelCheckTest(unittest.TestCase):
    def test_only_the_same_pixels_in_the_same_format_pass(self):
        width, height = 6, 5
        pixels = random_pixels(width, height, 4, 7)
        opaque = [bytes(v if i % 4 != 3 else 255 for i, v in enumerate(row)) for row in pixels]
        one_off = [bytearray(row) for row in pixels]
        one_off[3][9] ^= 1
        rgb = [bytes(v for i, v in enumerate(row) if i % 4 != 3) for row in opaque]
        cases = [
            # name, source (colour, rows), other (colour, rows, filters), the same?
            ("refiltered", (6, pixels), (6, pixels, [4, 3, 2, 1, 0]), True),
            ("one channel of one pixel off", (6, pixels), (6, one_off, [0]), False),
            ("the same opaque pixels as RGB", (6, opaque), (2, rgb, [0]), False),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            a, b = os.path.join(tmp, "a.png"), os.path.join(tmp, "b.png")
            for name, (colour, rows), (other_colour, other_rows, filters), same in cases:
                with self.subTest(name):
                    png_file(a, width, height, colour, rows, [0])
                    png_file(b, width, height, other_colour, other_rows, filters)
                    if same:
                        self.assertEqual(slim_data.check_same_pixels(a, b)[:2], (width, height))
                    else:
                        with self.assertRaises(slim_data.SlimError):
                            slim_data.check_same_pixels(a, b)


class SlimFolderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="slim-data-test-")
        cls.src = os.path.join(cls.tmp, "data")
        cls.out = os.path.join(cls.tmp, "out")
        cls.pixels = make_data(cls.src)
        cls.first = run_script(cls.src, cls.out)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def setUp(self):
        self.assertEqual(self.first.returncode, 0, self.first.stderr)

    def path(self, *parts):
        return os.path.join(self.src, *parts), os.path.join(self.out, *parts)

    def test_every_file_keeps_its_name(self):
        names = lambda root: sorted(os.path.relpath(os.path.join(d, f), root)
                                    for d, _, files in os.walk(root) for f in files)
        self.assertEqual(names(self.out), names(self.src))
        self.assertIn("readme.txt", self.first.stdout)  # a file the game does not know is named

    def decoded(self, out):
        """The MP3 decoded as lame decodes it, honouring its tag's delay and padding."""
        wav = os.path.join(self.tmp, "decoded.wav")
        subprocess.run(["lame", "--quiet", "--decode", out, wav], check=True)
        return wav_info(wav)

    def test_effects_go_mono_and_to_a_lower_rate_only_where_nothing_is_lost(self):
        for name, _, channels, rate in EFFECTS:
            with self.subTest(name):
                src, out = self.path("oto", "se", name)
                got = self.decoded(out)
                self.assertEqual(got[:2], (channels, rate))
                self.assertEqual(got[2], round(wav_info(src)[2] * rate / RATE))

    def test_effects_are_mp3_that_start_on_their_first_sample(self):
        src, out = self.path("oto", "se", "違う左右.wav")
        self.assertFalse(read_bytes(out).startswith(b"RIFF"))
        self.assertEqual(slim_data.mp3_format(out), (2, 22050))
        got, fade = self.decoded(out)[3], int(22050 * 0.005)
        first = sum(x * x for x in got[:2 * fade]) / (2 * fade)
        whole = sum(x * x for x in got) / len(got)
        # The tone fades in over 10 ms: its first 5 ms hold about a twelfth of its power; an
        # encoder's delay of 1105 samples would leave them silent.
        self.assertGreater(first, whole / 40)

    def test_pictures_keep_their_pixels_and_rgba(self):
        src, out = self.path("gazo", "みけ.png")
        header, _, _, lines = slim_data.read_png(out)
        self.assertEqual(header[3], 6)
        self.assertEqual(lines, self.pixels)
        self.assertLess(os.path.getsize(out), os.path.getsize(src))

    def test_maps_and_other_files_are_copied_byte_for_byte(self):
        for parts in (("csv", "main.csv"), ("readme.txt",)):
            src, out = self.path(*parts)
            self.assertEqual(read_bytes(out), read_bytes(src))

    def test_music_is_smaller_and_loops_to_the_sample(self):
        src, out = self.path("oto", "piano.mp3")
        self.assertLess(os.path.getsize(out), os.path.getsize(src) * 0.4)
        with tempfile.TemporaryDirectory() as tmp:
            self.assertEqual(decoded_frames(out, tmp), decoded_frames(src, tmp))

    def test_the_same_data_gives_the_same_bytes(self):
        again = os.path.join(self.tmp, "again")
        done = run_script(self.src, again)
        self.assertEqual(done.returncode, 0, done.stderr)
        for folder, _, files in os.walk(self.out):
            for name in files:
                ours = os.path.join(folder, name)
                with self.subTest(name):
                    theirs = os.path.join(again, os.path.relpath(ours, self.out))
                    self.assertEqual(read_bytes(ours), read_bytes(theirs))

    def test_a_rerun_remakes_only_what_changed(self):
        out = os.path.join(self.tmp, "rerun")
        shutil.copytree(self.out, out)  # copies keep the times of the first run's outputs
        times = lambda: {os.path.join(d, f): os.stat(os.path.join(d, f)).st_mtime_ns
                         for d, _, files in os.walk(out) for f in files}
        before = times()
        done = run_script(self.src, out)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(times(), before)

        # A source changed after its output was made: that output alone is made again.
        src = self.path("oto", "se", "違う左右.wav")[0]
        changed = os.path.join(out, "oto", "se", "違う左右.wav")
        edited = os.stat(src).st_mtime_ns
        os.utime(changed, ns=(edited - 1_000_000_000,) * 2)
        done = run_script(self.src, out)
        self.assertEqual(done.returncode, 0, done.stderr)
        after = times()
        self.assertGreater(after.pop(changed), edited)
        del before[changed]
        self.assertEqual(after, before)


class CommandLineTest(unittest.TestCase):
    def test_refusals(self):
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "data")
            os.makedirs(os.path.join(src, "csv"))
            no_tools = os.path.join(tmp, "bin")
            os.makedirs(no_tools)
            cases = [
                # name, arguments, environment, exit status, what it must say
                ("a tool missing", [src, os.path.join(tmp, "out")], {"PATH": no_tools}, 2,
                 "apt-get install lame optipng sox"),
                ("no source folder", [os.path.join(tmp, "none"), os.path.join(tmp, "out")], {},
                 2, "not a folder"),
                ("the output inside the source", [src, os.path.join(src, "web")], {}, 2,
                 "outside SRC"),
                ("one argument", [src], {}, 2, "usage"),
            ]
            for name, arguments, env, status, message in cases:
                with self.subTest(name):
                    done = subprocess.run([sys.executable, SCRIPT] + arguments,
                                          capture_output=True, text=True,
                                          env=dict(os.environ, **env))
                    self.assertEqual(done.returncode, status, done.stderr)
                    self.assertIn(message, done.stderr)
            self.assertFalse(os.path.exists(os.path.join(tmp, "out")))


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Writes a slimmed copy of the game's data folder for the web page.

    python3 web/slim_data.py SRC OUT        e.g.  python3 web/slim_data.py data build-web-tools/data

OUT gets every file of SRC under the same relative name (the game loads its files by name, and
the names hold Japanese characters), changed where the web page gains by it:

- pictures (*.png): recompressed without loss by optipng, keeping each file's colour type and
  bit depth (the game reads an RGBA sheet in place, anything else through a converted copy).
  Every output is decoded here and compared with its source: the same header, palette,
  transparency and unfiltered scanlines, hence the same pixels, or the run fails.
- sound effects (*.wav, 16-bit PCM): mono when the two channels sound the same, and a lower
  sample rate when the band that rate cannot carry holds next to nothing, both decided per file
  by measurement (see MONO_BELOW_DB and RATE_BELOW_DB) and printed as a table; then encoded by
  lame at EFFECT_KBPS into the same file name (see there). The encoded effect must decode to
  exactly its number of samples, or the run fails.
- the music (*.mp3, a loop): encoded again by lame at MUSIC_KBPS. lame writes the encoder delay
  and padding in its header, as for the original (assets/sounds/music.py), and the decoded loop
  must keep exactly its number of samples, or the run fails.
- maps (*.csv) and anything else: copied unchanged (anything else is named on the way).

An output newer than both its source and this script is kept as it is, so the build may call
the script at every change of the data; the outputs are the same bytes for the same inputs.
Files in OUT without a source are named but left alone. Exit status: 0 done, 1 a check failed,
2 bad arguments or a missing tool.

Needs Python 3 and the Debian packages optipng, sox and lame.
"""
import array
import itertools
import math
import operator
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unicodedata
import wave
import zlib

# optipng's level. -o2 (eight trials: filters none and adaptive, four zlib strategies) gives
# the game's seven sheets 26 % smaller, 659 265 -> 486 279 bytes, in about 2.5 s on the build
# machine; -o3 to -o5 find the very same files and take 6 to 28 s; -o1 (one trial) saves 0.2 %.
PNG_LEVEL = 2
# No reduction of colour type, bit depth or palette (-nx): the sheets are RGBA, which the game's
# loader swaps in place into its own format; a palette or grey file would come back from
# SDL_image (stb_image in the web build) in another format and cost the game a converted
# second copy at start-up. The reductions would save only 1 496 bytes over the seven sheets.
OPTIPNG = ["optipng", "-quiet", f"-o{PNG_LEVEL}", "-nx", "-strip", "all"]

# A stereo effect goes mono when its side channel, (L - R) / 2, holds this much less energy than
# its mid, (L + R) / 2: then the difference between the channels is 40 dB under the sound.
MONO_BELOW_DB = -40.0
# An effect goes to the lowest of these rates that loses this much less energy than the whole
# sound, else it keeps its rate. What a rate loses is the band above the resampler's pass band,
# 95 % of the rate's Nyquist frequency for sox's `rate -v`, measured through sox's steep
# high-pass there. (At the Nyquist frequency itself no effect's choice would change.)
RATES = (22050, 32000)
RATE_BELOW_DB = -40.0
RESAMPLER_BAND = 0.95

# The music's bit rate, measured on the running tune (51.2 s, 2 257 920 samples a loop) against
# the 192 kbit/s decode. lame cuts the treble above a frequency that falls with the rate, and
# the tune's energy above that cut is what is lost (difference: the energy of the decodes'
# difference; loudness: integrated, by ffmpeg's ebur128, against -16.8 LUFS at 192 kbit/s):
#     kbit/s  bytes    lame's low-pass   tune's energy above it   difference   loudness
#     48      323 284  7.3-7.8 kHz       -23.2 dB                 -16.9 dB     -0.5 LU
#     52      348 964  10.1-10.7 kHz     -30.8 dB                 -17.5 dB     -0.5 LU
#     56      373 730  10.1-10.7 kHz     -30.8 dB                 -17.9 dB     -0.5 LU
#     64      424 036  10.8-11.4 kHz     -38.0 dB                 -18.8 dB     -0.5 LU
# At 48 (and up to 50) the piano turns dull (a 200th of its energy goes); from 52 a thousandth
# goes, under the effects, which play at twice the music's volume. 52 is the lowest rate with
# that band: 25 kB less than 56, 75 kB less than 64, which the page's first load needs.
MUSIC_KBPS = 52
MUSIC_LOST_WARN_DB = -30.0  # a brighter tune than that is named in the output, to raise the rate
# ABR, not CBR: below 64 kbit/s a constant-rate frame at 44.1 kHz is too small for lame's
# header, lame then leaves the header out, and the decoded loop grows by the encoder's delay.
LAME_ENCODE = ["lame", "--noreplaygain", "--nohist", "-q", "2", "--abr", str(MUSIC_KBPS)]

# Every effect then goes into its file as MP3 instead of PCM, under the same name: SDL_mixer reads
# a sound by its content, and the game takes off the encoder's delay and padding that lame's tag
# records (a decoder that ignores the tag would start the sound late), so each starts on its
# very first sample as the PCM did. At 128 kbit/s (a channel's worth for the mono ones) lame is
# transparent on these; the effects come to a half of their PCM bytes gzipped, which is half a
# second less before the page's first frame on a slow line. The difference to the PCM, printed
# per file, is a perceptual coder's: it says how much the waveform changed, not what is heard.
EFFECT_KBPS = 128
EFFECT_ENCODE = ["lame", "--noreplaygain", "--nohist", "-q", "2", "-b", str(EFFECT_KBPS)]

TOOLS = {"optipng": "optipng", "sox": "sox", "lame": "lame"}  # command: its Debian package
BUDGET = 1_050_000  # all of SRC, gzipped: the data's share of the page's 1.5 MB beside 0.42 MB of code

TEMP_PREFIX = ".slim-data-"  # an output being written, beside its place in OUT
KINDS = {".png": "pictures", ".wav": "effects", ".mp3": "music", ".csv": "maps"}


class SlimError(Exception):
    """A check failed; the message says which file and what."""


def db(part, whole):
    """10 log10(part / whole), with -inf for nothing and +inf for something out of nothing."""
    if part <= 0:
        return -math.inf
    if whole <= 0:
        return math.inf
    return 10.0 * math.log10(part / whole)


def energy(samples):
    return sum(map(operator.mul, samples, samples))


def padded(name, width):
    """name and spaces to fill width columns of a terminal, where a kana or kanji takes two."""
    columns = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in name)
    return name + " " * max(0, width - columns)


def run(command, what):
    """Runs a tool; its failure is a SlimError that shows what it said."""
    done = subprocess.run(command, capture_output=True)
    if done.returncode != 0:
        said = (done.stderr or done.stdout).decode(errors="replace").strip()
        raise SlimError(f"{what}: {command[0]} failed ({done.returncode}): {said}")
    return done


# ---- pictures ---------------------------------------------------------------------------------

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
PNG_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # by colour type
ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2))  # each pass's first column and row, and its steps
_masks = {}


def _byte_masks(length):
    if length not in _masks:
        _masks[length] = (int.from_bytes(b"\x7f" * length, "little"),
                          int.from_bytes(b"\x80" * length, "little"))
    return _masks[length]


def _unfilter(kind, line, prior, bpp):
    """Undoes one scanline's filter in place; prior is the scanline above (zeros for the first)."""
    n = len(line)
    if kind == 0:
        return
    if kind == 1 or (kind == 4 and not any(prior)):  # Paeth over a blank row predicts the left
        for c in range(bpp):
            line[c::bpp] = bytes(map((255).__and__, itertools.accumulate(line[c::bpp])))
    elif kind == 2:
        # Byte-wise addition of whole rows as integers: the low seven bits of every byte add
        # without reaching the next byte, and the top bit is the exclusive or of both and carry.
        low, high = _byte_masks(n)
        a, b = int.from_bytes(line, "little"), int.from_bytes(prior, "little")
        line[:] = (((a & low) + (b & low)) ^ ((a ^ b) & high)).to_bytes(n, "little")
    elif kind == 3:
        for i in range(min(bpp, n)):
            line[i] = (line[i] + (prior[i] >> 1)) & 255
        for i in range(bpp, n):
            line[i] = (line[i] + ((line[i - bpp] + prior[i]) >> 1)) & 255
    elif kind == 4:
        for i in range(min(bpp, n)):
            line[i] = (line[i] + prior[i]) & 255
        for i in range(bpp, n):
            a, b, c = line[i - bpp], prior[i], prior[i - bpp]
            pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - c - c)
            if pa <= pb and pa <= pc:
                line[i] = (line[i] + a) & 255
            elif pb <= pc:
                line[i] = (line[i] + b) & 255
            else:
                line[i] = (line[i] + c) & 255
    else:
        raise ValueError(f"unknown scanline filter {kind}")


def read_png(path):
    """Decodes a PNG: returns (header, palette, transparency, scanlines), the IHDR fields
    (width, height, bit depth, colour type, compression, filter, interlace), the PLTE and tRNS
    contents (b"" when absent) and every scanline unfiltered, one pass after another for an
    interlaced picture. Two files with all four equal hold the same pixels."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(PNG_SIGNATURE):
        raise SlimError(f"{path}: not a PNG file")
    pos, header, chunks, idat = len(PNG_SIGNATURE), None, {}, []
    while True:
        if pos + 12 > len(data):
            raise SlimError(f"{path}: the file ends inside a chunk")
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc, = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length] or b"\0\0\0\0")
        if len(body) != length or zlib.crc32(kind + body) != crc:
            raise SlimError(f"{path}: chunk {kind!r} is damaged")
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        else:
            chunks[kind] = body
    if header is None or not idat:
        raise SlimError(f"{path}: no IHDR or no IDAT")
    width, height, depth, colour, _, _, interlace = header
    if colour not in PNG_CHANNELS:
        raise SlimError(f"{path}: unknown colour type {colour}")
    inflater = zlib.decompressobj()
    try:
        raw = inflater.decompress(b"".join(idat))
    except zlib.error as e:
        raise SlimError(f"{path}: pixels do not inflate: {e}") from None
    if not inflater.eof:
        raise SlimError(f"{path}: the pixel stream is cut short")
    bits = PNG_CHANNELS[colour] * depth
    bpp = max(1, bits // 8)
    passes = ([(width, height)] if interlace == 0 else
              [((width - x + dx - 1) // dx, (height - y + dy - 1) // dy) for x, y, dx, dy in ADAM7])
    lines, pos = [], 0
    for w, h in passes:
        if w <= 0 or h <= 0:
            continue
        stride = (w * bits + 7) // 8
        prior = bytearray(stride)
        for _ in range(h):
            if pos + 1 + stride > len(raw):
                raise SlimError(f"{path}: the pixel stream is too short")
            line = bytearray(raw[pos + 1:pos + 1 + stride])
            try:
                _unfilter(raw[pos], line, prior, bpp)
            except ValueError as e:
                raise SlimError(f"{path}: {e}") from None
            lines.append(line)
            prior, pos = line, pos + 1 + stride
    if pos != len(raw):
        raise SlimError(f"{path}: {len(raw) - pos} bytes of pixels too many")
    return header, chunks.get(b"PLTE", b""), chunks.get(b"tRNS", b""), b"".join(lines)


def check_same_pixels(src, out):
    """Fails unless out decodes to exactly src's pixels, in src's colour type and bit depth;
    returns the header."""
    a, b = read_png(src), read_png(out)
    for name, x, y in zip(("header", "palette", "transparency", "pixels"), a, b):
        if x != y:
            raise SlimError(f"{out}: its {name} differs from {src}'s: the optimisation lost data")
    return a[0]


def slim_picture(src, tmp):
    run(OPTIPNG + ["-out", tmp, "--", src], src)
    header = check_same_pixels(src, tmp)
    if os.path.getsize(tmp) >= os.path.getsize(src):
        shutil.copyfile(src, tmp)
    return f"{header[0]}x{header[1]}, colour type {header[3]}, pixels checked"


# ---- sound effects ----------------------------------------------------------------------------

def read_wav(path):
    """-> (channels, rate, frames, interleaved 16-bit samples) of a 16-bit PCM WAV file."""
    try:
        with wave.open(path, "rb") as w:
            if w.getsampwidth() != 2 or w.getcomptype() != "NONE":
                raise SlimError(f"{path}: not 16-bit PCM")
            channels, rate, frames = w.getnchannels(), w.getframerate(), w.getnframes()
            samples = array.array("h", w.readframes(frames))
    except (wave.Error, EOFError) as e:
        raise SlimError(f"{path}: not a WAV file the game can play: {e}") from None
    if sys.byteorder == "big":
        samples.byteswap()
    if len(samples) != frames * channels:
        raise SlimError(f"{path}: the data chunk is cut short")
    return channels, rate, frames, samples


def wav_chunks(path):
    """The chunk names of a RIFF WAVE file, in order."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SlimError(f"{path}: not a RIFF WAVE file")
    names, pos = [], 12
    while pos + 8 <= len(data):
        name, length = struct.unpack("<4sI", data[pos:pos + 8])
        names.append(name.decode("latin-1"))
        pos += 8 + length + (length & 1)
    return names


def side_to_mid_db(samples):
    left, right = samples[0::2], samples[1::2]
    mid = sum(map(lambda l, r: (l + r) * (l + r), left, right))
    side = sum(map(lambda l, r: (l - r) * (l - r), left, right))
    return db(side, mid)


def band_edge(rate):
    """The highest frequency that resampling to rate keeps, in Hz."""
    return int(rate / 2 * RESAMPLER_BAND)


def energy_above_db(path, frequency, total):
    """The energy of the file above frequency (sox's sinc high-pass, floating-point output,
    so nothing is rounded or dithered), relative to total, in dB."""
    out = run(["sox", "-D", path, "-t", "raw", "-e", "floating-point", "-b", "32", "-",
               "sinc", str(frequency)], path).stdout
    band = array.array("f")
    band.frombytes(out)
    if sys.byteorder == "big":
        band.byteswap()
    return db(energy(band) * 32768.0 * 32768.0, total)


def effect_plan(path):
    """Measures an effect: -> (channels, rate, figures) to write it with, figures a dict."""
    channels, rate, _, samples = read_wav(path)
    figures, total = {}, energy(samples)
    out_channels = channels
    if channels == 2:
        figures["side"] = side_to_mid_db(samples)
        if figures["side"] < MONO_BELOW_DB:
            out_channels = 1
    out_rate = rate
    for lower in RATES:
        if lower >= rate:
            break
        figures[lower] = energy_above_db(path, band_edge(lower), total)
        if figures[lower] < RATE_BELOW_DB:
            out_rate = lower
            break
    return out_channels, out_rate, figures


def mp3_format(path):
    """-> (channels, rate) of an MP3 file, from its first frame's header (MPEG 1 or 2)."""
    with open(path, "rb") as f:
        head = f.read(4)
    if len(head) < 4 or head[0] != 0xFF or head[1] & 0xE0 != 0xE0:
        raise SlimError(f"{path}: not an MP3 file")
    version, rate_index = (head[1] >> 3) & 3, (head[2] >> 2) & 3
    rate = (44100, 48000, 32000, 0)[rate_index] >> {3: 0, 2: 1, 0: 2}.get(version, 0)
    return (1 if head[3] >> 6 == 3 else 2), rate


def encode_effect(pcm, tmp, figures):
    """Writes the PCM effect as MP3 into tmp, checking that it decodes (honouring lame's tag)
    to as many samples; notes the level of the difference to the PCM in figures."""
    channels, rate, frames, samples = read_wav(pcm)
    mode = "j" if channels == 2 else "m"
    run(EFFECT_ENCODE + ["-m", mode, "--resample", f"{rate / 1000:g}", pcm, tmp], pcm)
    back = tmp + ".wav"
    try:
        run(["lame", "--quiet", "--decode", tmp, back], pcm)
        got = read_wav(back)
    finally:
        if os.path.exists(back):
            os.unlink(back)
    if got[:3] != (channels, rate, frames):
        raise SlimError(f"{pcm}: its MP3 decodes to {got[2]} samples of {got[0]} channels at "
                        f"{got[1]} Hz instead of {frames} of {channels} at {rate}")
    figures["mp3"] = db(sum(map(lambda a, b: (a - b) * (a - b), samples, got[3])),
                        energy(samples))


def write_pcm(src, pcm, channels, rate, out_channels, out_rate, frames):
    """The effect as 16-bit PCM with the planned channels and rate, checked."""
    if (out_channels, out_rate) == (channels, rate):
        shutil.copyfile(src, pcm)
    else:
        # -D: no dither, so the same input gives the same bytes and equal channels give their
        # very samples; rate -v: sox's best resampler, linear phase, no delay.
        command = ["sox", "-D", src, "-t", "wav", "-e", "signed-integer", "-b", "16", pcm]
        if out_channels != channels:
            command += ["remix", "1v0.5,2v0.5"]
        if out_rate != rate:
            command += ["rate", "-v", str(out_rate)]
        said = run(command, src).stderr.decode(errors="replace").strip()
        if said:  # sox only speaks up about trouble, such as clipped samples
            raise SlimError(f"{src}: sox warned: {said}")
    got = read_wav(pcm)
    want_frames = round(frames * out_rate / rate)
    if got[:2] != (out_channels, out_rate) or abs(got[2] - want_frames) > 1:
        raise SlimError(f"{src}: wrote {got[0]} channels at {got[1]} Hz, {got[2]} frames; "
                        f"wanted {out_channels} at {out_rate}, {want_frames}")
    if wav_chunks(pcm) != ["fmt ", "data"]:
        raise SlimError(f"{src}: unexpected chunks {wav_chunks(pcm)} in the output")


def slim_effect(src, tmp):
    channels, rate, frames, _ = read_wav(src)
    out_channels, out_rate, figures = effect_plan(src)
    pcm = tmp + ".pcm.wav"
    try:
        write_pcm(src, pcm, channels, rate, out_channels, out_rate, frames)
        encode_effect(pcm, tmp, figures)
    finally:
        if os.path.exists(pcm):
            os.unlink(pcm)
    return channels, rate, out_channels, out_rate, figures


def effect_row(name, src, out, result):
    """One line of the effects table; result is None for a file kept from an earlier run."""
    if result is None:
        result = read_wav(src)[:2] + mp3_format(out) + (None,)
    channels, rate, out_channels, out_rate, figures = result

    def fmt(x):
        return f"{x:7.1f}" if math.isfinite(x) else ("   -inf" if x < 0 else "   +inf")

    if figures is None:
        measured = "  (up to date)"
    else:
        measured = "  ".join([f"side {fmt(figures['side'])}" if "side" in figures
                              else "side       -"] +
                             [f">{band_edge(r)} Hz {fmt(figures[r])}" if r in figures
                              else f">{band_edge(r)} Hz       -" for r in RATES] +
                             ([f"MP3 difference {fmt(figures['mp3'])}"] if "mp3" in figures
                              else []))
    return (f"  {padded(name, 22)} {channels}ch {rate:>5} -> MP3 {out_channels}ch "
            f"{out_rate:>5}  {os.path.getsize(src):>8} -> {os.path.getsize(out):>8}  {measured}")


# ---- music ------------------------------------------------------------------------------------

def slim_music(src, tmp):
    work = tempfile.mkdtemp(prefix="slim-music-")
    try:
        ref = os.path.join(work, "ref.wav")
        run(["lame", "--quiet", "--decode", src, ref], src)  # honours the delay and padding
        channels, rate, frames, ref_samples = read_wav(ref)
        mode = "j"
        if channels == 2 and side_to_mid_db(ref_samples) < MONO_BELOW_DB:
            mode = "m"
        said = run(LAME_ENCODE + ["-m", mode, "--resample", f"{rate / 1000:g}", ref, tmp],
                   src).stderr.decode(errors="replace")
        cut = re.search(r"lowpass filter, transition band:\s*(\d+) Hz", said)
        back = os.path.join(work, "back.wav")
        run(["lame", "--quiet", "--decode", tmp, back], src)
        out_channels, out_rate, out_frames, samples = read_wav(back)
        if (out_rate, out_frames) != (rate, frames):
            raise SlimError(f"{src}: the encoded loop decodes to {out_frames} samples at "
                            f"{out_rate} Hz instead of {frames} at {rate}: it would not loop "
                            f"seamlessly")
        ref_total = energy(ref_samples)
        if out_channels != channels:  # a mono encoding of the stereo tune
            ref_samples = array.array("h", map(lambda l, r: (l + r) // 2,
                                               ref_samples[0::2], ref_samples[1::2]))
        total = energy(ref_samples)
        figures = {
            "level": db(energy(samples), total),
            "difference": db(sum(map(lambda a, b: (a - b) * (a - b), ref_samples, samples)),
                             total),
            "cut": int(cut.group(1)) if cut else None,
            "lost": energy_above_db(ref, int(cut.group(1)), ref_total) if cut else -math.inf,
        }
        kept = os.path.getsize(tmp) >= os.path.getsize(src)
        if kept:  # already as small: encoding it again would only lose
            shutil.copyfile(src, tmp)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    note = (f"{frames} samples a loop at {rate} Hz, kept exactly; "
            f"{'unchanged, the source is as small' if kept else f'{MUSIC_KBPS} kbit/s ABR'}, "
            f"{'mono' if mode == 'm' else 'joint stereo'}\n"
            f"      level {figures['level']:+.2f} dB, difference to the source's decode "
            f"{figures['difference']:.1f} dB, ")
    if figures["cut"]:
        note += (f"lame's low-pass from {figures['cut']} Hz, the source's energy above it "
                 f"{figures['lost']:.1f} dB")
        if figures["lost"] > MUSIC_LOST_WARN_DB:
            note += (f"\n      note: more than {MUSIC_LOST_WARN_DB:.0f} dB of the tune is lost "
                     f"above the low-pass: consider a higher MUSIC_KBPS")
    else:
        note += "no low-pass"
    return note


# ---- the folder -------------------------------------------------------------------------------

def missing_tools():
    """A message naming the tools that are not on PATH, or None when all are."""
    missing = [f"{tool} (Debian package {package})" for tool, package in TOOLS.items()
               if shutil.which(tool) is None]
    if not missing:
        return None
    return ("slim_data: missing " + ", ".join(missing) + "; install with: apt-get install " +
            " ".join(sorted(set(TOOLS.values()))))


def list_files(root):
    found = []
    for folder, dirs, files in os.walk(root, followlinks=True):
        dirs.sort()
        for name in sorted(files):
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return found


def gz(paths):
    """The gzipped size of the files one after another, as `cat | gzip -9 | wc -c`."""
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    size = 0
    for path in paths:
        with open(path, "rb") as f:
            size += len(packer.compress(f.read()))
    return size + len(packer.flush())


def slim(src_root, out_root, log=print):
    """Writes out_root from src_root; returns the summary's figures, by kind."""
    script_time = os.stat(__file__).st_mtime_ns
    names = list_files(src_root)
    for name in list_files(out_root) if os.path.isdir(out_root) else []:
        if os.path.basename(name).startswith(TEMP_PREFIX):  # left by a run that was stopped
            os.unlink(os.path.join(out_root, name))
    rows, effects = [], []
    start = time.monotonic()
    for name in names:
        src, out = os.path.join(src_root, name), os.path.join(out_root, name)
        kind = KINDS.get(os.path.splitext(name)[1].lower(), "other")
        if os.path.exists(out):
            out_time = os.stat(out).st_mtime_ns
            if out_time > os.stat(src).st_mtime_ns and out_time > script_time:
                if kind == "effects":
                    effects.append(effect_row(name, src, out, None))
                else:
                    rows.append((name, "up to date"))
                continue
        os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
        fd, tmp = tempfile.mkstemp(prefix=TEMP_PREFIX, suffix=os.path.splitext(name)[1],
                                   dir=os.path.dirname(out) or ".")
        os.close(fd)
        os.unlink(tmp)  # the tools write their own file there
        began = time.monotonic()
        try:
            if kind == "pictures":
                what = slim_picture(src, tmp)
            elif kind == "effects":
                result = slim_effect(src, tmp)
                what = None
            elif kind == "music":
                what = slim_music(src, tmp)
            else:
                shutil.copyfile(src, tmp)
                what = "copied unchanged" if kind == "maps" else "not game data I know: copied"
            os.replace(tmp, out)
        finally:
            if os.path.exists(tmp):
                os.unlink(tmp)
        if kind == "effects":
            effects.append(effect_row(name, src, out, result))
        else:
            rows.append((name, f"{what} ({time.monotonic() - began:.1f} s)"))
    strays = sorted(set(list_files(out_root)) - set(names)) if os.path.isdir(out_root) else []

    log(f"slim_data: {src_root} -> {out_root}")
    for name, what in rows:
        log(f"  {name}: {what}")
    if effects:
        log("effects (side: side to mid energy; >N Hz: energy above N Hz to the whole, dB; "
            f"mono under {MONO_BELOW_DB:.0f}, a rate under {RATE_BELOW_DB:.0f}):")
        for line in effects:
            log(line)
    for stray in strays:
        log(f"  note: {stray} in {out_root} has no source; left alone")

    summary = {}
    for kind in ("pictures", "effects", "music", "maps", "other"):
        picked = [n for n in names if KINDS.get(os.path.splitext(n)[1].lower(), "other") == kind]
        if picked:
            summary[kind] = [sum(os.path.getsize(os.path.join(r, n)) for n in picked)
                             for r in (src_root, out_root)] + \
                            [gz([os.path.join(r, n) for n in picked]) for r in (src_root, out_root)]
    summary["total"] = [sum(v[i] for v in summary.values()) for i in range(2)] + \
                       [gz([os.path.join(r, n) for n in names]) for r in (src_root, out_root)]
    log("sizes: bytes before -> after, gzipped before -> after")
    for kind, (a, b, ga, gb) in summary.items():
        log(f"  {kind:<9} {a:>9} -> {b:>9}   {ga:>9} -> {gb:>9}")
    verdict = "within" if summary["total"][3] <= BUDGET else "OVER"
    log(f"  the packed data, gzipped, {summary['total'][3]} bytes: {verdict} its budget of "
        f"{BUDGET} ({time.monotonic() - start:.1f} s)")
    return summary


def main(argv):
    if len(argv) != 3 or argv[1].startswith("-"):
        print("usage: slim_data.py SRC OUT", file=sys.stderr)
        return 2
    src_root, out_root = os.path.normpath(argv[1]), os.path.normpath(argv[2])
    if not os.path.isdir(src_root):
        print(f"slim_data: {src_root} is not a folder", file=sys.stderr)
        return 2
    real_src, real_out = os.path.realpath(src_root), os.path.realpath(out_root)
    if real_out == real_src or real_out.startswith(real_src + os.sep):
        print("slim_data: OUT must lie outside SRC", file=sys.stderr)
        return 2
    missing = missing_tools()
    if missing:
        print(missing, file=sys.stderr)
        return 2
    try:
        slim(src_root, out_root)
    except (SlimError, OSError) as e:
        print(f"slim_data: failed: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env bash
# scripts/web-sdl.sh OUTDIR: builds SDL2, SDL2_image and SDL2_mixer for the browser with Debian's
# emscripten, from Debian's own source packages, without SDL's CMake or configure (their checks
# link every probe with emcc and take many minutes): each library's C files are compiled straight
# with emcc and archived with emar.
#
#   OUTDIR/lib/libSDL2.a, libSDL2_image.a, libSDL2_mixer.a
#   OUTDIR/include/SDL2/    SDL.h and friends (SDL_config.h is SDL's Emscripten config),
#                           SDL_image.h, SDL_mixer.h
#   OUTDIR/compile-flags.txt, OUTDIR/link-flags.txt
#                           the emcc flags a program built with these libraries needs, one a line
#   OUTDIR/src/             the unpacked source packages;  OUTDIR/obj/  the objects
#   OUTDIR/stamp            the versions the libraries were built from
#
# What goes in: SDL2 as SDL's own Emscripten build lists it (Emscripten video, audio, joystick,
# power, filesystem, locale and misc; unix timers; software and OpenGL ES 2 renderers; no threads;
# no shared-object loading). SDL2_image with PNG only, decoded by its built-in stb_image, and
# IMG_SavePNG through its built-in miniz. SDL2_mixer with WAV and MP3 only (dr_mp3), and its
# built-in WAV/AIFF/VOC chunk loaders. No other library (no libpng, zlib, vorbis, ...).
#
# Run again, it does nothing while the three archives and a stamp naming the same source package
# versions, emscripten version and script exist. Remove OUTDIR to take newer source packages.
# WEB_SDL_JOBS sets how many files compile at once (default 2).
set -euo pipefail

SCRIPT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=scripts/setup.sh
source "$SCRIPT_DIR/setup.sh"   # ensure_packages

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 OUTDIR   (for example build-web/sdl)" >&2
  exit 2
fi
mkdir -p "$1"
OUT="$(cd "$1" && pwd)"
JOBS="${WEB_SDL_JOBS:-2}"
SOURCE_PACKAGES=(libsdl2 libsdl2-image libsdl2-mixer)
LIBS=(SDL2 SDL2_image SDL2_mixer)

# Debian's emcc finds its acorn (a Node module of Debian's) only through NODE_PATH.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# What the stamp must say for the archives to be taken as they are: the versions of the unpacked
# source packages, of emscripten, and this script's own text (its flags and file lists).
wanted_stamp() {
  local package dsc
  for package in "${SOURCE_PACKAGES[@]}"; do
    dsc=("$OUT/src/${package}_"*.dsc)
    [ -f "${dsc[0]}" ] || return 1
    echo "$(sed -n 's/^Source: //p' "${dsc[0]}") $(sed -n 's/^Version: //p' "${dsc[0]}")"
  done
  echo "emscripten $(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || echo none)"
  echo "script $(sha256sum "${BASH_SOURCE[0]}" | cut -d' ' -f1)"
}

is_cached() {
  local lib stamp
  for lib in "${LIBS[@]}"; do
    [ -s "$OUT/lib/lib$lib.a" ] || return 1
  done
  [ -f "$OUT/stamp" ] || return 1
  stamp=$(wanted_stamp) || return 1
  [ "$stamp" = "$(cat "$OUT/stamp")" ]
}

if is_cached; then
  echo "web-sdl: up to date in $OUT ($(head -n 3 "$OUT/stamp" | tr '\n' ' '))"
  exit 0
fi

BUILD_START=$SECONDS
ensure_packages emscripten dpkg-dev xz-utils nodejs

# apt-get source needs deb-src entries. When the machine has none, one file adds a deb-src twin
# of every deb entry the machine already has (deb822 .sources files and one-line lists alike).
ensure_deb_src() {
  if apt-get source --print-uris -qq "${SOURCE_PACKAGES[@]}" >/dev/null 2>&1; then
    return 0
  fi
  if ! grep -rqsE '^[[:space:]]*(Types:.*deb-src|deb-src[[:space:]])' \
      /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; then
    local file tmp
    tmp=$(mktemp)
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -f "$file" ] || continue
      [ "$(basename "$file")" = web-sdl-src.sources ] && continue
      sed -e 's/^Types:.*/Types: deb-src/' "$file" >> "$tmp"
      echo >> "$tmp"
    done
    if [ -s "$tmp" ]; then
      echo "web-sdl: adding /etc/apt/sources.list.d/web-sdl-src.sources (deb-src)"
      as_root install -m 644 "$tmp" /etc/apt/sources.list.d/web-sdl-src.sources
    fi
    : > "$tmp"
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$file" ] || continue
      [ "$(basename "$file")" = web-sdl-src.list ] && continue
      sed -n -e 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$file" >> "$tmp"
    done
    if [ -s "$tmp" ]; then
      echo "web-sdl: adding /etc/apt/sources.list.d/web-sdl-src.list (deb-src)"
      as_root install -m 644 "$tmp" /etc/apt/sources.list.d/web-sdl-src.list
    fi
    rm -f "$tmp"
  fi
  # A repository without source indexes makes update complain; apt-get source below decides.
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq || true
}

fetch_sources() {
  ensure_deb_src
  rm -rf "$OUT/src"
  mkdir -p "$OUT/src"
  echo "web-sdl: apt-get source ${SOURCE_PACKAGES[*]}"
  # As root apt warns that it cannot drop to the _apt user for the download: harmless here.
  (cd "$OUT/src" || exit 1
   apt-get source -qq "${SOURCE_PACKAGES[@]}" 2>&1 \
     | grep -v -e 'unsandboxed as root' -e '^dpkg-source: info' || true)
  local package dsc
  for package in "${SOURCE_PACKAGES[@]}"; do
    dsc=("$OUT/src/${package}_"*.dsc)
    if [ ! -f "${dsc[0]}" ]; then
      echo "web-sdl: apt-get source $package failed" >&2
      exit 1
    fi
  done
}

# The unpacked tree of a source package: PACKAGE-UPSTREAMVERSION.
source_tree() {
  local package="$1" dsc version
  dsc=("$OUT/src/${package}_"*.dsc)
  version=$(sed -n 's/^Version: //p' "${dsc[0]}")
  version=${version#*:}
  version=${version%-*}
  [ -d "$OUT/src/$package-$version" ] || { echo "web-sdl: no $OUT/src/$package-$version" >&2; exit 1; }
  echo "$OUT/src/$package-$version"
}

# header_version FILE NAME: the value of "#define NAME value" in FILE.
header_version() {
  sed -n "s/^#define[[:space:]]\+$2[[:space:]]\+\([0-9]\+\).*/\1/p" "$1" | head -n 1
}

# compile_library NAME SRCDIR FLAGS... -- FILES...: compiles FILES (paths under SRCDIR) with emcc
# into OUT/obj/NAME, JOBS at a time, and archives them as OUT/lib/libNAME.a.
compile_library() {
  local name="$1" srcdir="$2"
  shift 2
  local flags=()
  while [ "$1" != -- ]; do flags+=("$1"); shift; done
  shift
  local files=("$@") objdir="$OUT/obj/$name" log="$OUT/log/$name.log" start=$SECONDS
  rm -rf "$objdir" "$OUT/lib/lib$name.a"
  mkdir -p "$objdir" "$OUT/log" "$OUT/lib"
  : > "$log"
  # Objects are named by their path under SRCDIR, since several directories hold files of the
  # same name.
  printf '%s\n' "${files[@]}" > "$objdir/files.txt"
  # shellcheck disable=SC2016 # the inner sh expands them
  if ! (cd "$srcdir" && xargs -P "$JOBS" -I{} sh -c '
          f="$1"; shift; o="$1"; shift
          emcc "$@" -c "$f" -o "$o/$(echo "${f%.c}" | tr / _).o" >"$o/$(echo "${f%.c}" | tr / _).log" 2>&1 \
            || { echo "failed: $f" >"$o/$(echo "${f%.c}" | tr / _).failed"; exit 1; }
        ' sh {} "$objdir" "${flags[@]}" < "$objdir/files.txt"); then
    cat "$objdir"/*.log >> "$log" 2>/dev/null || true
    echo "web-sdl: compiling $name failed:" >&2
    for failed in "$objdir"/*.failed; do
      [ -f "$failed" ] || continue
      cat "$failed" >&2
      tail -n 30 "${failed%.failed}.log" >&2
    done
    exit 1
  fi
  cat "$objdir"/*.log >> "$log"
  rm -f "$objdir"/*.log
  (cd "$objdir" && emar rcs "$OUT/lib/lib$name.a" ./*.o)
  local warnings
  warnings=$(grep -c 'warning:' "$log" || true)
  printf 'web-sdl: %-10s %3d files in %3ds (%s warnings, see %s)\n' \
    "$name" "${#files[@]}" "$((SECONDS - start))" "$warnings" "${log#"$OUT"/}"
}

fetch_sources
SDL_SRC=$(source_tree libsdl2)
IMAGE_SRC=$(source_tree libsdl2-image)
MIXER_SRC=$(source_tree libsdl2-mixer)
rm -f "$OUT/stamp"

# Headers. SDL's include/SDL_config.h only picks a platform's config by the compiler's macros; the
# installed one is SDL's Emscripten config itself, with shared-object loading off (no dlopen in
# this build, as SDL's CMake sets it for Emscripten) and without OpenGL ES: the page draws with
# SDL's software renderer onto a 2D canvas, so WebGL, EGL and their JavaScript would only make
# the download larger. Programs see what the library was built with. The source tree's
# SDL_config.h is never used: USING_GENERATED_CONFIG_H makes it an error.
INC="$OUT/include/SDL2"
rm -rf "$OUT/include"
mkdir -p "$INC"
for header in "$SDL_SRC"/include/*.h; do
  case "$(basename "$header")" in
    SDL_config*.h | SDL_test*.h) ;;
    *) cp "$header" "$INC/" ;;
  esac
done
grep -q '^#define SDL_LOADSO_DLOPEN 1' "$SDL_SRC/include/SDL_config_emscripten.h" || {
  echo "web-sdl: SDL_config_emscripten.h has no SDL_LOADSO_DLOPEN line to replace" >&2
  exit 1
}
{
  echo "/* SDL's include/SDL_config_emscripten.h, as scripts/web-sdl.sh built SDL: loadso dummy, no OpenGL ES. */"
  sed -e 's|^#define SDL_LOADSO_DLOPEN 1|#define SDL_LOADSO_DUMMY 1|' \
    -e 's#^\#define \(SDL_VIDEO_RENDER_OGL_ES2\|SDL_VIDEO_OPENGL_ES2\|SDL_VIDEO_OPENGL_EGL\) 1#/* \#undef \1 */#' \
    "$SDL_SRC/include/SDL_config_emscripten.h"
} > "$INC/SDL_config.h"
if grep -q '^#define SDL_VIDEO_\(RENDER_OGL_ES2\|OPENGL_ES2\|OPENGL_EGL\) 1' "$INC/SDL_config.h"; then
  echo "web-sdl: OpenGL ES is still on in $INC/SDL_config.h" >&2
  exit 1
fi
cp "$IMAGE_SRC/SDL_image.h" "$INC/"
cp "$MIXER_SRC/include/SDL_mixer.h" "$INC/"

# Optimised for size, as the page is downloaded; without the run-length-encoded and YUV surfaces,
# which the game never makes.
COMMON_FLAGS=(-Os -DNDEBUG -fno-strict-aliasing -Wno-warn-absolute-paths -DSDL_HAVE_RLE=0
  -DSDL_HAVE_YUV=0 -I"$INC")

# SDL2: the files SDL's CMakeLists.txt lists for Emscripten, with the features
# SDL_config_emscripten.h turns on; the generic directories' files of other platforms (the
# Direct3D, PSP, Vita renderers, ...) compile to nothing under that config.
SDL_FILES=()
cd "$SDL_SRC"
for dir in src src/atomic src/audio src/cpuinfo src/dynapi src/events src/file src/joystick \
    src/haptic src/hidapi src/libm src/locale src/misc src/power src/render src/render/* \
    src/sensor src/stdlib src/thread src/timer src/video src/video/yuv2rgb \
    src/audio/dummy src/audio/disk src/audio/emscripten src/misc/emscripten \
    src/filesystem/emscripten src/joystick/emscripten src/joystick/virtual src/power/emscripten \
    src/locale/emscripten src/timer/unix src/video/emscripten src/video/dummy \
    src/video/offscreen src/haptic/dummy src/sensor/dummy src/loadso/dummy src/thread/generic; do
  [ -d "$dir" ] || continue
  for file in "$dir"/*.c; do
    [ -f "$file" ] && SDL_FILES+=("$file")
  done
done
cd - >/dev/null
compile_library SDL2 "$SDL_SRC" "${COMMON_FLAGS[@]}" -DUSING_GENERATED_CONFIG_H \
  -idirafter "$SDL_SRC/src/video/khronos" -- "${SDL_FILES[@]}"

# SDL2_image: every IMG_*.c (IMG.c asks each for its format; the ones not turned on answer
# "not mine"), with PNG alone turned on and decoded by stb_image; IMG_SavePNG through miniz.
IMAGE_FILES=()
for file in "$IMAGE_SRC"/IMG*.c; do IMAGE_FILES+=("$(basename "$file")"); done
compile_library SDL2_image "$IMAGE_SRC" "${COMMON_FLAGS[@]}" -DBUILD_SDL \
  -DSDL_BUILD_MAJOR_VERSION="$(header_version "$IMAGE_SRC/SDL_image.h" SDL_IMAGE_MAJOR_VERSION)" \
  -DSDL_BUILD_MINOR_VERSION="$(header_version "$IMAGE_SRC/SDL_image.h" SDL_IMAGE_MINOR_VERSION)" \
  -DSDL_BUILD_MICRO_VERSION="$(header_version "$IMAGE_SRC/SDL_image.h" SDL_IMAGE_PATCHLEVEL)" \
  -DUSE_STBIMAGE -DLOAD_PNG -DSDL_IMAGE_SAVE_PNG=1 -DSDL_IMAGE_SAVE_JPG=0 \
  -- "${IMAGE_FILES[@]}"

# SDL2_mixer: the core, the WAV/AIFF/VOC chunk loaders Mix_LoadWAV_RW calls, and the WAV and
# dr_mp3 music decoders (Mix_LoadWAV decodes an MP3 through the latter).
MIXER_FILES=(src/mixer.c src/music.c src/utils.c src/effect_position.c
  src/effect_stereoreverse.c src/effects_internal.c src/codecs/load_aiff.c src/codecs/load_voc.c
  src/codecs/music_wav.c src/codecs/music_drmp3.c src/codecs/mp3utils.c)
compile_library SDL2_mixer "$MIXER_SRC" "${COMMON_FLAGS[@]}" -DBUILD_SDL \
  -DSDL_BUILD_MAJOR_VERSION="$(header_version "$MIXER_SRC/include/SDL_mixer.h" SDL_MIXER_MAJOR_VERSION)" \
  -DSDL_BUILD_MINOR_VERSION="$(header_version "$MIXER_SRC/include/SDL_mixer.h" SDL_MIXER_MINOR_VERSION)" \
  -DSDL_BUILD_MICRO_VERSION="$(header_version "$MIXER_SRC/include/SDL_mixer.h" SDL_MIXER_PATCHLEVEL)" \
  -I"$MIXER_SRC/include" -I"$MIXER_SRC/src" -I"$MIXER_SRC/src/codecs" \
  -DMUSIC_WAV -DMUSIC_MP3_DRMP3 \
  -- "${MIXER_FILES[@]}"

# The flags a program needs, one a line. Both include directories: the game includes
# <SDL2/SDL.h>, SDL_image.h and SDL_mixer.h include "SDL.h". They come before emcc's own SDL 1
# headers. -sUSE_SDL=0 keeps emcc's SDL 1 JavaScript out (it is on by default); the archives go
# by path, since -lSDL2 or -lSDL2_mixer would switch emcc's network-fetched ports back on.
printf '%s\n' "-I$OUT/include/SDL2" "-I$OUT/include" -sUSE_SDL=0 > "$OUT/compile-flags.txt"
# shellcheck disable=SC2016 # the $ names JavaScript library functions
printf '%s\n' -sUSE_SDL=0 "$OUT/lib/libSDL2_mixer.a" "$OUT/lib/libSDL2_image.a" \
  "$OUT/lib/libSDL2.a" '-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall' \
  > "$OUT/link-flags.txt"

wanted_stamp > "$OUT/stamp"
echo "web-sdl: done in $OUT in $((SECONDS - BUILD_START))s"

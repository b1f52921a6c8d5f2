#!/usr/bin/env bash
# Installs the game into a temporary prefix, checks the tree, and starts the installed launcher
# the way a new player would: their folder is made and linked, their own files are kept, the
# button map written by the installed pokotan-config is the one the game uses.
#   install_test.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/pokotan-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

# --- The tree ---------------------------------------------------------------------------
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
for program in bin/pokotan bin/pokotan-config libexec/pokotan/pokotan libexec/pokotan/pokotan-sim \
               libexec/pokotan/pokotan-config; do
    check "$program is an installed program" test -x "$prefix/$program"
done
for part in gazo oto csv; do
    check "share/pokotan/$part holds every file of data/$part" \
        diff -r "$source_dir/data/$part" "$prefix/share/pokotan/$part"
done
check "the icon beside the data" cmp -s "$source_dir/data/icon.png" "$prefix/share/pokotan/icon.png"
check "the icon in the theme" \
    cmp -s "$source_dir/data/icon.png" "$prefix/share/icons/hicolor/128x128/apps/pokotan.png"
desktop="$prefix/share/applications/pokotan.desktop"
check "the menu entry starts the installed launcher" grep -qx "Exec=\"$prefix/bin/pokotan\"" "$desktop"
check "the menu entry names the icon" grep -qx "Icon=pokotan" "$desktop"
if command -v desktop-file-validate >/dev/null; then
    check "the menu entry is valid" desktop-file-validate "$desktop"
else
    fail "desktop-file-validate is missing (Debian package desktop-file-utils)"
fi

# --- A player's first start, headless -------------------------------------------------
home="$work/home"
mkdir -p "$home"
player="$home/.local/share/pokotan"
run() {  # run NAME FRAMES INPUT: the installed launcher without a window, as that player
    printf '%b' "$3" >"$work/$1.input"
    env -u XDG_DATA_HOME HOME="$home" POKOTAN_HEADLESS=1 "$prefix/bin/pokotan" --frames "$2" \
        --no-draw --input "$work/$1.input" --trace "$work/$1.trace" 2>"$work/$1.errors"
}
# Whether the title shows its main menu (rather than the press-start sign) in that frame.
in_menu() { sed -n "${2}p" "$work/$1.trace" | grep -q '"name":"title"[^}]*"graph":"menu:'; }

check "the launcher starts the game" run first 30 '10 tap Z\n'
for part in gazo oto csv icon.png; do
    check "the player's folder links the installed $part" \
        test "$(readlink "$player/$part")" = "$prefix/share/pokotan/$part"
done
check "every picture, sound and map was found" bash -c "! grep -q 'cannot load' '$work/first.trace'"
check "Z decides on the title" in_menu first 12

# The player's own button map and records.
check "pokotan-config runs in the player's folder" \
    env -u XDG_DATA_HOME HOME="$home" "$prefix/bin/pokotan-config" set decide key SPACE >/dev/null
check "the button map is written there" test "$(stat -c %s "$player/configsave.dat")" = 64
printf 'RECORDS-OF-A-PLAYER!' >"$player/datasave.dat"
cp "$player/configsave.dat" "$work/configsave.before"
check "the launcher starts the game again" run remapped 30 '10 tap Z\n20 tap key:57\n'
in_menu remapped 12 && fail "Z no longer decides"
check "SPACE decides" in_menu remapped 22
check "the records are kept" test "$(cat "$player/datasave.dat")" = "RECORDS-OF-A-PLAYER!"
check "the button map is kept" cmp -s "$work/configsave.before" "$player/configsave.dat"

# A reinstall elsewhere moves the links; a folder the player made in their place is kept.
rm "$player/csv"
mkdir "$player/csv"
cp "$source_dir"/data/csv/* "$player/csv/"
cmake --install "$build" --prefix "$work/moved" >/dev/null
check "the moved launcher starts the game" \
    env -u XDG_DATA_HOME HOME="$home" POKOTAN_HEADLESS=1 "$work/moved/bin/pokotan" --frames 2 --no-draw
check "the links follow the new install" test "$(readlink "$player/gazo")" = "$work/moved/share/pokotan/gazo"
check "the player's own csv/ is kept" test ! -L "$player/csv"

# XDG_DATA_HOME, when set, holds the folder instead.
check "the launcher honours XDG_DATA_HOME" \
    env HOME="$home" XDG_DATA_HOME="$work/xdg" POKOTAN_HEADLESS=1 "$prefix/bin/pokotan" --frames 2 --no-draw
check "the folder is made under XDG_DATA_HOME" test -L "$work/xdg/pokotan/oto"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "install: every check passed"

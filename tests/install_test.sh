#!/usr/bin/env bash
# Installs the game into a temporary prefix, checks the tree, and starts the installed launcher
# the way a new player would: their folder is made and linked, their own files are kept, the
# button map written by the installed pokotan-config is the one the game uses. The prefix holds a
# space and characters that a menu entry must quote (" $ `), as a folder name may; a prefix with
# a % or a \, which GNOME's menus or cmake --install cannot take, is refused before anything is
# installed.
#   install_test.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/pokotan-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix="$work/the game's \"own\" \$HOME \`here\`"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

# WIDTHxHEIGHT of a PNG file, from its signature and header; fails for anything else.
png_size() {
    [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = 89504e470d0a1a0a ] || return 1
    [ "$(od -An -c -j12 -N4 "$1" | tr -d ' \n')" = IHDR ] || return 1
    local width height
    read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$1")
    echo "${width}x${height}"
}

# The command line a menu runs for the Exec key of the desktop entry FILE, each argument followed
# by a NUL, read by the rules of the Desktop Entry format: the key file's string escapes are undone,
# then the quoting (inside double quotes only \" \` \$ and \\ are escapes; outside them the
# reserved characters may not appear), and %% is a %. Prints nothing, and says why, if the line
# breaks a rule or asks for a field code (%f and the like: the game takes no files).
exec_arguments() {
    python3 - "$1" <<'EOF'
import sys

def broken(why):
    sys.exit(f"{sys.argv[1]}: {why}")

def string_value(raw):
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    out, i = [], 0
    while i < len(raw):
        if raw[i] == "\\":
            if raw[i + 1:i + 2] not in escapes:
                broken(f"\\{raw[i + 1:i + 2]} is no key file escape")
            out.append(escapes[raw[i + 1]])
            i += 2
        else:
            out.append(raw[i])
            i += 1
    return "".join(out)

def arguments(line):
    args, i = [], 0
    while i < len(line):
        if line[i] == " ":
            i += 1
            continue
        arg = []
        if line[i] == '"':
            i += 1
            while True:
                if i == len(line):
                    broken("a quote is not closed")
                c = line[i]
                if c == '"':
                    i += 1
                    break
                if c == "\\":
                    if line[i + 1:i + 2] not in ('"', "`", "$", "\\"):
                        broken(f"\\{line[i + 1:i + 2]} inside quotes")
                    arg.append(line[i + 1])
                    i += 2
                elif c in "`$":
                    broken(f"{c} unescaped inside quotes")
                elif c == "%":
                    if line[i + 1:i + 2] != "%":
                        broken(f"field code %{line[i + 1:i + 2]} inside quotes")
                    arg.append("%")
                    i += 2
                else:
                    arg.append(c)
                    i += 1
            if i < len(line) and line[i] != " ":
                broken("a quoted argument runs on after its closing quote")
        else:
            while i < len(line) and line[i] != " ":
                c = line[i]
                if c in "\t\n\"'\\><~|&;$*?#()`":
                    broken(f"{c!r} outside quotes")
                if c == "%":
                    if line[i + 1:i + 2] != "%":
                        broken(f"field code %{line[i + 1:i + 2]}")
                    i += 1
                arg.append(c)
                i += 1
        args.append("".join(arg))
    return args

group, execs = None, []
with open(sys.argv[1], encoding="utf-8") as entry:
    for line in entry.read().splitlines():
        if line.startswith("["):
            group = line
        elif group == "[Desktop Entry]" and "=" in line:
            key, value = line.split("=", 1)
            if key.strip() == "Exec":
                execs.append(value.lstrip(" "))
if len(execs) != 1:
    broken(f"{len(execs)} Exec keys in [Desktop Entry]")
args = arguments(string_value(execs[0]))
if not args:
    broken("Exec is empty")
sys.stdout.write("".join(arg + "\0" for arg in args))
EOF
}

# Whether the desktop entry FILE is valid and runs exactly PATH, without arguments.
runs_exactly() {
    local argv
    desktop-file-validate "$1" || return 1
    mapfile -d '' -t argv < <(exec_arguments "$1")
    if [ "${#argv[@]}" -ne 1 ] || [ "${argv[0]}" != "$2" ]; then
        printf 'Exec runs:'; printf ' [%s]' "${argv[@]}"; echo
        return 1
    fi
}

# --- The tree ---------------------------------------------------------------------------
# shellcheck disable=SC1003  # the backslash as it is
for refused in "$work/100% own" "$work/a\\b"; do
    if cmake --install "$build" --prefix "$refused" >"$work/refused.log" 2>&1; then
        fail "an install into '$refused' is not refused"
    else
        check "an install into '$refused' says why" grep -q "menu entry" "$work/refused.log"
    fi
    check "nothing is installed into '$refused'" test ! -e "$refused"
done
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
check "the window icon is the theme's 128 x 128 one" \
    cmp -s "$source_dir/data/icon.png" "$source_dir/data/icons/pokotan-128.png"
# The theme's sizes: a menu wants 48 x 48 at least, and picks a larger one where it draws larger.
for size in 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/pokotan.png"
    check "the ${size}x${size} icon in the theme is the drawn one" \
        cmp -s "$source_dir/data/icons/pokotan-$size.png" "$icon"
    check "the ${size}x${size} icon is a PNG of that size" test "$(png_size "$icon")" = "${size}x${size}"
done

# --- The menu entry ------------------------------------------------------------------------
app_id=io.github.pokotan.pokotan_run
desktop="$prefix/share/applications/$app_id.desktop"
check "the menu entry names the icon" grep -qx "Icon=pokotan" "$desktop"
if command -v desktop-file-validate >/dev/null; then
    check "the menu entry is valid and runs the installed launcher, quoted" \
        runs_exactly "$desktop" "$prefix/bin/pokotan"
    mapfile -d '' -t menu_command < <(exec_arguments "$desktop")
    check "the menu entry's command starts the game" \
        env -u XDG_DATA_HOME HOME="$work/menu-home" POKOTAN_HEADLESS=1 "${menu_command[0]:-}" \
        --frames 2 --no-draw
    # The characters cmake --install cannot take in a prefix (a \ becomes a /), written by the
    # entry's own writer.
    # shellcheck disable=SC1003,SC2016  # every character as it is
    odd='/opt/a\b `c` "d" $e %f;g\'
    cmake -DPOKOTAN_DESKTOP_IN="$source_dir/packaging/pokotan.desktop.in" -DPOKOTAN_LAUNCHER="$odd" \
        -DPOKOTAN_DESKTOP_OUT="$work/odd.desktop" -P "$source_dir/packaging/pokotan-desktop.cmake" \
        >/dev/null
    check "a launcher path with \\ and \` is quoted too" runs_exactly "$work/odd.desktop" "$odd"
else
    fail "desktop-file-validate is missing (Debian package desktop-file-utils)"
fi

# --- What software centres read ------------------------------------------------------------
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
if command -v appstreamcli >/dev/null; then
    valid_metainfo() {
        appstreamcli validate --no-net --strict "$1" >"$work/appstream.log" || { cat "$work/appstream.log"; return 1; }
    }
    check "the metainfo is valid" valid_metainfo "$metainfo"
else
    fail "appstreamcli is missing (Debian package appstream)"
fi
check "the metainfo launches the installed menu entry" \
    grep -qx "  <launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"
check "the metainfo's id is the menu entry's" grep -qx "  <id>$app_id</id>" "$metainfo"
# The entry of an earlier install, named pokotan.desktop, goes so that the menu lists the game
# once; another program's entry of that name stays.
for case in 'Pokotan Run|goes' 'Another Game|stays'; do
    IFS='|' read -r name want <<<"$case"
    old="$work/old-entry/share/applications/pokotan.desktop"
    mkdir -p "${old%/*}"
    printf '[Desktop Entry]\nType=Application\nName=%s\nExec=true\n' "$name" >"$old"
    cmake --install "$build" --prefix "$work/old-entry" >/dev/null
    if [ "$want" = goes ]; then
        check "an old pokotan.desktop named $name goes" test ! -e "$old"
    else
        check "an old pokotan.desktop named $name stays" grep -qx "Name=$name" "$old"
    fi
done

# --- A player's first start, headless -------------------------------------------------
home="$work/home"
mkdir -p "$home"
player="$home/.local/share/pokotan"
player_settings="$home/.config/pokotan"
run() {  # run NAME FRAMES INPUT: the installed launcher without a window, as that player
    printf '%b' "$3" >"$work/$1.input"
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" POKOTAN_HEADLESS=1 "$prefix/bin/pokotan" --frames "$2" \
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

# The player's own button map, in their settings folder, and records.
check "pokotan-config runs for the player" \
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" "$prefix/bin/pokotan-config" set decide key SPACE >/dev/null
check "the button map is written in ~/.config/pokotan" \
    test "$(stat -c %s "$player_settings/configsave.dat")" = 64
check "no button map is written beside the records" test ! -e "$player/configsave.dat"
printf 'RECORDS-OF-A-PLAYER!' >"$player/datasave.dat"
cp "$player_settings/configsave.dat" "$work/configsave.before"
check "the launcher starts the game again" run remapped 30 '10 tap Z\n20 tap key:57\n'
in_menu remapped 12 && fail "Z no longer decides"
check "SPACE decides" in_menu remapped 22
check "the records are kept" test "$(cat "$player/datasave.dat")" = "RECORDS-OF-A-PLAYER!"
check "the button map is kept" cmp -s "$work/configsave.before" "$player_settings/configsave.dat"

# A reinstall elsewhere moves the links; a folder the player made in their place is kept.
rm "$player/csv"
mkdir "$player/csv"
cp "$source_dir"/data/csv/* "$player/csv/"
cmake --install "$build" --prefix "$work/moved" >/dev/null
check "the moved launcher starts the game" \
    env -u XDG_DATA_HOME HOME="$home" POKOTAN_HEADLESS=1 "$work/moved/bin/pokotan" --frames 2 --no-draw
check "the links follow the new install" test "$(readlink "$player/gazo")" = "$work/moved/share/pokotan/gazo"
check "the player's own csv/ is kept" test ! -L "$player/csv"

# XDG_DATA_HOME, when set, holds the folder instead; an empty or relative one is ignored.
check "the launcher honours XDG_DATA_HOME" \
    env HOME="$home" XDG_DATA_HOME="$work/xdg" POKOTAN_HEADLESS=1 "$prefix/bin/pokotan" --frames 2 --no-draw
check "the folder is made under XDG_DATA_HOME" test -L "$work/xdg/pokotan/oto"
in_folder() { (cd "$1" && shift && "$@"); }
xdg_case=0
for xdg in '' rel/dir; do
    case_home="$work/home-xdg-$((++xdg_case))"
    mkdir -p "$case_home" "$work/here-$xdg_case"
    check "XDG_DATA_HOME='$xdg': the launcher starts the game" \
        in_folder "$work/here-$xdg_case" env HOME="$case_home" XDG_DATA_HOME="$xdg" POKOTAN_HEADLESS=1 \
        "$prefix/bin/pokotan" --frames 2 --no-draw
    check "XDG_DATA_HOME='$xdg': the folder is made in ~/.local/share" \
        test -L "$case_home/.local/share/pokotan/oto"
    check "XDG_DATA_HOME='$xdg': nothing is made in the current folder" \
        test -z "$(ls -A "$work/here-$xdg_case")"
done

# An earlier install kept the settings and the button map beside the records: the first start
# moves them into the settings folder, $XDG_CONFIG_HOME/pokotan when that is an absolute path,
# and the records stay.
earlier="$work/earlier-home"
mkdir -p "$earlier/.local/share/pokotan"
cp "$work/configsave.before" "$earlier/.local/share/pokotan/configsave.dat"
printf 'music 3\n' >"$earlier/.local/share/pokotan/settings.txt"
printf 'RECORDS-OF-A-PLAYER!' >"$earlier/.local/share/pokotan/datasave.dat"
check "the launcher starts the game after an earlier install" \
    env -u XDG_DATA_HOME HOME="$earlier" XDG_CONFIG_HOME="$work/xdg-config" POKOTAN_HEADLESS=1 \
    "$prefix/bin/pokotan" --frames 2 --no-draw 2>"$work/earlier.errors"
check "the earlier button map is moved into XDG_CONFIG_HOME" \
    cmp -s "$work/configsave.before" "$work/xdg-config/pokotan/configsave.dat"
check "the earlier settings are moved into XDG_CONFIG_HOME" \
    test "$(cat "$work/xdg-config/pokotan/settings.txt")" = "music 3"
for name in configsave.dat settings.txt; do
    check "the earlier $name is gone from the records' folder" \
        test ! -e "$earlier/.local/share/pokotan/$name"
done
check "the records stay in the records' folder" \
    test "$(cat "$earlier/.local/share/pokotan/datasave.dat")" = "RECORDS-OF-A-PLAYER!"
check "the move is said" grep -q "moved .*settings.txt to $work/xdg-config/pokotan/" "$work/earlier.errors"

# --- Arguments: the game program as it is, without the player's folder ---------------------
fresh="$work/fresh-home"
mkdir -p "$fresh"
# ARGUMENT|EXIT|A LINE ON STANDARD OUTPUT (a regex; empty: nothing there)|LINES ON STANDARD ERROR
for case in '--help|0|^Usage:|0' \
            '--version|0|^pokotan [0-9]+(\.[0-9]+)+$|0' \
            '--bogus|2||1'; do
    IFS='|' read -r argument want_exit out_line err_lines <<<"$case"
    env -u XDG_DATA_HOME -u POKOTAN_HEADLESS HOME="$fresh" "$prefix/bin/pokotan" "$argument" \
        >"$work/arguments.out" 2>"$work/arguments.err"
    status=$?
    check "pokotan $argument exits $want_exit (it did $status)" test "$status" = "$want_exit"
    if [ -z "$out_line" ]; then
        check "pokotan $argument prints nothing on standard output" test ! -s "$work/arguments.out"
    else
        check "pokotan $argument prints a line matching $out_line" grep -Eq "$out_line" "$work/arguments.out"
    fi
    check "pokotan $argument prints $err_lines line(s) on standard error" \
        test "$(grep -c '' "$work/arguments.err")" = "$err_lines"
    check "pokotan $argument makes no player's folder" test -z "$(ls -A "$fresh")"
done
# --replay FILE: the file is found from the folder the command is given in, or else in the
# player's folder, and is read before any window opens: a damaged one is refused with the reason.
replays="$work/replay-home"
mkdir -p "$replays/.local/share/pokotan" "$work/replay-here"
printf 'PKRP damaged' >"$work/replay-here/given.replay"
printf 'PKRP damaged' >"$replays/.local/share/pokotan/best-short.replay"
for name in given.replay best-short.replay; do
    (cd "$work/replay-here" && env -u XDG_DATA_HOME -u POKOTAN_HEADLESS HOME="$replays" \
        "$prefix/bin/pokotan" --replay "$name" >/dev/null 2>"$work/replay.err")
    status=$?
    check "pokotan --replay $name refuses the damaged file (exit $status)" test "$status" = 1
    check "pokotan --replay $name says why" grep -q "^pokotan: cannot play .*$name: it is a replay of format 32" \
        "$work/replay.err"
done

# The folder is made for pokotan-config with arguments, and for the game started without any
# (which, without a display, says so after finding its data, and ends).
check "pokotan-config with arguments works for a new player" \
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$fresh" "$prefix/bin/pokotan-config" set decide key SPACE >/dev/null
check "the button map is written in the new player's settings folder" \
    test -s "$fresh/.config/pokotan/configsave.dat"
bare="$work/bare-home"
mkdir -p "$bare" "$work/runtime"
env -u XDG_DATA_HOME -u POKOTAN_HEADLESS -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$work/runtime" HOME="$bare" \
    timeout 20 "$prefix/bin/pokotan" >/dev/null 2>"$work/bare.err"
status=$?
check "pokotan without arguments ends without a display (it did $status)" \
    test "$status" != 0 -a "$status" != 124
check "pokotan without arguments starts the game in the player's folder" \
    grep -q "no display found" "$work/bare.err"
for part in gazo oto csv icon.png; do
    check "pokotan without arguments links $part in the player's folder" \
        test "$(readlink "$bare/.local/share/pokotan/$part")" = "$prefix/share/pokotan/$part"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "install: every check passed"

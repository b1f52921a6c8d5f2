#!/usr/bin/env bash
# The Debian package as a new player meets it: lintian first; then a fresh, minimal Debian 12
# (mmdebstrap's minbase, with GLib's `gio` to play the desktop's menu and a user, player) gets
# `apt-get install ./pokotan_*.deb`, its libraries from Debian's mirror; the installed menu entry
# is started through GLib as a desktop's menu starts it and must run the game; the player plays
# the installed game headless and changes a button; then the package is purged, with what apt
# brought for it, and the system must be as it was before.
#   tests/package_test.sh [DEB]    (without DEB, scripts/package makes it)
# It needs root for mmdebstrap and chroot (sudo otherwise) and Debian's mirror: mmdebstrap's own,
# or POKOTAN_DEBIAN_MIRROR (a mirror's address, or a sources file).
source_dir=$(cd "$(dirname "$0")/.." && pwd)
source "$source_dir/scripts/setup.sh"
set +e
ensure_packages mmdebstrap lintian desktop-file-utils appstream || exit 1
mirror=()
[ -n "${POKOTAN_DEBIAN_MIRROR:-}" ] && mirror=("$POKOTAN_DEBIAN_MIRROR")
root=()
[ "$(id -u)" -ne 0 ] && root=(sudo)
work=$(mktemp -d /tmp/pokotan-package-XXXXXX)
system="$work/debian12"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }
phase() { echo "package: $* (at ${SECONDS}s)"; }

# The processes whose root is the test's system (a game the menu started), by id.
games_in_system() {
    # shellcheck disable=SC2016  # expanded by that shell
    "${root[@]}" sh -c 'for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$1" ] && echo "${p#/proc/}"; done' sh "$system"
}
cleanup() {
    local game
    for game in $(games_in_system); do "${root[@]}" kill -KILL "$game"; done
    # mmdebstrap takes its mounts away; were one left, rm stays on this file system.
    "${root[@]}" rm -rf --one-file-system "$work"
}
trap cleanup EXIT

in_system() {
    "${root[@]}" chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
as_player() {  # as_player [VARIABLE=VALUE...] COMMAND...: in the player's login environment
    "${root[@]}" chroot --userspec=player:player "$system" env -i HOME=/home/player USER=player \
        LOGNAME=player LC_ALL=C.UTF-8 "$@"
}
# Every file, folder and link of the system, but the package manager's own records and caches,
# the logs, the scratch folders and the player's home.
snapshot() {
    "${root[@]}" find "$system" -xdev \( -path "$system/proc" -o -path "$system/sys" \
        -o -path "$system/dev" -o -path "$system/run" -o -path "$system/tmp" \
        -o -path "$system/var/lib/apt" -o -path "$system/var/lib/dpkg" -o -path "$system/var/cache" \
        -o -path "$system/var/log" -o -path "$system/home" \) -prune -o -printf '%y %P\n' |
        LC_ALL=C sort >"$1"
}

# --- The package ---------------------------------------------------------------------------
if [ $# -ge 1 ]; then
    deb=$(realpath "$1")
else
    phase "making the package"
    "$source_dir/scripts/package" >"$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }
    deb=$(tail -1 "$work/package.log")
fi
phase "lintian"
check "lintian finds no error or warning" lintian --fail-on error,warning "$deb"

# --- A fresh Debian 12 --------------------------------------------------------------------
phase "making a fresh Debian 12"
# shellcheck disable=SC2016  # "$1" is the hook's: the new system's folder
"${root[@]}" mmdebstrap --quiet --variant=minbase --mode=root --include=libglib2.0-bin \
    --skip=cleanup/apt/lists --customize-hook='chroot "$1" useradd --create-home player' \
    bookworm "$system" "${mirror[@]}" || { echo "FAIL: mmdebstrap could not make the system"; exit 1; }
snapshot "$work/before"

phase "apt-get install ./$(basename "$deb")"
"${root[@]}" cp "$deb" "$system/tmp/"
if ! in_system apt-get install -y "/tmp/$(basename "$deb")" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: apt-get cannot install the package"
    exit 1
fi
in_system dpkg-query -L pokotan >"$work/owned"
# shellcheck disable=SC2016  # dpkg-query's format
check "the package is installed" \
    test "$(in_system dpkg-query -W -f='${Status}' pokotan)" = "install ok installed"

# --- The menu entry, through GLib ----------------------------------------------------------
mapfile -t entries < <(grep -x '/usr/share/applications/[^/]*\.desktop' "$work/owned")
mapfile -t metainfos < <(grep -x '/usr/share/metainfo/[^/]*\.metainfo\.xml' "$work/owned")
check "the package has one menu entry (it has ${#entries[@]})" test "${#entries[@]}" = 1
check "the package has one metainfo (it has ${#metainfos[@]})" test "${#metainfos[@]}" = 1
entry=${entries[0]:-none}
check "the installed menu entry is valid" desktop-file-validate "$system$entry"
check "the installed metainfo is valid" \
    appstreamcli validate --no-net --strict "$system${metainfos[0]:-none}" >/dev/null

phase "the menu starts the game"
as_player SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy gio launch "$entry" >"$work/menu.log" 2>&1
check "gio launches the menu entry" test $? = 0
game=
for _ in $(seq 100); do
    game=$(games_in_system | head -1)
    [ -n "$game" ] && grep -q 'pacing:' "$work/menu.log" && break
    sleep 0.2
done
if [ -z "$game" ]; then
    fail "the menu entry starts no game"
else
    check "the game it starts is the installed one" \
        test "$("${root[@]}" readlink "/proc/$game/exe")" = "$system/usr/libexec/pokotan/pokotan"
    check "the game runs its frames (it says how it paces them)" grep -q 'pacing:' "$work/menu.log"
    sleep 2
    check "the game is still running 2 s later" "${root[@]}" kill -0 "$game"
    "${root[@]}" kill -TERM "$game"
    for _ in $(seq 50); do [ -z "$(games_in_system)" ] && break; sleep 0.2; done
    check "the game ends when asked to" test -z "$(games_in_system)"
    check "the game found every picture and sound" bash -c "! grep -q 'cannot load' '$work/menu.log'"
fi
player_folder="$system/home/player/.local/share/pokotan"
for part in gazo oto csv icon.png; do
    check "the player's folder links the installed $part" \
        test "$("${root[@]}" readlink "$player_folder/$part")" = "/usr/share/pokotan/$part"
done

# --- The player plays, headless -----------------------------------------------------------
phase "the player plays"
exec_line=$(sed -n 's/^Exec=//p' "$system$entry")
launcher=
if [[ $exec_line =~ ^\"(/[^\"\\\`\$%]*)\"$ ]]; then
    launcher=${BASH_REMATCH[1]}
else
    fail "the menu entry's Exec is not one quoted path: $exec_line"
fi
check "the menu entry runs a program of the package" grep -qx "$launcher" "$work/owned"
printf '10 tap Z\n' | "${root[@]}" tee "$system/tmp/input" >/dev/null
as_player POKOTAN_HEADLESS=1 "$launcher" --frames 30 --no-draw --input /tmp/input \
    --trace /tmp/trace 2>"$work/play.errors"
check "the installed game plays 30 frames headless" test $? = 0
check "it traced 30 frames" test "$(grep -c '' "$system/tmp/trace")" = 30
check "Z decides on the title" bash -c "sed -n 12p '$system/tmp/trace' | grep -q '\"name\":\"title\"[^}]*\"graph\":\"menu:'"
check "every picture, sound and map was found" \
    bash -c "test -s '$system/tmp/trace' && ! grep -q 'cannot load' '$system/tmp/trace'"
# pokotan-config by its name, as the player types it in a login shell: the games' folder is on
# the PATH that Debian gives users.
as_player sh -lc 'pokotan-config set jump key SPACE' >"$work/config.log" 2>&1
check "pokotan-config runs by its name" test $? = 0
check "the button map is in the player's folder" test "$("${root[@]}" stat -c %s "$player_folder/configsave.dat")" = 64

# --- Removal ----------------------------------------------------------------------------------
phase "apt-get purge --autoremove pokotan"
if in_system apt-get purge -y --autoremove pokotan >"$work/purge.log" 2>&1; then
    in_system dpkg-query -W pokotan >/dev/null 2>&1 && fail "dpkg still knows the package"
    snapshot "$work/after"
    if ! diff "$work/before" "$work/after" >"$work/left"; then
        fail "the system is not as it was before the install:"
        head -40 "$work/left"
    fi
    check "the player's own files stay" "${root[@]}" test -s "$player_folder/configsave.dat"
else
    cat "$work/purge.log"
    fail "apt-get cannot purge the package"
fi

phase "done"
if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package: every check passed"

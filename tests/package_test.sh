#!/usr/bin/env bash
# The Debian packages as Debian would build them and a new player meets them. The tree, exported
# as git has it (HEAD with the changes to the files git tracks; no build folders), is built with
# `dpkg-buildpackage -us -uc` in a clean Debian 12 (mmdebstrap's buildd variant, with only the
# build dependencies that debian/control names added by `apt-get build-dep`, as a user); lintian
# must find nothing at all in the source and binary packages, not even at its pedantic and
# experimental levels. Then a fresh, minimal Debian 12 (mmdebstrap's minbase, with GLib's `gio` to
# play the desktop's menu and a user, player) gets `apt-get install` of pokotan and pokotan-data,
# their libraries from Debian's mirror; the installed menu entry is started through GLib as a
# desktop's menu starts it and must run the game; the player plays the installed game headless
# and changes a button; then the packages are purged, with what apt brought for them, and the
# system must be as it was before.
#   tests/package_test.sh
# It needs root for mmdebstrap and chroot (sudo otherwise) and Debian's mirror: mmdebstrap's own,
# or POKOTAN_DEBIAN_MIRROR (a mirror's address, or a sources file).
source_dir=$(cd "$(dirname "$0")/.." && pwd)
source "$source_dir/scripts/setup.sh"
set +e
ensure_packages mmdebstrap lintian desktop-file-utils appstream git dpkg-dev || exit 1
mirror=()
[ -n "${POKOTAN_DEBIAN_MIRROR:-}" ] && mirror=("$POKOTAN_DEBIAN_MIRROR")
root=()
[ "$(id -u)" -ne 0 ] && root=(sudo)
work=$(mktemp -d /tmp/pokotan-package-XXXXXX)
system="$work/debian12"
builder="$work/debian12-build"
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
    [ -n "${fresh_system:-}" ] && wait "$fresh_system" 2>/dev/null
    # mmdebstrap takes its mounts away; were one left, rm stays on this file system.
    "${root[@]}" rm -rf --one-file-system "$work"
}
trap cleanup EXIT

in_root() {  # in_root SYSTEM COMMAND...: as root in that system
    local where=$1
    shift
    "${root[@]}" chroot "$where" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
in_system() { in_root "$system" "$@"; }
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

# --- The packages, built in a clean Debian 12 ----------------------------------------------
phase "making a clean Debian 12 to build in"
# shellcheck disable=SC2016  # "$1" is the hook's: the new system's folder
"${root[@]}" mmdebstrap --quiet --variant=buildd --mode=root --skip=cleanup/apt/lists \
    --customize-hook='chroot "$1" useradd --create-home builder' \
    bookworm "$builder" "${mirror[@]}" || { echo "FAIL: mmdebstrap could not make the build system"; exit 1; }
# The fresh system to install in is made meanwhile: mmdebstrap waits on the mirror, the build on
# the processors.
# shellcheck disable=SC2016  # "$1" is the hook's: the new system's folder
"${root[@]}" mmdebstrap --quiet --variant=minbase --mode=root --include=libglib2.0-bin \
    --skip=cleanup/apt/lists --customize-hook='chroot "$1" useradd --create-home player' \
    bookworm "$system" "${mirror[@]}" >"$work/mmdebstrap.log" 2>&1 &
fresh_system=$!

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
tree="home/builder/pokotan-$version"
"${root[@]}" mkdir "$builder/$tree"
changes=$(cd "$source_dir" && git stash create)
(cd "$source_dir" && git archive "${changes:-HEAD}") | "${root[@]}" tar -x -C "$builder/$tree"
in_root "$builder" chown -R builder:builder "/$tree"
phase "apt-get build-dep"
# What the host's apt kept from the same mirror (the build packages scripts/test installs) spares
# downloading it again: linked when on the same file system, else left to download.
"${root[@]}" find /var/cache/apt/archives -maxdepth 1 -name '*.deb' \
    -exec cp -l -t "$builder/var/cache/apt/archives/" {} + 2>/dev/null
if ! in_root "$builder" apt-get build-dep -y --no-install-recommends "/$tree" \
    >"$work/build-dep.log" 2>&1; then
    cat "$work/build-dep.log"
    echo "FAIL: apt-get cannot install the build dependencies"
    exit 1
fi
phase "dpkg-buildpackage -us -uc"
if ! "${root[@]}" chroot --userspec=builder:builder "$builder" env -i HOME=/home/builder \
    PATH=/usr/bin:/bin LC_ALL=C.UTF-8 sh -c "cd /$tree && dpkg-buildpackage -us -uc -j$(nproc)" \
    >"$work/build.log" 2>&1; then
    tail -60 "$work/build.log"
    echo "FAIL: dpkg-buildpackage cannot build the packages"
    exit 1
fi
mkdir "$work/packages"
"${root[@]}" cp "$builder/home/builder/"pokotan*_"$version"* "$work/packages/"
arch=$(dpkg --print-architecture)
debs=("$work/packages/pokotan_${version}_$arch.deb" "$work/packages/pokotan-data_${version}_all.deb")
for deb in "${debs[@]}"; do
    check "dpkg-buildpackage makes $(basename "$deb")" test -s "$deb"
done

phase "lintian"
lintian -I -E --pedantic "$work/packages/pokotan_${version}_$arch.changes" >"$work/lintian.log" 2>/dev/null
check "lintian has nothing to say of the source and binary packages" test ! -s "$work/lintian.log"
cat "$work/lintian.log"

# --- A fresh Debian 12 --------------------------------------------------------------------
phase "making a fresh Debian 12"
wait "$fresh_system" || { cat "$work/mmdebstrap.log"; echo "FAIL: mmdebstrap could not make the system"; exit 1; }
fresh_system=
snapshot "$work/before"

phase "apt-get install pokotan pokotan-data"
"${root[@]}" cp "${debs[@]}" "$system/tmp/"
copied=()
for deb in "${debs[@]}"; do copied+=("/tmp/$(basename "$deb")"); done
if ! in_system apt-get install -y "${copied[@]}" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: apt-get cannot install the packages"
    exit 1
fi
in_system dpkg-query -L pokotan pokotan-data >"$work/owned"
for package in pokotan pokotan-data; do
    # shellcheck disable=SC2016  # dpkg-query's format
    check "$package is installed" \
        test "$(in_system dpkg-query -W -f='${Status}' "$package")" = "install ok installed"
done
owner_of() { in_system dpkg-query -S "$1" 2>/dev/null | cut -d: -f1; }
check "the pictures, sounds and maps are pokotan-data's" \
    test "$(owner_of /usr/share/pokotan/csv)" = pokotan-data
check "the programs are pokotan's" test "$(owner_of /usr/libexec/pokotan/pokotan)" = pokotan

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
settings_folder="$system/home/player/.config/pokotan"
check "the button map is in the player's settings folder" \
    test "$("${root[@]}" stat -c %s "$settings_folder/configsave.dat")" = 64

# --- Removal ----------------------------------------------------------------------------------
phase "apt-get purge --autoremove pokotan pokotan-data"
if in_system apt-get purge -y --autoremove pokotan pokotan-data >"$work/purge.log" 2>&1; then
    for package in pokotan pokotan-data; do
        in_system dpkg-query -W "$package" >/dev/null 2>&1 && fail "dpkg still knows $package"
    done
    snapshot "$work/after"
    if ! diff "$work/before" "$work/after" >"$work/left"; then
        fail "the system is not as it was before the install:"
        head -40 "$work/left"
    fi
    check "the player's own files stay" "${root[@]}" test -s "$settings_folder/configsave.dat"
else
    cat "$work/purge.log"
    fail "apt-get cannot purge the packages"
fi

phase "done"
if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package: every check passed"

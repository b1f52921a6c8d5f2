# Shared by scripts/play and scripts/test: installs the Debian packages that are missing (and
# only those) and builds what is out of date.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_PACKAGES=(g++ make cmake pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev)
# The leaderboard server's libraries, and the PostgreSQL its tests start (scripts/play needs none).
SERVER_PACKAGES=(libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libicu-dev libssl-dev
  zlib1g-dev postgresql)

# Installs every package of the arguments that is not installed yet.
ensure_packages() {
  local missing=()
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "setup: installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build DIR TARGET [cmake options...]: (re)configures with the options, then builds only what
# changed.
build() {
  local dir="$1" target="$2"
  shift 2
  cmake -S "$ROOT" -B "$ROOT/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$ROOT/$dir" --target "$target" -j "$(nproc)"
}

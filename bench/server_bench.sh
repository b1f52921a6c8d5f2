#!/usr/bin/env bash
# The leaderboard server's figures (scripts/bench server): replays verified a second per core,
# board reads with a million runs stored on SQLite and on PostgreSQL, and submissions under a
# bounded loopback load. Everything on 127.0.0.1 or a unix socket, bounded in count and time.
#   bench/server_bench.sh BUILD_DIR [READ_SECONDS] [LOAD_CLIENTS] [LOAD_SECONDS]
set -euo pipefail
BIN="$(realpath "$1")"
READ_SECONDS="${2:-20}"
LOAD_CLIENTS="${3:-200}"
LOAD_SECONDS="${4:-60}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
WORK="$(mktemp -d /tmp/pokotan-server-bench-XXXXXX)"
SERVER_PID=""
POSTGRES_PID=""
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null
  if [ -n "$POSTGRES_PID" ]; then
    eval "exec ${POSTGRES_IN}>&-"  # its standard input closes: it stops and removes the cluster
    wait "$POSTGRES_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
say() { echo "bench server: $*" >&2; }

# The second course to its goal, by the simulator: a run of 84.4 s (5274 frames).
cd "$WORK"
ln -s "$ROOT/data/gazo" "$ROOT/data/oto" "$ROOT/data/csv" .
grep -v '^#' "$ROOT/tests/fixtures/replays/course2_dodges_seed4.txt" >course.txt
"$BIN/pokotan-sim" --seed 4 --frames 5800 --input course.txt --no-draw
REPLAY="$WORK/best-normal.replay"

say "verifying 200 copies of the course's replay in one verifier"
mkdir copies
for i in $(seq 1 200); do cp "$REPLAY" "copies/$i.replay"; done
/usr/bin/time -f "%e %U %S" -o verify-time.txt "$BIN/pokotan-verifier" --data "$ROOT/data" \
  copies/*.replay >verify.txt
accepted=$(grep -c ': accepted 1 ' verify.txt || true)
read -r wall user system <verify-time.txt
awk -v n="$accepted" -v w="$wall" -v u="$user" -v s="$system" 'BEGIN {
  printf "verify_accepted %d of 200\nverify_cpu_s %.2f\nverify_wall_s %.2f\n", n, u + s, w
  printf "verified_per_cpu_s %.1f (goal >= 50)\n", n / (u + s) }'

start_server() {  # DATABASE [more arguments]
  local database="$1"
  shift
  "$BIN/pokotan-server" --listen 127.0.0.1:0 --database "$database" --data "$ROOT/data" "$@" \
    >server.out 2>server.err &
  SERVER_PID=$!
  for _ in $(seq 1 100); do
    grep -q listening server.out 2>/dev/null && break
    sleep 0.1
  done
  PORT=$(sed -n 's|.*http://127.0.0.1:\([0-9]*\)/.*|\1|p' server.out)
}
stop_server() {
  kill "$SERVER_PID"
  wait "$SERVER_PID" 2>/dev/null || true
  SERVER_PID=""
}

# A PostgreSQL of its own, kept while its standard input stays open.
coproc POSTGRES { "$BIN/pokotan-server-bench" postgres; }
POSTGRES_IN=${POSTGRES[1]}
read -r POSTGRES_ADDRESS <&"${POSTGRES[0]}"

for kind in sqlite postgresql; do
  database="sqlite:$WORK/million.sqlite"
  [ "$kind" = postgresql ] && database="$POSTGRES_ADDRESS"
  say "$kind: a million runs, then $READ_SECONDS s of board reads from 8 clients"
  "$BIN/pokotan-server-bench" fill "$database" 1000000 | sed "s/^/${kind}_/"
  "$BIN/pokotan-server-bench" queries "$database" 10 | sed "s/^/${kind}_/"
  start_server "$database" --workers 1
  "$BIN/pokotan-server-bench" reads "$PORT" "$READ_SECONDS" 8 | sed "s/^/${kind}_/"
  stop_server
done

say "submissions: $LOAD_CLIENTS clients for $LOAD_SECONDS s, each sending new runs one after another"
start_server "sqlite:$WORK/load.sqlite" --runs-per-minute 1000000 --runs-per-hour 1000000 \
  --threads $((LOAD_CLIENTS + 8))
"$BIN/pokotan-server-bench" submit "$PORT" "$LOAD_SECONDS" "$LOAD_CLIENTS" "$REPLAY" \
  2>submit-errors.txt | tee submit.txt
stop_server
stored=$(python3 -c "import sqlite3; print(sqlite3.connect('$WORK/load.sqlite').execute('SELECT COUNT(*) FROM runs').fetchone()[0])")
created=$(sed -n 's/^created //p' submit.txt)
echo "stored $stored"
echo "lost $((created - stored))"

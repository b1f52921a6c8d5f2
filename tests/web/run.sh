#!/usr/bin/env bash
# The web page in a real browser: builds it (scripts/web), takes the simulator's picture of a
# title frame, and runs tests/web/page_test.mjs in Debian's Chromium through playwright-core
# (installed with npm into build-web-tools/, pinned, never downloading a browser).
#   tests/web/run.sh          (after the desktop build: it uses build/pokotan-sim, for the
#                              pictures and for replays made natively and in the page)
source "$(dirname "$0")/../../scripts/setup.sh"
PLAYWRIGHT_CORE_VERSION=1.61.1

start=$SECONDS
"$ROOT/scripts/web"
echo "web: the page built in $((SECONDS - start)) s"

ensure_packages chromium
# npm comes with Debian's npm package, or with a Node.js installed from elsewhere.
command -v npm >/dev/null || ensure_packages npm
TOOLS="$ROOT/build-web-tools"
installed=$(node -p "require('$TOOLS/node_modules/playwright-core/package.json').version" \
  2>/dev/null || true)
if [ "$installed" != "$PLAYWRIGHT_CORE_VERSION" ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --prefix "$TOOLS" --save-exact --ignore-scripts \
    --no-audit --no-fund --loglevel=error "playwright-core@$PLAYWRIGHT_CORE_VERSION"
fi

# The simulator's pictures of the frames the test reads back, with the same keys on the same
# frames (a key pressed while the page is held at frame N is read in frame N + 1).
shots="$(mktemp -d /tmp/pokotan-web-XXXXXX)"
trap 'rm -rf "$shots"' EXIT
ln -s "$ROOT/data/gazo" "$ROOT/data/oto" "$ROOT/data/csv" "$shots/"
printf '61 tap Z\n91 tap Z\n121 tap Z\n' >"$shots/input.txt"
(cd "$shots" && "$ROOT/build/pokotan-sim" --frames 150 --input input.txt --shot 60:60.png \
  --shot 150:150.png >/dev/null)

# A replay the native game made, for the page to play to the same end: the second course with
# the fixture's dodges, 84384 ms, kept as best-normal.replay.
mkdir "$shots/native"
ln -s "$ROOT/data/gazo" "$ROOT/data/oto" "$ROOT/data/csv" "$shots/native/"
(cd "$shots/native" && "$ROOT/build/pokotan-sim" --seed 4 --frames 5800 --no-draw \
  --input "$ROOT/tests/fixtures/replays/course2_dodges_seed4.txt" >/dev/null)
test -s "$shots/native/best-normal.replay"

# The data as the page slims and packs it: web/slim_data.py's and web/pack_data.py's choices,
# each on a small folder of its own.
python3 "$ROOT/tests/web/slim_data_test.py"
python3 "$ROOT/tests/web/pack_data_test.py"

start=$SECONDS
node "$ROOT/tests/web/page_test.mjs" "$ROOT" "$ROOT/build-web" "$TOOLS/node_modules" "$shots" \
  "$TOOLS/screenshots"
echo "web: the browser checks took $((SECONDS - start)) s"

#!/usr/bin/env bash
# Takes the software centre's screenshots with the simulator, at twice the game's 512 x 384 with
# nearest-neighbour scaling, as the window shows the frame on a 1080p screen:
#   title.png        the title screen
#   race.png         a course: the cat, the rival and a crow (the course 2 replay of the tests)
#   high-scores.png  the high-score screen, with the records of that course and a short endless run
# The runs are fixed (seeds and inputs), so the same game gives the same pictures.
#   packaging/screenshots/take.sh BUILD_DIR    (needs Debian's python3-pil)
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for part in gazo oto csv; do ln -s "$source_dir/data/$part" "$part"; done
sim() { "$build/pokotan-sim" --no-draw "$@" >/dev/null; }
shot() { "$build/pokotan-sim" "$@" >/dev/null; }

shot --frames 20 --shot 15:title.png
# Course 2 (Z for the menu, Z for the courses, down to NORMAL, Z) on the replay's seed: at frame 791
# the rival runs just behind the cat and a crow flies in at head height.
shot --seed 4 --frames 800 --input "$source_dir/tests/fixtures/replays/course2_dodges_seed4.txt" \
    --shot 791:race.png
# Records to show: that course run to the goal, then an endless run that jumps its first things.
sim --seed 4 --frames 7000 --input "$source_dir/tests/fixtures/replays/course2_dodges_seed4.txt"
{ printf '20 tap Z\n40 tap DOWN\n60 tap Z\n'
  grep -v '^#' "$source_dir/tests/fixtures/replays/endless_dodges_seed1.txt" | awk '$1 > 60' | head -27
} >endless.txt
sim --frames 4000 --input endless.txt
printf '20 tap Z\n30 tap DOWN\n40 tap DOWN\n50 tap Z\n' >high-scores.txt
shot --frames 120 --input high-scores.txt --shot 100:high-scores.png

for name in title race high-scores; do
    /usr/bin/python3 - "$name.png" "$here/$name.png" <<'PY'
import sys
from PIL import Image
frame = Image.open(sys.argv[1]).convert("RGB")
frame.resize((frame.width * 2, frame.height * 2), Image.NEAREST).save(sys.argv[2], optimize=True)
PY
    echo "wrote $here/$name.png"
done

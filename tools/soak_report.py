#!/usr/bin/env python3
"""Reads the pokotan-sim traces of a soak and checks that it held.

    tools/soak_report.py FRAMES TRACE...

Prints where the runs went together (stages, modes, run states, menus) and the largest number
of objects the list held, with its trace and frame. Fails (exit 1) when a run stopped before
FRAMES, when the game logged anything after start-up but the line that says an assist was turned
on or off (the random buttons reach the options screen), or when the list grew past MAX_OBJECTS.
"""
import json
import pathlib
import re
import sys

# A stage holds a few dozen objects at the most: the scenery, the player and the rival, their
# displays and effects, the things on screen. Far more means objects are piling up.
MAX_OBJECTS = 100

PLAY_STATES = {0: "running", 1: "paused", 2: "over", 3: "countdown", 10: "goal"}
MODES = {0: "course 1", 1: "course 2", 2: "course 3", 3: "endless"}
STAGES = {0: "title", 1: "run", 2: "closing"}

TEXTS = pathlib.Path(__file__).resolve().parent.parent / "src" / "common"


def assist_lines():
    """The log's lines for an assist turned on or off, in either language, as patterns."""
    patterns = []
    for table in sorted(TEXTS.glob("texts_*.inc")):
        entries = r'\{TextId::kLogAssist(?:On|Off), "(.*)"\}'
        for text in re.findall(entries, table.read_text("utf-8")):
            patterns.append(re.compile(re.escape(text).replace(re.escape("{}"), ".+") + "\n"))
    if not patterns:
        sys.exit("soak: the assists' log lines are not in the text tables")
    return patterns


ASSIST_LINES = assist_lines()


class Soak:
    def __init__(self):
        self.most, self.most_at = 0, ""
        self.stages, self.modes, self.states, self.names = set(), set(), set(), set()
        self.high_score_frames = 0
        self.problems = []

    def read(self, path, wanted):
        frames = 0
        with open(path, encoding="utf-8") as trace:
            for line in trace:
                frame = json.loads(line)
                frames = frame["frame"]
                self.frame(frame, f"{path} frame {frames}")
        if frames < wanted:
            self.problems.append(f"{path}: the run stopped at frame {frames} of {wanted}")

    def frame(self, frame, where):
        count = len(frame["objects"])
        if count > self.most:
            self.most, self.most_at = count, where
        self.stages.add(frame["stageNo"])
        if frame["stageNo"] == 1:
            self.modes.add(frame["gameMode"])
            self.states.add(frame["playState"])
        self.high_score_frames += frame["hiscoreOpen"]
        self.names.update(o["name"] for o in frame["objects"])
        unexpected = [line for line in frame["log"]
                      if not any(p.fullmatch(line) for p in ASSIST_LINES)]
        if frame["frame"] > 1 and unexpected:
            self.problems.append(f"{where}: logged {unexpected!r}")

    def report(self):
        print(f"soak: at most {self.most} objects in the list ({self.most_at})")
        print("soak: stages", ", ".join(STAGES.get(s, str(s)) for s in sorted(self.stages)))
        print("soak: modes run", ", ".join(MODES.get(m, str(m)) for m in sorted(self.modes)))
        print("soak: run states",
              ", ".join(PLAY_STATES.get(s, str(s)) for s in sorted(self.states)))
        print(f"soak: high-score screen open for {self.high_score_frames} frames")
        print("soak: objects seen", " ".join(sorted(self.names)))
        if self.most > MAX_OBJECTS:
            self.problems.append(f"{self.most} objects in the list, more than {MAX_OBJECTS}")
        for problem in self.problems[:20]:
            print("soak: FAILED:", problem)
        return not self.problems


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: tools/soak_report.py FRAMES TRACE...")
    wanted = int(sys.argv[1])
    soak = Soak()
    for path in sys.argv[2:]:
        soak.read(path, wanted)
    sys.exit(0 if soak.report() else 1)


if __name__ == "__main__":
    main()

"""Reads what scripts/bench measured and prints the table: each figure with its plain SDL2
reference, the ratio, and its budget. Exits 1 when a budget fails; with --unjudged (a check that
the report can be made, on a machine whose load the budgets were not set for) it exits 0 whatever
the budgets say, and fails only when the report cannot be made.

    report.py RESULTS_DIR [--unjudged]
"""

import bisect
import json
import pathlib
import statistics
import sys

FRAME_MS_AT_60 = 1000.0 / 60
# The window runs are judged on their last stretch: by then the game is in a run.
STEADY_SECONDS = 12.0
STEADY_END_MARGIN = 0.5


def read_probe(path):
    """The frame probe's file: its named values, and (time, cpu, step) per frame shown, time and
    cpu in seconds, step the number of the step the frame showed."""
    values = {}
    frames = []
    for line in pathlib.Path(path).read_text().splitlines():
        words = line.split()
        if words[0].isdigit():
            frames.append((int(words[0]) / 1e9, int(words[1]) / 1e9, int(words[2])))
        else:
            values[words[0]] = int(words[1])
    return values, frames


def read_steps(results, name):
    """The time of every step the game took, shown or not, in seconds."""
    return [int(line) / 1e9 for line in (results / f"{name}.probe.steps").read_text().split()]


def cpu_per_frame(frames, start, end):
    """CPU seconds per frame over the frames shown between start and end."""
    inside = [f for f in frames if start <= f[0] <= end]
    if len(inside) < 2:
        return float("nan")
    return (inside[-1][1] - inside[0][1]) / (len(inside) - 1)


def steady_cpu_per_frame(frames):
    end = frames[-1][0] - STEADY_END_MARGIN
    return cpu_per_frame(frames, end - STEADY_SECONDS, end)


def flip_intervals_ms(frames):
    """The time between the flips of consecutive frames, in milliseconds."""
    return [(b[0] - a[0]) * 1e3 for a, b in zip(frames, frames[1:])]


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


class Table:
    def __init__(self):
        self.rows = []
        self.failed = []

    def add(self, figure, ours, plain="", ratio="", budget="", ok=None):
        mark = "" if ok is None else ("yes" if ok else "NO")
        if ok is False:
            self.failed.append(figure)
        self.rows.append((figure, ours, plain, ratio, budget, mark))

    def print(self):
        head = ("figure", "ours", "plain SDL2", "ratio", "budget", "met")
        widths = [max(len(str(r[i])) for r in self.rows + [head]) for i in range(6)]
        for row in [head] + self.rows:
            print("  ".join(str(v).ljust(w) for v, w in zip(row, widths)).rstrip())


def micro_figures(table, results):
    data = json.loads((results / "micro.json").read_text())
    runs = [b for b in data["benchmarks"] if b.get("run_type") == "iteration"]

    def named(prefix):
        return [b for b in runs if b["name"].startswith(prefix)]

    update = statistics.median(b["real_time"] for b in named("BM_UpdatePass"))
    table.add("update pass, busy run (headless)", f"{update:.2f} µs",
              budget="< 50 µs", ok=update < 50)

    frames = named("BM_FrameBesidePlain")
    ours = statistics.median(b["real_time"] for b in frames)
    plain = statistics.median(b["plain"] * 1e6 for b in frames)
    ratio = statistics.median(b["real_time"] / (b["plain"] * 1e6) for b in frames)
    table.add("whole frame, busy run (headless)", f"{ours:.0f} µs", f"{plain:.0f} µs",
              f"{ratio:.3f}", "≤ 1.15×", ratio <= 1.15)

    for stage in range(3):
        loads = named(f"BM_LoadStageMap/{stage}/")
        time = statistics.median(b["real_time"] for b in loads)
        table.add(f"LoadStageMap {loads[0].get('label', stage)}", f"{time:.1f} µs")

    assets = named("BM_LoadAssets")
    wall = statistics.median(b["real_time"] for b in assets)
    cpu = statistics.median(b["cpu"] * 1e3 for b in assets)
    table.add("LoadAssets (headless, sounds decoded)", f"{wall:.0f} ms, CPU {cpu:.0f} ms")


def sim_figures(table, results):
    values = dict(line.split() for line in (results / "sim.txt").read_text().splitlines())
    frames = int(values["long_frames"]) - int(values["short_frames"])
    seconds = float(values["long_cpu_s"]) - float(values["short_cpu_s"])
    rate = frames / seconds if seconds > 0 else float("inf")
    table.add("pokotan-sim --no-draw, frames per CPU second", f"{rate:,.0f}",
              budget="≥ 100,000", ok=rate >= 100000)
    same = values["trace_unchanged"] == "1"
    table.add("pokotan-sim --no-draw trace = drawn trace", "same" if same else "DIFFERENT",
              budget="same", ok=same)


def renderer_of(results, name):
    """The SDL renderer the run chose, as its frame probe noted it."""
    for line in (results / f"{name}.probe.shown").read_text().splitlines():
        if line.startswith("SDL_RENDER_DRIVER="):
            return line.split("=", 1)[1]
    return "unknown renderer"


def window_rounds(results, scale):
    """The rounds of the window run at this scale: (ours, plain) CPU seconds per frame."""
    rounds = []
    for game_probe in sorted(results.glob(f"window-{scale}x-game-*.probe")):
        round_name = game_probe.name[len(f"window-{scale}x-game-"):-len(".probe")]
        plain_probe = results / f"window-{scale}x-plain-{round_name}.probe"
        if plain_probe.exists():
            _, game = read_probe(game_probe)
            _, plain = read_probe(plain_probe)
            rounds.append((steady_cpu_per_frame(game), steady_cpu_per_frame(plain)))
    return rounds


def window_figures(table, results, scale):
    first = f"window-{scale}x-game-1"
    geometry = (results / f"{first}.geometry").read_text().strip()
    renderer = renderer_of(results, first)
    rounds = window_rounds(results, scale)
    # The machine's speed drifts between runs by more than the difference being measured, so
    # the programs take turns and the round with the median ratio stands for them all.
    ours, reference = sorted(rounds, key=lambda r: r[0] / r[1])[len(rounds) // 2]
    ratio = ours / reference
    spread = ", ".join(f"{o / r:.2f}" for o, r in rounds)
    table.add(f"window {scale}x ({geometry}, {renderer}), CPU per frame",
              f"{ours * 1e3:.2f} ms = {ours * 1e3 / FRAME_MS_AT_60:.0%} core",
              f"{reference * 1e3:.2f} ms = {reference * 1e3 / FRAME_MS_AT_60:.0%} core",
              f"{ratio:.2f}", "≤ 1.2×", ratio <= 1.2)
    table.add(f"  ratio in each of {len(rounds)} rounds", spread)


def program_run(results, name):
    values, frames = read_probe(results / f"{name}.probe")
    start = int((results / f"{name}.start").read_text()) / 1e9
    shown = frames[0][0]
    late = [f for f in frames if f[0] >= shown + 1.0]  # the start-up's own frames aside
    intervals = flip_intervals_ms(late)
    return {
        "first_ms": (values["first_present_unix_ns"] / 1e9 - start) * 1e3,
        "first_cpu_ms": frames[0][1] * 1e3,
        "first_main_cpu_ms": values["first_present_thread_cpu_ns"] / 1e6,
        "peak_mb": values["peak_rss_kb"] / 1024,
        "cpu_share": (frames[-1][1] - frames[0][1]) / (frames[-1][0] - frames[0][0]),
        "median_ms": statistics.median(intervals),
        "p99_ms": percentile(intervals, 0.99),
        "seconds": frames[-1][0] - shown,
    }


def program_figures(table, results):
    game = program_run(results, "program-game")
    plain = program_run(results, "program-plain")
    ratio = game["cpu_share"] / plain["cpu_share"]
    table.add(f"whole program {game['seconds']:.0f} s at 2x, CPU use",
              f"{game['cpu_share']:.0%} core", f"{plain['cpu_share']:.0%} core",
              f"{ratio:.2f}", "≤ 1.2×", ratio <= 1.2)
    table.add("whole program, peak memory", f"{game['peak_mb']:.0f} MB",
              f"{plain['peak_mb']:.0f} MB", f"{game['peak_mb'] / plain['peak_mb']:.2f}")
    table.add("whole program, start to first frame", f"{game['first_ms']:.0f} ms",
              f"{plain['first_ms']:.0f} ms", budget="< 300 ms", ok=game["first_ms"] < 300)
    table.add("  CPU by then: process / main thread",
              f"{game['first_cpu_ms']:.0f} / {game['first_main_cpu_ms']:.0f} ms",
              f"{plain['first_cpu_ms']:.0f} / {plain['first_main_cpu_ms']:.0f} ms")
    spread = game["p99_ms"] - game["median_ms"]
    table.add("whole program, frame interval median / p99",
              f"{game['median_ms']:.1f} / {game['p99_ms']:.1f} ms",
              f"{plain['median_ms']:.1f} / {plain['p99_ms']:.1f} ms",
              budget="p99 ≤ median + 2 ms", ok=spread <= 2.0)


def read_latency_notes(path):
    """The latency game's notes: (frame, late) of every jump, and the frame count."""
    jumps, frames = [], 0
    for line in pathlib.Path(path).read_text().splitlines():
        words = line.split()
        if words[0] == "jump":
            jumps.append((int(words[1]), words[2] == "1"))
        elif words[0] == "frames":
            frames = int(words[1])
    return jumps, frames


def latency_run(results, scale):
    """Each press's time to the flip that showed the frame that jumped, by the frames' start
    (late or right after the previous flip); the flip intervals under each; and the frames taken
    without being shown. A frame that starts a whole step behind the steps' clock is taken at once
    and not shown, so the frames and the flips are paired by the step number the probe notes for
    each flip: a jump's frame is shown by the first flip of its step or a later one."""
    name = f"latency-{scale}x"
    _, flips = read_probe(results / f"{name}.probe")
    jumps, frames = read_latency_notes(results / f"{name}.notes")
    steps = len(read_steps(results, name))
    assert steps == frames, f"the probe noted {steps} steps for the game's {frames} frames"
    shown_steps = [step for _, _, step in flips]
    assert all(a < b for a, b in zip(shown_steps, shown_steps[1:])), "a flip shows an earlier step"
    assert shown_steps and shown_steps[-1] < frames, "the last frame, which ends the game, is shown"

    def flip_showing(step):
        """The time of the first flip that showed the step or a later one, if any."""
        at = bisect.bisect_left(shown_steps, step)
        return flips[at][0] if at < len(flips) else None

    presses = [tuple(int(v) / 1e9 for v in line.split())
               for line in (results / f"{name}.presses").read_text().splitlines()]
    # The frame that reads the press starts the jump (its sound); the cat rises from the next
    # update on, so the first picture of it in the air is one step later, by the game's rules.
    shown = {frame: flip_showing(frame) for frame, _ in jumps}
    seen = {True: [], False: []}
    missed = 0
    for sent, taken in presses:
        at = (sent + taken) / 2  # the key reached the X server between the two
        answer = next(((f, late) for f, late in jumps
                       if shown[f] is not None and shown[f] >= taken), None)
        risen = flip_showing(answer[0] + 1) if answer else None
        if answer is None or shown[answer[0]] - at > 0.1 or risen is None:
            missed += 1
            continue
        frame, late = answer
        seen[late].append(((shown[frame] - at) * 1e3, (risen - at) * 1e3))
    # Which start each shown frame had: the mode changes after every jump.
    intervals = {True: [], False: []}
    late, changes = True, iter(jumps)
    change = next(changes, None)
    for before, flip in zip(flips, flips[1:]):
        while change and flip[2] > change[0]:
            late = not change[1]
            change = next(changes, None)
        intervals[late].append((flip[0] - before[0]) * 1e3)
    unshown = frames - 1 - len(flips)  # the last frame ends the game before its flip
    return seen, intervals, missed, len(presses), unshown, frames


def latency_figures(table, results, scale):
    seen, intervals, missed, presses, unshown, frames = latency_run(results, scale)
    for late, name in ((False, "frames start after the flip"), (True, "frames start late")):
        ms = [read for read, _ in seen[late]]
        risen = [rise for _, rise in seen[late]]
        gaps = intervals[late][60:]  # the start-up's frames aside
        if not ms or len(gaps) < 2:
            table.add(f"{scale}x {name}: key to the flip of the jump's frame",
                      "no press answered", budget="presses answered", ok=False)
            continue
        mean, p99 = statistics.mean(ms), percentile(ms, 0.99)
        median_gap, p99_gap = statistics.median(gaps), percentile(gaps, 0.99)
        budget, ok = "", None
        if late:
            budget = "mean ≤ 12, p99 ≤ 20 ms; flips p99 ≤ median + 1.5"
            ok = mean <= 12 and p99 <= 20 and p99_gap <= median_gap + 1.5
        table.add(f"{scale}x {name}: key to the flip of the jump's frame ({len(ms)} presses)",
                  f"mean {mean:.1f} / median {statistics.median(ms):.1f} / p99 {p99:.1f} ms",
                  budget=budget, ok=ok)
        table.add("  key to the flip of the first frame with the cat in the air",
                  f"mean {statistics.mean(risen):.1f} / p99 {percentile(risen, 0.99):.1f} ms")
        table.add("  flip intervals", f"median {median_gap:.1f} / p99 {p99_gap:.1f} ms")
    table.add(f"  frames taken without being shown ({scale}x)",
              f"{unshown} of {frames} ({unshown / frames:.2%})")
    if missed:
        table.add(f"  presses without a jump within 100 ms ({scale}x)", f"{missed} of {presses}")


def game_time_share(results, name, start):
    """The game's time (16 ms a step, shown or not) against real time from `start` on."""
    steps = read_steps(results, name)
    counted = [t for t in steps if t >= start]
    return len(counted) * 0.016 / (counted[-1] - counted[0]) if len(counted) > 1 else float("nan")


def desktop_figures(table, results):
    runs = (("desktop-x11", "X11"), ("desktop-wayland", "Wayland"),
            ("desktop-wayland-opengl", "Wayland, OpenGL asked for (as before)"),
            ("desktop-wayland-busy", "Wayland beside a busy loop"),
            ("desktop-wayland-opengl-busy", "Wayland, OpenGL, beside a busy loop"))
    for name, desktop in runs:
        values, frames = read_probe(results / f"{name}.probe")
        steady = [f for f in frames if f[0] >= frames[0][0] + 3.0]  # after start-up
        intervals = flip_intervals_ms(steady)
        share = (steady[-1][1] - steady[0][1]) / (steady[-1][0] - steady[0][0])
        median = statistics.median(intervals)
        renderer = renderer_of(results, name)
        game = game_time_share(results, name, frames[0][0] + 1.0)
        shown = len(steady) / (steady[-1][0] - steady[0][0])
        # The game keeps its time on any display, or runs one step a refresh of a real 60 Hz
        # retrace (96 %).
        budget, ok = "game time 95.5..101 % of real time", 0.955 <= game <= 1.01
        if name == "desktop-wayland":
            budget += "; software renderer"
            ok = ok and renderer == "software"
        table.add(f"title on {desktop}: renderer, game time, frames shown, CPU, flip interval "
                  "median / p99",
                  f"{renderer}, {game:.1%}, {shown:.1f}/s, {share:.1%} core, {median:.1f} / "
                  f"{percentile(intervals, 0.99):.1f} ms", budget=budget, ok=ok)
    if (results / "desktop-minimised.cpu").exists():
        shown, minimised = (float(x) for x in (results / "desktop-minimised.cpu").read_text().split())
        table.add("the title on X11 shown, then minimised (openbox): CPU over 10 s",
                  f"{shown:.1%} / {minimised:.1%} of a core", budget="minimised < 1 %",
                  ok=minimised < 0.01)


def main():
    results = pathlib.Path(sys.argv[1])
    table = Table()
    if (results / "micro.json").exists():
        micro_figures(table, results)
    if (results / "sim.txt").exists():
        sim_figures(table, results)
    for scale in (1, 2):
        if (results / f"window-{scale}x-plain-1.probe").exists():
            window_figures(table, results, scale)
    if (results / "program-plain.probe").exists():
        program_figures(table, results)
    for scale in (1, 2):
        if (results / f"latency-{scale}x.notes").exists():
            latency_figures(table, results, scale)
    if (results / "desktop-wayland-opengl.probe").exists():
        desktop_figures(table, results)
    table.print()
    if table.failed:
        print("\nbudgets not met: " + "; ".join(table.failed))
        return 0 if "--unjudged" in sys.argv[2:] else 1
    print("\nevery budget met")
    return 0


if __name__ == "__main__":
    sys.exit(main())

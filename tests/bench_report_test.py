"""The benchmark report's pairing of the latency game's jumps with the flips that showed them: a
step taken without being shown has no flip, so a jump in such a step is shown by the next flip,
and the steps not shown are counted; notes that do not add up cannot make a report."""

import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "bench"))
import report  # noqa: E402

MS = 1_000_000  # nanoseconds


def write_run(folder, frames, unshown, jumps, presses, steps_noted=None):
    """A latency run of `frames` steps, 16 ms apart, each shown 10 ms after it starts unless it
    is in `unshown`; the last one ends the game unshown."""
    steps = steps_noted if steps_noted is not None else frames
    flips = [f"{step * 16 * MS + 10 * MS} {step} {step}" for step in range(1, frames)
             if step not in unshown]
    (folder / "latency-1x.probe").write_text("peak_rss_kb 1\n" + "\n".join(flips) + "\n")
    (folder / "latency-1x.probe.steps").write_text(
        "\n".join(str(step * 16 * MS) for step in range(1, steps + 1)) + "\n")
    (folder / "latency-1x.notes").write_text(
        "".join(f"jump {frame} {int(late)}\n" for frame, late in jumps) + f"frames {frames}\n")
    (folder / "latency-1x.presses").write_text(
        "".join(f"{at * MS} {at * MS}\n" for at in presses))


class LatencyPairing(unittest.TestCase):
    def run_report(self, **run):
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            write_run(folder, **run)
            return report.latency_run(folder, 1)

    def test_a_jump_is_shown_by_the_first_flip_of_its_step_or_a_later_one(self):
        cases = [
            # (what, steps unshown, the jump's step, the press's time in ms,
            #  key to the jump's flip, key to the flip of the cat in the air)
            ("shown at once", set(), 3, 40, 18, 34),
            ("the jump's step not shown", {5}, 5, 75, 31, 31),
            ("the step after the jump's not shown", {4}, 3, 40, 18, 50),
            ("two steps in a row not shown", {5, 6}, 5, 75, 47, 47),
        ]
        for what, unshown, jump, press, to_jump, to_air in cases:
            with self.subTest(what):
                seen, _, missed, presses, counted, frames = self.run_report(
                    frames=12, unshown=unshown, jumps=[(jump, True)], presses=[press])
                self.assertEqual((missed, presses), (0, 1))
                [(read, risen)] = seen[True]
                self.assertAlmostEqual(read, to_jump)
                self.assertAlmostEqual(risen, to_air)
                self.assertEqual((counted, frames), (len(unshown), 12))

    def test_each_start_gets_the_intervals_of_its_own_flips(self):
        # Frames start late up to the jump at step 4, right after the flip from then on.
        _, intervals, _, _, _, _ = self.run_report(
            frames=10, unshown={6}, jumps=[(4, True)], presses=[])
        self.assertEqual(len(intervals[True]), 3)  # the flips of steps 2, 3, 4
        self.assertEqual([round(gap) for gap in intervals[False]], [16, 32, 16, 16])

    def test_notes_that_do_not_add_up_make_no_report(self):
        with self.assertRaisesRegex(AssertionError, "noted 11 steps for the game's 12 frames"):
            self.run_report(frames=12, unshown=set(), jumps=[(3, True)], presses=[40],
                            steps_noted=11)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The benchmarks' exit policy (scripts/bench_figures.py over bench/goals.txt, and
scripts/bench.sh --goals, the check that ends every run), with made-up figures."""
import io
import json
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import bench_figures  # noqa: E402

# Every goal of bench/goals.txt met, the figures split by the part of the run that measures them.
MET = {
    "gbench": {"BM_HeavyTickNullPlayfield_US": 7.2, "BM_HeavyTickSurface_US": 30.3, "BM_FullRepaintSurface_US": 54.8,
               "BM_LoadLargestStage_US": 191, "BM_ReadLargestStageBytes_US": 7, "BM_PipelineHeavy_US": 50,
               "BM_NaiveHeavy_US": 190, "BM_PipelineFiring_US": 50, "BM_NaiveFiring_US": 160},
    "tick_allocations": {"TICK_ALLOCATIONS": 0, "TURNING_TICK_ALLOCATIONS": 0, "FIRING_TICK_ALLOCATIONS": 0,
                         "LABEL_CHANGE_ALLOCATIONS": 0},
    "solve": {"SOLVE_LARGEST_S": 59.6, "CHECK_SLOWEST_S": 0.18, "CHECK_FAILED": 0, "SOLVE_TIME1_S": 0.69,
              "SOLVE_TIME1_MB": 69, "SOLVE_HARDEST_PEAK_MB": 517, "SOLVE_PAST_TIME_LIMIT_S": 0.2,
              "CHECK_SLOWEST_CPU_S": 0.11, "SOLVE_TIME2_HEAVY_S": 2.14, "SOLVE_TIME2_HEAVY_NOT_PROVEN": 1},
    "lsp": {"LSP_DIAGNOSTICS_MS": 60, "LSP_DIAGNOSTICS_MEDIAN_MS": 30, "LSP_DIAGNOSTICS_SEARCHED_MS": 220,
            "LSP_CPU_PER_CHANGE_MS": 37},
    "model": {"MODEL_CANCEL_RETURN_MS": 0.5, "MODEL_CANCEL_RETURN_MEDIAN_MS": 0.2, "MODEL_CANCEL_SEARCH_MS": 76,
              "MODEL_CANCEL_SEARCH_MEDIAN_MS": 32},
    "x11": {"CPU_GAME_PCT": 1.3, "CPU_NAIVE_PCT": 4.9, "CPU_IDLE_PCT": 0.45, "CPU_IDLE_PLAIN_PCT": 0.4,
            "STARTUP_GAME_MS": 140, "STARTUP_PLAIN_MS": 120},
    "player": {"CPU_REAL_GAME_PCT": 1.2, "CPU_REAL_NAIVE_PCT": 4.5, "LATENCY_GAME_MEDIAN_MS": 8.2,
               "LATENCY_GAME_P99_MS": 16.7, "LATENCY_GAME_MISSED": 0, "LATENCY_PLAIN_MEDIAN_MS": 0.9,
               "LATENCY_PLAIN_TICK_MEDIAN_MS": 8.3, "LATENCY_PLAIN_TICK_P99_MS": 17.6,
               "PACING_QUIET_GAME_WITHIN_4MS_PCT": 99.5, "PACING_QUIET_GAME_MAX_GAP_MS": 23,
               "PACING_QUIET_PLAIN_WITHIN_4MS_PCT": 99.1, "PACING_QUIET_WAKE_WITHIN_4MS_PCT": 99.9,
               "PACING_BUSY_GAME_WITHIN_4MS_PCT": 99.2, "PACING_BUSY_GAME_MAX_GAP_MS": 30,
               "PACING_BUSY_PLAIN_WITHIN_4MS_PCT": 87.7, "PACING_BUSY_WAKE_WITHIN_4MS_PCT": 96.7},
    "weston": {"WESTON_CPU_REAL_GAME_PCT": 2.0, "WESTON_CPU_REAL_NAIVE_PCT": 7.0, "WESTON_CPU_COPY_GAME_PCT": 2.0,
               "WESTON_CPU_COPY_NAIVE_PCT": 7.0, "WESTON_CPU_IDLE_PCT": 0.45, "WESTON_CPU_IDLE_PLAIN_PCT": 0.5},
    "wayland": {f"WAYLAND_{mode}_RATIO": 0.5 for mode in
                ("STORE", "PACED", "RASTER", "NAIVE", "FLOOR", "FLOORPACED", "TICK", "SUBSURFACE", "FLOORSUB")},
}

# name | figures changed from MET | whether the whole run then fails
CHANGES = [
    ("every goal met", {}, False),
    ("the heaviest tick at 10 us, not under", {"BM_HeavyTickNullPlayfield_US": 10}, True),
    ("loading the largest stage over a millisecond", {"BM_LoadLargestStage_US": 1001}, True),
    ("the pipeline just over a third of the plain front end", {"BM_PipelineHeavy_US": 63.4}, True),
    ("the pipeline at exactly a third", {"BM_PipelineHeavy_US": 60, "BM_NaiveHeavy_US": 180}, False),
    ("one allocation in a tick painting bullets", {"TICK_ALLOCATIONS": 1}, True),
    ("one allocation in a firing tick", {"FIRING_TICK_ALLOCATIONS": 1}, True),
    ("allocations while turning: a figure only", {"TURNING_TICK_ALLOCATIONS": 3}, False),
    ("the retired ratios far off: figures only", {"BM_HeavyTickSurface_US": 500, "BM_ReadLargestStageBytes_US": 1},
     False),
    ("solve on the largest stage past 60 s", {"SOLVE_LARGEST_S": 60.2}, True),
    ("check slower than 0.2 s", {"CHECK_SLOWEST_S": 0.21}, True),
    ("a check run that failed", {"CHECK_FAILED": 1}, True),
    ("solve --time 1 past 1.5 s", {"SOLVE_TIME1_S": 1.6}, True),
    ("the copy of the start-up over a third under Xvfb", {"CPU_GAME_PCT": 1.7}, True),
    ("no stage above 0.5 % but within 1.25 x the plain window", {"CPU_IDLE_PCT": 0.6, "CPU_IDLE_PLAIN_PCT": 0.5},
     False),
    ("no stage above 0.5 % and above 1.25 x the plain window", {"CPU_IDLE_PCT": 0.6, "CPU_IDLE_PLAIN_PCT": 0.4},
     True),
    ("start-up 1.6 x the plain window", {"STARTUP_GAME_MS": 192}, True),
    ("the real program over a third under Xvfb", {"CPU_REAL_GAME_PCT": 2.2}, True),
    ("key to screen median over 10 ms", {"LATENCY_GAME_MEDIAN_MS": 10.1, "LATENCY_PLAIN_TICK_MEDIAN_MS": 11}, True),
    ("key to screen slower than the plain window at its tick", {"LATENCY_PLAIN_TICK_MEDIAN_MS": 8.1}, True),
    ("a key press never seen", {"LATENCY_GAME_MISSED": 1}, True),
    ("busy machine: pacing under 99 %", {"PACING_BUSY_GAME_WITHIN_4MS_PCT": 94.3}, True),
    ("quiet machine: a gap of 41 ms", {"PACING_QUIET_GAME_MAX_GAP_MS": 41}, True),
    ("weston: the real program over a third", {"WESTON_CPU_REAL_GAME_PCT": 3.5}, True),
    ("weston: no stage above the plain window", {"WESTON_CPU_IDLE_PCT": 0.51}, True),
    ("weston: the copy of the start-up: a figure only", {"WESTON_CPU_COPY_GAME_PCT": 7}, False),
    ("Qt's ways under weston: figures only", {"WAYLAND_SUBSURFACE_RATIO": 0.9}, False),
    ("a yardstick that measured nothing", {"CPU_NAIVE_PCT": 0}, True),
]


def figures_with(changes):
    figures = {}
    for part in MET.values():
        figures.update(part)
    figures.update(changes)
    return figures


def write_parts(folder, changes=None, without=()):
    for part, values in MET.items():
        if part in without:
            continue
        with open(os.path.join(folder, f"{part}.txt"), "w") as f:
            f.write(f"# made up for the test of {part}\n")
            for key, value in values.items():
                f.write(f"{key} {(changes or {}).get(key, value)}\n")


class GoalsTable(unittest.TestCase):
    def setUp(self):
        self.rows = bench_figures.read_table()

    def status(self, figures, whole_run=True):
        out = io.StringIO()
        status = bench_figures.check(self.rows, figures, whole_run, out=out)
        return status, out.getvalue()

    def test_each_change_of_the_figures(self):
        for name, changes, fails in CHANGES:
            with self.subTest(name):
                status, out = self.status(figures_with(changes))
                self.assertEqual(status, 1 if fails else 0, out)
                if fails:
                    self.assertRegex(out, r"NOT MET|not measured")

    def test_every_goal_can_fail_alone(self):
        # Each goal's own figure (the first name in it) made hopeless fails the run, whatever
        # the other figures: no goal of the table is out of the policy's reach.
        for name, figure, op, expression, _, _ in self.rows:
            if not op:
                continue
            with self.subTest(name):
                key = figure.split()[0]
                self.assertIn(key, figures_with({}), f"no made-up figure for {figure}")
                worse = 1e9 if op in ("<", "<=", "==") else -1e9
                status, out = self.status(figures_with({key: worse}))
                self.assertEqual(status, 1, out)

    def test_a_missing_part_fails_the_whole_run_not_its_neighbours(self):
        figures = figures_with({})
        for key in MET["weston"]:
            del figures[key]
        status, out = self.status(figures, whole_run=True)
        self.assertEqual(status, 1)
        self.assertIn("not measured", out)
        # One benchmark script checks only the figures it measured.
        status, out = self.status(MET["solve"], whole_run=False)
        self.assertEqual(status, 0, out)
        self.assertNotIn("not measured", out)
        self.assertIn("solve --time 1 --ticks 100000", out)

    def test_figures_without_goals_are_printed_as_figures(self):
        status, out = self.status(figures_with({}))
        line = next(l for l in out.splitlines() if "painting tick against the full repaint" in l)
        self.assertIn("0.5529", line)
        self.assertIn("a figure", line)
        self.assertNotRegex(line, r"\bmet\b|NOT MET")


class TableErrors(unittest.TestCase):
    # name | row | what the error names
    ROWS = [
        ("too few columns", "tick | BM_X_US | < 10 | us\n", "a row is"),
        ("no comparison", "tick | BM_X_US | 10 | us | itself\n", "a goal is"),
        ("a comparison the policy does not know", "tick | BM_X_US | != 10 | us | itself\n", "a goal is"),
        ("a figure that is no expression", "tick | BM_X_US / | | us | itself\n", "no expression"),
        ("a goal that is no expression", "tick | BM_X_US | <= 1 / | us | itself\n", "no expression"),
    ]

    def test_rows_refused(self):
        for name, row, message in self.ROWS:
            with self.subTest(name), tempfile.NamedTemporaryFile("w", suffix=".txt") as table:
                table.write("# a comment\n\n" + row)
                table.flush()
                with self.assertRaises(bench_figures.TableError) as caught:
                    bench_figures.read_table(table.name)
                self.assertIn(message, str(caught.exception))
                self.assertIn(":3:", str(caught.exception))


class BenchScript(unittest.TestCase):
    """scripts/bench.sh --goals FOLDER: how every run of the benchmarks ends."""

    def run_bench(self, folder):
        return subprocess.run([os.path.join(ROOT, "scripts", "bench.sh"), "--goals", folder],
                              capture_output=True, text=True, timeout=60)

    def test_exit_status(self):
        # name | changes | parts left out | exit status
        cases = [
            ("all met", {}, (), 0),
            ("one goal unmet", {"PACING_BUSY_GAME_WITHIN_4MS_PCT": 94.3}, (), 1),
            ("the player's goal of a third unmet", {"CPU_REAL_GAME_PCT": 2.2}, (), 1),
            ("a figure without a goal far off", {"WAYLAND_TICK_RATIO": 3}, (), 0),
            ("weston could not run", {}, ("weston",), 1),
            ("Qt's ways under weston could not run: figures only", {}, ("wayland",), 0),
        ]
        for name, changes, without, expected in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                write_parts(folder, changes, without)
                done = self.run_bench(folder)
                self.assertEqual(done.returncode, expected, done.stdout + done.stderr)
                self.assertIn("Figures and goals of the whole run", done.stdout)

    def test_a_broken_table_or_folder_is_an_error_not_a_pass(self):
        with tempfile.TemporaryDirectory() as folder:
            done = self.run_bench(os.path.join(folder, "none"))
            self.assertEqual(done.returncode, 2, done.stdout + done.stderr)


class GoogleBenchmark(unittest.TestCase):
    def convert(self, benchmarks):
        with tempfile.NamedTemporaryFile("w", suffix=".json") as f:
            json.dump({"benchmarks": benchmarks}, f)
            f.flush()
            return subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "bench_figures.py"), "gbench",
                                   f.name], capture_output=True, text=True, timeout=60)

    def test_medians_in_microseconds(self):
        # the benchmark's unit | its median CPU time | the figure in microseconds
        for unit, cpu, us in (("ns", 7170.0, "7.170"), ("us", 191.0, "191.000"), ("ms", 1.5, "1500.000")):
            with self.subTest(unit):
                done = self.convert([
                    {"run_name": "BM_X", "aggregate_name": "mean", "cpu_time": 1e9, "time_unit": unit},
                    {"run_name": "BM_X", "aggregate_name": "median", "cpu_time": cpu, "time_unit": unit},
                    {"run_name": "BM_X", "aggregate_name": "cv", "cpu_time": 0.01, "time_unit": unit}])
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(bench_figures.parse_figures(done.stdout.splitlines()),
                                 {"BM_X_US": float(us), "BM_X_CV": 0.01})

    def test_an_error_fails(self):
        done = self.convert([{"run_name": "BM_X", "error_occurred": True, "error_message": "objects died"}])
        self.assertEqual(done.returncode, 1)
        self.assertIn("objects died", done.stderr)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The firing scene under a headless weston (pixman) through what Qt offers, each way beside
a plain clear-and-redraw Qt loop (tovarin_naive_loop) in the same run, and prints KEY value
lines for scripts/bench.sh. Ways (tovarin_wayland_window MODE): a QWindow with its own
QBackingStore flushing each tick's region (store), the same paced by the compositor's frame
callbacks (paced), a QRasterWindow updating the region (raster), a QRasterWindow redrawing
the whole scene (naive), one pixel changed and flushed a tick (floor), the same at the
compositor's frames (floorpaced), the game ticking unseen with no hand-over (tick), and the
game's own road beside them: the scene through its shared-memory subsurface (subsurface)
and one pixel a tick that way (floorsub).

CPU shares as bench_figures.cpu_shares reads them (all threads, after two seconds of
warm-up); each way runs RUNS times (default 3) and the medians of the shares and of the
per-run ratios are printed, then the figures against bench/goals.txt.

It runs in the weston that tests/wayland/under_weston.sh starts (scripts/bench.sh does so):
  tests/wayland/under_weston.sh [--renderer gl] scripts/bench-wayland.py BUILD_DIR [SECONDS] [RUNS]
"""
import os
import statistics
import sys

from bench_figures import cpu_shares, report

args = sys.argv[1:]
build = os.path.abspath(args[0])
seconds = int(args[1]) if len(args) > 1 else 15
runs = int(args[2]) if len(args) > 2 else 3
bench = os.path.join(build, "bench")
modes = os.environ.get("TOVARIN_WAYLAND_MODES", "store paced raster naive floor floorpaced tick subsurface floorsub").split()


if not os.environ.get("WAYLAND_DISPLAY"):
    sys.exit("no Wayland display: run it through tests/wayland/under_weston.sh")
env = dict(os.environ, QT_QPA_PLATFORM="wayland")
env.pop("DISPLAY", None)
naive = [os.path.join(bench, "tovarin_naive_loop"), str(seconds + 30)]
figures = {}
for mode in modes:
    way = [os.path.join(bench, "tovarin_wayland_window"), mode, str(seconds + 30)]
    got = [cpu_shares({"way": way, "naive": naive}, env, {}, seconds) for _ in range(runs)]
    key = f"WAYLAND_{mode.upper()}"
    for name, value in ((f"{key}_PCT", statistics.median(g["way"] for g in got)),
                        (f"{key}_NAIVE_PCT", statistics.median(g["naive"] for g in got)),
                        (f"{key}_RATIO", statistics.median(g["way"] / g["naive"] for g in got))):
        figures[name] = value
        print(f"{name} {value:.3f}")
    print(f"# {mode}: " + ", ".join(f"{g['way']:.2f}/{g['naive']:.2f}" for g in got), flush=True)
sys.exit(report(figures))

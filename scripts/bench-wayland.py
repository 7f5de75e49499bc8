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

CPU time is read from /proc/<pid>/task/*/schedstat (all threads) after two seconds of
warm-up; each way runs RUNS times (default 3) and the medians of the shares and of the
per-run ratios are printed.

  bench-wayland.py BUILD_DIR [SECONDS] [RUNS]   (exits 77 when weston cannot start)
With TOVARIN_WESTON_RENDERER=gl weston uses its GL renderer instead of pixman.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from bench_cpu import cpu_ns

args = sys.argv[1:]
build = os.path.abspath(args[0])
seconds = int(args[1]) if len(args) > 1 else 15
runs = int(args[2]) if len(args) > 2 else 3
bench = os.path.join(build, "bench")
renderer = os.environ.get("TOVARIN_WESTON_RENDERER", "pixman")
modes = os.environ.get("TOVARIN_WAYLAND_MODES", "store paced raster naive floor floorpaced tick subsurface floorsub").split()


def shares(commands, env):
    procs = {name: subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
             for name, cmd in commands.items()}
    try:
        time.sleep(2)
        t0 = time.monotonic_ns()
        c0 = {name: cpu_ns(p.pid) for name, p in procs.items()}
        time.sleep(seconds)
        t1 = time.monotonic_ns()
        c1 = {name: cpu_ns(p.pid) for name, p in procs.items()}
    finally:
        for p in procs.values():
            p.kill()
            p.wait()
    return {name: 100.0 * (c1[name] - c0[name]) / (t1 - t0) for name in procs}


def start_weston(runtime):
    socket = f"tovarin-wayland-{os.getpid()}"
    log = open(os.path.join(runtime, "weston.log"), "w")
    weston = subprocess.Popen(["weston", "--backend=headless-backend.so", f"--use-{renderer}", "--width=1024",
                               "--height=768", f"--socket={socket}", "--idle-time=0", "--no-config"],
                              env=dict(os.environ, XDG_RUNTIME_DIR=runtime), stdout=log, stderr=log)
    for _ in range(100):
        if os.path.exists(os.path.join(runtime, socket)):
            return weston, socket
        if weston.poll() is not None:
            break
        time.sleep(0.1)
    weston.kill()
    weston.wait()
    return None, socket


if not shutil.which("weston"):
    print("# weston is not installed (scripts/deps.sh installs it)")
    sys.exit(77)
with tempfile.TemporaryDirectory() as runtime:
    os.chmod(runtime, 0o700)
    weston, socket = start_weston(runtime)
    if weston is None:
        print(f"# weston could not start: {open(os.path.join(runtime, 'weston.log')).read()[-400:]}")
        sys.exit(77)
    try:
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland")
        naive = [os.path.join(bench, "tovarin_naive_loop"), str(seconds + 30)]
        for mode in modes:
            way = [os.path.join(bench, "tovarin_wayland_window"), mode, str(seconds + 30)]
            got = [shares({"way": way, "naive": naive}, env) for _ in range(runs)]
            key = f"WAYLAND_{mode.upper()}"
            print(f"{key}_PCT {statistics.median(g['way'] for g in got):.2f}")
            print(f"{key}_NAIVE_PCT {statistics.median(g['naive'] for g in got):.2f}")
            print(f"{key}_RATIO {statistics.median(g['way'] / g['naive'] for g in got):.3f}")
            print(f"# {mode}: " + ", ".join(f"{g['way']:.2f}/{g['naive']:.2f}" for g in got), flush=True)
    finally:
        weston.terminate()
        weston.wait()

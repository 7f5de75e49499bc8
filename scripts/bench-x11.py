#!/usr/bin/env python3
"""Measures the game under a real X server (Xvfb), each figure beside its yardstick in the
same run, and prints them as KEY value lines for scripts/bench.sh:

- start-up to the first painted frame of the game and of a plain Qt window with one
  label, started in turn RUNS times each (medians, milliseconds);
- the CPU share of one core of the game playing the heaviest scene and of a plain Qt game
  loop (clear and redraw everything every 15 ms), run side by side for SECONDS;
- the CPU share of the game itself with no stage loaded, beside a plain Qt window that
  only wakes 64 times a second (the least a program keeping the game's clock costs).

CPU time is read from /proc/<pid>/task/*/schedstat (nanoseconds, all threads) after two
seconds of warm-up, so loading and the first frames do not count.

  bench-x11.py BUILD_DIR [SECONDS] [RUNS]
"""
import os
import statistics
import subprocess
import sys
import time

build = os.path.abspath(sys.argv[1])
seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 15
bench = os.path.join(build, "bench")
game_dir = os.path.join(build, "game")


def start_xvfb():
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            sys.exit("Xvfb did not start")
        number += chunk
    os.close(r)
    return xvfb, ":" + number.decode().strip()


def cpu_ns(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass  # a thread that has just ended
    return total


def first_frame_ms(program, env, cwd):
    start = time.monotonic_ns()
    out = subprocess.run([program], env=env, cwd=cwd, capture_output=True, text=True, timeout=60).stdout
    for line in out.splitlines():
        if line.startswith("FIRST_FRAME_NS "):
            return (int(line.split()[1]) - start) / 1e6
    sys.exit(f"{program} reported no first frame")


def shares(commands, env, cwd_of):
    procs = {name: subprocess.Popen(cmd, env=env, cwd=cwd_of[name], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL) for name, cmd in commands.items()}
    time.sleep(2)
    t0 = time.monotonic_ns()
    c0 = {name: cpu_ns(p.pid) for name, p in procs.items()}
    time.sleep(seconds)
    t1 = time.monotonic_ns()
    c1 = {name: cpu_ns(p.pid) for name, p in procs.items()}
    for p in procs.values():
        p.kill()
        p.wait()
    return {name: 100.0 * (c1[name] - c0[name]) / (t1 - t0) for name in procs}


xvfb, display = start_xvfb()
try:
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    env.pop("WAYLAND_DISPLAY", None)
    game_ff, plain_ff = os.path.join(bench, "tovarin_first_frame_game"), os.path.join(bench, "tovarin_first_frame_plain")
    # One start of each first, so both find the libraries in the page cache.
    first_frame_ms(game_ff, env, game_dir)
    first_frame_ms(plain_ff, env, game_dir)
    game_times, plain_times = [], []
    for _ in range(runs):
        game_times.append(first_frame_ms(game_ff, env, game_dir))
        plain_times.append(first_frame_ms(plain_ff, env, game_dir))
    print(f"STARTUP_GAME_MS {statistics.median(game_times):.1f}")
    print(f"STARTUP_PLAIN_MS {statistics.median(plain_times):.1f}")

    long_enough = str(seconds + 30)
    cpu = shares({"game": [os.path.join(bench, "tovarin_heavy_play"), long_enough],
                  "naive": [os.path.join(bench, "tovarin_naive_loop"), long_enough]},
                 env, {"game": game_dir, "naive": game_dir})
    print(f"CPU_GAME_PCT {cpu['game']:.2f}")
    print(f"CPU_NAIVE_PCT {cpu['naive']:.2f}")
    idle = shares({"idle": [os.path.join(game_dir, "tovarin")],
                   "plain": [os.path.join(bench, "tovarin_naive_loop"), "--idle", long_enough]},
                  env, {"idle": game_dir, "plain": game_dir})
    print(f"CPU_IDLE_PCT {idle['idle']:.2f}")
    print(f"CPU_IDLE_PLAIN_PCT {idle['plain']:.2f}")
finally:
    xvfb.kill()
    xvfb.wait()

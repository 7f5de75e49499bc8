#!/usr/bin/env python3
"""Measures the game under a real X server (Xvfb), each figure beside its yardstick in the
same run, and prints them as KEY value lines for scripts/bench.sh:

- start-up to the first painted frame of the game and of a plain Qt window with one
  label, started in turn RUNS times each (medians, milliseconds);
- the CPU share of one core of the game playing the heaviest scene and of a plain Qt game
  loop (clear and redraw everything every 15 ms), run side by side for SECONDS;
- the CPU share of the game itself with no stage loaded, beside a plain Qt window that
  only wakes 64 times a second (the least a program keeping the game's clock costs);
With --player, as a player feels it:
- the real program as a player runs it (`tovarin FIRING.TVD`, the firing scene written
  by tovarin_write_stage, with space and ← held through the server by xdotool), beside
  the plain Qt game loop in the same run;
- key-to-screen latency, from outside (tovarin_damage_probe): ← pressed with XTest at
  random moments, until the window is drawn into, for the game with a still stage, for a
  plain Qt window that repaints on the key at once and for the same window repainting at
  the next tick of a 64 Hz clock (medians and 99th percentiles, ms);
- the steadiness of the frames of a stage whose objects move (YOZORA), beside the plain
  Qt loop, first on a quiet machine and then with two busy processes of normal priority
  (one per core): the share of frame intervals within 4 ms of 15.625 ms and the longest;
  beside them a plain program that only sleeps to the same 64 Hz grid
  (tovarin_wake_baseline), the machine's own floor under the same load.

With --weston, the same CPU shares under a Wayland compositor: weston (pixman, its X11
backend, a window on the same Xvfb, so that keys held there reach the game through weston's
own seat; its headless backend has none) runs the game and the plain loop through Qt's
Wayland platform:
- the real program with the firing scene and space and ← held, beside the plain loop;
- the copy of the start-up (tovarin_heavy_play) playing the same scene, beside the loop;
- the game with no stage beside a plain window waking 64 times a second.

CPU shares as bench_figures.cpu_shares reads them (all threads, after two seconds of
warm-up, so loading and the first frames do not count). The figures are printed, then
checked against bench/goals.txt (the exit status: 1 while a goal is unmet).

It runs on the servers the tests' launcher starts (scripts/bench.sh does so):
  tests/under_xvfb.sh --size 1024x768 scripts/bench-x11.py BUILD_DIR [SECONDS] [RUNS]
      (the first three)
  tests/under_xvfb.sh --size 1024x768 scripts/bench-x11.py --player BUILD_DIR [SECONDS]
      (the last three; TOVARIN_BENCH_PRESSES, default 300; TOVARIN_BENCH_PACING_SECONDS, 60)
  tests/under_xvfb.sh --size 1024x768 tests/wayland/under_weston.sh --x11 \
      scripts/bench-x11.py --weston BUILD_DIR [SECONDS]
"""
import os
import statistics
import subprocess
import sys
import time

from bench_figures import cpu_shares, report

args = sys.argv[1:]
mode = args.pop(0) if args and args[0].startswith("--") else "--x11"
build = os.path.abspath(args[0])
seconds = int(args[1]) if len(args) > 1 else 20
runs = int(args[2]) if len(args) > 2 else 15
bench = os.path.join(build, "bench")
game_dir = os.path.join(build, "game")
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
presses = int(os.environ.get("TOVARIN_BENCH_PRESSES", "300"))
pacing_seconds = int(os.environ.get("TOVARIN_BENCH_PACING_SECONDS", "60"))


def first_frame_ms(program, env, cwd):
    start = time.monotonic_ns()
    out = subprocess.run([program], env=env, cwd=cwd, capture_output=True, text=True, timeout=60).stdout
    for line in out.splitlines():
        if line.startswith("FIRST_FRAME_NS "):
            return (int(line.split()[1]) - start) / 1e6
    sys.exit(f"{program} reported no first frame")


def shares(commands, env, cwd_of, after_start=None, stagger=0):
    return cpu_shares(commands, env, cwd_of, seconds, after_start, stagger)


figures = {}


def figure(line):
    """Prints a KEY value line and keeps the figure for the goals."""
    key, value = line.split()
    figures[key] = float(value)
    print(line, flush=True)


def window_of(pid, env):
    """The visible window of a process (Qt names its pid on the window), as a decimal id."""
    out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)], env=env,
                         capture_output=True, text=True, timeout=30).stdout.split()
    if not out:
        sys.exit(f"process {pid} showed no window")
    return out[0]


def hold_keys(env, keys):
    """Gives the game's window the keyboard and holds the keys down through the server."""
    def start(procs):
        wid = window_of(procs["game"].pid, env)
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], env=env, check=True, timeout=30)
        time.sleep(0.5)
        subprocess.run(["xdotool", "keydown", *keys], env=env, check=True, timeout=30)
    return start


def probe_values(out):
    """The probe's summary lines (every single latency is left out)."""
    values = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] != "LATENCY_MS":
            values[parts[0]] = float(parts[1])
    return values


def latency(command, env, cwd):
    program = subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wid = window_of(program.pid, env)
        time.sleep(1.5)
        out = subprocess.run([probe, "latency", wid, str(presses)], env=env, capture_output=True, text=True,
                             timeout=presses + 60)
        if out.returncode != 0:
            sys.exit(f"the latency probe failed: {out.stdout[-500:]} {out.stderr}")
        return probe_values(out.stdout)
    finally:
        program.kill()
        program.wait()


def pacing(commands, env, cwd, busy):
    """Runs the programs, then probes their windows at once for pacing_seconds."""
    programs = {name: subprocess.Popen(cmd, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                for name, cmd in commands.items()}
    hogs = []
    try:
        windows = {name: window_of(p.pid, env) for name, p in programs.items()}
        time.sleep(1.5)
        # Busy loops at normal priority, one per core, as a compile or a browser would be.
        hogs = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(busy)]
        probes = {name: subprocess.Popen([probe, "pacing", wid, str(pacing_seconds)], env=env,
                                         stdout=subprocess.PIPE, text=True) for name, wid in windows.items()}
        # The machine's own floor under the same load: a plain program sleeping to a 64 Hz grid.
        probes["WAKE"] = subprocess.Popen([os.path.join(bench, "tovarin_wake_baseline"), str(pacing_seconds)],
                                          stdout=subprocess.PIPE, text=True)
        return {name: probe_values(p.communicate(timeout=pacing_seconds + 60)[0]) for name, p in probes.items()}
    finally:
        for p in hogs + list(programs.values()):
            p.kill()
            p.wait()


probe = os.path.join(bench, "tovarin_damage_probe")


def measure_start_and_cpu(env, long_enough):
    game_ff, plain_ff = os.path.join(bench, "tovarin_first_frame_game"), os.path.join(bench, "tovarin_first_frame_plain")
    # One start of each first, so both find the libraries in the page cache.
    first_frame_ms(game_ff, env, game_dir)
    first_frame_ms(plain_ff, env, game_dir)
    game_times, plain_times = [], []
    for _ in range(runs):
        game_times.append(first_frame_ms(game_ff, env, game_dir))
        plain_times.append(first_frame_ms(plain_ff, env, game_dir))
    figure(f"STARTUP_GAME_MS {statistics.median(game_times):.1f}")
    figure(f"STARTUP_PLAIN_MS {statistics.median(plain_times):.1f}")

    cpu = shares({"game": [os.path.join(bench, "tovarin_heavy_play"), long_enough],
                  "naive": [os.path.join(bench, "tovarin_naive_loop"), long_enough]},
                 env, {"game": game_dir, "naive": game_dir})
    figure(f"CPU_GAME_PCT {cpu['game']:.2f}")
    figure(f"CPU_NAIVE_PCT {cpu['naive']:.2f}")
    idle = shares({"idle": [os.path.join(game_dir, "tovarin")],
                   "plain": [os.path.join(bench, "tovarin_naive_loop"), "--idle", long_enough]},
                  env, {"idle": game_dir, "plain": game_dir})
    figure(f"CPU_IDLE_PCT {idle['idle']:.2f}")
    figure(f"CPU_IDLE_PLAIN_PCT {idle['plain']:.2f}")


def firing_stage():
    stage = os.path.join(build, "bench-results", "FIRING.TVD")
    os.makedirs(os.path.dirname(stage), exist_ok=True)
    subprocess.run([os.path.join(bench, "tovarin_write_stage"), stage], check=True)
    return stage


def measure_as_played(env, long_enough):
    # The real program, keys held through the server, beside the plain loop.
    stage = firing_stage()
    real = shares({"game": [os.path.join(game_dir, "tovarin"), stage],
                   "naive": [os.path.join(bench, "tovarin_naive_loop"), long_enough]},
                  env, {"game": game_dir, "naive": game_dir}, hold_keys(env, ["space", "Left"]))
    figure(f"CPU_REAL_GAME_PCT {real['game']:.2f}")
    figure(f"CPU_REAL_NAIVE_PCT {real['naive']:.2f}")

    if not os.path.exists(probe):
        print("# tovarin_damage_probe was not built (Xlib, XTest or XDamage missing): no latency or pacing")
        return
    still = os.path.join(root, "tests", "wayland", "stages", "SEISHI.TVD")
    game_latency = latency([os.path.join(game_dir, "tovarin"), still], env, game_dir)
    window = os.path.join(bench, "tovarin_key_window")
    results = {"GAME": game_latency,
               "PLAIN": latency([window, str(presses + 60)], env, game_dir),
               "PLAIN_TICK": latency([window, "--tick", str(presses + 60)], env, game_dir)}
    for name, values in results.items():
        for key in ("MEDIAN", "P99", "MAX"):
            figure(f"LATENCY_{name}_{key}_MS {values[f'LATENCY_{key}_MS']:.2f}")
        figure(f"LATENCY_{name}_MISSED {values['LATENCY_MISSED']:.0f}")

    moving = os.path.join(root, "data", "stages", "YOZORA.TVD")
    commands = {"GAME": [os.path.join(game_dir, "tovarin"), moving],
                "PLAIN": [os.path.join(bench, "tovarin_naive_loop"), str(pacing_seconds + 30)]}
    for load, busy in (("QUIET", 0), ("BUSY", 2)):
        result = pacing(commands, env, game_dir, busy)
        wake = result.pop("WAKE")
        for key in ("WITHIN_4MS_PCT", "MAX_GAP_MS", "GAPS_OVER_40MS", "LATE_P99_MS"):
            figure(f"PACING_{load}_WAKE_{key} {wake.get('WAKE_' + key, float('nan')):.3f}")
        for name, values in result.items():
            for key in ("FRAMES", "WITHIN_4MS_PCT", "MEDIAN_MS", "MAX_GAP_MS", "GAPS_OVER_40MS"):
                figure(f"PACING_{load}_{name}_{key} {values.get('PACING_' + key, float('nan')):.3f}")
            # The same frames by the probe's clock: the server's stamps are whole milliseconds.
            for key in ("WITHIN_4MS_PCT", "MAX_GAP_MS"):
                figure(f"PACING_{load}_{name}_READ_{key} {values.get('PACING_READ_' + key, float('nan')):.3f}")


def measure_under_weston(x_env, long_enough):
    if not os.environ.get("WAYLAND_DISPLAY"):
        sys.exit("no Wayland display: run it through tests/wayland/under_weston.sh --x11")
    env = dict(os.environ, QT_QPA_PLATFORM="wayland")
    env.pop("DISPLAY", None)
    output = subprocess.run(["xdotool", "search", "--sync", "--class", "^Weston Compositor$"], env=x_env,
                            capture_output=True, text=True, timeout=30).stdout.split()[0]

    def hold(procs):
        # weston gives its keyboard to the window mapped last (the game, started
        # last); the X server gives its keys to weston's window.
        time.sleep(3)
        subprocess.run(["xdotool", "windowfocus", "--sync", output], env=x_env, check=True, timeout=30)
        subprocess.run(["xdotool", "keydown", "space", "Left"], env=x_env, check=True, timeout=30)

    def release():
        subprocess.run(["xdotool", "keyup", "space", "Left"], env=x_env, timeout=30)

    cwd = {"naive": game_dir, "game": game_dir, "idle": game_dir, "plain": game_dir}
    real = shares({"naive": [os.path.join(bench, "tovarin_naive_loop"), long_enough],
                   "game": [os.path.join(game_dir, "tovarin"), firing_stage()]},
                  env, cwd, hold, stagger=2)
    release()
    figure(f"WESTON_CPU_REAL_GAME_PCT {real['game']:.2f}")
    figure(f"WESTON_CPU_REAL_NAIVE_PCT {real['naive']:.2f}")
    copy = shares({"naive": [os.path.join(bench, "tovarin_naive_loop"), long_enough],
                   "game": [os.path.join(bench, "tovarin_heavy_play"), long_enough]}, env, cwd)
    figure(f"WESTON_CPU_COPY_GAME_PCT {copy['game']:.2f}")
    figure(f"WESTON_CPU_COPY_NAIVE_PCT {copy['naive']:.2f}")
    idle = shares({"idle": [os.path.join(game_dir, "tovarin")],
                   "plain": [os.path.join(bench, "tovarin_naive_loop"), "--idle", long_enough]}, env, cwd)
    figure(f"WESTON_CPU_IDLE_PCT {idle['idle']:.2f}")
    figure(f"WESTON_CPU_IDLE_PLAIN_PCT {idle['plain']:.2f}")


if not os.environ.get("DISPLAY"):
    sys.exit("no X display: run it through tests/under_xvfb.sh")
env = dict(os.environ, QT_QPA_PLATFORM="xcb")
env.pop("WAYLAND_DISPLAY", None)
long_enough = str(seconds + 30)
if mode == "--player":
    measure_as_played(env, long_enough)
elif mode == "--weston":
    measure_under_weston(env, long_enough)
else:
    measure_start_and_cpu(env, long_enough)
sys.exit(report(figures))

#!/usr/bin/env bash
# Builds the benchmarks (the default build, build/, has them), runs them all and checks every
# figure against its goal in bench/goals.txt, the one table of goals (what each figure is,
# its goal, its unit and what it is measured against):
#  - offscreen, one process: the heaviest tick, painting and repainting, loading the largest
#    stage, the window pipeline against a plain Qt front end, heap allocations of a tick;
#  - the stage tool's check and solve (scripts/bench-solve.sh);
#  - the stage language server's diagnostics after a change (scripts/bench-lsp.sh);
#  - Cancel in model play's progress dialog (scripts/bench-model.sh);
#  - under Xvfb (scripts/bench-x11.py): CPU shares beside plain Qt programs, start-up; as a
#    player feels it (--player): the real program with its keys held, key-to-screen
#    latency, the steadiness of 64 Hz; under weston (--weston) the same CPU shares;
#  - Qt's own ways under a headless weston (scripts/bench-wayland.py), figures only.
# The servers are started by the tests' launcher (tests/under_xvfb.sh, under_weston.sh).
# Each part's figures go to build/bench-results/figures/; a part that cannot run leaves
# its figures unmeasured. Exits 0 when every goal is met, 1 while one is unmet or was not
# measured (figures without a goal never count).
#   scripts/bench.sh [REPETITIONS]   (default 10; TOVARIN_BENCH_X11_SECONDS, default 20, sets
#                                     how long the CPU shares are measured;
#                                     TOVARIN_BENCH_WAYLAND_RUNS, default 3, and
#                                     TOVARIN_WESTON_RENDERER, pixman or gl, the Wayland part)
#   scripts/bench.sh --goals FOLDER  only checks the figure files in FOLDER, as a run ends
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check_goals() {  # FOLDER
  printf '\nFigures and goals of the whole run:\n'
  python3 "$root/scripts/bench_figures.py" check --all "$1"/*.txt
}
if [[ "${1:-}" == --goals ]]; then
  check_goals "${2:?--goals needs a folder of figure files}"
  exit
fi

reps="${1:-10}"
seconds="${TOVARIN_BENCH_X11_SECONDS:-20}"
build="$root/build"
"$root/scripts/build.sh" default tovarin_core_bench tovarin_surface_bench tovarin_pipeline_bench \
  tovarin_tick_allocations tovarin tovarin_heavy_play tovarin_naive_loop tovarin_first_frame_game \
  tovarin_first_frame_plain tovarin_write_stage tovarin_key_window tovarin_wake_baseline tovarin_wayland_window
# The probe needs Xlib, XTest and XDamage; without them the latency and pacing are not measured.
(cd "$root" && cmake --build --preset default --target tovarin_damage_probe >/dev/null 2>&1) || true
out="$build/bench-results"
figures="$out/figures"
rm -rf "$figures"
mkdir -p "$figures"

# One part of the run: its output shown and kept as figures; its status noted, not fatal.
part() {  # NAME COMMAND...
  local name=$1
  shift
  echo
  { "$@" || echo "# $name ended with status $?"; } | tee "$figures/$name.txt"
}

gbench() {  # BENCHMARK: medians over the repetitions, in JSON
  "$build/bench/$1" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/$1.json" --benchmark_out_format=json
}
gbench tovarin_core_bench
QT_QPA_PLATFORM=offscreen gbench tovarin_surface_bench
QT_QPA_PLATFORM=offscreen gbench tovarin_pipeline_bench
python3 "$root/scripts/bench_figures.py" gbench "$out"/tovarin_{core,surface,pipeline}_bench.json >"$figures/gbench.txt"
printf '\nMedians of CPU time per iteration (microseconds) and their spread:\n'
awk '/_US / { name = substr($1, 1, length($1) - 3); us[name] = $2; order[++n] = name }
     /_CV / { cv[substr($1, 1, length($1) - 3)] = $2 }
     END { for (i = 1; i <= n; ++i) printf "  %-34s %10.3f  (cv %.1f%%)\n", order[i], us[order[i]], cv[order[i]] * 100 }' \
  "$figures/gbench.txt"
part tick_allocations env QT_QPA_PLATFORM=offscreen "$build/bench/tovarin_tick_allocations"

echo
"$root/scripts/bench-solve.sh" || true
cp "$out/solve-figures.txt" "$figures/solve.txt" 2>/dev/null || true
"$root/scripts/bench-lsp.sh" || true
cp "$out/lsp-figures.txt" "$figures/lsp.txt" 2>/dev/null || true
"$root/scripts/bench-model.sh" || true
cp "$out/model-figures.txt" "$figures/model.txt" 2>/dev/null || true

under_xvfb=("$root/tests/under_xvfb.sh" --size 1024x768 --)
part x11 "${under_xvfb[@]}" python3 "$root/scripts/bench-x11.py" "$build" "$seconds"
part player "${under_xvfb[@]}" python3 "$root/scripts/bench-x11.py" --player "$build" "$seconds"
part weston "${under_xvfb[@]}" "$root/tests/wayland/under_weston.sh" --x11 -- \
  python3 "$root/scripts/bench-x11.py" --weston "$build" "$seconds"
part wayland "$root/tests/wayland/under_weston.sh" --renderer "${TOVARIN_WESTON_RENDERER:-pixman}" -- \
  python3 "$root/scripts/bench-wayland.py" "$build" 15 "${TOVARIN_BENCH_WAYLAND_RUNS:-3}"

check_goals "$figures"

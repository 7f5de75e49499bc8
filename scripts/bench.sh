#!/usr/bin/env bash
# Builds and runs the benchmarks, then checks the goals on the medians of repeated runs:
#  - a tick of the heaviest scene on the real surface costs under a tenth of a full repaint;
#  - the same tick with a drawing interface that does nothing takes under 10 us;
#  - loading the largest stage takes under 1 ms and under 20 times reading its bytes;
#  - tovarin-stage solve answers the largest stage within 60 s (scripts/bench-solve.sh).
#   scripts/bench.sh [REPETITIONS]   (default 10)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TOVARIN_BUILD_DIR:-$root/build}"
reps="${1:-10}"

fresh=()
[[ -f "$build/CMakeCache.txt" ]] || fresh=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
cmake -S "$root" -B "$build" "${fresh[@]}" -DTOVARIN_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target tovarin_core_bench tovarin_surface_bench --parallel 2
out="$build/bench-results"
mkdir -p "$out"

run() {
  "$build/bench/$1" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/$1.json" --benchmark_out_format=json
}
run tovarin_core_bench
QT_QPA_PLATFORM=offscreen run tovarin_surface_bench
solve_status=0
"$root/scripts/bench-solve.sh" || solve_status=1

python3 - "$out/tovarin_core_bench.json" "$out/tovarin_surface_bench.json" "$solve_status" <<'PY'
import json, sys
med, cv = {}, {}
solve_met = sys.argv.pop() == "0"
for path in sys.argv[1:]:
    data = json.load(open(path))
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit(f"{b['name']}: {b.get('error_message')}")
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
        if b.get("aggregate_name") == "median":
            med[b["run_name"]] = b["cpu_time"] * scale
        if b.get("aggregate_name") == "cv":
            cv[b["run_name"]] = b["cpu_time"]
print()
print("Medians of CPU time per iteration (microseconds):")
for name, us in med.items():
    print(f"  {name:34s} {us:10.3f}  (cv {cv.get(name, 0) * 100:.1f}%)")
all_met = True
def goal(text, met):
    global all_met
    all_met &= met
    print(f"  {text:70s} {'met' if met else 'NOT MET'}")
tick, full = med["BM_HeavyTickSurface"], med["BM_FullRepaintSurface"]
null = med["BM_HeavyTickNullPlayfield"]
load, read = med["BM_LoadLargestStage"], med["BM_ReadLargestStageBytes"]
print()
print("Goals:")
goal(f"tick / full repaint = {tick / full:.3f} (under 0.1)", tick / full < 0.1)
goal(f"tick, drawing nothing = {null:.3f} us (under 10 us)", null < 10)
goal(f"load of the largest stage = {load:.1f} us (under 1000 us)", load < 1000)
goal(f"load / reading its bytes = {load / read:.1f} (under 20)", load / read < 20)
sys.exit(0 if all_met and solve_met else 1)
PY

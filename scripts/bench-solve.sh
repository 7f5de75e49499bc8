#!/usr/bin/env bash
# Times tovarin-stage solve on every sample stage and on the largest stage that loads
# (ten objects of 100 steps), as the loader's benchmark has it (they start off the
# playfield, so it cannot be cleared) and as one that keeps them in play, records the
# answers, times tovarin-stage check on each of them (the best of five runs) and solve
# --time 1 --ticks 100000, and checks the figures against their goals (bench/goals.txt;
# exits 1 while one is unmet). The figures also go to build/bench-results/solve-figures.txt.
#   scripts/bench-solve.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

"$root/scripts/build.sh" default tovarin-stage tovarin_largest_stage tovarin_check_time
out="$build/bench-results"
mkdir -p "$out"
"$build/bench/tovarin_largest_stage" "$out/LARGEST.TVD"
"$build/bench/tovarin_largest_stage" --playable "$out/LARGEST-PLAYABLE.TVD"
tool="$build/game/tovarin-stage"

printf '\ntovarin-stage solve (wall-clock seconds, default limits: 3600 ticks, 60 s, 2 threads):\n'
summary="$out/solve.txt"
: >"$summary"
largest=0
for stage in "$root"/data/stages/*.TVD "$out/LARGEST.TVD" "$out/LARGEST-PLAYABLE.TVD"; do
  name=$(basename "$stage")
  start=$(date +%s.%N)
  "$tool" solve "$stage" >"$out/solve-$name.txt" || true
  end=$(date +%s.%N)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
  answer=$(sed -n '1s/.*: //p' "$out/solve-$name.txt")
  results=$(sed -n 's/^  results //p' "$out/solve-$name.txt")
  verdict=$(grep -E '^  (proven|best found|no clear found)' "$out/solve-$name.txt" | sed 's/^  //' | cut -c1-60)
  printf '  %-14s %7.2f  %-15s %-40s %s\n' "$name" "$seconds" "$answer" "$results" "$verdict" | tee -a "$summary"
  if [[ "$name" == LARGEST*.TVD ]] && awk -v a="$seconds" -v b="$largest" 'BEGIN { exit !(a > b) }'; then
    largest=$seconds
  fi
done
printf '\ntovarin-stage check (best of five runs, and the processor time of that run):\n'
"$build/bench/tovarin_check_time" "$tool" 5 "$root"/data/stages/*.TVD "$out/LARGEST.TVD" "$out/LARGEST-PLAYABLE.TVD" |
  tee "$out/check.txt"

printf '\ntovarin-stage solve --time 1 --ticks 100000 (wall-clock seconds, peak memory where GNU time is installed):\n'
memory=()
[[ -x /usr/bin/time ]] && memory=(/usr/bin/time -f '%M' -o "$out/solve-time1.mem")
start=$(date +%s.%N)
"${memory[@]}" "$tool" solve "$out/LARGEST-PLAYABLE.TVD" --time 1 --ticks 100000 >"$out/solve-time1.txt" || true
end=$(date +%s.%N)
timed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
kilobytes=$(tail -n 1 "$out/solve-time1.mem" 2>/dev/null || echo '?')
printf '  %-22s %7.2f  %s KB\n' "LARGEST-PLAYABLE.TVD" "$timed" "$kilobytes"

{
  echo "SOLVE_LARGEST_S $largest"
  grep -E '^CHECK_[A-Z_]+ ' "$out/check.txt"
  echo "SOLVE_TIME1_S $timed"
  if [[ "$kilobytes" =~ ^[0-9]+$ ]]; then echo "SOLVE_TIME1_MB $((kilobytes / 1024))"; fi
} >"$out/solve-figures.txt"
printf '\nFigures and goals:\n'
exec python3 "$root/scripts/bench_figures.py" check "$out/solve-figures.txt"

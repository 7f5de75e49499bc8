#!/usr/bin/env bash
# Times tovarin-stage solve on every sample stage and on the largest stage that loads
# (ten objects of 100 steps), as the loader's benchmark has it (they start off the
# playfield, so it cannot be cleared) and as one that keeps them in play, records the
# answers, times tovarin-stage check on each of them (the best of five runs, and the
# least processor time, whose goal is 0.2 s) and solve --time 1 --ticks 100000. A heavy
# stage of the same ten objects of 100 mixed steps (orbits, places, shifts) with 200 hit
# points each and a shot every tick is checked too, and solve --time 2 on it must end
# within 2.5 s and say its answer is not proven. Then the documented limits on the hardest stages, ten objects of
# 30 hit points crossing the turret (bullet speed 0, and 2, whose long slow flights make the
# largest tables), measured with GNU time: at --time 20 --ticks 100000, and until the memory
# limit is reached, the whole process stays under 600 MB at its peak; --time 5 ends within
# 5.5 s at 3600 and 100000 ticks. The figures are checked against their goals
# (bench/goals.txt; exits 1 while one is unmet) and also go to
# build/bench-results/solve-figures.txt.
#   scripts/bench-solve.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

"$root/scripts/build.sh" default tovarin-stage tovarin_largest_stage tovarin_check_time
out="$build/bench-results"
mkdir -p "$out"
"$build/bench/tovarin_largest_stage" "$out/LARGEST.TVD"
"$build/bench/tovarin_largest_stage" --playable "$out/LARGEST-PLAYABLE.TVD"
# The same objects, 200 hit points each, no fire interval and ammunition for them all.
sed -e '2s/.*/10000\r/' -e '4s/.*/0\r/' -e 's/^\([1-6]\),30,/\1,200,/' "$out/LARGEST-PLAYABLE.TVD" >"$out/HEAVY.TVD"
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
"$build/bench/tovarin_check_time" "$tool" 5 "$root"/data/stages/*.TVD "$out/LARGEST.TVD" "$out/LARGEST-PLAYABLE.TVD" \
  "$out/HEAVY.TVD" |
  tee "$out/check.txt"

# Runs tovarin-stage solve with ARGS, its report in OUTPUT; sets `seconds` (wall-clock) and
# `kb` (peak resident size, "?" without GNU time).
timed_solve() {  # OUTPUT ARGS...
  local output=$1 start end
  shift
  local memory=()
  [[ -x /usr/bin/time ]] && memory=(/usr/bin/time -f '%M' -o "$out/solve.mem")
  rm -f "$out/solve.mem"
  start=$(date +%s.%N)
  "${memory[@]}" "$tool" solve "$@" >"$output" || true
  end=$(date +%s.%N)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
  kb=$(tail -n 1 "$out/solve.mem" 2>/dev/null || echo '?')
}

printf '\ntovarin-stage solve --time 1 --ticks 100000 (wall-clock seconds, peak memory where GNU time is installed):\n'
timed_solve "$out/solve-time1.txt" "$out/LARGEST-PLAYABLE.TVD" --time 1 --ticks 100000
timed=$seconds kilobytes=$kb
printf '  %-22s %7.2f  %s KB\n' "LARGEST-PLAYABLE.TVD" "$timed" "$kilobytes"

printf '\ntovarin-stage solve --time 2 on the heavy stage (wall-clock seconds; its answer must say "not proven"):\n'
timed_solve "$out/solve-time2.txt" "$out/HEAVY.TVD" --time 2
time2=$seconds
time2_not_proven=0
if grep -q '^  not proven: ' "$out/solve-time2.txt"; then time2_not_proven=1; fi
printf '  %-22s %7.2f  not proven: %s\n' "HEAVY.TVD" "$time2" "$time2_not_proven"

# Ten objects that cross the turret's place back and forth, 30 hit points each.
crossing() {  # crossing SPEED OUT
  {
    printf 'Crossing the turret\r\n1000\r\n10\r\n3\r\n%s\r\n10\r\n' "$1"
    for i in 1 2 3 4 5 6 7 8 9 10; do
      local dy=$(( i % 2 ? 1 : -1 ))
      printf '%s,30,%s,%s\r\n' $(( (i - 1) % 6 + 1 )) $(( 200 - 3 * i )) $(( 200 - 3 * i * dy ))
      printf '1,1,%s,0,%s\r\n1,%s,%s,0,%s\r\n1,0,0,0,%s\r\n4\r\n' $dy $(( 6 * i )) -1 $(( -dy )) $(( 6 * i )) $(( 5 + i ))
    done
    printf 'Perfect\r\n90\r\nGood\r\n70\r\nFair\r\n50\r\nPoor\r\n30\r\nBad\r\n'
  } >"$2"
}
crossing 0 "$out/CROSSING-0.TVD"
crossing 2 "$out/CROSSING-2.TVD"

peak_kb=0
slowest_limit=0
measure() {  # measure NAME SECONDS-GOAL ARGS...: wall-clock seconds and peak resident size
  local name=$1 goal=$2
  shift 2
  local seconds kb
  timed_solve "$out/limits-$name.txt" "$@"
  local verdict
  verdict=$(grep -E '^  (proven|best found|no clear found)' "$out/limits-$name.txt" | sed 's/^  //' | cut -c1-70)
  printf '  %-34s %7.2f s %7d MB  %s\n' "$name" "$seconds" $(( kb / 1024 )) "$verdict" | tee -a "$out/limits.txt"
  if ((kb > peak_kb)); then peak_kb=$kb; fi
  # How far past its time limit each run went (the goal is half a second at most).
  slowest_limit=$(awk -v a="$seconds" -v b="$goal" -v s="$slowest_limit" 'BEGIN { o = a - (b - 0.5); printf "%.2f", (o > s ? o : s) }')
}
if [[ -x /usr/bin/time ]]; then
  printf '\ntovarin-stage solve within its documented limits (600 MB in all; --time S within S + 0.5 s):\n'
  : >"$out/limits.txt"
  measure "CROSSING-0 --time 5"               5.5 "$out/CROSSING-0.TVD" --time 5
  measure "CROSSING-0 --time 5 --ticks 100000" 5.5 "$out/CROSSING-0.TVD" --time 5 --ticks 100000
  measure "CROSSING-2 --time 5 --ticks 100000" 5.5 "$out/CROSSING-2.TVD" --time 5 --ticks 100000
  measure "CROSSING-0 --time 20 --ticks 100000" 20.5 "$out/CROSSING-0.TVD" --time 20 --ticks 100000
  measure "CROSSING-2 --time 20 --ticks 100000" 20.5 "$out/CROSSING-2.TVD" --time 20 --ticks 100000
  measure "LARGEST-PLAYABLE --time 20 --ticks 100000" 20.5 "$out/LARGEST-PLAYABLE.TVD" --time 20 --ticks 100000
  # Long enough for the tables to fill the memory limit.
  measure "CROSSING-2 --time 90 --ticks 100000" 90.5 "$out/CROSSING-2.TVD" --time 90 --ticks 100000
fi

{
  echo "SOLVE_LARGEST_S $largest"
  grep -E '^CHECK_[A-Z_]+ ' "$out/check.txt"
  echo "SOLVE_TIME1_S $timed"
  echo "SOLVE_TIME2_HEAVY_S $time2"
  echo "SOLVE_TIME2_HEAVY_NOT_PROVEN $time2_not_proven"
  if [[ "$kilobytes" =~ ^[0-9]+$ ]]; then echo "SOLVE_TIME1_MB $((kilobytes / 1024))"; fi
  if [[ -s "$out/limits.txt" ]]; then
    echo "SOLVE_HARDEST_PEAK_MB $((peak_kb / 1024))"
    echo "SOLVE_PAST_TIME_LIMIT_S $slowest_limit"
  fi
} >"$out/solve-figures.txt"
printf '\nFigures and goals:\n'
exec python3 "$root/scripts/bench_figures.py" check "$out/solve-figures.txt"

#!/usr/bin/env bash
# Times tovarin-stage solve on every sample stage and on the largest stage that loads
# (ten objects of 100 steps), as the loader's benchmark has it (they start off the
# playfield, so it cannot be cleared) and as one that keeps them in play, records the
# answers, and checks the goals: both are answered within 60 seconds on two cores;
# tovarin-stage check answers each of them within 0.2 s (the best of five runs); and
# solve --time 1 --ticks 100000 returns within 1.5 s. Then the documented limits on
# the hardest stages, ten objects of 30 hit points crossing the turret (bullet speed
# 0, and 2, whose long slow flights make the largest tables), measured with GNU time:
# at --time 20 --ticks 100000, and until the memory limit is reached, the whole
# process stays under 600 MB at its peak; --time 5 ends within 5.5 s at 3600 and
# 100000 ticks.
#   scripts/bench-solve.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TOVARIN_BUILD_DIR:-$root/build}"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target tovarin-stage tovarin_largest_stage tovarin_check_time --parallel 2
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
check_status=0
"$build/bench/tovarin_check_time" "$tool" 5 "$root"/data/stages/*.TVD "$out/LARGEST.TVD" "$out/LARGEST-PLAYABLE.TVD" |
  tee "$out/check.txt" || check_status=1

printf '\ntovarin-stage solve --time 1 --ticks 100000 (wall-clock seconds, peak memory where GNU time is installed):\n'
memory=()
[[ -x /usr/bin/time ]] && memory=(/usr/bin/time -f '%M' -o "$out/solve-time1.mem")
start=$(date +%s.%N)
"${memory[@]}" "$tool" solve "$out/LARGEST-PLAYABLE.TVD" --time 1 --ticks 100000 >"$out/solve-time1.txt" || true
end=$(date +%s.%N)
timed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
printf '  %-22s %7.2f  %s KB\n' "LARGEST-PLAYABLE.TVD" "$timed" "$(tail -n 1 "$out/solve-time1.mem" 2>/dev/null || echo '?')"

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

limits_met=yes
measure() {  # measure NAME SECONDS-GOAL ARGS...: wall-clock seconds and peak resident size
  local name=$1 goal=$2
  shift 2
  local start end seconds kb
  start=$(date +%s.%N)
  /usr/bin/time -f '%M' -o "$out/limits.mem" "$tool" solve "$@" >"$out/limits-$name.txt" || true
  end=$(date +%s.%N)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
  kb=$(tail -n 1 "$out/limits.mem")
  local verdict
  verdict=$(grep -E '^  (proven|best found|no clear found)' "$out/limits-$name.txt" | sed 's/^  //' | cut -c1-70)
  printf '  %-34s %7.2f s %7d MB  %s\n' "$name" "$seconds" $(( kb / 1024 )) "$verdict" | tee -a "$out/limits.txt"
  if ! awk -v a="$seconds" -v b="$goal" -v k="$kb" 'BEGIN { exit !(a < b && k < 600 * 1024) }'; then
    limits_met=no
  fi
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
else
  limits_met=unknown
fi

printf '\nGoals:\n'
status=0
goal() {  # goal MET(yes|no) TEXT
  if [[ "$1" == yes ]]; then
    printf '  %-70s met\n' "$2"
  else
    printf '  %-70s NOT MET\n' "$2"
    status=1
  fi
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }' && echo yes || echo no; }
goal "$(below "$largest" 60)" "largest stages answered in $largest s at most (under 60 s)"
goal "$([[ $check_status == 0 ]] && echo yes || echo no)" "check answers every sample and the largest stages within 0.2 s"
goal "$(below "$timed" 1.5)" "solve --time 1 --ticks 100000 returns in $timed s (under 1.5 s)"
goal "$limits_met" "solve under 600 MB at its peak, --time S within S + 0.5 s (GNU time)"
exit "$status"

#!/usr/bin/env bash
# Times tovarin-stage solve on every sample stage and on the largest stage that loads
# (ten objects of 100 steps), as the loader's benchmark has it (they start off the
# playfield, so it cannot be cleared) and as one that keeps them in play, records the
# answers, and checks the goal: both are answered within 60 seconds on two cores.
#   scripts/bench-solve.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TOVARIN_BUILD_DIR:-$root/build}"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target tovarin-stage tovarin_largest_stage --parallel 2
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
printf '\nGoal:\n'
if awk -v a="$largest" 'BEGIN { exit !(a < 60) }'; then
  printf '  %-70s met\n' "largest stages answered in $largest s at most (under 60 s)"
else
  printf '  %-70s NOT MET\n' "largest stages answered in $largest s at most (under 60 s)"
  exit 1
fi

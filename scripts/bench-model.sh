#!/usr/bin/env bash
# Times Cancel in model play's progress dialog (お手本を見る) through the real main window,
# offscreen, its timer ticking: from the click to the game going on, and to the search's
# thread ending, cancelled at twenty moments of a search that would take minutes (ten
# objects of 30 hit points crossing the turret). The figures are checked against their
# goals (bench/goals.txt; exits 1 while one is unmet) and also go to
# build/bench-results/model-figures.txt.
#   scripts/bench-model.sh [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

"$root/scripts/build.sh" default tovarin_model_cancel
out="$build/bench-results"
mkdir -p "$out"
printf '\nCancel in the progress dialog of model play (milliseconds):\n'
QT_QPA_PLATFORM=offscreen "$build/bench/tovarin_model_cancel" "$root/ui/tests/stages/CROSSING.TVD" "${1:-20}" |
  tee "$out/model-cancel.txt"
grep -E '^MODEL_[A-Z_]+ ' "$out/model-cancel.txt" >"$out/model-figures.txt"
printf '\nFigures and goals:\n'
exec python3 "$root/scripts/bench_figures.py" check "$out/model-figures.txt"

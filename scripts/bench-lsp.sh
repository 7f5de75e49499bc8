#!/usr/bin/env bash
# How soon the stage language server (tovarin-stage lsp) publishes diagnostics after a
# change, on the largest stage that loads and the largest that keeps its objects in play
# (scripts/bench-lsp.py). The figures are checked against their goals (bench/goals.txt;
# exits 1 while one is unmet) and also go to build/bench-results/lsp-figures.txt.
#   scripts/bench-lsp.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

"$root/scripts/build.sh" default tovarin-stage tovarin_largest_stage
out="$build/bench-results"
mkdir -p "$out"
"$build/bench/tovarin_largest_stage" "$out/LARGEST.TVD"
"$build/bench/tovarin_largest_stage" --playable "$out/LARGEST-PLAYABLE.TVD"

printf '\ntovarin-stage lsp, didChange to its diagnostics:\n'
python3 "$root/scripts/bench-lsp.py" "$build/game/tovarin-stage" "$out/LARGEST.TVD" "$out/LARGEST-PLAYABLE.TVD" \
  >"$out/lsp-figures.txt"
printf '\nFigures and goals:\n'
exec python3 "$root/scripts/bench_figures.py" check "$out/lsp-figures.txt"

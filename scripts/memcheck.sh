#!/usr/bin/env bash
# Plays the sample stages through the real main window (offscreen) for TICKS ticks
# (default one million) and prints the peak resident size after the warm-up and at the end.
#   scripts/memcheck.sh [TICKS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TOVARIN_BUILD_DIR:-$root/build}"
fresh=()
[[ -f "$build/CMakeCache.txt" ]] || fresh=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
cmake -S "$root" -B "$build" "${fresh[@]}" -DTOVARIN_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target tovarin_memcheck --parallel 2
QT_QPA_PLATFORM=offscreen "$build/bench/tovarin_memcheck" "${1:-1000000}"

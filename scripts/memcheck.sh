#!/usr/bin/env bash
# Plays the sample stages through the real main window (offscreen) for TICKS ticks
# (default one million) and prints the peak resident size after the warm-up and at the end.
#   scripts/memcheck.sh [TICKS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" default tovarin_memcheck
QT_QPA_PLATFORM=offscreen "$root/build/bench/tovarin_memcheck" "${1:-1000000}"

#!/usr/bin/env bash
# The long soak of the game core: scripts/soak.sh [RUNS] [TICKS] [FIRST_SEED]
# Every run prints its seed; a failing seed goes into the soak test's list.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" default tovarin_soak_run
exec "$root/build/core/soak/tovarin_soak_run" --runs "${1:-10}" --ticks "${2:-1000000}" --seed "${3:-1}"

#!/usr/bin/env bash
# Builds the game and starts it from its folder (the sample stages, sounds and help sit beside it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build="${TOVARIN_BUILD_DIR:-$root/build}"
exec "$build/game/tovarin"

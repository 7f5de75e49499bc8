#!/usr/bin/env bash
# Builds the game and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build="${TOVARIN_BUILD_DIR:-$root/build}"
if [ -x "$build/game/tovarin" ]; then
  exec "$build/game/tovarin"
fi
echo "The game window is not built yet; the core and its tests are." >&2

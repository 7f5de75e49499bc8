#!/usr/bin/env bash
# Plays a sample stage in the real game window under a virtual X server and saves
# docs/screenshot-game.png.   scripts/screenshot.sh [stage.TVD] [ticks]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TOVARIN_BUILD_DIR:-$root/build}"

need=()
command -v xvfb-run >/dev/null || need+=(xvfb)
command -v xauth >/dev/null || need+=(xauth)
if ((${#need[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target tovarin_screenshot tovarin_sounds tovarin_sample_stages

stage="${1:-}"
if [ -z "$stage" ]; then
  stage=$(find "$build/game" -maxdepth 1 -iname '*.tvd' | sort | head -n 1)
fi
if [ -z "$stage" ] || [ ! -f "$stage" ]; then
  echo "No stage file to play (give one as the first argument)." >&2
  exit 1
fi

stage=$(realpath "$stage")

mkdir -p "$root/docs"
out="$root/docs/screenshot-game.png"
# The game looks its sounds up in the current folder first; run beside them.
cd "$build/game"
xvfb-run -a -s "-screen 0 800x600x24" "$build/ui/screenshot/tovarin_screenshot" "$out" "$stage" "${2:-100}"
echo "Wrote $out"

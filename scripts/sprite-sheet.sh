#!/usr/bin/env bash
# Renders the twelve sprite images and the night-sky picture, eight times
# enlarged, into docs/sprites.png (or the file given), from the .xpm files the
# game is built with.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TOVARIN_BUILD_DIR:-$root/build}"
out="${1:-$root/docs/sprites.png}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target tovarin_sprite_sheet --parallel 2
mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=offscreen "$build/ui/sprites/tovarin_sprite_sheet" "$out"
echo "wrote $out"

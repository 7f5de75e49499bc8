#!/usr/bin/env bash
# Renders the twelve sprite images and the night-sky picture, eight times
# enlarged, into docs/sprites.png (or the file given), from the .xpm files the
# game is built with.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
out="${1:-$root/docs/sprites.png}"
"$root/scripts/build.sh" default tovarin_sprite_sheet
mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=offscreen "$build/ui/sprites/tovarin_sprite_sheet" "$out"
echo "wrote $out"

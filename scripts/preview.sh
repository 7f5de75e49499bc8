#!/usr/bin/env bash
# Draws a sample stage's playfield at its start with every object's path traced,
# with tovarin-stage, into docs/preview-<stage>.png.
#   scripts/preview.sh [STAGE.TVD] [SCALE]     (default: data/stages/YOZORA.TVD, scale 2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
stage="${1:-$root/data/stages/YOZORA.TVD}"
scale="${2:-2}"
if [ ! -f "$stage" ]; then
  echo "No stage file $stage" >&2
  exit 1
fi
"$root/scripts/build.sh" default tovarin-stage
name=$(basename "$stage")
name=${name%.*}
out="$root/docs/preview-$(echo "$name" | tr '[:upper:]' '[:lower:]').png"
mkdir -p "$root/docs"
"$build/game/tovarin-stage" preview "$stage" -o "$out" --scale "$scale"
echo "wrote $out"

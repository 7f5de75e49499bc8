#!/usr/bin/env bash
# Under a virtual X server: plays a sample stage in the real game window and saves
# docs/screenshot-game.png; then opens the real menus and dialogs from the window and
# saves docs/screenshot-menu.png (the File menu), docs/screenshot-quit.png (the quit
# question), docs/screenshot-about.png, docs/screenshot-chooser.png (File > Open in the
# game folder), docs/screenshot-results.png (after RENSHU.TVD is played to a clear), and
# docs/screenshot-model-search.png and docs/screenshot-model-play.png (Help > お手本を見る on
# that stage: the search's progress dialog, and the window halfway through the plan).
#   scripts/screenshot.sh [stage.TVD] [ticks]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
under_xvfb="$root/tests/under_xvfb.sh"

# The screenshot program is built with the tests.
"$root/scripts/build.sh" default tovarin_screenshot tovarin_sounds tovarin_sample_stages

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
tool="$build/tools/screenshot/tovarin_screenshot"
"$under_xvfb" --size 800x600 -- "$tool" "$out" "$stage" "${2:-100}"

# The chooser picture shows the folder chain; a copy of the game's stages in a
# short, fixed folder keeps this checkout's path out of the documentation.
shown=/tmp/Tovarin
if [ -e "$shown" ] && [ ! -f "$shown/.tovarin-screenshot" ]; then
  echo "$shown exists and was not made by this script; move it away first." >&2
  exit 1
fi
rm -rf "$shown"
mkdir -p "$shown"
touch "$shown/.tovarin-screenshot"
trap 'rm -rf "$shown"' EXIT
cp "$build"/game/*.TVD "$shown"/
"$under_xvfb" --size 800x600 -- "$tool" --dialogs "$root/docs" "$shown" RENSHU.TVD

#!/usr/bin/env bash
# The long run of quitting with a stuck sound server: scripts/sound-quit.sh [RUNS]
# Quits the game RUNS times (default 20) each with the sound server stopped (SIGSTOP),
# with a socket that takes connections and never answers in its place, and with no
# server; every run must end the process within a second of the window closing, by
# itself (status 0). Needs Xvfb, PulseAudio, xdotool (scripts/deps.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" default tovarin
game="$root/build/game/tovarin"
for server in stopped silent gone; do
  echo "== quit with the sound server $server"
  "$root/tests/under_xvfb.sh" "$root/tests/sound_server/sound_on_pulseaudio.sh" "quit-$server" "$game" \
    "$root/tests/sound_server/stages" "${1:-20}"
done

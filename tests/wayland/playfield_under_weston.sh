#!/usr/bin/env bash
# The game under a Wayland compositor (a headless weston of the test's own, drawing with
# pixman): started with a stage on the command line through Qt's Wayland platform, its
# window shows the playfield exactly as `tovarin-stage simulate --frame` draws it, on each
# road the playfield can take to the screen:
#   - a still stage, and a stage whose objects wait, move across many tiles and stop (the
#     window must settle on the tool's last frame, with no trace of the moves), through
#     the game's own Wayland subsurface;
#   - the moving stage with that road turned off (TOVARIN_NO_WAYLAND_ROAD), through Qt's
#     repaint.
# Each case starts a fresh weston; the game's road log ("tovarin.road") must name the road
# the case is about. (That both roads put the playfield at the same place in the window is
# checked by test_playfield_under_weston: weston places each new window anew.)
# The screen is read with weston's screenshooter, which weston offers only with --debug.
#   playfield_under_weston.sh <tovarin> <tovarin-stage> <find_playfield> <STAGES_DIR>
# With TOVARIN_KEEP_WORK=1 the captures and logs are kept and their folder named.
# Exits 77 (skipped) when weston, its screenshooter or Qt's Wayland platform is missing
# (scripts/deps.sh installs them) or when weston cannot start here.
set -euo pipefail
game=$1 tool=$2 find=$3 stages=$(realpath "$4")

source "$(dirname "$0")/../servers.sh"
for program in weston weston-screenshooter; do
  command -v "$program" >/dev/null || { echo "SKIP: $program is not installed (scripts/deps.sh installs it)"; exit 77; }
done

work=$(mktemp -d)
game_pid=""
stop() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$game_pid" ] && wait "$game_pid" 2>/dev/null || true
  game_pid=""
  stop_weston
}
finish() {
  local status=$?
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  stop_servers "$status"
  [ -n "${TOVARIN_KEEP_WORK:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
unset DISPLAY

capture() {  # writes the whole screen to $work/$1.png
  rm -f "$work"/shots/*.png
  mkdir -p "$work/shots"
  (cd "$work/shots" && timeout 10 weston-screenshooter) >/dev/null 2>&1 || return 1
  mv "$work"/shots/*.png "$work/$1.png" 2>/dev/null
}

frame() {  # $1 stage, $2 ticks, $3 picture
  QT_QPA_PLATFORM=offscreen "$tool" simulate "$1" --ticks "$2" --frame "$3" >/dev/null || fail "the tool could not draw $1"
}

# The frames the window must settle on: the tool's at a tick the game is surely past when
# captured, proven still by a frame much later.
still="$stages/SEISHI.TVD" moving="$stages/TOMARU.TVD"
frame "$still" 100 "$work/still.png"
frame "$still" 3000 "$work/still-later.png"
"$find" "$work/still-later.png" "$work/still.png" >/dev/null || fail "SEISHI is not still: its frames at ticks 100 and 3000 differ"
frame "$moving" 100 "$work/waiting.png"
frame "$moving" 460 "$work/moved.png"
frame "$moving" 3000 "$work/moved-later.png"
"$find" "$work/moved-later.png" "$work/moved.png" >/dev/null || fail "TOMARU has not stopped by tick 460"
if "$find" "$work/moved.png" "$work/waiting.png" >/dev/null; then fail "TOMARU's objects do not move"; fi

# Runs the game on a fresh weston until the screen shows the frame, and checks its road log.
#   run_case NAME STAGE FRAME ROAD_PATTERN [VARIABLE=VALUE...]
run_case() {
  local name=$1 stage=$2 expected=$3 road=$4
  shift 4
  start_weston "$name" --debug || { echo "SKIP: $server_error"; exit 77; }
  # The harness first: an empty screen can be captured, and holds no playfield.
  rm -f "$work/empty.screen.png"
  for _ in $(seq 50); do
    capture empty.screen && break
    sleep 0.1
  done
  [ -f "$work/empty.screen.png" ] || fail "$name: weston's screenshooter captured nothing: $(tail -n 5 "$weston_log")"
  if "$find" "$work/empty.screen.png" "$expected" >/dev/null; then fail "$name: the empty screen already shows the playfield"; fi

  (cd "$(dirname "$game")" && exec env "$@" QT_QPA_PLATFORM=wayland QT_LOGGING_RULES="tovarin.road=true" "$game" "$stage") \
    >"$work/$name.game.log" 2>&1 &
  game_pid=$!
  # Capture until the window shows the frame (a loaded machine may take seconds to start
  # it; the moving stage waits four seconds, then moves for three).
  local result="" deadline=$((SECONDS + 60))
  sleep 2
  while ((SECONDS < deadline)); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
      # Qt names a platform it cannot load and ends; any other end is the game's fault.
      if grep -q 'platform plugin "wayland"' "$work/$name.game.log"; then
        echo "SKIP: Qt's Wayland platform is not installed (scripts/deps.sh installs qt6-wayland)"
        exit 77
      fi
      fail "$name: the game ended: $(cat "$work/$name.game.log")"
    fi
    if capture "$name.screen"; then
      result=$("$find" "$work/$name.screen.png" "$expected") && break
    fi
    sleep 0.5
  done
  case "$result" in
    found*) ;;
    *) fail "$name: the window does not show the tool's frame: ${result:-no capture} (game: $(head -c 2000 "$work/$name.game.log"))" ;;
  esac
  grep -q "$road" "$work/$name.game.log" ||
    fail "$name: the road log does not say \"$road\": $(head -c 2000 "$work/$name.game.log")"
  if grep -q "tovarin.road:" "$work/$name.game.log" && grep "tovarin.road:" "$work/$name.game.log" | grep -vq "$road"; then
    fail "$name: the playfield left the road \"$road\": $(grep "tovarin.road:" "$work/$name.game.log")"
  fi
  echo "ok: $name ($result)"
  stop
}

run_case still "$still" "$work/still.png" "Wayland road: shared-memory buffers of a subsurface"
run_case moving "$moving" "$work/moved.png" "Wayland road: shared-memory buffers of a subsurface"
run_case qt_road "$moving" "$work/moved.png" "Qt's repaint: the Wayland road is turned off by TOVARIN_NO_WAYLAND_ROAD" \
  TOVARIN_NO_WAYLAND_ROAD=1
echo "PASS: under weston the playfield equals the tool's frames, on the game's subsurface and on Qt's repaint"

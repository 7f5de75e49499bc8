#!/usr/bin/env bash
# The game under a Wayland compositor (a headless weston of the test's own, drawing with
# pixman): started with a still stage on the command line through Qt's Wayland platform,
# its window shows the playfield exactly as `tovarin-stage simulate --frame` draws it.
# The screen is read with weston's screenshooter, which weston offers only with --debug.
#   playfield_under_weston.sh <tovarin> <tovarin-stage> <find_playfield> <STAGE>
# With TOVARIN_KEEP_WORK=1 the captures and logs are kept and their folder named.
# Exits 77 (skipped) when weston, its screenshooter or Qt's Wayland platform is missing
# (scripts/deps.sh installs them) or when weston cannot start here.
set -euo pipefail
game=$1 tool=$2 find=$3 stage=$(realpath "$4")

for program in weston weston-screenshooter; do
  command -v "$program" >/dev/null || { echo "SKIP: $program is not installed (scripts/deps.sh installs it)"; exit 77; }
done

work=$(mktemp -d)
weston_pid="" game_pid=""
finish() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${TOVARIN_KEEP_WORK:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# A runtime folder of our own (Wayland wants it private), so nothing of the desktop is used.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
socket="tovarin-test-$$"
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --socket="$socket" \
  --idle-time=0 --debug --no-config --log="$work/weston.log" >"$work/weston.out" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { echo "SKIP: weston could not start: $(tail -n 5 "$work/weston.out" "$work/weston.log" 2>/dev/null)"; exit 77; }
export WAYLAND_DISPLAY="$socket"
unset DISPLAY

capture() {  # writes the whole screen to $work/$1.png
  rm -f "$work"/shots/*.png
  mkdir -p "$work/shots"
  (cd "$work/shots" && timeout 10 weston-screenshooter) >/dev/null 2>&1 || return 1
  mv "$work"/shots/*.png "$work/$1.png" 2>/dev/null
}
# The harness first: an empty screen can be captured, and holds no playfield.
for _ in $(seq 50); do
  capture empty && break
  sleep 0.1
done
[ -f "$work/empty.png" ] || fail "weston's screenshooter captured nothing: $(tail -n 5 "$work/weston.log")"

# The window is captured seconds after the load, at a tick the test cannot know: the stage
# must stand still over every tick it could be at, which two of the tool's frames prove.
QT_QPA_PLATFORM=offscreen "$tool" simulate "$stage" --ticks 100 --frame "$work/frame.png" >/dev/null || fail "the tool could not draw the stage"
QT_QPA_PLATFORM=offscreen "$tool" simulate "$stage" --ticks 3000 --frame "$work/later.png" >/dev/null
"$find" "$work/later.png" "$work/frame.png" >/dev/null || fail "the stage is not still: its frames at ticks 100 and 3000 differ"
if "$find" "$work/empty.png" "$work/frame.png" >/dev/null; then fail "the empty screen already shows the playfield"; fi

(cd "$(dirname "$game")" && QT_QPA_PLATFORM=wayland exec "$game" "$stage") >"$work/game.log" 2>&1 &
game_pid=$!
# Capture until the window shows the frame (a loaded machine may take seconds to start it).
result=""
sleep 2
deadline=$((SECONDS + 40))
while ((SECONDS < deadline)); do
  if ! kill -0 "$game_pid" 2>/dev/null; then
    # Qt names a platform it cannot load and ends; any other end is the game's fault.
    if grep -q 'platform plugin "wayland"' "$work/game.log"; then
      echo "SKIP: Qt's Wayland platform is not installed (scripts/deps.sh installs qt6-wayland)"
      exit 77
    fi
    fail "the game ended: $(cat "$work/game.log")"
  fi
  if capture screen; then
    result=$("$find" "$work/screen.png" "$work/frame.png") && break
  fi
  sleep 0.5
done
case "$result" in
  found*) ;;
  *)
    fail "the window does not show the tool's frame: ${result:-no capture} (game: $(head -c 2000 "$work/game.log"))" ;;
esac
echo "PASS: under weston the playfield equals the tool's frame ($result)"

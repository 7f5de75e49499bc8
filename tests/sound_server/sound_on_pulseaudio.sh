#!/usr/bin/env bash
# The game's shots as heard on a real sound server: a private PulseAudio with a null sink,
# whose monitor is recorded (parec, started a second ahead, 20 ms latency) while the game
# fires with the space bar held (xdotool). paplay of the same wave on the same monitor is
# the control: if it is not heard, the harness is broken, and the test fails saying so.
#   under_xvfb.sh sound_on_pulseaudio.sh CASE <tovarin executable> <stages folder>
# CASE: first-shot     every shot is heard, the first one included;
#       server-later   the game starts with no sound server; one started later is heard;
#       server-restart the server is restarted while the game runs; it is heard again;
#       server-frozen  the server is stopped (SIGSTOP) before the game starts: the game
#                      goes on ticking while it fires, and sounds after SIGCONT.
# Exits 77 (skipped) only when PulseAudio or the tools cannot run here at all.
set -euo pipefail
case=$1
game=$2
stages=$3
here=$(cd "$(dirname "$0")" && pwd)
analyse() { python3 "$here/analyse.py" "$@"; }
source "$here/../servers.sh"

for tool in pulseaudio parec paplay pactl xdotool python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
    exit 77
  fi
done
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display: run it through under_xvfb.sh"; exit 1; }

work=$(mktemp -d)
pulse_pid=""
game_pid=""
rec_pid=""
finish() {
  [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null || true
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  stop_servers
  wait 2>/dev/null || true
  if [ -n "${SOUND_TEST_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap finish EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/game.log" ] && { echo "--- game's log (tail)"; tail -n 20 "$work/game.log"; }
  server_logs
  exit 1
}

start_recording() {  # $1: file
  parec --latency-msec=20 -d game_out.monitor --format=s16le --rate=22050 --channels=1 --raw >"$1" &
  rec_pid=$!
  # The recorder needs a moment before it records, longer on a busy machine: go on once
  # it has recorded half a second.
  for _ in $(seq 200); do
    [ "$(stat -c %s "$1")" -ge 22050 ] && return 0
    sleep 0.05
  done
  fail "the harness is broken: parec records nothing from the null sink's monitor"
}
stop_recording() {
  kill "$rec_pid"
  wait "$rec_pid" 2>/dev/null || true
  rec_pid=""
}
now() { date +%Y-%m-%dT%H:%M:%S.%3N; }
onsets() { analyse sound "$1" | awk '{print $2}'; }

if ! start_pulse; then
  echo "SKIP: $server_error"
  exit 77
fi

# The control: the same wave played by PulseAudio's own player is on the monitor.
shot="$(dirname "$game")/shot.wav"
[ -f "$shot" ] || fail "no $shot beside the game"
start_recording "$work/control.raw"
paplay -d game_out "$shot"
sleep 0.5
stop_recording
read -r _ control_onsets _ control_loud _ < <(analyse sound "$work/control.raw")
echo "control: paplay of shot.wav: $control_onsets onset(s), $control_loud loud samples"
if [ "$control_onsets" -ne 1 ] || [ "$control_loud" -lt 200 ]; then
  fail "the harness is broken: paplay's shot.wav was not recorded from the null sink's monitor" \
    "($control_onsets onsets, $control_loud loud samples)"
fi

start_game() {  # $1: stage file
  QT_LOGGING_RULES="tovarin.sound.debug=true" \
    QT_MESSAGE_PATTERN="%{time yyyy-MM-ddTHH:mm:ss.zzz} %{category} %{message}" \
    "$game" "$1" >"$work/game.log" 2>&1 &
  game_pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name 'SOUND' | head -n1) ||
    fail "the game window with the stage did not appear"
  xdotool windowfocus --sync "$wid"
  sleep 1  # the sounds are read once the first frame is shown
}
hold_space() {  # $1: seconds
  xdotool keydown --window "$wid" space
  sleep "$1"
  xdotool keyup --window "$wid" space
}
plays() { grep -c ' play 0$' "$work/game.log" || true; }

case "$case" in
  first-shot)
    # A shot every 41 ticks (0.64 s): each one its own onset on the monitor.
    start_game "$stages/SPACED.TVD"
    start_recording "$work/game.raw"
    hold_space 2.4
    sleep 0.6
    stop_recording
    shots=$(plays)
    read -r _ heard _ loud _ < <(analyse sound "$work/game.raw")
    echo "the game fired $shots shot(s); heard $heard onset(s), $loud loud samples"
    [ "$shots" -ge 3 ] || fail "the held space bar fired only $shots shot(s)"
    [ "$heard" -eq "$shots" ] || fail "$shots shots fired, $heard heard: shots are lost, or only the first is heard"
    # Each shot about as loud and as long as the control (some of a shot may be clipped
    # at a buffer's edge, none of it may be missing).
    [ "$loud" -ge $((shots * control_loud * 8 / 10)) ] ||
      fail "the shots are cut short: $loud loud samples for $shots shots, the control has $control_loud"
    ;;
  server-later)
    stop_pulse
    start_game "$stages/SPACED.TVD"
    hold_space 1  # with no server: nothing to hear, nothing may stop
    kill -0 "$game_pid" || fail "the game ended while there was no sound server"
    start_pulse || fail "PulseAudio did not start a second time"
    start_recording "$work/game.raw"
    # Long enough for the game to notice the server (its retry pause, Qt's reconnection).
    hold_space 6
    sleep 0.6
    stop_recording
    read -r _ heard _ loud _ < <(analyse sound "$work/game.raw")
    echo "after the server started: heard $heard onset(s), $loud loud samples, of $(plays) shots in all"
    [ "$heard" -ge 2 ] || fail "the sound server started after the game is never heard from it"
    ;;
  server-restart)
    start_game "$stages/SPACED.TVD"
    hold_space 1
    stop_pulse
    sleep 0.5
    start_pulse || fail "PulseAudio did not start a second time"
    start_recording "$work/game.raw"
    hold_space 6  # the game's retry pause, Qt's reconnection
    sleep 0.6
    stop_recording
    read -r _ heard _ loud _ < <(analyse sound "$work/game.raw")
    echo "after the server restarted: heard $heard onset(s), $loud loud samples"
    [ "$heard" -ge 2 ] || fail "the game is not heard again after the sound server restarted"
    ;;
  server-frozen)
    # Stopped before the game starts: its sound system first meets the server stopped
    # (connecting, listing the outputs, opening one), and so does every shot.
    start_recording "$work/game.raw"
    kill -STOP "$pulse_pid"
    start_game "$stages/RAPID.TVD"  # a shot every tick
    xdotool keydown --window "$wid" space
    sleep 0.5
    from=$(now)
    sleep 2
    to=$(now)
    kill -CONT "$pulse_pid"
    sleep 2
    xdotool keyup --window "$wid" space
    sleep 0.6
    stop_recording
    rate=$(analyse plays "$work/game.log" "$from" "$to")
    tail_loud=$(analyse tail "$work/game.raw" 2.5)
    echo "with the server stopped: $rate shots (= ticks) a second; after SIGCONT: $tail_loud loud samples"
    python3 -c "import sys; sys.exit(0 if float('$rate') >= 60 else 1)" ||
      fail "the game ticked $rate times a second while the sound server was stopped (at least 60 wanted)"
    [ "$tail_loud" -ge $((control_loud * 3)) ] || fail "the game did not sound again after SIGCONT"
    ;;
  *) fail "unknown case $case" ;;
esac
echo "PASS: $case"

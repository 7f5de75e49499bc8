#!/usr/bin/env bash
# The game's shots as heard on a real sound server: a private PulseAudio with a null sink,
# whose monitor is recorded (parec, started a second ahead, 20 ms latency) while the game
# fires with the space bar held (xdotool). paplay of the same wave on the same monitor is
# the control: if it is not heard, the harness is broken, and the test fails saying so.
#   under_xvfb.sh sound_on_pulseaudio.sh CASE <tovarin executable> <stages folder> [ARGS]
# CASE: first-shot     every shot is heard, the first one included;
#       server-later   the game starts with no sound server; one started later is heard
#                      from the next shot on, every shot;
#       server-restart the server is restarted while the game runs; it is heard again;
#       server-frozen  the server is stopped (SIGSTOP) before the game starts: the game
#                      goes on ticking while it fires, and sounds after SIGCONT;
#       odd-waves SHOT HIT
#                      with these waves in its folder (RATE/CHANNELS/BITS/SIZE each, as
#                      make_wave.py takes them) the game ticks 64 times a second from its
#                      first second, stays under 200 MB resident, and the shot is heard;
#       quit-stopped [RUNS], quit-silent [RUNS], quit-gone [RUNS]
#                      with the server stopped (SIGSTOP), a socket that takes connections
#                      and never answers in its place, or no server at all, quitting
#                      (Ctrl+Q, Yes) ends the process within a second of the window
#                      closing, with status 0, in each of RUNS runs (default 3).
# Exits 77 (skipped) only when PulseAudio or the tools cannot run here at all.
set -euo pipefail
case=$1
game=$(realpath "$2")
stages=$(realpath "$3")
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
game_pid=""
rec_pid=""
silent_pid=""
finish() {
  [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null || true
  [ -n "$silent_pid" ] && kill "$silent_pid" 2>/dev/null || true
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

launch_game() {  # $1: stage file; run from $game_dir (the sounds are looked up there first)
  (cd "${game_dir:-.}" && QT_LOGGING_RULES="tovarin.sound.debug=true" \
    QT_MESSAGE_PATTERN="%{time yyyy-MM-ddTHH:mm:ss.zzz} %{category} %{message}" \
    exec "$game" "$1") >"$work/game.log" 2>&1 &
  game_pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name 'SOUND' | head -n1) ||
    fail "the game window with the stage did not appear"
  xdotool windowfocus --sync "$wid"
}
start_game() {  # $1: stage file
  launch_game "$1"
  # The waves are read and converted in the background: the first shot may only be asked
  # to sound once the shot's is ready, however long a loaded machine takes.
  wait_for_log 'shot\.wav.*ready:'
}
# Waits (up to 20 s) for a line of the game's log that matches $1.
wait_for_log() {
  for _ in $(seq 400); do
    grep -q -- "$1" "$work/game.log" && return 0
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.05
  done
  fail "the game's log never said \"$1\""
}
ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
# Whether the game process has ended (it stays a zombie until waited for).
game_ended() {
  local state
  state=$(awk '{print $3}' "/proc/$game_pid/stat" 2>/dev/null) || return 0
  [ "$state" = Z ] || [ -z "$state" ]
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
    # The server runs already, but on a socket the game does not know yet: the recorder
    # can listen before the game may find it.
    hidden="$PULSE_RUNTIME_PATH/hidden"
    start_pulse "$hidden" || fail "PulseAudio did not start a second time"
    PULSE_SERVER="unix:$hidden" start_recording "$work/game.raw"
    start_game "$stages/SPACED.TVD"
    # The trigger held throughout, a shot every 0.64 s; just after a shot has found no
    # server (the output's retry pause has begun), the server appears where the game
    # looks.
    xdotool keydown --window "$wid" space
    wait_for_log "no sound output"
    kill -0 "$game_pid" || fail "the game ended while there was no sound server"
    mv "$hidden" "$PULSE_RUNTIME_PATH/native"
    from=$(now)
    sleep 2.6
    to=$(now)
    xdotool keyup --window "$wid" space
    sleep 0.6
    stop_recording
    shots=$(analyse count "$work/game.log" "$from" "$to")
    read -r _ heard _ loud _ < <(analyse sound "$work/game.raw")
    echo "after the server appeared: $shots shot(s) fired, heard $heard onset(s), $loud loud samples"
    [ "$shots" -ge 3 ] || fail "the held space bar fired only $shots shot(s)"
    [ "$heard" -ge "$shots" ] ||
      fail "a sound server that starts after the game is not heard from the next shot: $shots fired, $heard heard"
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
  odd-waves)
    mkdir -p "$work/waves"
    IFS=/ read -r -a shot_wave <<<"$4"
    IFS=/ read -r -a hit_wave <<<"$5"
    python3 "$here/make_wave.py" "$work/waves/shot.wav" "${shot_wave[@]}"
    python3 "$here/make_wave.py" "$work/waves/hit.wav" "${hit_wave[@]}"
    echo "shot.wav: $4 ($(stat -c %s "$work/waves/shot.wav") bytes), hit.wav: $5 ($(stat -c %s "$work/waves/hit.wav") bytes)"
    start_recording "$work/game.raw"
    game_dir="$work/waves" launch_game "$stages/RAPID.TVD"  # a shot every tick
    # Fired from the first frame on: the waves are read meanwhile.
    xdotool keydown --window "$wid" space
    sleep 0.2
    from=$(now)
    sleep 1
    to=$(now)
    sleep 1.5
    xdotool keyup --window "$wid" space
    sleep 0.6
    stop_recording
    peak_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$game_pid/status")
    rate=$(analyse plays "$work/game.log" "$from" "$to")
    read -r _ heard _ loud _ < <(analyse sound "$work/game.raw")
    echo "in its first second: $rate shots (= ticks) a second; peak resident size $((peak_kb / 1024)) MB;" \
      "heard $heard onset(s), $loud loud samples"
    python3 -c "import sys; sys.exit(0 if float('$rate') >= 60 else 1)" ||
      fail "the game ticked $rate times a second in its first second with these waves (at least 60 wanted)"
    [ "$peak_kb" -lt $((200 * 1024)) ] || fail "the game grew to $((peak_kb / 1024)) MB resident with these waves"
    [ "$heard" -ge 1 ] && [ "$loud" -ge 1000 ] || fail "the shot was not heard"
    ;;
  quit-stopped | quit-silent | quit-gone)
    runs=${4:-3}
    case "$case" in
      quit-silent)
        stop_pulse
        python3 "$here/silent_socket.py" "$work/silent" >"$work/silent.out" 2>&1 &
        silent_pid=$!
        for _ in $(seq 200); do
          grep -q listening "$work/silent.out" && break
          sleep 0.05
        done
        grep -q listening "$work/silent.out" || fail "the silent socket did not start"
        export PULSE_SERVER="unix:$work/silent"
        ;;
      quit-gone) stop_pulse ;;
    esac
    for run in $(seq "$runs"); do
      if [ "$case" = quit-stopped ]; then
        # Stopped afresh for each run, with nothing left waiting in its backlog.
        kill -CONT "$pulse_pid"
        for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
        kill -STOP "$pulse_pid"
      fi
      launch_game "$stages/SPACED.TVD"
      hold_space 0.3
      # The sound thread is at the server now (stuck there, if it is stopped or silent).
      [ "$case" = quit-gone ] || wait_for_log "connecting to the sound server"
      # Asked again until the question shows: a busy machine may lose a synthetic key.
      box=""
      asked=0
      for _ in $(seq 20); do
        xdotool key --window "$wid" ctrl+q
        asked=$((asked + 1))
        for _ in $(seq 20); do
          box=$(xdotool search --onlyvisible --name '^Tovarin v1\.0$' 2>/dev/null | head -n1) || true
          [ -n "$box" ] && break 2
          sleep 0.1
        done
      done
      [ -n "$box" ] || fail "run $run: Ctrl+Q asked nothing"
      xdotool windowfocus --sync "$box"
      yes_at=$(ms)
      xdotool key y
      closed_at=""
      ended_at=""
      while [ $(($(ms) - yes_at)) -lt 40000 ]; do
        if [ -z "$closed_at" ] && ! xdotool search --onlyvisible --name 'SOUND' >/dev/null 2>&1; then
          closed_at=$(ms)
        fi
        if game_ended; then
          ended_at=$(ms)
          [ -n "$closed_at" ] || closed_at=$ended_at
          break
        fi
        sleep 0.02
      done
      [ -n "$closed_at" ] || fail "run $run: the window did not close after Yes"
      [ -n "$ended_at" ] || fail "run $run: the process still lives 40 s after Yes"
      status=0
      wait "$game_pid" || status=$?
      game_pid=""
      echo "run $run: the window closed $((closed_at - yes_at)) ms after Yes, the process ended" \
        "$((ended_at - closed_at)) ms later, status $status (Ctrl+Q sent $asked time(s))"
      [ "$status" -eq 0 ] || fail "run $run: the game ended with status $status (a signal above 128)"
      [ $((ended_at - closed_at)) -le 1000 ] ||
        fail "run $run: the process ended $((ended_at - closed_at)) ms after the window closed (1000 at most)"
    done
    ;;
  *) fail "unknown case $case" ;;
esac
echo "PASS: $case"

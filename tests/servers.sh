# shellcheck shell=bash
# Sourced by the tests' and the benchmarks' harnesses: the one way to start the real servers
# they run against (an X server, a Wayland compositor, a sound server), each private to the
# caller, on a display or socket of its own, and the one way to read a process's CPU time.
#
#   start_xvfb [--depth N] [--size WxH] [--no-shm] [--tcp]   Xvfb; exports DISPLAY
#   start_weston NAME [--x11] [--debug] [--renderer pixman|gl]
#                 weston, headless (or in a window on $DISPLAY with --x11; --debug offers the
#                 screenshooter); exports WAYLAND_DISPLAY, sets weston_log
#   start_pulse   PulseAudio with nothing but a null sink "game_out"; exports PULSE_SERVER and
#                 the rest a client needs to reach it and nothing else (started again after
#                 stop_pulse, it is at the same address)
#   stop_xvfb, stop_weston, stop_pulse, stop_servers [STATUS]
#   server_logs   whether each server is still running, and the end of its log
#   cpu_ns PID... each process's CPU time so far, all its threads, in nanoseconds (a line each)
#
# A start returns 0, or 77 when the server is not installed, or 1 when it did not start;
# either way server_error says why. Each sets <server>_pid. The servers get the private
# runtime folder $XDG_RUNTIME_DIR (made at the first start). Everything started here is
# stopped when the shell exits, with the logs printed when it exits with a failure (neither
# 0 nor 77): a script that sets an EXIT trap of its own calls `stop_servers "$status"` in it.

servers_dir=""
servers_started=()
xvfb_pid="" weston_pid="" pulse_pid=""
xvfb_log="" weston_log="" pulse_log=""
server_error=""

# The folder of the servers' logs and runtime files, made once.
servers_folder() {
  [ -n "$servers_dir" ] && return 0
  servers_dir=$(mktemp -d "${TMPDIR:-/tmp}/tovarin-servers.XXXXXX")
  # Wayland and PulseAudio want a private runtime folder; nothing of a desktop is used.
  export XDG_RUNTIME_DIR="$servers_dir/run"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
}

servers_note() {  # NAME: remembered for server_logs and stop_servers
  local name
  for name in "${servers_started[@]}"; do [ "$name" = "$1" ] && return 0; done
  servers_started+=("$1")
}

# Waits (20 s at most, a loaded machine is slow to start a server) until the command
# succeeds, while the process $1 is still alive.
servers_wait_for() {  # PID COMMAND...
  local pid=$1
  shift
  for _ in $(seq 200); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  "$@"
}

start_xvfb() {
  local depth=24 size=1280x1024 args=() tcp=0
  while [ $# -gt 0 ]; do
    case "$1" in
      --depth) depth=$2; shift ;;
      --size) size=$2; shift ;;
      --no-shm) args+=(-extension MIT-SHM) ;;
      --tcp) tcp=1 ;;
      *) server_error="start_xvfb: unknown option $1"; return 1 ;;
    esac
    shift
  done
  command -v Xvfb >/dev/null || { server_error="Xvfb is not installed (scripts/deps.sh installs it)"; return 77; }
  servers_folder
  if [ "$tcp" = 1 ]; then args+=(-listen tcp); else args+=(-nolisten tcp); fi
  xvfb_log="$servers_dir/xvfb.log"
  local number_file="$servers_dir/xvfb.display"
  : >"$number_file"
  # Xvfb picks a free display number and writes it to fd 3. -noreset: a test that stops one
  # program and starts the next would otherwise meet the server resetting after its last
  # client left, and on a busy machine the new connection is refused.
  Xvfb -displayfd 3 -noreset -screen 0 "${size}x${depth}" "${args[@]}" 3>"$number_file" >>"$xvfb_log" 2>&1 &
  xvfb_pid=$!
  servers_note xvfb
  if ! servers_wait_for "$xvfb_pid" test -s "$number_file"; then
    server_error="Xvfb did not start: $(tail -n 5 "$xvfb_log")"
    return 1
  fi
  local number
  number=$(head -n1 "$number_file")
  if [ "$tcp" = 1 ]; then
    if ! (exec 4<>"/dev/tcp/127.0.0.1/$((6000 + number))") 2>/dev/null; then
      server_error="the X server cannot be reached over TCP here"
      return 77
    fi
    export DISPLAY="127.0.0.1:$number"
  else
    export DISPLAY=":$number"
  fi
}

start_weston() {
  local name=$1 backend=headless-backend.so renderer=pixman extra=()
  shift
  while [ $# -gt 0 ]; do
    case "$1" in
      --x11) backend=x11-backend.so ;;
      --debug) extra+=(--debug) ;;
      --renderer) renderer=$2; shift ;;
      *) server_error="start_weston: unknown option $1"; return 1 ;;
    esac
    shift
  done
  command -v weston >/dev/null || { server_error="weston is not installed (scripts/deps.sh installs it)"; return 77; }
  servers_folder
  local socket="tovarin-$$-$name"
  weston_log="$servers_dir/weston-$name.log"
  weston --backend="$backend" --use-"$renderer" --width=1024 --height=768 --socket="$socket" --idle-time=0 \
    "${extra[@]}" --no-config >>"$weston_log" 2>&1 &
  weston_pid=$!
  servers_note weston
  if ! servers_wait_for "$weston_pid" test -S "$XDG_RUNTIME_DIR/$socket"; then
    server_error="weston could not start: $(tail -n 5 "$weston_log")"
    return 1
  fi
  export WAYLAND_DISPLAY="$socket"
}

start_pulse() {  # [SOCKET]: where it listens (default: where PULSE_SERVER sends clients)
  local tool socket
  for tool in pulseaudio pactl; do
    command -v "$tool" >/dev/null || { server_error="$tool is not installed (scripts/deps.sh installs it)"; return 77; }
  done
  servers_folder
  # Reached by nothing else, and no client may start a server of its own.
  export HOME="$servers_dir/home" PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
  export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native" PULSE_CLIENTCONFIG="$servers_dir/pulse-client.conf"
  mkdir -p "$HOME"
  echo "autospawn = no" >"$PULSE_CLIENTCONFIG"
  unset DBUS_SESSION_BUS_ADDRESS
  pulse_log="$servers_dir/pulse.log"
  socket=${1:-$PULSE_RUNTIME_PATH/native}
  # As root PulseAudio wants --system=no spelled out; no idle exit, nothing but a null sink.
  pulseaudio -n --daemonize=no --system=no --disallow-exit --exit-idle-time=-1 --disable-shm=yes \
    -L "module-null-sink sink_name=game_out" -L "module-native-protocol-unix socket=$socket" >>"$pulse_log" 2>&1 &
  pulse_pid=$!
  servers_note pulse
  if ! servers_wait_for "$pulse_pid" eval "PULSE_SERVER=unix:$socket pactl info >/dev/null 2>&1"; then
    server_error="PulseAudio did not start: $(tail -n 3 "$pulse_log")"
    return 1
  fi
}

servers_stop_pid() {  # PID
  [ -n "$1" ] || return 0
  kill -CONT "$1" 2>/dev/null || true  # a server stopped by a test cannot end otherwise
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
stop_xvfb() { servers_stop_pid "$xvfb_pid"; xvfb_pid=""; }
stop_weston() { servers_stop_pid "$weston_pid"; weston_pid=""; }
stop_pulse() { servers_stop_pid "$pulse_pid"; pulse_pid=""; }

server_logs() {
  local name pid log label
  for name in "${servers_started[@]}"; do
    case "$name" in
      xvfb) pid=$xvfb_pid log=$xvfb_log label="Xvfb ${DISPLAY:-}" ;;
      weston) pid=$weston_pid log=$weston_log label="weston ${WAYLAND_DISPLAY:-}" ;;
      pulse) pid=$pulse_pid log=$pulse_log label="PulseAudio" ;;
    esac
    # Whether the server was still there is the first question about a failure.
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      echo "($label still running)"
    else
      echo "($label had ended or was stopped)"
    fi
    [ -f "$log" ] && tail -n 20 "$log" | sed "s/^/  $name: /"
  done
  return 0
}

stop_servers() {  # [STATUS]: the logs are printed first when STATUS is a failure
  local status=${1:-0}
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then server_logs; fi
  stop_pulse
  stop_weston
  stop_xvfb
  servers_started=()
  [ -n "$servers_dir" ] && rm -rf "$servers_dir"
  servers_dir=""
}
trap 'stop_servers $?' EXIT

cpu_ns() {
  local pid task total ns
  for pid in "$@"; do
    total=0
    for task in /proc/"$pid"/task/*/schedstat; do
      # A thread may end between the listing and the read.
      { read -r ns _ <"$task"; } 2>/dev/null && total=$((total + ns))
    done
    echo "$total"
  done
}

#!/usr/bin/env bash
# The launcher of the real servers (servers.sh), one server or concern a case:
#   servers_test.sh under_x  the X server answers on its display, with the depth asked for;
#                            once the shell has exited, it and its folder are gone
#   servers_test.sh weston   the compositor takes connections on its socket; gone afterwards
#   servers_test.sh pulseaudio the sound server has the null sink; stopped, it answers no
#                            more; started again, at the same address; a server stopped
#                            with SIGSTOP still ends when the shell exits
#   servers_test.sh logs     a failure prints the servers' state and logs; 0 and 77 do not
#   servers_test.sh cpu_time cpu_ns counts every thread's time of a process
# Exits 77 (skipped) when the server a case needs is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
case=$1
work=$(mktemp -d)
export work
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $case: $*"
  for f in "$work"/*.out; do [ -f "$f" ] && sed "s|^|  $(basename "$f"): |" "$f"; done
  exit 1
}
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"; exit 77; }
  done
}
# Runs the script in a shell of its own that has sourced the launcher; its output goes to
# $work/NAME.out, the values it writes with `keep NAME VALUE` to $work/NAME.
in_shell() {  # NAME SCRIPT
  local status=0
  bash -c "set -euo pipefail; source '$here/servers.sh'; keep() { printf '%s\n' \"\$2\" >\"\$work/\$1\"; }; $2" \
    >"$work/$1.out" 2>&1 || status=$?
  return "$status"
}
gone() {  # PID: the process has ended
  ! kill -0 "$1" 2>/dev/null
}

case "$case" in
  under_x)
    need Xvfb xwininfo
    in_shell xvfb '
      start_xvfb --depth 16 --size 640x480 || { echo "$server_error"; exit 1; }
      keep pid "$xvfb_pid"; keep display "$DISPLAY"; keep folder "$XDG_RUNTIME_DIR"
      xwininfo -root >"$work/root.txt"' ||
      fail "the shell with the X server failed"
    grep -q "Depth: 16" "$work/root.txt" || fail "the screen is not 16 bits deep: $(cat "$work/root.txt")"
    grep -q "Width: 640" "$work/root.txt" || fail "the screen is not 640 pixels wide"
    gone "$(cat "$work/pid")" || fail "Xvfb is still running after the shell exited"
    if DISPLAY=$(cat "$work/display") xwininfo -root >/dev/null 2>&1; then fail "the display still answers"; fi
    [ ! -e "$(cat "$work/folder")" ] || fail "the servers' folder was left behind"
    ;;
  weston)
    need weston python3
    in_shell weston '
      start_weston one || { echo "$server_error"; exit 1; }
      keep pid "$weston_pid"; keep socket "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
      python3 -c "import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])" \
        "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"' || fail "no connection to weston's socket"
    gone "$(cat "$work/pid")" || fail "weston is still running after the shell exited"
    [ ! -e "$(cat "$work/socket")" ] || fail "weston's socket was left behind"
    ;;
  pulseaudio)
    need pulseaudio pactl
    in_shell pulse '
      start_pulse || { echo "$server_error"; exit 1; }
      first=$pulse_pid
      pactl list short sinks | grep -q game_out || { echo "no null sink game_out"; exit 1; }
      stop_pulse
      kill -0 "$first" 2>/dev/null && { echo "stop_pulse left it running"; exit 1; }
      pactl info >/dev/null 2>&1 && { echo "a stopped server still answers"; exit 1; }
      start_pulse || { echo "second start: $server_error"; exit 1; }
      pactl info >/dev/null || { echo "the server started again does not answer at the same address"; exit 1; }
      keep pid "$pulse_pid"
      kill -STOP "$pulse_pid"' || fail "the sound server did not do as asked"
    gone "$(cat "$work/pid")" || fail "a server stopped with SIGSTOP outlived the shell"
    ;;
  logs)
    need Xvfb
    # name | exit status of the shell | whether the servers' state is printed
    while IFS='|' read -r name status printed; do
      got=0
      in_shell "logs-$name" "start_xvfb || exit 1; echo started; exit $status" || got=$?
      grep -q started "$work/logs-$name.out" || fail "$name: Xvfb did not start"
      [ "$got" = "$status" ] || fail "$name: the shell exited with $got, not $status"
      if grep -q "^(Xvfb :[0-9]* still running)" "$work/logs-$name.out"; then shown=yes; else shown=no; fi
      [ "$shown" = "$printed" ] || fail "$name: the server's state printed: $shown, wanted $printed"
    done <<'ROWS'
passed|0|no
skipped|77|no
failed|1|yes
failed with another status|3|yes
ROWS
    ;;
  cpu_time)
    need python3
    # Two threads burn CPU while the main one sleeps, then wait; the process reports its
    # own CPU time (all threads) and waits, doing nothing, until its input closes.
    exec 5> >(exec python3 -c '
import sys, threading, time
burnt, done = threading.Barrier(3), threading.Event()
def burn():
    end = time.thread_time() + 0.3
    while time.thread_time() < end:
        pass
    burnt.wait()
    done.wait()
threads = [threading.Thread(target=burn) for _ in range(2)]
for t in threads:
    t.start()
burnt.wait()
with open(sys.argv[1] + ".new", "w") as f:
    f.write(f"{time.process_time_ns()}\n")
import os; os.rename(sys.argv[1] + ".new", sys.argv[1])
sys.stdin.read()
done.set()' "$work/reported")
    burner=$!
    for _ in $(seq 600); do [ -s "$work/reported" ] && break; sleep 0.1; done
    [ -s "$work/reported" ] || fail "the burning process never reported"
    # Read through the launcher, as the benchmarks do.
    used=$(bash -c 'source "$1/servers.sh"; cpu_ns "$2"' _ "$here" "$burner")
    reported=$(cat "$work/reported")
    exec 5>&-
    echo "cpu_ns: $used ns; the process's own count: $reported ns"
    # Read after the report, so never less; the process did nothing since but wait.
    [ "$used" -ge "$reported" ] || fail "cpu_ns gives $used ns, less than the $reported ns the process used"
    [ "$used" -le $((reported + 200000000)) ] || fail "cpu_ns gives $used ns, far more than the $reported ns used"
    ;;
  *) fail "unknown case" ;;
esac
echo "PASS: $case"

#!/usr/bin/env bash
# Runs a program on a private X server (Xvfb) with Qt's X11 platform.
#   under_xvfb.sh [--depth N] [--no-shm] [--tcp] [--] <program> [arguments]
#     --depth N   bits per pixel of the screen (default 24)
#     --no-shm    a server without the MIT-SHM extension
#     --tcp       the program reaches the server over TCP (127.0.0.1) instead of its socket
# Exits 77 (skipped) when Xvfb is not installed, or when --tcp is asked for and the
# server cannot be reached over TCP on this machine.
set -euo pipefail
depth=24
server_args=()
tcp=0
while [ $# -gt 0 ]; do
  case "$1" in
    --depth) depth=$2; shift 2 ;;
    --no-shm) server_args+=(-extension MIT-SHM); shift ;;
    --tcp) tcp=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if ! command -v Xvfb >/dev/null; then
  echo "SKIP: Xvfb is not installed (scripts/deps.sh installs it)"
  exit 77
fi
if [ "$tcp" = 1 ]; then server_args+=(-listen tcp); else server_args+=(-nolisten tcp); fi
work=$(mktemp -d)
xvfb_pid=""
finish() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
# Xvfb picks a free display number and writes it to fd 3. -noreset: a test that stops one
# game and starts the next would otherwise meet the server resetting after its last client
# left, and on a busy machine the new game's connection is refused.
exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 "1280x1024x$depth" "${server_args[@]}" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
number=$(head -n1 "$work/display")
if [ "$tcp" = 1 ]; then
  if ! (exec 4<>"/dev/tcp/127.0.0.1/$((6000 + number))") 2>/dev/null; then
    echo "SKIP: the X server cannot be reached over TCP here"
    exit 77
  fi
  export DISPLAY="127.0.0.1:$number"
else
  export DISPLAY=":$number"
fi
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
  # Whether the server was still there is the first question about a failure here.
  if kill -0 "$xvfb_pid" 2>/dev/null; then echo "(Xvfb $DISPLAY still running)"; else echo "(Xvfb $DISPLAY had ended)"; fi
  sed 's/^/  Xvfb: /' "$work/xvfb.log" | tail -n 20
fi
exit "$status"

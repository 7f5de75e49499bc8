#!/usr/bin/env bash
# Runs a program on a private X server (Xvfb, started by servers.sh) with Qt's X11 platform.
#   under_xvfb.sh [--depth N] [--size WxH] [--no-shm] [--tcp] [--] <program> [arguments]
#     --depth N   bits per pixel of the screen (default 24)
#     --size WxH  the screen's size (default 1280x1024)
#     --no-shm    a server without the MIT-SHM extension
#     --tcp       the program reaches the server over TCP (127.0.0.1) instead of its socket
# Exits 77 (skipped) when Xvfb is not installed, or when --tcp is asked for and the
# server cannot be reached over TCP on this machine. The server's log is printed when the
# program fails.
set -euo pipefail
source "$(dirname "$0")/servers.sh"
server_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --depth|--size) server_args+=("$1" "$2"); shift 2 ;;
    --no-shm|--tcp) server_args+=("$1"); shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
status=0
start_xvfb "${server_args[@]}" || status=$?
case "$status" in
  0) ;;
  77) echo "SKIP: $server_error"; exit 77 ;;
  *) echo "FAIL: $server_error"; exit 1 ;;
esac
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
"$@"

#!/usr/bin/env bash
# Runs a program in a headless weston of its own (pixman, --debug for the screenshooter),
# through Qt's Wayland platform, and exits with the program's status.
#   under_weston.sh PROGRAM [ARGS...]
# Exits 77 (skipped) when weston or its screenshooter is missing or weston cannot start.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/weston_server.sh"
work=$(mktemp -d)
weston_pid=""
finish() {
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
use_private_runtime
start_weston test
export QT_QPA_PLATFORM=wayland
status=0
"$@" || status=$?
[ "$status" -eq 0 ] || echo "weston's log: $(tail -n 20 "$work/test.weston.log")"
exit "$status"

#!/usr/bin/env bash
# Runs a program in a headless weston of its own (pixman, --debug for the screenshooter),
# through Qt's Wayland platform, and exits with the program's status.
#   under_weston.sh PROGRAM [ARGS...]
# Exits 77 (skipped) when weston or its screenshooter is missing or weston cannot start.
set -euo pipefail
for program in weston weston-screenshooter; do
  command -v "$program" >/dev/null || { echo "SKIP: $program is not installed (scripts/deps.sh installs it)"; exit 77; }
done
work=$(mktemp -d)
weston_pid=""
finish() {
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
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
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { echo "SKIP: weston could not start: $(tail -n 5 "$work/weston.out" "$work/weston.log")"; exit 77; }
export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland
unset DISPLAY
status=0
"$@" || status=$?
[ "$status" -eq 0 ] || echo "weston's log: $(tail -n 20 "$work/weston.log")"
exit "$status"

#!/usr/bin/env bash
# Runs a program in a weston of its own (started by servers.sh: headless, pixman), through
# Qt's Wayland platform, and exits with the program's status; weston's log is printed
# when it fails.
#   under_weston.sh [--debug] [--x11] [--renderer pixman|gl] [--] PROGRAM [ARGS...]
#     --debug   weston offers its screenshooter (weston-screenshooter must be installed)
#     --x11     weston in a window on $DISPLAY (run under under_xvfb.sh), so that keys sent
#               there reach its clients through its own seat; DISPLAY stays set
# Exits 77 (skipped) when weston (or, with --debug, its screenshooter) is missing or weston
# cannot start here.
set -euo pipefail
source "$(dirname "$0")/../servers.sh"
weston_args=() x11=0
while [ $# -gt 0 ]; do
  case "$1" in
    --debug) weston_args+=(--debug)
      command -v weston-screenshooter >/dev/null ||
        { echo "SKIP: weston-screenshooter is not installed (scripts/deps.sh installs weston)"; exit 77; }
      shift ;;
    --x11) weston_args+=(--x11); x11=1; shift ;;
    --renderer) weston_args+=(--renderer "$2"); shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
start_weston main "${weston_args[@]}" || { echo "SKIP: $server_error"; exit 77; }
[ "$x11" = 1 ] || unset DISPLAY
export QT_QPA_PLATFORM=wayland
"$@"

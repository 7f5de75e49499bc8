# Sourced by the Wayland test scripts: a headless weston of the test's own (pixman, with
# --debug for the screenshooter), in a private runtime folder under $work, which the
# script makes and removes. Skips (exit 77) where weston or its screenshooter is missing.
for program in weston weston-screenshooter; do
  command -v "$program" >/dev/null || { echo "SKIP: $program is not installed (scripts/deps.sh installs it)"; exit 77; }
done

# A runtime folder of our own (Wayland wants it private), so nothing of the desktop is used.
use_private_runtime() {
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  unset DISPLAY
}

# Starts weston, sets weston_pid and WAYLAND_DISPLAY; $1 names its logs in $work. Skips the
# test (exit 77) when weston cannot start here.
start_weston() {
  local socket="tovarin-test-$$-$1"
  weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --socket="$socket" \
    --idle-time=0 --debug --no-config --log="$work/$1.weston.log" >"$work/$1.weston.out" 2>&1 &
  weston_pid=$!
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -S "$XDG_RUNTIME_DIR/$socket" ] || {
    echo "SKIP: weston could not start: $(tail -n 5 "$work/$1.weston.out" "$work/$1.weston.log" 2>/dev/null)"
    exit 77
  }
  export WAYLAND_DISPLAY="$socket"
}

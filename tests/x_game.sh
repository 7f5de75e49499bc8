# Sourced by the shell tests that drive the game under a real X server (each run through
# under_xvfb.sh): the tools they need, a scratch folder, and the game they start and stop.
#   . x_game.sh <tovarin executable> TOOL...   (exits 77 when a tool is missing)
# A test may define `before_finish` to undo what it did to the server (keys left down).
game=$1
shift
for tool in "$@"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
game_pid=""
# Starts the game from its own folder with these arguments, its output in $work/game.log.
launch_game() {
  (cd "$(dirname "$game")" && exec "$game" "$@") >"$work/game.log" 2>&1 &
  game_pid=$!
}
stop_game() {
  if [ -n "$game_pid" ]; then
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
  game_pid=""
}
finish() {
  if declare -F before_finish >/dev/null; then before_finish; fi
  stop_game
  rm -rf "$work"
}
trap finish EXIT

fail() {
  echo "FAIL: $*"
  [ -f "$work/game.log" ] && sed 's/^/  game: /' "$work/game.log"
  exit 1
}

[ -n "${DISPLAY:-}" ] || fail "no X display: run it through under_xvfb.sh"

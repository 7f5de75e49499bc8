#!/usr/bin/env bash
# Space held as a player fires, through the end of a stage, under a real X server whose
# auto-repeat is on: the clear message, the results (with Return held from the message
# before) and the first loss message are each still up after the held key's release,
# and a fresh Return then answers each. Several rounds, since the way the repeats reach
# the program varies from run to run.
#   under_xvfb.sh held_keys_under_x.sh <tovarin executable>
# Exits 77 (skipped) when xdotool or xset is not installed (under_xvfb.sh: Xvfb).
set -euo pipefail
rounds=${HELD_KEYS_ROUNDS:-3}
. "$(dirname "$0")/../x_game.sh" "$1" xdotool xset xwininfo
before_finish() { xdotool keyup space Return 2>/dev/null || true; }

# The server repeats a held key after 250 ms, 30 times a second.
xset r on
xset r rate 250 30
xset q | grep -q "auto repeat:  on" || fail "the server's auto-repeat did not turn on: $(xset q | grep -i repeat)"

# One target straight above the turret, where the barrel points at start: held space
# wears it down in about a second. The loss stage's target is out of the line of fire
# and its ten rounds run out as quickly.
stage() {  # name title ammunition x y hit-points
  printf '%s\n' "$2" "$3" 5 3 6 1 "1,$6,$4,$5" "3,$4,$5,0,0" 4 \
    "見事" 90 "a" 70 "b" 50 "c" 30 "d" >"$work/$1.TVD"
}
stage CLEAR "held keys clear" 400 200 100 15
stage LOSS "held keys loss" 10 40 40 1

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
is_shown() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }
# Waits up to eight seconds for a visible window named $1 other than $2; prints its id.
wait_window() {
  local id
  for _ in $(seq 80); do
    id=$(visible "$1" | grep -vx "${2:-none}" | head -n1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
wait_gone() {
  for _ in $(seq 50); do
    is_shown "$1" || return 0
    sleep 0.1
  done
  return 1
}
message='^Tovarin v1\.0$'  # the message boxes' title; the main window's also names the stage

start_game() {  # stage title
  launch_game "$work/$1.TVD"
  main=$(wait_window "^Tovarin v1\\.0 $2\$") || fail "the game window with $1 did not appear"
  xdotool windowfocus --sync "$main"
  sleep 0.3
}

# Holds a key while $1 happens, keeps it down for 1.5 s of repeats, then lets go.
hold_through() {  # key window-pattern [window not to count]
  xdotool keydown "$1"
  local id
  id=$(wait_window "$2" "${3:-}") || { xdotool keyup "$1"; return 1; }
  sleep 1.5
  xdotool keyup "$1"
  sleep 0.7
  echo "$id"
}

for round in $(seq "$rounds"); do
  # A clear with space held: the message stays; Return held from it closes it, and the
  # results that follow stay through Return's repeats and release.
  start_game CLEAR "held keys clear"
  box=$(hold_through space "$message") || fail "round $round: no message after holding space on the clear stage"
  is_shown "$box" || fail "round $round: the held space closed \"敵は全滅しました\""
  results=$(hold_through Return '^ステージクリア！！$') || fail "round $round: Return did not close the clear message"
  is_shown "$box" && fail "round $round: the clear message stayed after a fresh Return"
  is_shown "$results" || fail "round $round: the held Return closed the results \"ステージクリア！！\""
  xdotool key Return
  wait_gone "$results" || fail "round $round: a fresh Return did not close the results"
  stop_game

  # A loss with space held: the first message stays; a fresh Return gives the second.
  start_game LOSS "held keys loss"
  first=$(hold_through space "$message") || fail "round $round: no message after holding space on the loss stage"
  is_shown "$first" || fail "round $round: the held space closed the first loss message \"弾が尽きた!!\""
  xdotool key Return
  second=$(wait_window "$message" "$first") || fail "round $round: a fresh Return did not bring the second loss message"
  is_shown "$first" && fail "round $round: the first loss message stayed after a fresh Return"
  xdotool key Return
  wait_gone "$second" || fail "round $round: a fresh Return did not close the second loss message"
  stop_game
  echo "round $round: the messages and the results outlived the held keys"
done

echo "PASS: held keys closed nothing in $rounds rounds of a clear and a loss"

#!/usr/bin/env bash
# `tovarin --watch STAGE.TVD` under a real X server: a new title saved in place, by a
# new file renamed over the old one, and by deleting and recreating the file shows in
# the window's caption within a second each time; a refused save gives one message box
# and no more; a named pipe, a folder and a 200 MB file in the stage's place each give one
# box, the game ticks on (the turret turns under a held arrow) and the next real save is
# followed; without the watch, F5 loads a plain change.
#   under_xvfb.sh watch_game_under_x.sh <tovarin executable>
# Exits 77 (skipped) when xdotool or xwd is not installed (under_xvfb.sh: Xvfb).
set -euo pipefail
compare="$(dirname "$0")/../x_menu_keys/xwd_area.py"
. "$(dirname "$0")/../x_game.sh" "$1" xdotool xwininfo xwd python3
before_finish() { xdotool keyup Right 2>/dev/null || true; }

stage="$work/STAGE.TVD"
stage_text() {  # title
  printf '%s\r\n' "$1" 40 5 3 6 1 "1,2,60,80" "1,2,0,0,100" "1,-2,0,0,100" 4 "見事" 90 a 70 b 50 c 30 d
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
message='^Tovarin v1\.0$'  # a message box; the main window's caption also names the stage
# Waits up to $2 ms for the caption to name stage $1; says how long it took.
caption_within() {
  local start
  start=$(now_ms)
  while [ $(($(now_ms) - start)) -le "$2" ]; do
    if [ -n "$(visible "^Tovarin v1\\.0 $1\$")" ]; then
      echo "$(($(now_ms) - start)) ms"
      return 0
    fi
    sleep 0.02
  done
  return 1
}

stage_text "watch start" >"$stage"
launch_game --watch "$stage"
caption_within "watch start" 20000 >/dev/null || fail "the game did not open the stage"
sleep 0.5

# In place.
stage_text "saved in place" >"$stage"
took=$(caption_within "saved in place" 1000) || fail "the caption did not follow a save in place within a second"
echo "in place: $took"
sleep 0.3
# A new file renamed over the old one.
stage_text "renamed over" >"$work/.STAGE.TVD.new"
mv -f "$work/.STAGE.TVD.new" "$stage"
took=$(caption_within "renamed over" 1000) || fail "the caption did not follow a rename over within a second"
echo "renamed over: $took"
sleep 0.3
# Deleted, then made again.
rm -f "$stage"
sleep 0.05
stage_text "recreated" >"$stage"
took=$(caption_within "recreated" 1000) || fail "the caption did not follow a delete and recreate within a second"
echo "deleted and recreated: $took"
sleep 0.3
# And once more in place, after the file was replaced twice.
stage_text "in place again" >"$stage"
caption_within "in place again" 1000 >/dev/null || fail "the watch did not survive the replaced file"

# A refused save: one message box, not another for the same file.
printf '"broken"\r\n' >"$stage"
box=""
for _ in $(seq 40); do
  box=$(visible "$message" | head -n1)
  [ -n "$box" ] && break
  sleep 0.05
done
[ -n "$box" ] || fail "a refused save gave no message box within two seconds"
sleep 1.5
[ "$(visible "$message" | wc -l)" -eq 1 ] || fail "a refused save gave more than one message box"
[ -n "$(visible '^Tovarin v1\.0 in place again$')" ] || fail "a refused save changed the stage in play"
xdotool windowfocus --sync "$box"
xdotool key Return
sleep 1.5
[ -z "$(visible "$message")" ] || fail "the refused save's message came again after it was closed"
# Fixed, it plays.
stage_text "fixed" >"$stage"
caption_within "fixed" 1000 >/dev/null || fail "the fixed file was not loaded"

# Things that are no stage file in its place: one box each, the window still ticks, and the
# next real save plays.
main=$(visible '^Tovarin v1\.0 fixed$' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$main")"  # X Y WIDTH HEIGHT
field_top=$((HEIGHT - 400))
n=0
for thing in pipe folder huge; do
  n=$((n + 1))
  rm -rf "$stage"
  case $thing in
    pipe) mkfifo "$stage" ;;
    folder) mkdir "$stage" ;;
    huge) truncate -s 200M "$stage" ;;
  esac
  box=""
  for _ in $(seq 100); do
    box=$(visible "$message" | head -n1)
    [ -n "$box" ] && break
    sleep 0.05
  done
  [ -n "$box" ] || fail "a $thing in the stage's place gave no message box within five seconds"
  xdotool windowfocus --sync "$box"
  xdotool key Return
  for _ in $(seq 100); do
    [ -z "$(visible "$message")" ] && break
    sleep 0.05
  done
  [ -z "$(visible "$message")" ] || fail "the box for a $thing did not close"
  # The turret turns under a held arrow: the window thread is not stuck on the file.
  xdotool windowfocus --sync "$main"
  xwd -silent -id "$main" -out "$work/before.xwd"
  xdotool keydown Right
  turned=""
  for _ in $(seq 100); do
    sleep 0.05
    xwd -silent -id "$main" -out "$work/after.xwd"
    if python3 "$compare" differ "$work/before.xwd" "$work/after.xwd" 0 "$field_top" 400 400; then
      turned=yes
      break
    fi
  done
  xdotool keyup Right
  [ -n "$turned" ] || fail "after a $thing in the stage's place the turret did not turn under a held arrow"
  [ -z "$(visible "$message")" ] || fail "a $thing in the stage's place gave a second box"
  rm -rf "$stage"
  stage_text "real save $n" >"$stage"
  caption_within "real save $n" 2000 >/dev/null || fail "the save after a $thing in the stage's place was not followed"
done
stop_game

# Without the watch, a plain change waits for F5.
stage_text "before F5" >"$stage"
launch_game "$stage"
caption_within "before F5" 20000 >/dev/null || fail "the game did not open the stage"
main=$(visible '^Tovarin v1\.0 before F5$' | head -n1)
stage_text "after F5" >"$stage"
sleep 1
[ -n "$(visible '^Tovarin v1\.0 before F5$')" ] || fail "without --watch the stage followed its file"
xdotool windowfocus --sync "$main"
xdotool key F5
caption_within "after F5" 1000 >/dev/null || fail "F5 did not reload the changed stage"

echo "PASS: the caption followed each save; one message for a refused save; F5 reloads"

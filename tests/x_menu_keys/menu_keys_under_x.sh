#!/usr/bin/env bash
# The game under a real X server (Xvfb), driven with real key presses (xdotool):
# Alt (or F10) puts the menus under the keyboard, the arrows walk them, Esc closes
# them, and all the while the barrel stands still; afterwards the arrows turn it.
#   under_xvfb.sh menu_keys_under_x.sh <tovarin executable>
# Exits 77 (skipped) when xdotool or xwd is not installed (under_xvfb.sh: Xvfb).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
compare="$here/xwd_area.py"
. "$here/../x_game.sh" "$1" xdotool xwd python3

launch_game
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tovarin v1\.0$' | head -n1) ||
  fail "the game window did not appear: $(cat "$work/game.log")"
# No window manager: give the window the keyboard and put the pointer on the playfield.
xdotool windowfocus --sync "$wid"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
xdotool mousemove $((X + 200)) $((Y + HEIGHT - 200))

# The playfield is the bottom 400 × 400 of the window; the menu bar lies above it.
field_top=$((HEIGHT - 400))
((field_top > 0)) || fail "no menu bar above the playfield (window ${WIDTH}x${HEIGHT})"
grab_window() { xwd -silent -id "$wid" -out "$work/$1.xwd"; }
same_field() { python3 "$compare" same "$work/$1.xwd" "$work/$2.xwd" 0 "$field_top" 400 400; }
differ_field() { python3 "$compare" differ "$work/$1.xwd" "$work/$2.xwd" 0 "$field_top" 400 400; }
differ_bar() { python3 "$compare" differ "$work/$1.xwd" "$work/$2.xwd" 0 0 "$WIDTH" "$field_top"; }
# An open menu is a window of the program's own, besides the main window.
open_menus() { { xdotool search --onlyvisible --classname '^tovarin$' 2>/dev/null || true; } | grep -vx "$wid" || true; }
grab_menu() {
  local menus
  menus=$(open_menus)
  if [ "$(wc -w <<<"$menus")" -ne 1 ]; then
    echo "expected one open menu, found: ${menus:-none}"
    return 1
  fi
  xwd -silent -id "$menus" -out "$work/$1.xwd"
}
# Runs a check until it holds, for up to five seconds: a loaded machine may be slow
# to show what a key did.
eventually() {
  for _ in $(seq 50); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  "$@"
}
menu_grab_differs() {  # grabs the open menu as $2 and compares it with $1
  grab_menu "$2" && ! cmp -s "$work/$1.xwd" "$work/$2.xwd"
}
one_menu_open() { [ "$(open_menus | wc -w)" -eq 1 ]; }
no_menu_open() { [ -z "$(open_menus)" ]; }
bar_shows_keyboard() { grab_window alt && differ_bar before alt; }
barrel_turned() { grab_window after_left && differ_field before after_left; }

hold() {  # a key held long enough for many game ticks
  xdotool keydown "$1"
  sleep 0.5
  xdotool keyup "$1"
  sleep 0.2
}

# The picture every later one is compared with: the first frame painted (the turret on
# the playfield), and painted whole (two grabs in a row agree), however long a loaded
# machine takes to show it.
field_settled() {
  grab_window before && python3 "$compare" drawn "$work/before.xwd" 0 "$field_top" 400 400 &&
    sleep 0.2 && grab_window before_again && same_field before before_again
}
eventually field_settled || fail "the playfield was not painted, or kept changing with no key down"
[ -z "$(open_menus)" ] || fail "a menu is open at start"

# Alt: the menu bar takes the keyboard and shows it; → and ← move along it.
xdotool key alt
eventually bar_shows_keyboard || fail "Alt did not give the menu bar the keyboard"
hold Right
hold Left
# ↓ opens the File menu, ↓ and ↑ walk it, → moves on to the Help menu.
xdotool key Down
eventually one_menu_open || fail "↓ after Alt opened no menu"
sleep 0.3
grab_menu file_menu || fail "the menu could not be grabbed"
xdotool key Down
eventually menu_grab_differs file_menu file_menu_walked || fail "↓ in the open menu did not move the highlight"
hold Up
sleep 0.3
grab_menu file_menu_before_right || fail "the menu could not be grabbed"
xdotool key Right
eventually menu_grab_differs file_menu_before_right help_menu || fail "→ in the open menu did not move to the next menu"
# Held arrows repeat and run round the two menus.
hold Left
hold Right
# Esc closes the menu, a second Esc lets go of the menu bar.
xdotool key Escape
eventually no_menu_open || fail "Esc left the menu open"
xdotool key Escape
sleep 0.5
grab_window after_menus
same_field before after_menus || fail "the barrel moved while the menus had the keyboard"

# F10 opens the first menu the same way.
xdotool key F10
eventually one_menu_open || fail "F10 opened no menu"
hold Right
hold Down
xdotool key Escape
xdotool key Escape
eventually no_menu_open || fail "Esc left the menu open after F10"
sleep 0.5
grab_window after_f10
same_field before after_f10 || fail "the barrel moved while the menus had the keyboard after F10"

# The keys play again.
hold Left
eventually barrel_turned || fail "← did not turn the barrel once the menus let go"

echo "PASS: the menus took the arrows by keyboard, the barrel stood still, then turned"

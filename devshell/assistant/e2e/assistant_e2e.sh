#!/usr/bin/env bash
# End-to-end check of the presentation assistant on a real X display with a window manager: with the
# assistant flag on, a stand-in slide show gets the bar at the right edge and Ctrl+P; clicks on the bar's
# top and bottom bands reach the show as Up and Down, the second band as a right click beside the bar;
# the edge button moves the bar to the left edge; the first tool runs while the program goes on; the
# show's end hides the bar. The tray menu's About opens the About box, which blocks the menu until its OK
# closes it. Screenshots of the bar and of the About box are left for a person to judge.
# Usage: assistant_e2e.sh <stage folder> <tests folder> [folder for the screenshots]
set -uo pipefail
stage="$1"
tests="$2"
shots="${3:-/tmp}"
source "$(dirname "$0")/../../e2e/x11_desktop.sh"
require_tools Xvfb openbox trayer xdotool xwininfo xprop import convert

start_work
stage_app "$stage" $'[System Config]\nLanguage=2\nPopAssistentToolAferPPTRun=1\n' device
mkdir -p "$work/app/Tools"
# The first tool marks its start and runs for two seconds.
printf '#!/bin/sh\necho started >> "%s"\nsleep 2\necho ended >> "%s"\n' "$work/tool.log" "$work/tool.log" \
  > "$work/app/Tools/dize"
chmod +x "$work/app/Tools/dize"

start_desktop

"$tests/fake_slideshow" screenClass >"$work/show.log" 2>&1 &
show=$!
pids+=($show)
for _ in $(seq 50); do grep -q '^ready' "$work/show.log" 2>/dev/null && break; sleep 0.1; done
grep -q '^ready' "$work/show.log" || fail "the stand-in slide show did not start"
show_id="$(awk '/^ready/ {print $2; exit}' "$work/show.log")"
xdotool windowactivate --sync "$show_id" 2>/dev/null || true

start_app TOUCHHOST_DEBUG=1

# A mapped 66 x 522 window of the program: the bar. Prints "x y".
bar_at() {
  xwininfo -root -tree | grep '"touchhost"' | grep -E ' 66x522\+' | awk '{print $(NF-1)}' | head -n1 | \
    awk -F+ '{print $2, $3}'
}
bar_mapped() {
  local id
  id="$(xwininfo -root -tree | grep '"touchhost"' | grep -E ' 66x522\+' | awk '{print $1}' | head -n1)"
  [ -n "$id" ] && xwininfo -id "$id" | grep -q 'IsViewable'
}
for _ in $(seq 50); do bar_mapped && break; sleep 0.1; done
bar_mapped || fail "no bar appeared for the slide show"
read -r bx by <<<"$(bar_at)"
[ "$bx" = 1214 ] && [ "$by" = 139 ] || fail "the bar stands at $bx,$by, not at the right edge (1214,139)"
sleep 0.8
grep -q '^key Control_L' "$work/show.log" && grep -q '^key p' "$work/show.log" || fail "no Ctrl+P for pen mode"
import -window root "$shots/assistant-bar.png"

band() { echo $((by + 522 * $1 / 8 + 30)); }
: >"$work/show.log.mark"
xdotool mousemove $((bx + 33)) "$(band 0)" click 1
sleep 0.4
grep -q '^key Up' "$work/show.log" || fail "the top band sent no Up"
xdotool mousemove $((bx + 33)) "$(band 7)" click 1
sleep 0.4
grep -q '^key Down' "$work/show.log" || fail "the bottom band sent no Down"
xdotool mousemove $((bx + 33)) "$(band 1)" click 1
sleep 0.5
grep -q "^button 3 1209,$(band 1)" "$work/show.log" || fail "the second band gave no right click beside the bar"

# The edge button at the left edge: the bar follows to the left at its next show.
xdotool mousemove 31 400 click 1
moved=""
for _ in $(seq 20); do
  read -r bx by <<<"$(bar_at)"
  [ "$bx" = 0 ] && { moved=1; break; }
  sleep 0.1
done
[ -n "$moved" ] || fail "the bar did not move to the left edge after the edge button"
import -window root "$shots/assistant-bar-left.png"

# The first tool: the bar hides while it runs; the program's loop goes on; then the bar is back.
xdotool mousemove $((bx + 33)) "$(band 2)" click 1
for _ in $(seq 30); do grep -q started "$work/tool.log" 2>/dev/null && break; sleep 0.1; done
grep -q started "$work/tool.log" 2>/dev/null || fail "the first tool did not start"
sleep 0.3
bar_mapped && fail "the bar stayed while the tool runs"
kill -0 "$app" || fail "the program ended"
for _ in $(seq 40); do grep -q ended "$work/tool.log" && bar_mapped && break; sleep 0.1; done
bar_mapped || fail "the bar did not come back after the tool"

# The show ends: the bar goes.
kill "$show"
for _ in $(seq 20); do bar_mapped || break; sleep 0.1; done
bar_mapped && fail "the bar outlived the slide show"

# The About box from the tray menu (the item above Exit).
find_tray_icon
open_tray_menu
xdotool mousemove $((mx + mw / 2)) $((my + mh - 8 - mh / 9)) click 1
for _ in $(seq 50); do xwininfo -name "About Touch Host" >/dev/null 2>&1 && break; sleep 0.1; done
xwininfo -name "About Touch Host" >/dev/null 2>&1 || fail "the tray menu's About opened no About box"
sleep 1.2
import -window root "$shots/about-box.png"
# While the box is open the tray menu stays shut.
xdotool mousemove "$cx" "$cy" click 1
sleep 0.7
[ -z "$(menu_window | grep -v "^$(xwininfo -name "About Touch Host" | awk '/Width/ {print $2}')x")" ] || \
  fail "the tray menu opened while the About box was open"
about_id="$(xwininfo -name "About Touch Host" | awk '/Window id/ {print $4}')"
xdotool windowactivate --sync "$about_id" 2>/dev/null; xdotool key Return
for _ in $(seq 30); do xwininfo -name "About Touch Host" >/dev/null 2>&1 || break; sleep 0.1; done
xwininfo -name "About Touch Host" >/dev/null 2>&1 && fail "OK did not close the About box"
kill -0 "$app" || fail "the program ended with the About box"

kill "$app"
wait "$app" 2>/dev/null
echo "PASS: assistant bar, bands, edge button, tool, show end and the About box (screenshots in $shots)"

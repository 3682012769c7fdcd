#!/usr/bin/env bash
# End-to-end check of the device program on a real X display with a window manager and a tray host:
# touchhost --simulate shows its tray icon; a right click does nothing; a left click opens the menu, whose
# hovered item is drawn in the selection colour (screenshot); Exit ends the program and its whiteboard, and the
# settings hold the calibration the preparation read from the device.
# Usage: tray_e2e.sh <stage folder> [folder for the screenshots]
set -uo pipefail
stage="$1"
shots="${2:-/tmp}"
source "$(dirname "$0")/x11_desktop.sh"
require_tools Xvfb openbox trayer xdotool xwininfo xprop import convert

start_work
stage_app "$stage" $'[System Config]\nLanguage=2\n' device
start_desktop
start_app

find_tray_icon
wait_no_balloon
[ -f "$work/whiteboard.pid" ] || fail "the whiteboard was not started"

xdotool mousemove "$cx" "$cy" click 3
sleep 0.7
[ -z "$(menu_window)" ] || fail "a right click opened the menu"

open_tray_menu
# Hover the fourth row (the autostart item) and look for the selection colour.
xdotool mousemove $((mx + mw / 2)) $((my + mh * 4 / 9 + 6))
sleep 0.5
import -window root "$shots/touchhost-menu.png"
colours="$(convert "$shots/touchhost-menu.png" -format %c histogram:info:-)"
grep -qi '#3B98D3' <<<"$colours" || fail "the hovered item is not drawn in the selection colour"
# Only the text area, from 26 pixels right of the 20-pixel strip, is filled; the icon keeps the menu's
# face, and the icon itself stands 5 pixels right of the strip.
pixel() { convert "$shots/touchhost-menu.png" -format "%[hex:p{$1,$2}]" info:; }
row=$((my + mh * 4 / 9 + 6))
[ "$(pixel $((mx + 46)) "$row")" = 3B98D3 ] || fail "the text area does not start 26 pixels right of the strip"
[ "$(pixel $((mx + 44)) "$row")" != 3B98D3 ] || fail "the selection fill covers the icon"
[ "$(pixel $((mx + 22)) "$row")" != 3B98D3 ] || fail "the selection fill covers the icon"

# Exit is the last item.
xdotool mousemove $((mx + mw / 2)) $((my + mh - 8)) click 1
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "Exit did not end the program"
wait "$app"; code=$?
[ "$code" -eq 0 ] || fail "the program ended with $code"
kill -0 "$(cat "$work/whiteboard.pid")" 2>/dev/null && fail "the whiteboard outlived the program"
grep -q '^LastPointNum=9' "$work/app/ini.config" || fail "the settings were not written back"
# The preparation took the simulated device's own calibration points and never failed a step.
grep -q '^X0=150' "$work/app/ini.config" || fail "the device's calibration points were not taken"
grep -q 'Fail' "$work/log" && fail "a preparation step failed"
echo "PASS: tray icon, menu and exit (screenshot $shots/touchhost-menu.png)"

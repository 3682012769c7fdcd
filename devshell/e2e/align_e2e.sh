#!/usr/bin/env bash
# End-to-end check of the screen alignment on a real X display: touchhost --simulate, the tray menu's
# first item opens the alignment window over the whole screen with the anchor on the first target (5 % in,
# 7 % down; screenshot), a click there moves it on; the simulated device turns each click into a touch,
# so nine clicks align the screen and the settings keep what the device saw. Escape closes a second run.
# Usage: align_e2e.sh <stage folder> [folder for the screenshots]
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
sleep 1  # the preparation
open_tray_menu
xdotool mousemove $((mx + mw / 2)) $((my + 10)) click 1

# The window covers the screen; the anchor's ring is drawn around the first target.
found=""
for _ in $(seq 50); do
  found="$(windows | awk '$1 ~ /^1280x800/' | head -n1)"
  [ -n "$found" ] && break
  sleep 0.1
done
[ -n "$found" ] || fail "no alignment window over the screen"
red() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)]" info:; }
# Screenshots into $1 until the anchor's red shows at ($2, $3), for up to ten seconds of a slow machine.
shot_until_anchor() {
  for _ in $(seq 20); do
    import -window root "$shots/$1"
    [ "$(red "$shots/$1" "$2" "$3")" = "208,32" ] && return 0
    sleep 0.5
  done
  return 1
}
shot_until_anchor touchhost-align-1.png 40 56 || fail "the anchor is not on the first target"
[ "$(red "$shots/touchhost-align-1.png" 64 32)" = "208,32" ] || fail "the anchor is not on the first target"

# A click on the target takes it; the anchor moves down to the second one (5 % in, 50 % down).
xdotool mousemove 64 56 click 1
shot_until_anchor touchhost-align-2.png 40 400 || fail "the anchor did not move to the second target"

# The other eight targets, in column-snake order; the window then closes by itself.
for t in "64 400" "64 744" "640 744" "640 400" "640 56" "1216 56" "1216 400" "1216 744"; do
  set -- $t
  xdotool mousemove "$1" "$2" click 1
  sleep 1.2
done
for _ in $(seq 150); do [ -z "$(windows | awk '$1 ~ /^1280x800/')" ] && break; sleep 0.1; done
[ -z "$(windows | awk '$1 ~ /^1280x800/')" ] || fail "nine touches did not end the alignment"

# Once more, and Escape.
open_alignment() {
  open_tray_menu
  xdotool mousemove $((mx + mw / 2)) $((my + 10)) click 1
  for _ in $(seq 50); do [ -n "$(windows | awk '$1 ~ /^1280x800/')" ] && break; sleep 0.1; done
}
open_alignment
[ -n "$(windows | awk '$1 ~ /^1280x800/')" ] || fail "no second alignment window"
sleep 1
xdotool key Escape
for _ in $(seq 150); do [ -z "$(windows | awk '$1 ~ /^1280x800/')" ] && break; sleep 0.1; done
[ -z "$(windows | awk '$1 ~ /^1280x800/')" ] || fail "Escape did not close the alignment window"
kill -0 "$app" 2>/dev/null || fail "the program ended"

kill -TERM "$app"
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
grep -q 'Fail' "$work/log" && fail "a preparation step failed"
# The simulated camera saw the first target at (130, 106) and the last at (670, 493).
grep -q '^X0=130$' "$work/app/ini.config" && grep -q '^Y0=106$' "$work/app/ini.config" &&
  grep -q '^X8=670$' "$work/app/ini.config" && grep -q '^Y8=493$' "$work/app/ini.config" ||
  fail "the settings do not hold the new calibration"
echo "PASS: alignment window, anchor on the targets, nine touches stored, Escape (screenshots $shots/touchhost-align-*.png)"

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
require_tools Xvfb openbox trayer xdotool xwininfo import convert

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -f "$work/whiteboard.pid" ] && kill "$(cat "$work/whiteboard.pid")" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/log" ] && sed 's/^/  log: /' "$work/log"; exit 1; }

mkdir -p "$work/app/Inkmere" "$work/run"
chmod 700 "$work/run"
cp -r "$stage/touchhost" "$stage/Lang" "$stage/res" "$work/app/"
for f in Data.dat CMOS.dat; do [ -f "$stage/$f" ] && cp "$stage/$f" "$work/app/"; done
printf '[System Config]\nLanguage=2\n' > "$work/app/ini.config"
# A stand-in whiteboard that records its pid and waits.
printf '#!/bin/sh\necho $$ > "%s"\nexec sleep 300\n' "$work/whiteboard.pid" > "$work/app/Inkmere/Inkmere"
chmod +x "$work/app/Inkmere/Inkmere"

start_desktop

XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 "$work/app/touchhost" --simulate >"$work/log" 2>&1 &
app=$!
pids+=($app)

# The icon: the small touchhost window embedded in the tray panel.
icon=""
for _ in $(seq 100); do
  icon="$(tree | grep '"touchhost": ("touchhost" "touchhost")' | awk '$5 ~ /^[0-9]+x[0-9]+/ {print $5, $6}' | \
    awk '{split($1,s,"x"); split($1,o,"+"); if (s[1] < 64) print}' | head -n1)"
  [ -n "$icon" ] && break
  sleep 0.1
done
[ -n "$icon" ] || fail "no tray icon appeared"
read -r size pos <<<"$icon"
w="${size%%x*}"; h="${size#*x}"; h="${h%%+*}"
pos="${pos#+}"; x="${pos%%+*}"; y="${pos#*+}"
cx=$((x + w / 2)); cy=$((y + h / 2))
[ -f "$work/whiteboard.pid" ] || fail "the whiteboard was not started"

menu_window() {
  tree | grep '"touchhost": ("touchhost" "touchhost")' | awk '{print $5, $6}' | \
    awk '{split($1,s,"x"); if (s[1] >= 64) print}' | head -n1
}

xdotool mousemove "$cx" "$cy" click 3
sleep 0.7
[ -z "$(menu_window)" ] || fail "a right click opened the menu"

xdotool mousemove "$cx" "$cy" click 1
menu=""
for _ in $(seq 50); do menu="$(menu_window)"; [ -n "$menu" ] && break; sleep 0.1; done
[ -n "$menu" ] || fail "a left click opened no menu"
read -r msize mpos <<<"$menu"
mw="${msize%%x*}"; mh="${msize#*x}"; mh="${mh%%+*}"
mpos="${mpos#+}"; mx="${mpos%%+*}"; my="${mpos#*+}"
# Hover the fourth row (the autostart item) and look for the selection colour.
xdotool mousemove $((mx + mw / 2)) $((my + mh * 4 / 9 + 6))
sleep 0.5
import -window root "$shots/touchhost-menu.png"
colours="$(convert "$shots/touchhost-menu.png" -format %c histogram:info:-)"
grep -qi '#3B98D3' <<<"$colours" || fail "the hovered item is not drawn in the selection colour"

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

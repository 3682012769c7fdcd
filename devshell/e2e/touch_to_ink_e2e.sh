#!/usr/bin/env bash
# End to end on a private X display with a window manager: touchhost --simulate=<script> replays one
# stroke from the top-left calibration point through the middle one to the bottom-right one, with the
# whiteboard started after it so that it is on top. X must see the press, the motions and the release at
# the calibrated screen positions (XInput 2 on the root window), and the board must show ink along the
# stroke and nowhere beside it (screenshot).
# Without a virtual touch device the contacts go out as the mouse, which is what X sees here.
# Usage: touch_to_ink_e2e.sh <stage folder> [folder for the screenshot]
set -uo pipefail
stage="$1"
shots="${2:-/tmp}"
source "$(dirname "$0")/x11_desktop.sh"
require_tools Xvfb openbox xinput xwininfo xprop import convert
[ -x "$stage/quillbox" ] || { echo "SKIP: quillbox is not built"; exit 77; }
if [ -w /dev/uinput ]; then
  # The touches would go to the kernel's virtual device, which an Xvfb display never reads.
  echo "SKIP: /dev/uinput is here, and its touches do not reach an Xvfb display"
  exit 77
fi
echo "NOTE: no /dev/uinput on this machine: checking that the contacts reach X as the mouse"

W=1280
H=800
# The 3 x 3 calibration's targets lie 5% and 7% in from the screen's edges; the simulated device's memory
# holds the points it saw them at, (150, 110), (400, 300) and (650, 490) along the diagonal.
X0=$((W * 5 / 100)) Y0=$((H * 7 / 100))
X1=$((W - X0)) Y1=$((H - Y0))
NEAR=3

start_work
stage_app "$stage" $'[System Config]\nLanguage=2\n' device
for part in quillbox libHueProbe.so zr_conf.ini cd.lst LAN RES WORK BIN FILE GLIB MEDIA TEMP; do
  [ -e "$stage/$part" ] && cp -r "$stage/$part" "$work/app/"
done
printf '[CONFIG]\nINI=TouchToInk\nWHITE=1\nPPT_HIDE=1\n' >"$work/app/zr_conf.ini"
mkdir -p "$work/registry" "$work/tmp"

# The stroke starts 2.5 s after reporting does, so that the board is up by then; it moves in 10 ms steps
# and rests 40 ms at each calibration point (the engine takes a contact from its second report on, and
# its smoothing catches up).
{
  echo "# one stroke along the diagonal of the calibration points"
  t=2500
  for i in 0 1 2 3; do echo "$((t + 10 * i)) 0 150 110 $([ $i -eq 0 ] && echo down || echo move)"; done
  t=$((t + 30))
  for i in $(seq 1 50); do
    t=$((t + 10))
    echo "$t 0 $((150 + 10 * i)) $(awk -v i="$i" 'BEGIN { printf "%.1f", 110 + 7.6 * i }') move"
    if [ "$i" -eq 25 ]; then
      for _ in 1 2 3; do t=$((t + 10)); echo "$t 0 400 300 move"; done
    fi
  done
  for i in 1 2 3; do echo "$((t + 10 * i)) 0 650 490 move"; done
  echo "$((t + 40)) 0 650 490 up"
} >"$work/stroke.contacts"

# The display, its window manager and a watch on the root window's input events.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${W}x${H}x24" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "no X server came up"
export DISPLAY=":$(head -n1 "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
xinput test-xi2 --root >"$work/xi.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q "Virtual core keyboard" "$work/xi.log" 2>/dev/null && break; sleep 0.1; done

start_touchhost() {
  env -u QB_DEBUG_LOG XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 \
    "$work/app/touchhost" --simulate="$work/stroke.contacts" >"$work/log" 2>&1 &
  app=$!
  pids+=($app)
}
# Lines of the watch's output so far.
seen() { wc -l <"$work/xi.log"; }
# Waits (up to 60 s) for the watch to report the release of a stroke that began after line $1.
wait_release() {
  for _ in $(seq 600); do
    tail -n +"$(($1 + 1))" "$work/xi.log" | grep -q "(RawButtonRelease)" && return 0
    kill -0 "$app" 2>/dev/null || fail "touchhost ended early"
    sleep 0.1
  done
  fail "X saw no release within 60 s"
}

start_touchhost
env XDG_RUNTIME_DIR="$work/run" QB_REGISTRY_DIR="$work/registry" TMPDIR="$work/tmp" LANG=C.UTF-8 \
  "$work/app/quillbox" >"$work/board.log" 2>&1 &
board=$!
pids+=($board)
board_up=""
# A sanitizer build of the board takes twenty seconds and more to come up.
for _ in $(seq 900); do
  xwininfo -root -tree 2>/dev/null | grep -q "${W}x${H}+0+0" && { board_up="$(seen)"; break; }
  kill -0 "$board" 2>/dev/null || { sed 's/^/  board: /' "$work/board.log"; fail "the board ended at its start"; }
  sleep 0.1
done
[ -n "$board_up" ] || fail "the board showed no full-screen window"
sleep 0.3  # its first paint

# On a very loaded machine the stroke can come before the board was up: then the device program is started
# again (a new start replaces the old one) and plays the stroke once more onto the board.
start=0
if grep -q "(RawButtonPress)" <(head -n "$board_up" "$work/xi.log"); then
  echo "the stroke came before the board was up: touchhost once more"
  wait_release 0
  start="$(seen)"
  start_touchhost
fi
wait_release "$start"

# Where X put the pointer: the raw motions of the XTest pointer carry its absolute screen position; a
# button event has the position of the motion before it.
tail -n +"$((start + 1))" "$work/xi.log" | awk '
  /^EVENT type/ { kind = $4; axis = -1; next }
  kind == "(RawMotion)" && $1 == "0:" { x = $2 }
  kind == "(RawMotion)" && $1 == "1:" { printf "move %d %d\n", x, $2 }
  kind == "(RawButtonPress)" && $1 == "detail:" { printf "press %d\n", $2 }
  kind == "(RawButtonRelease)" && $1 == "detail:" { printf "release %d\n", $2 }
' >"$work/pointer"
# The stroke: from the first press to the first release after it.
awk '/^press/ && !p { p = 1 } p { print } p && /^release/ { exit }' "$work/pointer" >"$work/stroke"
read -r px py < <(awk '/^move/ { x = $2; y = $3 } /^press/ { print x, y; exit }' "$work/pointer")
read -r rx ry < <(awk '/^move/ { x = $2; y = $3 } /^release/ { print x, y; exit }' "$work/pointer")
[ -n "${px:-}" ] || fail "X saw no button press"
[ -n "${rx:-}" ] || fail "X saw no button release"
grep -q "^press 1$" "$work/stroke" || fail "the press was not of the left button: $(head -n1 "$work/stroke")"
grep -q "^release 1$" "$work/stroke" || fail "the release was not of the left button"
near() { [ $(($1 > $2 ? $1 - $2 : $2 - $1)) -le "$NEAR" ]; }
near "$px" "$X0" && near "$py" "$Y0" || fail "the press was at $px,$py, not at the target $X0,$Y0"
near "$rx" "$X1" && near "$ry" "$Y1" || fail "the release was at $rx,$ry, not at the target $X1,$Y1"
[ "$(grep -c '^press' "$work/stroke")" -eq 1 ] || fail "the stroke was broken into several presses"
# Every motion in between lies on the diagonal, and one passes the middle target.
moves="$(awk '/^move/' "$work/stroke" | wc -l)"
[ "$moves" -ge 25 ] || fail "X saw only $moves motions during the stroke"
off="$(awk -v x0="$X0" -v y0="$Y0" -v x1="$X1" -v y1="$Y1" -v near="$NEAR" '/^move/ {
  d = ((y1 - y0) * $2 - (x1 - x0) * $3 + x1 * y0 - y1 * x0) / sqrt((x1 - x0) ^ 2 + (y1 - y0) ^ 2)
  if (d > near || d < -near) print $2 "," $3 }' "$work/stroke" | head -n3)"
[ -z "$off" ] || fail "motions off the diagonal: $off"
awk -v cx=$((W / 2)) -v cy=$((H / 2)) -v near="$NEAR" '/^move/ && ($2 - cx) ^ 2 + ($3 - cy) ^ 2 <= (2 * near) ^ 2 { f = 1 }
  END { exit !f }' "$work/stroke" || fail "no motion passed the middle target $((W / 2)),$((H / 2))"
[ "$(grep -c 'No virtual touch device' "$work/log")" -eq 1 ] || fail "the missing virtual touch device was not logged once"

# Ink along the stroke (a dark pixel within two of each point) and none 40 pixels below its middle.
dark() {  # whether the 5 x 5 pixels around $2,$3 of picture $1 hold one darker than mid-grey
  [ "$(convert "$1" -crop 5x5+$(($2 - 2))+$(($3 - 2)) +repage -colorspace Gray -format '%[fx:minima.r < 0.5]' info:)" = 1 ]
}
shot="$shots/touch_to_ink.png"
for attempt in $(seq 20); do
  import -window root "$shot" || fail "no screenshot"
  missing=""
  for f in 10 25 50 75 90; do
    x=$((X0 + (X1 - X0) * f / 100)) y=$((Y0 + (Y1 - Y0) * f / 100))
    dark "$shot" "$x" "$y" || missing="$missing $x,$y"
  done
  [ -z "$missing" ] && break
  sleep 0.2
done
[ -z "$missing" ] || fail "no ink at$missing (screenshot $shot)"
dark "$shot" $((W / 2)) $((H / 2 + 40)) && fail "ink beside the stroke (screenshot $shot)"
echo "PASS: press, $moves motions and release at the calibrated positions, and ink along them (screenshot $shot)"

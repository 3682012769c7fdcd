#!/usr/bin/env bash
# A whiteboard minimised under a window manager and started again comes back: the second start ends,
# and the running board's window is mapped again, no longer hidden, and in front.
# Usage: restore_e2e.sh <folder of the program and its install tree> <program>
set -uo pipefail
source "$(dirname "$0")/../e2e/board_x11.sh"
stage="$1"
program="$2"
require_tools Xvfb openbox xdotool xwininfo xprop
[ -x "$stage/$program" ] || { echo "SKIP: $program is not built"; exit 77; }

start_work
stage_board "$stage" "$program"
unset QB_DEBUG_LOG

start_display 1024x768x24 -noreset || fail "Xvfb did not start"
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

"$work/app/$program" >"$work/log" 2>&1 &
app=$!
pids+=($app)
board=""
# A board started beside the rest of the suite on a loaded machine can take well over 15 s to show.
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
  board="$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | while read -r w; do
    xwininfo -id "$w" 2>/dev/null | grep -q "Width: 1024" && { echo "$w"; break; }; done)"
  [ -n "$board" ] && break
  kill -0 "$app" 2>/dev/null || fail "$program ended before its window appeared"
  sleep 0.1
done
[ -n "$board" ] || fail "no full-screen window appeared"
sleep 0.5  # the first paint and the panel are done

viewable() { xwininfo -id "$board" 2>/dev/null | grep -q "IsViewable"; }
hidden() { xprop -id "$board" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_HIDDEN; }

# Without --sync: a request the window manager never carries out must fail the check, not hang it.
xdotool windowminimize "$board" || fail "the window manager did not minimise the board"
for _ in $(seq 100); do viewable || break; sleep 0.1; done
viewable && fail "the board is still on the screen after it was minimised"

"$work/app/$program" >"$work/second.log" 2>&1 &
second=$!
for _ in $(seq 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second start did not end"
kill -0 "$app" 2>/dev/null || fail "the running board ended"
for _ in $(seq 50); do viewable && ! hidden && break; sleep 0.1; done
viewable || fail "the minimised board was not mapped again by the second start"
hidden && fail "the board is still marked hidden"
[ "$(xdotool getactivewindow 2>/dev/null)" = "$board" ] || fail "the board is not the active window"
echo "PASS: a second start brings the minimised $program back"

#!/usr/bin/env bash
# A whiteboard on a display of its own: when the X server ends under the running board, the program
# writes one line and ends with status 1, without a crash or an abort.
# Usage: display_lost_e2e.sh <folder of the program and its install tree> <program>
set -uo pipefail
source "$(dirname "$0")/../e2e/board_x11.sh"
stage="$1"
program="$2"
require_tools Xvfb xwininfo
[ -x "$stage/$program" ] || { echo "SKIP: $program is not built"; exit 77; }

start_work
stage_board "$stage" "$program"
unset QB_DEBUG_LOG

start_display 1024x768x24 -noreset || fail "Xvfb did not start"

"$work/app/$program" >"$work/log" 2>&1 &
app=$!
pids+=($app)
up=0
# A board started beside the rest of the suite on a loaded machine can take well over 15 s to show.
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
  if xwininfo -root -tree 2>/dev/null | grep -q "1024x768+0+0"; then up=1; break; fi
  kill -0 "$app" 2>/dev/null || fail "$program ended before its window appeared"
  sleep 0.1
done
[ "$up" -eq 1 ] || fail "no full-screen window appeared"
sleep 0.5  # the first paint and the panel are done

kill "$xvfb"
wait "$xvfb" 2>/dev/null
for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "$program still runs 20 s after its display ended"
wait "$app"
status=$?
[ "$status" -eq 1 ] || fail "$program ended with status $status, not 1"
grep -q "connection to the X display was lost" "$work/log" || fail "no line about the lost display"
grep -Eqi "malloc|abort|double free|corrupted|AddressSanitizer|runtime error" "$work/log" &&
  fail "the end was not clean"
echo "PASS: $program ends with status 1 and a line when its display goes away"

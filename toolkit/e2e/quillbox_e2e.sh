#!/usr/bin/env bash
# End-to-end check of the whiteboard on a real X display: quillbox starts from a copy of the install
# tree as one full-screen window showing a white page and its function panel (screenshot); a second
# start shows the running one and ends; a click on the panel's hide button slides the panel down;
# "quillbox -close" ends the first process, which writes its settings; started again, a drag with the
# pen inks its path.
# Usage: quillbox_e2e.sh <stage folder> [folder for the screenshots]
set -uo pipefail
source "$(dirname "$0")/board_x11.sh"
stage="$1"
shots="${2:-/tmp}"
require_tools Xvfb xdotool xwininfo import convert
[ -x "$stage/quillbox" ] || { echo "SKIP: quillbox is not built"; exit 77; }

start_work
stage_board "$stage" quillbox
printf '[CONFIG]\nINI=QuillBoxE2E\nWHITE=1\nPPT_HIDE=1\nCOLOR_SAME=1\n' > "$work/app/zr_conf.ini"
touch "$work/app/WORK/temp/old.jpg"

# The board on the test run's display when there is one (nothing else runs on it meanwhile), else on a
# display of its own. 1 when the board's window is up, 2 when the display went away under it (other test
# runs share the machine's display numbers), 0 on a real failure.
own_display=0
[ -n "${DISPLAY:-}" ] && xwininfo -root >/dev/null 2>&1 || own_display=1
xvfb=""
start_board() {
  if [ "$own_display" -eq 1 ]; then
    start_display 1280x800x24 -noreset || return 2
  fi
  W="$(xwininfo -root 2>/dev/null | awk '/Width:/ {print $2}')"
  H="$(xwininfo -root 2>/dev/null | awk '/Height:/ {print $2}')"
  [ -n "$W" ] && [ -n "$H" ] || return 2
  "$work/app/quillbox" >"$work/log" 2>&1 &
  app=$!
  pids+=($app)
  # The board: a top-level window as large as the screen.
  for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q "${W}x${H}+0+0" && return 1
    if ! kill -0 "$app" 2>/dev/null; then
      grep -qi "display" "$work/log" && return 2
      return 0
    fi
    sleep 0.1
  done
  return 0
}

bring_up() {
  local started=0
  for attempt in 1 2 3; do
    start_board
    started=$?
    [ "$started" -eq 2 ] || break
    echo "display lost at start (attempt $attempt), trying another"
    kill "$app" $xvfb 2>/dev/null
    own_display=1
  done
  [ "$started" -eq 1 ] || fail "no full-screen window appeared"
}

bring_up
sleep 0.5
[ -e "$work/app/WORK/temp/old.jpg" ] && fail "the temporary folder was not emptied"

pixel() {  # colour at (x, y) of the screenshot, as rrggbb
  convert "$1" -format "%[hex:u.p{$2,$3}]" info: | tr 'A-F' 'a-f' | cut -c1-6
}
import -window root "$shots/quillbox_e2e_start.png" || fail "no screenshot"
[ "$(pixel "$shots/quillbox_e2e_start.png" $((W / 2)) $((H / 2)))" = "ffffff" ] || fail "the page is not white"
# The function panel stands at (5, H / 2 - 290) and is drawn from its skin.
top=$((H / 2 - 290))
[ "$(pixel "$shots/quillbox_e2e_start.png" 40 $((top + 190)))" != "ffffff" ] || fail "no function panel"

# A second start shows the running board and ends; the first keeps running.
"$work/app/quillbox" >>"$work/log" 2>&1
second=$?
[ "$second" -eq 1 ] || fail "the second start ended with $second"
kill -0 "$app" 2>/dev/null || fail "the second start ended the first"

# The hide button (at 82, 10 inside the panel) slides the panel down to 30 pixels above the bottom.
xdotool mousemove 100 $((top + 18)) click 1
sleep 1.5
import -window root "$shots/quillbox_e2e_hidden.png" || fail "no screenshot"
[ "$(pixel "$shots/quillbox_e2e_hidden.png" 40 $((top + 190)))" = "ffffff" ] || fail "the panel did not slide away"
[ "$(pixel "$shots/quillbox_e2e_hidden.png" 40 $((H - 15)))" != "ffffff" ] || fail "the hidden panel is not at the bottom"

# "-close" ends the running board without its question.
"$work/app/quillbox" -close >>"$work/log" 2>&1
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "-close did not end the board"
wait "$app"
code=$?
[ "$code" -eq 0 ] || fail "the board ended with $code"
grep -rqi "para_first=s:0" "$work/registry" || fail "the settings were not written"

# "-close" with no board running ends quietly. The board was the shared display's last client, and a
# display resetting after its last client refuses connections for a moment: then it is tried again.
for _ in 1 2 3 4 5; do
  : >"$work/close.log"
  timeout 10 "$work/app/quillbox" -close >"$work/close.log" 2>&1
  code=$?
  cat "$work/close.log" >>"$work/log"
  grep -q "could not connect to display" "$work/close.log" || break
  sleep 0.5
done
[ "$code" -ne 124 ] || fail "-close without a board hangs"
if [ "$code" -ne 1 ]; then
  xwininfo -root >/dev/null 2>&1 || { echo "SKIP: the display went away"; exit 77; }
  fail "-close without a board ended with $code"
fi
# Without a display the start fails with exit code 1 rather than an abort.
env -u DISPLAY "$work/app/quillbox" >>"$work/log" 2>&1
code=$?
[ "$code" -eq 1 ] || fail "without a display the start ended with $code"

# A drag with the pen, the tool the board starts with, leaves ink along its path and nowhere else. With
# unsaved ink "-close" would offer the save: this board is ended by a signal.
bring_up
sleep 0.5
line=$((H / 2 + 100))
xdotool mousemove 400 "$line" mousedown 1
for x in $(seq 410 10 600); do xdotool mousemove "$x" "$line"; done
xdotool mouseup 1
sleep 0.5
import -window root "$shots/quillbox_e2e_stroke.png" || fail "no screenshot"
for x in 420 500 580; do
  [ "$(pixel "$shots/quillbox_e2e_stroke.png" "$x" "$line")" != "ffffff" ] || fail "no ink at $x,$line"
done
[ "$(pixel "$shots/quillbox_e2e_stroke.png" 500 $((line + 40)))" = "ffffff" ] || fail "ink off the path"
kill "$app"
wait "$app" 2>/dev/null
echo "PASS"

#!/usr/bin/env bash
# End-to-end check of Inkmere on a real X display with real processes: "-white" starts a board on a
# white page (screenshot); a second start with "-screen" hands the running board the desktop mode and
# ends (screenshot); a corrupt document chosen in its open dialog leaves its pages as they were
# (screenshot); a start without options only shows the running board, which keeps its mode;
# "-close" makes the running board ask its exit question (screenshot) and waits for the answer: "no"
# keeps the board and its ink, "yes" ends it; "-close -white" starts a new white board once the old
# one closed; under a window manager the capture for "-screen" minimises the board and brings it back.
# Usage: inkmere_e2e.sh <stage folder> [folder for the screenshots]
set -uo pipefail
source "$(dirname "$0")/../../toolkit/e2e/board_x11.sh"
stage="$1"
shots="${2:-/tmp}"
require_tools Xvfb xwininfo xdotool xprop import convert
[ -x "$stage/Inkmere/Inkmere" ] || { echo "SKIP: Inkmere is not built"; exit 77; }

start_work
cp -r "$stage/Inkmere" "$work/app/"
# Qt's connection to the X server fails now and then at start on this machine (the program aborts
# before any code of ours runs); such a start is made again, every other end counts.
cat >"$work/inkmere" <<'WRAP'
#!/usr/bin/env bash
child=0
trap '[ "$child" -ne 0 ] && kill "$child" 2>/dev/null; exit 143' TERM INT
rc=1
for _ in 1 2 3; do
  out="$(mktemp)"
  "$INKMERE" "$@" >"$out" 2>&1 &
  child=$!
  wait "$child"
  rc=$?
  child=0
  cat "$out"
  if [ "$rc" -eq 134 ] && grep -q "could not connect to display" "$out"; then rm -f "$out"; sleep 0.2; continue; fi
  rm -f "$out"
  exit "$rc"
done
exit "$rc"
WRAP
chmod +x "$work/inkmere"
export INKMERE="$work/app/Inkmere/Inkmere"
program="$work/inkmere"

# The test run's display when there is one (nothing else runs on it meanwhile), else a display of its
# own with a black desktop, at a number no other server holds (other test runs share the machine's
# display numbers, and a server found by the lowest free number may lose its socket to another).
if ! { [ -n "${DISPLAY:-}" ] && xwininfo -root >/dev/null 2>&1; }; then
  for _ in $(seq 10); do
    n=$((300 + RANDOM % 600))
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -br -nolisten tcp >/dev/null 2>&1 &
    server=$!
    pids+=($server)
    export DISPLAY=":$n"
    for _ in $(seq 50); do
      xwininfo -root >/dev/null 2>&1 && break 2
      kill -0 "$server" 2>/dev/null || break
      sleep 0.1
    done
    kill "$server" 2>/dev/null
  done
fi
W="$(xwininfo -root 2>/dev/null | awk '/Width:/ {print $2}')"
H="$(xwininfo -root 2>/dev/null | awk '/Height:/ {print $2}')"
[ -n "$W" ] && [ -n "$H" ] || { echo "SKIP: no X display answers"; exit 77; }
full="${W}x${H}+0+0"
cx=$((W / 2)) cy=$((H / 2))

pixel() {  # colour at (x, y) of the screen, as rrggbb
  import -window root "$work/shot.png" || fail "no screenshot"
  convert "$work/shot.png" -format "%[hex:u.p{$1,$2}]" info: | tr 'A-F' 'a-f' | cut -c1-6
}
wait_for_board() {  # pid
  local tree
  for _ in $(seq 100); do
    # Read whole: under a window manager the listing is long, and with pipefail an early grep -q
    # would fail the pipe while the board is there.
    tree="$(xwininfo -root -tree)"
    grep -q "$full" <<<"$tree" && return 0
    kill -0 "$1" 2>/dev/null || fail "Inkmere ended at start"
    sleep 0.1
  done
  fail "no full-screen window appeared"
}
wait_for_page() {  # colour; true once the page centre shows it
  for _ in $(seq 50); do
    [ "$(pixel $cx $cy)" = "$1" ] && return 0
    sleep 0.2
  done
  return 1
}
second_start() {  # options...; the exit code of a start that must end by itself
  timeout 20 "$program" "$@" >>"$work/log" 2>&1
}
wait_gone() {  # pid
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}
# The exit question: the 410 x 200 message dialog centred on the board (drawn inside the board's
# window), its yes button at (336, 5) and its no button at (371, 5), each 34 x 24. It shows when its
# body hides the page below it.
dlg_x=$(((W - 410) / 2)) dlg_y=$(((H - 200) / 2))
body_x=$((dlg_x + 300)) body_y=$((dlg_y + 150))
wait_for_question() {  # page colour, pid of the asking start
  for _ in $(seq 50); do
    [ "$(pixel $body_x $body_y)" != "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || fail "the -close start ended before the exit question showed"
    sleep 0.2
  done
  fail "no exit question appeared"
}
answer() {  # yes | no: a click on that button of the shown question
  local x=$((dlg_x + 336 + 17))
  [ "$1" = no ] && x=$((dlg_x + 371 + 17))
  xdotool mousemove "$x" $((dlg_y + 5 + 12))
  sleep 0.3
  xdotool click 1
}
close_board() {  # yes | no: a closing start, its question answered; its exit code
  local asker page
  page="$(pixel $body_x $body_y)"
  "$program" -close >>"$work/log" 2>&1 &
  asker=$!
  pids+=($asker)
  wait_for_question "$page" "$asker"
  answer "$1"
  for _ in $(seq 100); do kill -0 "$asker" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$asker" 2>/dev/null && fail "the -close start did not end after the answer"
  wait "$asker"
}

# The desktop as the screen-annotation board shows it; the white board hides it.
desktop="$(pixel $cx $cy)"
[ "$desktop" != "ffffff" ] || { echo "SKIP: the desktop is white"; exit 77; }

"$program" -white >"$work/log" 2>&1 &
app=$!
pids+=($app)
wait_for_board "$app"
wait_for_page ffffff || fail "-white did not start on a white page"
cp "$work/shot.png" "$shots/inkmere_e2e_white.png"

# The mode hand-over: the second process ends with code 1 once the running board took the mode.
second_start -screen
code=$?
[ "$code" -eq 1 ] || fail "the -screen start ended with $code"
kill -0 "$app" 2>/dev/null || fail "the -screen start ended the running board"
wait_for_page "$desktop" || fail "the running board did not take the desktop as its page"
cp "$work/shot.png" "$shots/inkmere_e2e_screen.png"
[ "$(xwininfo -root -tree | grep -c "$full")" -eq 1 ] || fail "a second board window appeared"

# A document that does not open leaves the board as it was and the program runs on. A second page is
# added over the desktop, then a corrupt ".kqb" (a sound head, its page cut short) is chosen in the
# open dialog of the page panel, which sits at the right edge, centred (screenshot).
px=$((W - 194)) py=$(((H - 532) / 2))
slot2="$((px + 104)) $((py + 196))"
xdotool mousemove $((px + 45)) $((py + 467)) click 1
for _ in $(seq 25); do [ "$(pixel $slot2)" = "$desktop" ] && break; sleep 0.2; done
[ "$(pixel $slot2)" = "$desktop" ] || fail "the add button of the page panel added no page"
printf '\041\001\030\000\000\000\020\000\000\000\000\000\000\000\001\000\000\000\001\000' >"$work/corrupt.kqb"
xdotool mousemove $((px + 103)) $((py + 47)) click 1
chooser=""
for _ in $(seq 50); do
  chooser="$(xwininfo -root -tree | awk -v full="$full" '/\("Inkmere" "Inkmere"\)/ && !index($0, full) {print $1; exit}')"
  [ -n "$chooser" ] && break
  sleep 0.1
done
[ -n "$chooser" ] || fail "the load button showed no open dialog"
xdotool windowfocus --sync "$chooser"
xdotool type --delay 10 "$work/corrupt.kqb"
xdotool key Return
for _ in $(seq 50); do xwininfo -id "$chooser" >/dev/null 2>&1 || break; sleep 0.1; done
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "a corrupt document ended the board"
[ "$(pixel $cx $cy)" = "$desktop" ] || fail "a corrupt document replaced the page"
[ "$(pixel $slot2)" = "$desktop" ] || fail "a corrupt document took the second page away"
cp "$work/shot.png" "$shots/inkmere_e2e_corrupt_open.png"

# A start without options shows the running board and ends; the mode stays.
second_start
code=$?
[ "$code" -eq 1 ] || fail "the plain second start ended with $code"
sleep 0.5
[ "$(pixel $cx $cy)" = "$desktop" ] || fail "a plain second start changed the mode"

second_start -white
[ $? -eq 1 ] || fail "the -white start did not end"
wait_for_page ffffff || fail "the running board did not take the white mode"

# "-close" asks first; "no" keeps the board as it was.
close_board no
code=$?
[ "$code" -eq 1 ] || fail "the -close start answered no ended with $code"
kill -0 "$app" 2>/dev/null || fail "the board closed although the exit question was declined"
for _ in $(seq 25); do [ "$(pixel $body_x $body_y)" = ffffff ] && break; sleep 0.2; done
[ "$(pixel $body_x $body_y)" = ffffff ] || fail "the exit question stayed after its answer"

# Asked again and answered yes, the board ends; the closing start ends too.
"$program" -close >>"$work/log" 2>&1 &
asker=$!
pids+=($asker)
wait_for_question ffffff "$asker"
cp "$work/shot.png" "$shots/inkmere_e2e_question.png"
answer yes
wait_gone "$asker" || fail "the -close start did not end after yes"
wait "$asker"
code=$?
[ "$code" -eq 1 ] || fail "the -close start ended with $code"
wait_gone "$app" || fail "-close did not end the board"
wait "$app"
code=$?
[ "$code" -eq 0 ] || fail "the board ended with $code"

# "-close -screen" with nothing running starts a board over the desktop; "-close -white" then closes
# it and starts a new white one in its place.
"$program" -close -screen >>"$work/log" 2>&1 &
app=$!
pids+=($app)
wait_for_board "$app"
wait_for_page "$desktop" || fail "-close -screen did not start over the desktop"
page="$(pixel $body_x $body_y)"
"$program" -close -white >>"$work/log" 2>&1 &
next=$!
pids+=($next)
wait_for_question "$page" "$next"
answer yes
wait_gone "$app" || fail "-close -white did not close the running board"
kill -0 "$next" 2>/dev/null || fail "-close -white did not start a new board"
wait_for_board "$next"
wait_for_page ffffff || fail "the new board is not white"
close_board yes
wait_gone "$next" || fail "the last board did not close"

# "-close" with no board running ends at once.
second_start -close
[ $? -eq 1 ] || fail "-close without a board did not end cleanly"

# Under a window manager the capture's minimise is a real one: the board leaves the screen for the
# capture and comes back, viewable and covering it. Only on a display of this test's own.
if [ -n "${server:-}" ] && command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
  pids+=($wm)
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  "$program" -white >>"$work/log" 2>&1 &
  app=$!
  pids+=($app)
  wait_for_board "$app"
  wait_for_page ffffff || fail "under a window manager -white did not start on a white page"
  second_start -screen
  [ $? -eq 1 ] || fail "under a window manager the -screen start did not end"
  wait_for_page "$desktop" || fail "under a window manager the capture did not show the desktop"
  cp "$work/shot.png" "$shots/inkmere_e2e_screen_wm.png"
  board="$(xwininfo -root -tree | awk '/\("Inkmere" "Inkmere"\)/ {print $1; exit}')"
  [ -n "$board" ] || fail "under a window manager the board window is gone"
  for _ in $(seq 30); do [[ "$(xwininfo -id "$board")" == *IsViewable* ]] && break; sleep 0.1; done
  [[ "$(xwininfo -id "$board")" == *IsViewable* ]] || fail "the board did not come back after the capture"
  # (the listing is read whole: with pipefail an early grep -q would fail the pipe)
  tree="$(xwininfo -root -tree)"
  grep -q "$full" <<<"$tree" || fail "the board no longer covers the screen"
  close_board yes
  wait_gone "$app" || fail "under a window manager the board did not close"
  kill "$wm" 2>/dev/null
fi
echo "PASS"

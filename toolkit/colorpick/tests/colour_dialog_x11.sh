#!/usr/bin/env bash
# The colour dialog on a real X display: quillbox starts on a display of its own, the full panel's colour
# slot opens the dialog over the board (screenshot), red, green and blue typed into its boxes show in
# the preview (screenshot), Enter makes the colour the pen colour shown in the slot; opened again,
# values typed and Escape leave the pen colour as it was; a pen stroke then draws in it.
# Usage: colour_dialog_x11.sh <stage folder> [folder for the screenshots]
set -uo pipefail
source "$(dirname "$0")/../../e2e/board_x11.sh"
stage="$1"
shots="${2:-/tmp}"
require_tools Xvfb xdotool xwininfo import convert
[ -x "$stage/quillbox" ] || { echo "SKIP: quillbox is not built"; exit 77; }

start_work
stage_board "$stage" quillbox
printf '[CONFIG]\nINI=QuillBoxColourDialog\nWHITE=1\nPPT_HIDE=1\nCOLOR_SAME=1\n' > "$work/app/zr_conf.ini"

start_display 1280x800x24 -noreset || { echo "SKIP: no X display could be started"; exit 77; }
W=1280 H=800

"$work/app/quillbox" >"$work/log" 2>&1 &
app=$!
pids+=($app)
up=0
for _ in $(seq 100); do
  xwininfo -root -tree 2>/dev/null | grep -q "${W}x${H}+0+0" && { up=1; break; }
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
[ "$up" -eq 1 ] || fail "no full-screen window appeared"
sleep 0.5

pixel() {  # colour at (x, y) of the screenshot, as rrggbb
  convert "$1" -format "%[hex:u.p{$2,$3}]" info: | tr 'A-F' 'a-f' | cut -c1-6
}
shot() {
  sleep 0.5
  import -window root "$shots/$1" || fail "no screenshot"
}
# Keys go to the window that has the input focus; without a window manager that is given here.
keys() {
  local win
  win="$(xdotool search --onlyvisible --name . 2>/dev/null | head -n1)"
  [ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool "$@"
}

# The function panel stands at (5, H / 2 - 290); its switch (30, 40 inside) opens the full panel,
# whose one colour slot is the 31 x 31 square at (22, 494) inside it.
top=$((H / 2 - 290))
xdotool mousemove 35 $((top + 40)) click 1
sleep 1
slot_x=$((5 + 22 + 15)) slot_y=$((top + 494 + 15))
shot colour_dialog_x11_panel.png
before="$(pixel "$shots/colour_dialog_x11_panel.png" "$slot_x" "$slot_y")"

# The dialog (350 x 290) opens centred over the board; its preview is (93, 55)-(143, 105) inside it.
dx=$(((W - 350) / 2)) dy=$(((H - 290) / 2))
xdotool mousemove "$slot_x" "$slot_y" click 1
shot colour_dialog_x11_open.png
[ "$(pixel "$shots/colour_dialog_x11_open.png" $((dx + 200)) $((dy + 8)))" != "ffffff" ] ||
  fail "no dialog over the board"
# The colour table at (156, 55) and the shade bar at (156, 245): white at its left, black at its right.
[ "$(pixel "$shots/colour_dialog_x11_open.png" $((dx + 156)) $((dy + 250)))" = "ffffff" ] || fail "no shade bar"
[ "$(pixel "$shots/colour_dialog_x11_open.png" $((dx + 335)) $((dy + 250)))" = "000000" ] || fail "no shade bar"

# The first focus is the red box with its text selected: typing replaces it; Tab goes to the next box.
xdotool mousemove $((dx + 60)) $((dy + 150))
keys type --delay 30 "255"
keys key Tab
keys type --delay 30 "0"
keys key Tab
keys type --delay 30 "300"  # the box keeps "30"
shot colour_dialog_x11_typed.png
[ "$(pixel "$shots/colour_dialog_x11_typed.png" $((dx + 118)) $((dy + 80)))" = "ff001e" ] ||
  fail "the preview does not show the typed colour: $(pixel "$shots/colour_dialog_x11_typed.png" $((dx + 118)) $((dy + 80)))"

keys key Return
shot colour_dialog_x11_confirmed.png
[ "$(pixel "$shots/colour_dialog_x11_confirmed.png" $((dx + 200)) $((dy + 150)))" = "ffffff" ] ||
  fail "the dialog stayed open"
[ "$(pixel "$shots/colour_dialog_x11_confirmed.png" "$slot_x" "$slot_y")" = "ff001e" ] ||
  fail "the slot does not show the chosen pen colour (before: $before)"

# Again: typed values and Escape leave the pen colour.
xdotool mousemove "$slot_x" "$slot_y" click 1
sleep 0.5
xdotool mousemove $((dx + 60)) $((dy + 150))
keys type --delay 30 "0"
keys key Escape
shot colour_dialog_x11_cancelled.png
[ "$(pixel "$shots/colour_dialog_x11_cancelled.png" $((dx + 200)) $((dy + 150)))" = "ffffff" ] ||
  fail "the dialog stayed open after Escape"
[ "$(pixel "$shots/colour_dialog_x11_cancelled.png" "$slot_x" "$slot_y")" = "ff001e" ] ||
  fail "Escape changed the pen colour"

# The board draws with the chosen colour: a pen stroke leaves red ink along its path.
line=$((H / 2 + 100))
xdotool mousemove 400 "$line" mousedown 1
for x in $(seq 410 10 600); do xdotool mousemove "$x" "$line"; done
xdotool mouseup 1
shot colour_dialog_x11_stroke.png
red_ink=0
for dy in -2 -1 0 1 2; do
  c="$(pixel "$shots/colour_dialog_x11_stroke.png" 500 $((line + dy)))"
  r=$((16#${c:0:2})) g=$((16#${c:2:2})) b=$((16#${c:4:2}))
  [ "$r" -ge 200 ] && [ "$g" -le 80 ] && [ "$b" -le 90 ] && red_ink=1
done
[ "$red_ink" -eq 1 ] || fail "the stroke is not in the chosen colour"
kill "$app"
wait "$app" 2>/dev/null
echo "PASS"

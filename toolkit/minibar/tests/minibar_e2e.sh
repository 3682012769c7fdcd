#!/usr/bin/env bash
# The mini bar end to end on an X display of its own with a window manager: the whiteboard starts over
# the desktop, its full panel's mode switch hides the board behind the bar, which has the panel's
# rounded shape, stays above a program activated after it and never takes the focus from it; an XTest
# drag moves it, and a press on a tool brings the board back over a fresh capture, with the panel where
# the bar was dragged and that tool chosen. Screenshots go to the given folder.
# Usage: minibar_e2e.sh <stage folder> [folder for the screenshots]
set -uo pipefail
source "$(dirname "$0")/../../e2e/board_x11.sh"
stage="$1"
shots="${2:-/tmp}"
require_tools Xvfb openbox xdotool xwininfo import convert display
[ -x "$stage/quillbox" ] || { echo "SKIP: quillbox is not built"; exit 77; }

pixel() {  # colour at (x, y) of a screenshot, as rrggbb
  convert "$1" -format "%[hex:u.p{$2,$3}]" info: | tr 'A-F' 'a-f' | cut -c1-6
}
mapped() {  # 0 when a window of that geometry is viewable (read whole: no pipe cut short)
  local tree id
  tree="$(xwininfo -root -tree 2>/dev/null)"
  id="$(grep -F "$1" <<<"$tree" | awk '{print $1}' | head -n1)"
  [ -n "$id" ] && grep -q IsViewable <<<"$(xwininfo -id "$id" 2>/dev/null)"
}
bar_id() {  # the bar's window: 124 x 580, a client of the window manager
  local id info
  for id in $(xdotool search --class quillbox 2>/dev/null); do
    info="$(xwininfo -id "$id" 2>/dev/null)"
    grep -q "Width: 124" <<<"$info" && grep -q IsViewable <<<"$info" && { echo "$id"; return; }
  done
}

start_work
stage_board "$stage" quillbox
# Over the desktop (WHITE=0), starting with the simple panel.
printf '[CONFIG]\nINI=QuillBoxMiniBarE2E\nWHITE=0\nPPT_HIDE=0\nCOLOR_SAME=1\n' > "$work/app/zr_conf.ini"

start_display 1280x800x24 || { echo "SKIP: no display"; exit 77; }
W=1280
H=800
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# The program below: a green window of its own, which writes down the keys it gets when Tk is there.
GREEN=20a040
: >"$work/keys"
if python3 -c "import tkinter" 2>/dev/null; then
  cat >"$work/below.py" <<'PY'
import sys, tkinter as tk
root = tk.Tk()
root.title("below")
root.geometry("700x500+300+150")
root.configure(bg="#20a040")
out = open(sys.argv[1], "a")
root.bind_all("<Key>", lambda e: (out.write(e.keysym + "\n"), out.flush()))
root.mainloop()
PY
  python3 "$work/below.py" "$work/keys" >/dev/null 2>&1 &
  keys=1
else
  convert -size 700x500 "xc:#$GREEN" "$work/below.png"
  display -title below -geometry +300+150 "$work/below.png" >/dev/null 2>&1 &
  keys=0
fi
pids+=($!)
below=""
for _ in $(seq 50); do
  below="$(xdotool search --name '^below' 2>/dev/null | head -n1)"
  [ -n "$below" ] && break
  sleep 0.1
done
[ -n "$below" ] || fail "the window below did not appear"
sleep 0.5

"$work/app/quillbox" >"$work/log" 2>&1 &
app=$!
pids+=($app)
for _ in $(seq 100); do
  mapped "${W}x${H}+0+0" && break
  kill -0 "$app" 2>/dev/null || fail "the board ended at start"
  sleep 0.1
done
sleep 1

left=5
top=$((H / 2 - 290))
# "expert" gives the full panel; its mode switch (73, 332 inside) enters desktop mode.
xdotool mousemove $((left + 30)) $((top + 40)) click 1
sleep 0.8
xdotool mousemove $((left + 93)) $((top + 349)) click 1
bar=""
for _ in $(seq 50); do
  bar="$(bar_id)"
  [ -n "$bar" ] && break
  sleep 0.1
done
[ -n "$bar" ] || fail "no bar window appeared"
sleep 0.5
mapped "${W}x${H}+0+0" && fail "the board still covers the screen"
geometry() { xwininfo -id "$bar" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x","y}'; }
[ "$(geometry)" = "$left,$top" ] || fail "the bar is at $(geometry), not at the panel's place $left,$top"

# The program below has the focus again, and a page key from the bar reaches it.
[ "$(xdotool getactivewindow 2>/dev/null)" = "$below" ] || fail "the focus did not go to the window below"
if [ "$keys" -eq 1 ]; then
  xdotool mousemove $((left + 93)) $((top + 310)) click 1
  sleep 0.8
  grep -qx "Next" "$work/keys" || fail "Page Down did not reach the window below ($(tr '\n' ' ' <"$work/keys"))"
  mapped "${W}x${H}+0+0" && fail "a page key brought the board back"
fi

# The program below is activated and moved under the bar: the bar stays above it, shaped.
xdotool windowmove "$below" 0 40 windowactivate --sync "$below" 2>/dev/null
sleep 0.8
import -window root "$shots/minibar_e2e_bar.png" || fail "no screenshot"
[ "$(pixel "$shots/minibar_e2e_bar.png" $((left + 40)) $((top + 190)))" != "$GREEN" ] || fail "the bar is below the other window"
[ "$(pixel "$shots/minibar_e2e_bar.png" $((left + 1)) $((top + 1)))" = "$GREEN" ] || fail "the bar's corner is not cut away"
[ "$(pixel "$shots/minibar_e2e_bar.png" $((left + 200)) $((top + 190)))" = "$GREEN" ] || fail "the window below does not show beside the bar"
[ "$(xdotool getactivewindow 2>/dev/null)" = "$below" ] || fail "the window below is not active"

# An XTest drag from the bar's top edge (beside every active area) moves it; the focus stays below.
xdotool mousemove $((left + 60)) $((top + 5)) mousedown 1
sleep 0.2
xdotool mousemove $((left + 260)) $((top + 30))
sleep 0.2
xdotool mousemove $((left + 460)) $((top + 55)) mouseup 1
sleep 0.6
nl=$((left + 400))
nt=$((top + 50))
[ "$(geometry)" = "$nl,$nt" ] || fail "the dragged bar is at $(geometry), not at $nl,$nt"
[ "$(xdotool getactivewindow 2>/dev/null)" = "$below" ] || fail "the drag took the focus"
[ "$(xdotool getwindowfocus 2>/dev/null)" != "$bar" ] || fail "the bar has the focus"
import -window root "$shots/minibar_e2e_dragged.png" || fail "no screenshot"
[ "$(pixel "$shots/minibar_e2e_dragged.png" $((nl + 40)) $((nt + 190)))" != "$GREEN" ] || fail "the bar does not show at its new place"

# A press on the third tool (48, 158 inside) brings the board back with the panel at the bar's place
# and that tool chosen (its button lit).
xdotool mousemove $((nl + 48)) $((nt + 158)) click 1
for _ in $(seq 50); do
  mapped "${W}x${H}+0+0" && break
  sleep 0.1
done
mapped "${W}x${H}+0+0" || fail "the board did not come back"
sleep 1
[ -z "$(bar_id)" ] || fail "the bar still shows over the board"
import -window root "$shots/minibar_e2e_back.png" || fail "no screenshot"
lit="$(pixel "$shots/minibar_e2e_back.png" $((nl + 35)) $((nt + 150)))"
# The chosen tool's face is the strong blue of a selected button (red well below blue).
[ $((16#${lit:4:2} - 16#${lit:0:2})) -gt 80 ] || fail "the tool under the press is not chosen ($lit)"
first="$(pixel "$shots/minibar_e2e_back.png" $((nl + 35)) $((nt + 80)))"
[ $((16#${first:4:2} - 16#${first:0:2})) -le 80 ] || fail "the first tool is still chosen ($first)"
[ "$(pixel "$shots/minibar_e2e_back.png" $((left + 40)) $((top + 190)))" != "$(pixel "$shots/minibar_e2e_bar.png" $((left + 40)) $((top + 190)))" ] ||
  fail "the panel is still at its old place"

# The page under the board is a fresh picture of the desktop: the window below where it was moved.
[ "$(pixel "$shots/minibar_e2e_back.png" 200 300)" = "$GREEN" ] || fail "the board did not come back over a fresh capture"
kill -0 "$app" 2>/dev/null || fail "the board ended"
echo "PASS"

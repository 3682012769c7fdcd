# Shared by the device program's X11 end-to-end checks; the functions use the caller's $work and pids.

# Ends the check as skipped when a tool it needs is missing.
require_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

# A scratch folder in $work, and the processes in pids, ended and removed when the check exits (with the
# stand-in whiteboard, which touchhost starts on its own).
start_work() {
  work="$(mktemp -d)"
  pids=()
  trap cleanup EXIT
}
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -f "$work/whiteboard.pid" ] && kill "$(cat "$work/whiteboard.pid")" 2>/dev/null
  rm -rf "$work"
}

# Ends the check as failed, with the program's log and the stand-in slide show's, where there are any.
fail() {
  echo "FAIL: $*"
  [ -f "$work/log" ] && sed 's/^/  log: /' "$work/log"
  [ -f "$work/show.log" ] && sed 's/^/  show: /' "$work/show.log"
  exit 1
}

# The program from the stage folder $1 in $work/app with the settings text $2, a stand-in whiteboard that
# records its pid and waits, and a private runtime folder. With a third argument "device", the device
# model files come too.
stage_app() {
  mkdir -p "$work/app/Inkmere" "$work/run"
  chmod 700 "$work/run"
  cp -r "$1/touchhost" "$1/Lang" "$1/res" "$work/app/"
  if [ "${3:-}" = device ]; then
    for f in Data.dat CMOS.dat ClassList.dat; do [ -f "$1/$f" ] && cp "$1/$f" "$work/app/"; done
  fi
  printf '%s' "$2" > "$work/app/ini.config"
  printf '#!/bin/sh\necho $$ > "%s"\nexec sleep 300\n' "$work/whiteboard.pid" > "$work/app/Inkmere/Inkmere"
  chmod +x "$work/app/Inkmere/Inkmere"
}

# touchhost on the simulated device, its output in $work/log; sets app. Arguments are extra
# environment settings (NAME=value).
start_app() {
  env "$@" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 "$work/app/touchhost" --simulate >"$work/log" 2>&1 &
  app=$!
  pids+=($app)
}

# A private display with a window manager and a tray host at the bottom right; sets DISPLAY.
start_desktop() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")"
  openbox >/dev/null 2>&1 &
  pids+=($!)
  trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true --transparent false \
    --tint 0x303030 >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
}

# A window that goes away during the walk makes xwininfo fail with nothing printed; ask again.
tree() {
  local out
  for _ in $(seq 20); do
    out="$(xwininfo -root -tree 2>/dev/null)" && { printf '%s\n' "$out"; return 0; }
    sleep 0.05
  done
  return 1
}

# The program's windows, one "WxH+X+Y +X+Y" (size and place in the parent, place on the screen) a line.
windows() {
  tree | grep '"touchhost": ("touchhost" "touchhost")' | awk '$5 ~ /^[0-9]+x[0-9]+/ {print $5, $6}'
}

# Waits for the tray icon, the program's small window embedded in the tray panel at the bottom of the
# screen; sets its centre cx, cy.
find_tray_icon() {
  local icon="" size pos w h x y
  for _ in $(seq 100); do
    # Until the tray host has docked it the icon stands at the top left of the screen.
    icon="$(windows | awk '{split($1,s,"x"); split($2,p,"+"); if (s[1] < 48 && p[3] >= 400) print}' | head -n1)"
    [ -n "$icon" ] && break
    sleep 0.1
  done
  [ -n "$icon" ] || fail "no tray icon appeared"
  read -r size pos <<<"$icon"
  w="${size%%x*}"; h="${size#*x}"; h="${h%%+*}"
  pos="${pos#+}"; x="${pos%%+*}"; y="${pos#*+}"
  cx=$((x + w / 2)); cy=$((y + h / 2))
}

# The program's windows wider than its icon with their ids, one "ID WxH+X+Y +X+Y" a line.
wide_windows() {
  tree | grep '"touchhost": ("touchhost" "touchhost")' |
    awk '$5 ~ /^[0-9]+x[0-9]+/ {split($5,s,"x"); if (s[1] >= 64 && s[1] < 1000) print $1, $5, $6}'
}
window_type() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null; }
# The tray menu's window, if there is one: of the program's windows the one neither as small as the icon
# or the assistant's edge button, nor the assistant's 66-wide bar, nor as large as the alignment window.
# Balloons are tooltip windows and never the menu; a window gone or unmapped while it is looked at is
# neither.
menu_window() {
  local id size pos type
  wide_windows | while read -r id size pos; do
    [ "${size%%x*}" != 66 ] || continue
    type="$(window_type "$id")"
    [ -n "$type" ] && ! grep -q _NET_WM_WINDOW_TYPE_TOOLTIP <<<"$type" || continue
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable || continue
    echo "$size $pos"
    break
  done
}
# Waits while one of the program's balloons is shown (a click would only put it away).
wait_no_balloon() {
  local id size pos shown
  for _ in $(seq 100); do
    shown=""
    while read -r id size pos; do
      window_type "$id" | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP && shown=1
    done < <(wide_windows)
    [ -z "$shown" ] && return 0
    sleep 0.1
  done
}

# A left click on the tray icon and a wait for the menu; sets its size mw, mh and place mx, my.
open_tray_menu() {
  local menu="" msize mpos
  # On a loaded machine the first click can reach the icon before the program answers it: click again.
  wait_no_balloon
  for _ in 1 2 3; do
    xdotool mousemove "$cx" "$cy" click 1
    for _ in $(seq 100); do menu="$(menu_window)"; [ -n "$menu" ] && break; sleep 0.1; done
    [ -n "$menu" ] && break
  done
  [ -n "$menu" ] || fail "a left click on the tray icon opened no menu"
  read -r msize mpos <<<"$menu"
  mw="${msize%%x*}"; mh="${msize#*x}"; mh="${mh%%+*}"
  mpos="${mpos#+}"; mx="${mpos%%+*}"; my="${mpos#*+}"
}

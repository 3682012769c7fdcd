# Shared by the device program's X11 end-to-end checks; the functions use the caller's $work and pids.

# Ends the check as skipped when a tool it needs is missing.
require_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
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

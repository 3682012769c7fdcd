# Shared by the whiteboards' X11 end-to-end checks; the functions use the caller's $work and pids.

# Ends the check as skipped when a tool it needs is missing.
require_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

# A scratch folder in $work with the program's folder app/ and private runtime, registry and temporary
# folders (the single-instance channel of a whiteboard running elsewhere on this machine must not answer
# for this one); the processes in pids are ended, newest first, and the folder removed when the check
# exits.
start_work() {
  work="$(mktemp -d)"
  pids=()
  trap cleanup EXIT
  mkdir -p "$work/app" "$work/run" "$work/registry" "$work/tmp"
  chmod 700 "$work/run"
  export XDG_RUNTIME_DIR="$work/run" QB_REGISTRY_DIR="$work/registry" TMPDIR="$work/tmp" LANG=C.UTF-8
}
cleanup() {
  local i
  # Programs before their display.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; sleep 0.1; done
  rm -rf "$work"
}

# Ends the check as failed, with the program's log where there is one.
fail() {
  echo "FAIL: $*"
  xwininfo -root >/dev/null 2>&1 || echo "  (the display ${DISPLAY:-} no longer answers)"
  [ -f "$work/log" ] && sed 's/^/  log: /' "$work/log"
  exit 1
}

# The whiteboard program $2 from the stage folder $1 in $work/app, with the install tree it reads.
stage_board() {
  for part in "$2" libHueProbe.so zr_conf.ini cd.lst LAN RES WORK BIN FILE GLIB MEDIA TEMP; do
    [ -e "$1/$part" ] && cp -r "$1/$part" "$work/app/"
  done
}

# A private display with one screen of $1 (WxHxD) at a number Xvfb picks; further arguments go to Xvfb.
# Sets DISPLAY and xvfb; returns 1 when no server came up.
start_display() {
  local size="$1"
  shift
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp "$@" 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  pids+=($xvfb)
  # The number is complete once its line has ended.
  for _ in $(seq 100); do [ "$(wc -l <"$work/display")" -ge 1 ] && break; sleep 0.1; done
  [ "$(wc -l <"$work/display")" -ge 1 ] || return 1
  export DISPLAY=":$(head -n1 "$work/display")"
}

#!/usr/bin/env bash
# A whiteboard on a display of its own: when the X server ends under the running board, the program
# writes one line and ends with status 1, without a crash or an abort.
# Usage: display_lost_e2e.sh <folder of the program and its install tree> <program>
set -uo pipefail
stage="$1"
program="$2"
for tool in Xvfb xwininfo; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -x "$stage/$program" ] || { echo "SKIP: $program is not built"; exit 77; }

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/log" ] && sed 's/^/  log: /' "$work/log"; exit 1; }

mkdir -p "$work/app" "$work/run" "$work/registry" "$work/tmp"
chmod 700 "$work/run"
for part in "$program" libHueProbe.so zr_conf.ini cd.lst LAN RES WORK BIN FILE GLIB MEDIA TEMP; do
  [ -e "$stage/$part" ] && cp -r "$stage/$part" "$work/app/"
done
export XDG_RUNTIME_DIR="$work/run" QB_REGISTRY_DIR="$work/registry" TMPDIR="$work/tmp" LANG=C.UTF-8
unset QB_DEBUG_LOG

# Xvfb picks a free display number and writes it, with a line end, once it accepts clients.
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
pids+=($xvfb)
for _ in $(seq 100); do [ "$(wc -l <"$work/display")" -ge 1 ] && break; sleep 0.1; done
[ "$(wc -l <"$work/display")" -ge 1 ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

"$work/app/$program" >"$work/log" 2>&1 &
app=$!
pids+=($app)
up=0
for _ in $(seq 150); do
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

#!/usr/bin/env bash
# touchhost --simulate=<script> refuses a script it cannot play before it does anything else: exit code 2
# and one line naming the file (and the line, for a bad line); a good script passes the check, so the start
# goes on to the display (here none: exit code 1).
# Usage: contact_script_e2e.sh <stage folder>
set -uo pipefail
stage="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

run() {  # the staged touchhost without a display, with the script $1; sets code and err
  timeout 10 env -u DISPLAY -u QT_QPA_PLATFORM -u QB_DEBUG_LOG XDG_RUNTIME_DIR="$work" \
    "$stage/touchhost" --simulate="$1" >"$work/out" 2>"$work/err"
  code=$?
  err="$(cat "$work/err")"
}

printf '0 0 100 100 down\n10 0 120 100 move\n20 0 120 100 up\n' >"$work/good.contacts"
printf '# a stroke\n0 0 100 100 down\n10 5 120 100 move\n' >"$work/bad_id.contacts"
printf '0 0 100 100 down\n10 0 900 100 move\n' >"$work/outside.contacts"
printf '0 0 100 100 down\n10 0 120 100 hover\n' >"$work/bad_event.contacts"

run "$work/missing.contacts"
[ "$code" -eq 2 ] || fail "a missing script ended with $code: $err"
grep -q "missing.contacts: no such file" <<<"$err" || fail "a missing script said: $err"
for case in "bad_id:3:contact id '5'" "outside:2:x '900' is outside" "bad_event:2:event 'hover'"; do
  name="${case%%:*}" rest="${case#*:}" line="${rest%%:*}" says="${rest#*:}"
  run "$work/$name.contacts"
  [ "$code" -eq 2 ] || fail "$name ended with $code: $err"
  grep -qF "$name.contacts:$line: $says" <<<"$err" || fail "$name said: $err"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name said more than one line: $err"
done
run "$work/good.contacts"
[ "$code" -eq 1 ] || fail "a good script without a display ended with $code: $err"
grep -q "cannot open the X display" <<<"$err" || fail "a good script without a display said: $err"
echo "PASS: bad scripts end the start with exit code 2 and their file and line"

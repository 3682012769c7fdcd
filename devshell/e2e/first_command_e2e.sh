#!/usr/bin/env bash
# The first commands a person types, run on the staged programs: --help prints a usage line and starts
# nothing, and a start without an X display ends with one line and exit code 1 instead of an abort.
# Usage: first_command_e2e.sh <stage folder>
set -uo pipefail
stage="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

for program in touchhost Inkmere/Inkmere; do
  name="${program##*/}"
  timeout 10 env -u QB_DEBUG_LOG XDG_RUNTIME_DIR="$work" "$stage/$program" --help >"$work/out" 2>"$work/err"
  code=$?
  [ "$code" -eq 0 ] || fail "$name --help ended with $code: $(cat "$work/err")"
  grep -q "^usage: $name" "$work/out" || fail "$name --help printed no usage line: $(cat "$work/out")"

  timeout 10 env -u DISPLAY -u QT_QPA_PLATFORM -u QB_DEBUG_LOG XDG_RUNTIME_DIR="$work" "$stage/$program" \
    >"$work/out" 2>"$work/err"
  code=$?
  [ "$code" -eq 1 ] || fail "$name without a display ended with $code: $(cat "$work/err")"
  grep -q 'cannot open the X display' "$work/err" || fail "$name without a display said: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name without a display said more than one line: $(cat "$work/err")"
done
echo "PASS: --help and the start without a display"

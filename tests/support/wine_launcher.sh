#!/usr/bin/env bash
# Runs one GoogleTest program under wine for CTest: WINE PROGRAM [ARGUMENTS...].
# On a busy machine wine now and then fails to start a program at all: it ends at once, having
# printed nothing of the program's. Such a start, and only such a start, is tried again; a
# program that has started (it prints GoogleTest's "Running" line first) reports as it will.
set -uo pipefail
wine=$1
shift
attempts=5
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for ((attempt = 1; attempt <= attempts; attempt++)); do
  "$wine" "$@" >"$log" 2>&1 </dev/null
  status=$?
  cat "$log"
  if grep -q '^\[==========\] Running' "$log"; then
    exit "$status"
  fi
  echo "wine did not start the program (exit status $status; start $attempt of $attempts)" >&2
done
exit 1

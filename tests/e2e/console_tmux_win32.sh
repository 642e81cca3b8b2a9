#!/usr/bin/env bash
# The Windows program's console route, run under wine in a real terminal (tmux): the console's
# cells show on the terminal and its keys come from it. Under wine the program has its console
# to itself, so every run ends with the key prompt, as after a double-click, unless it is started
# from a command prompt (cmd) that shares the console with it.
# Usage: console_tmux_win32.sh KORVALIX.EXE
set -uo pipefail
unset TMUX  # a server of our own, never the one the tests may run in

# Without tmux the test cannot run: CTest counts exit status 77 as skipped. Where tmux is
# required (KORVALIX_REQUIRE_TMUX), that is a failure instead.
if ! command -v tmux >/dev/null 2>&1; then
  if [[ -n ${KORVALIX_REQUIRE_TMUX:-} ]]; then
    echo "FAIL: tmux is not installed" >&2
    exit 1
  fi
  echo "SKIPPED: tmux is not installed"
  exit 77
fi

program="$1"
scratch="$(mktemp -d)"
failures=0
socket=""
stop() { [[ -n $socket ]] && tmux -S "$socket" kill-server 2>/dev/null; }
trap 'stop; rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $case_name: $*" >&2
  failures=$((failures + 1))
}

t() { tmux -S "$socket" "$@" 2>/dev/null; }

screen() { t capture-pane -p -t run; }
# Row N of the pane, counted from 1.
row() { screen | sed -n "$1p"; }
cursor() { t display -p -t run '#{cursor_flag}'; }

# Polls until the pane holds the text; false after 20 seconds.
wait_for() {
  for _ in $(seq 200); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/game_files.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/dialogue.sh"

# Starts the program in a fresh folder holding RR.EXE with the given site, in a pane of the
# given columns and rows (80 by 25 unless told), with the name given (none unless told), by
# the words in $launcher (wine unless told).
start() {
  case_name="$1"
  folder="$scratch/$1"
  mkdir -p "$folder"
  game_file "$folder/RR.EXE" "$2"
  # A server of its own for each run: one that is still going away cannot be asked again.
  stop
  socket="$folder/tmux"
  # On a busy machine wine now and then fails to start a program at all: it ends at once with
  # nothing shown. Such a start, and only such a start, is tried again.
  local attempt
  for attempt in 1 2 3; do
    rm -f "$folder/status"
    t -f /dev/null new-session -d -s run -x "${3:-80}" -y "${4:-25}" -c "$folder" \
      "${launcher:-wine} '$program' ${5:-}; echo \$? > '$folder/status'; sleep 600"
    started_in "$folder" && return 0
    screen | grep -qF "${TITLE:0:8}" && break  # the program's own banner: it did start
    echo "wine did not start the program (start $attempt of 3)" >&2
    stop
  done
  fail "no first prompt: $(screen)"
}

# Polls until the first prompt shows (true) or the program has ended without one (false);
# false too after 20 seconds. Its first 20 characters stand on one row on every window tried.
started_in() {
  for _ in $(seq 200); do
    screen | grep -qF -- "${PROMPT_ROW:0:20}" && return 0
    [[ -e $1/status ]] && ! screen | grep -qF -- "${PROMPT_ROW:0:20}" && return 1
    sleep 0.1
  done
  return 1
}

key() {
  t send-keys -t run "$1"
  sleep 0.3
}

# Polls until the run has ended; false after 20 seconds.
ended() {
  for _ in $(seq 200); do
    [[ -s $folder/status ]] && return 0
    sleep 0.1
  done
  return 1
}

# The end: the key prompt stands below an empty line, the cursor hidden while it waits. A key
# closes the window once the prompt has stood for a second: one is pressed each second until
# the run ends, with the status given, and the cursor is visible again.
finish() {
  local status="$1"
  wait_for "$KEY_PROMPT" || fail "no key prompt: $(screen)"
  [[ $(cursor) == 0 ]] || fail "the cursor shows while the prompt waits"
  for _ in $(seq 20); do
    sleep 1
    t send-keys -t run x
    for _ in $(seq 10); do
      [[ -s $folder/status ]] && break 2
      sleep 0.1
    done
  done
  [[ $(cat "$folder/status" 2>/dev/null) == "$status" ]] ||
    fail "exit status $(cat "$folder/status" 2>/dev/null), not $status"
  [[ $(cursor) == 1 ]] || fail "the cursor is still hidden after the end"
}

expect_row() {
  local got
  got="$(row "$1")"
  [[ $got == "$2" ]] || fail "row $1 is '$got', not '$2'"
}

banner_rows() {
  expect_row 1 ""
  expect_row 2 "$TITLE"
  expect_row 3 "$CREDIT"
  expect_row 4 ""
}

# The banner, keys without a character ignored, Y: the fix goes in.
start patch 2de8030000
banner_rows
[[ $(cursor) == 0 ]] || fail "the cursor shows while the first prompt waits"
for ignored in Up Down Left Right F1 Home M-n C-c Enter Space q; do key "$ignored"; done
expect_row 5 "$PROMPT_ROW"
key y
wait_for "$PATCHED_MESSAGE" || fail "no result: $(screen)"
expect_row 5 "${FIRST_PROMPT}Y"
expect_row 6 "$DEFAULT_NAME"
expect_row 7 "RR.EXE$PATCHED_MESSAGE"
expect_row 8 ""
expect_row 9 "$KEY_PROMPT"
finish 0
[[ $(site "$folder/RR.EXE") == b800000000 ]] || fail "the site holds $(site "$folder/RR.EXE")"

# Esc at the first prompt is N: nothing is opened.
# Under a busy wine the console now and then draws the Esc it read from the terminal as "^[" in
# the row before the program's answer: that is wine's drawing, not the program's (which would
# show 1Bh as its glyph), so the answer is looked for without it.
start escape 2de8030000
key Escape
for _ in $(seq 200); do
  screen | sed 's/\^\[//g' | grep -qF "(Y/N) N" && break
  sleep 0.1
done
[[ $(row 5 | sed 's/\^\[//g; s/  */ /g') == "${FIRST_PROMPT}N" ]] ||
  fail "Esc was not taken as N: $(screen)"
expect_row 6 ""
expect_row 7 "$KEY_PROMPT"
finish 0
[[ $(site "$folder/RR.EXE") == 2de8030000 ]] || fail "the site holds $(site "$folder/RR.EXE")"

# A patched file, the undo accepted after ignored keys.
start undo b800000000
key Y
wait_for "$UNDO_PROMPT" || fail "no undo question: $(screen)"
key F5
key PageDown
key y
wait_for "$DONE" || fail "no removal: $(screen)"
expect_row 6 "$DEFAULT_NAME"
expect_row 7 "RR.EXE$ALREADY_MESSAGE"
expect_row 8 "$UNDO_PROMPT"
expect_row 9 "$REMOVING"
expect_row 10 "$SUCCESS"
expect_row 11 "$DONE"
finish 0
[[ $(site "$folder/RR.EXE") == 2de8030000 ]] || fail "the site holds $(site "$folder/RR.EXE")"

# A window of 40 columns is a screen of 40: the question is longer than a line and wraps.
start narrow 2de8030000 40
expect_row 2 "${TITLE:0:40}"
expect_row 3 "${TITLE:40}"
expect_row 4 "${CREDIT:0:40}"
expect_row 5 "${CREDIT:40}"
expect_row 7 "${PROMPT_ROW:0:40}"
expect_row 8 "${PROMPT_ROW:40}"
key n
wait_for "(Y/N) N" || fail "no answer: $(screen)"
finish 0

# A window of 8 rows: the text area is rows 1 to 7 and scrolls; the last row stays blank.
start short 2de8030000 80 8
key y
wait_for "$KEY_PROMPT" || fail "no key prompt: $(screen)"
expect_row 1 "$CREDIT"
expect_row 2 ""
expect_row 3 "${FIRST_PROMPT}Y"
expect_row 4 "$DEFAULT_NAME"
expect_row 5 "RR.EXE$PATCHED_MESSAGE"
expect_row 6 ""
expect_row 7 "$KEY_PROMPT"
expect_row 8 ""
finish 0

# Y and then Enter out of habit, 300 ms apart (timed by the tmux server, whatever the load on
# the machine): the Enter does not close the window before its last lines could be read.
start habit 2de8030000
t send-keys -t run y \; run-shell -d 0.3 -C 'send-keys -t run Enter'
wait_for "$KEY_PROMPT" || fail "no key prompt: $(screen)"
sleep 1.5
[[ -e $folder/status ]] && fail "the Enter after the answer closed the window"
finish 0
[[ $(site "$folder/RR.EXE") == b800000000 ]] || fail "the site holds $(site "$folder/RR.EXE")"

# Started from a command prompt, whose console stays when the program ends: no key prompt.
launcher="wine cmd /c" start shared 2de8030000
key y
ended || fail "the run did not end: $(screen)"
[[ $(cat "$folder/status") == 0 ]] || fail "exit status $(cat "$folder/status"), not 0"
expect_row 7 "RR.EXE$PATCHED_MESSAGE"
screen | grep -qF "$KEY_PROMPT" && fail "a key prompt in a console that stays"
[[ $(site "$folder/RR.EXE") == b800000000 ]] || fail "the site holds $(site "$folder/RR.EXE")"

# The console is no file to patch: CON is not found, and the dialogue's keys stay its own.
start console 2de8030000 80 25 CON
key y
wait_for "$NOT_APPLIED" || fail "no result: $(screen)"
expect_row 5 "${FIRST_PROMPT}Y"
expect_row 6 "CON$NOT_FOUND_MESSAGE"
expect_row 7 "$NOT_APPLIED"
expect_row 9 "$KEY_PROMPT"
finish 0
[[ $(site "$folder/RR.EXE") == 2de8030000 ]] || fail "the site holds $(site "$folder/RR.EXE")"

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all console checks passed"

#!/usr/bin/env bash
# The Windows program under wine, against what only the machine below wine can set up:
#   serial  a serial port whose line never answers: wine's COM9 and AUX led to a terminal that
#           nobody types into (a tmux pane's, where tmux is there);
#   limit   a limit on the size of files that falls inside the site, so that the system takes
#           only part of the five bytes.
# Usage: wine_host_win32.sh KORVALIX.EXE serial|limit
set -uo pipefail
unset TMUX  # a server of our own, never the one the tests may run in

program="$(realpath "$1")"
mode="$2"
scratch="$(mktemp -d)"
prefix="${WINEPREFIX:-$HOME/.wine}"
failures=0
case_name="$mode"
socket="$scratch/tmux"
links=()
finish() {
  for link in "${links[@]}"; do rm -f "$prefix/dosdevices/$link"; done
  tmux -S "$socket" kill-server 2>/dev/null
  rm -rf "$scratch"
}
trap finish EXIT

fail() {
  echo "FAIL: $case_name: $*" >&2
  failures=$((failures + 1))
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/game_files.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/dialogue.sh"

# Runs the words in a fresh folder holding RR.EXE with the given site, the keys on standard
# input; a run that has not ended after 60 seconds is stopped (status 124). On a busy machine
# wine now and then fails to start a program at all: it ends at once, having written nothing,
# where the program always writes its banner first. Such a start, and only such a start, is
# tried again, on a fresh file.
run() {
  case_name="$1"
  local site="$2" keys="$3" attempt
  folder="$scratch/$1"
  mkdir -p "$folder"
  shift 3
  for attempt in 1 2 3; do
    game_file "$folder/RR.EXE" "$site" "${file_size:-400000}"
    cp "$folder/RR.EXE" "$scratch/$case_name.original"
    (cd "$folder" && printf '%s' "$keys" | timeout 60 "$@" >"$scratch/$case_name.out" 2>/dev/null)
    status=$?
    [[ -s $scratch/$case_name.out || $status == 124 ]] && break
    echo "wine did not start the program (exit status $status; start $attempt of 3)" >&2
  done
  output="$(tr -d '\r' <"$scratch/$case_name.out")"
}

last_line() {
  [[ $(tail -n 1 <<<"$output") == "$1" ]] || fail "the last line is '$(tail -n 1 <<<"$output")'"
}

case "$mode" in
  serial)
    # Without tmux there is no terminal for the line: CTest counts exit status 77 as skipped,
    # unless tmux is required (KORVALIX_REQUIRE_TMUX).
    if ! command -v tmux >/dev/null 2>&1; then
      [[ -n ${KORVALIX_REQUIRE_TMUX:-} ]] && { echo "FAIL: tmux is not installed" >&2; exit 1; }
      echo "SKIPPED: tmux is not installed"
      exit 77
    fi
    # The port's line: a terminal that nothing is typed into, so a read there waits for ever.
    tmux -S "$socket" -f /dev/null new-session -d -s line "sleep 600" || exit 1
    line="$(tmux -S "$socket" display -p -t line '#{pane_tty}')"
    [[ -c $line ]] || { echo "no terminal for the line" >&2; exit 1; }
    for link in com9 aux; do
      if [[ -e $prefix/dosdevices/$link || -L $prefix/dosdevices/$link ]]; then
        echo "SKIPPED: $link is taken in $prefix"
        exit 77
      fi
      ln -s "$line" "$prefix/dosdevices/$link" && links+=("$link")
    done
    for name in COM9 AUX '\\.\COM9' com9.txt; do
      shown="${name^^}"
      run "port-${name//[^A-Za-z0-9]/_}" 2de8030000 y wine "$program" "$name"
      [[ $status == 0 ]] || fail "exit status $status for $name (124: it waited on the port)"
      last_line "$shown$WRONG_VERSION_MESSAGE"
    done
    ;;
  limit)
    # The system cuts the write short at the limit; the signal it sends then is ignored, as the
    # program on a host without that signal never meets it. The bytes the system took are put
    # back, so the site is never left half rewritten, also where the site ends the file.
    for given in "patch 2de8030000 y 370162 01D2 400000" "undo b800000000 yy 370164 029E 400000" \
                 "patch-at-the-end 2de8030000 y 370162 01D2 370165"; do
      read -r what bytes keys limit offset file_size <<<"$given"
      run "$what" "$bytes" "$keys" bash -c "trap '' XFSZ; exec prlimit --fsize=$limit wine '$program'"
      [[ $status == 255 ]] || fail "exit status $status, not 255"
      last_line "$(sed -n '$s/ in line .*//p' <<<"$output")${REPORT_WORDS}1000:$offset"
      [[ $(site "$folder/RR.EXE") == "$bytes" ]] || fail "the site holds $(site "$folder/RR.EXE")"
      cmp -s "$folder/RR.EXE" "$scratch/$what.original" || fail "the file changed"
    done
    ;;
  *)
    echo "usage: $0 KORVALIX.EXE serial|limit" >&2
    exit 2
    ;;
esac

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all $mode checks passed"

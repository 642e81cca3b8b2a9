# Sourced after .ci/common.sh by the scripts that check what ships (.ci/steps/45-arm.sh,
# 47-macos.sh, 50-packages.sh): a game file and the program's runs on it, the packages' checksum files, and
# the same packages built twice. Scratch files go in $work; a second build goes in $again.
new_folder work
# The second build's folder, on a memory file system where there is one: the packages must not
# depend on the file system they are built on.
if [[ -d /dev/shm && -w /dev/shm ]]; then new_folder again -p /dev/shm; else new_folder again; fi

# The site and the dialogue's texts as the tests know them (tests/support/).
source tests/support/game_files.sh
source tests/support/dialogue.sh
UNPATCHED='\x2d\xe8\x03\x00\x00'
PATCHED='\xb8\x00\x00\x00\x00'
CRLF=$'\r\n'
ANSWERED_YES="${CRLF}${TITLE}${CRLF}${CREDIT}${CRLF}${CRLF}${FIRST_PROMPT}Y${CRLF}"

# A game file whose bytes around the site are not all alike, so that a stray write shows.
make_game() { # file site
  {
    head -c "$SITE_OFFSET" /dev/urandom
    printf "$2"
    head -c 4096 /dev/urandom
  } >"$1"
}

# The same file with the site rewritten.
with_site() { # from to site
  {
    head -c "$SITE_OFFSET" "$1"
    printf "$3"
    tail -c +$((SITE_OFFSET + 6)) "$1"
  } >"$2"
}

# What the program runs under (an emulator): nothing unless a script says.
run_under=()

# Runs a program in a folder with the keys on standard input; checks that it succeeds, and every
# byte of standard output.
check_run() { # label folder program keys expected-output [argument...]
  local label=$1 folder=$2 program=$3 keys=$4 expected=$5
  shift 5
  local got=0
  (cd "$folder" && printf '%s' "$keys" |
    "${run_under[@]}" "$program" "$@" >"$work/out" 2>"$work/err") || got=$?
  printf '%s' "$expected" >"$work/expected"
  if [[ $got -ne 0 ]]; then
    fail "$label: exit status $got"
  elif ! cmp -s "$work/out" "$work/expected"; then
    fail "$label: output differs"
    diff <(od -c "$work/expected") <(od -c "$work/out") | head -20 >&2 || true
  elif [[ -s $work/err ]]; then
    fail "$label: wrote to standard error: $(head -c 200 "$work/err")"
  else
    pass "$label"
  fi
}

check_bytes() { # label file expected-file
  if cmp -s "$2" "$3"; then pass "$1"; else fail "$1: the file's bytes differ"; fi
}

# Patch, then undo, with a program as a user would run it in the game's folder: the fix goes in
# and comes out, and nothing else changes.
check_patch_and_undo() { # label program
  local label=$1 program=$2 game="$work/game-$1"
  mkdir -p "$game"
  make_game "$game/RR.EXE" "$UNPATCHED"
  cp "$game/RR.EXE" "$work/original"
  with_site "$work/original" "$work/patched" "$PATCHED"

  check_run "$label: patch" "$game" "$program" y \
    "${ANSWERED_YES}${DEFAULT_NAME}${CRLF}RR.EXE${PATCHED_MESSAGE}${CRLF}"
  check_bytes "$label: the fix is in, nothing else changed" "$game/RR.EXE" "$work/patched"
  check_run "$label: undo" "$game" "$program" yy \
    "${ANSWERED_YES}RR.EXE${ALREADY_MESSAGE}${CRLF}${UNDO_PROMPT}${CRLF}${REMOVING}${CRLF}${SUCCESS}${CRLF}${DONE}${CRLF}" rr.exe
  check_bytes "$label: the undo gives back the original file" "$game/RR.EXE" "$work/original"
  if [[ $(ls "$game") == RR.EXE ]]; then pass "$label: no file created"; else fail "$label: files made"; fi
}

# What a .deb holds, as dpkg-deb lists it (mode, owner, path), sorted and joined by ';'; and what
# every one of ours must hold: the program, the compressed manual page, the copyright file and
# changelog, and the override that says why the program is static, all owned by root.
deb_listing() { dpkg-deb -c "$1" | awk '{print $1, $2, $6}' | sort | tr '\n' ';'; }
deb_wanted_listing() {
  local wanted="-rwxr-xr-x root/root ./usr/bin/korvalix;" file folder
  for file in man/man1/korvalix.1.gz doc/korvalix/copyright doc/korvalix/changelog.gz \
    lintian/overrides/korvalix; do
    wanted+="-rw-r--r-- root/root ./usr/share/$file;"
  done
  for folder in ./usr/ ./usr/bin/ ./usr/share/ ./usr/share/man/ ./usr/share/man/man1/ \
    ./usr/share/doc/ ./usr/share/doc/korvalix/ ./usr/share/lintian/ ./usr/share/lintian/overrides/; do
    wanted+="drwxr-xr-x root/root $folder;"
  done
  tr ';' '\n' <<<"$wanted" | sed '/^$/d' | sort | tr '\n' ';'
}

# A .tar.gz of ours: one folder named after the package, holding bin/korvalix (executable and
# owned by root), its manual page in share/man/man1/ and the licence in share/doc/korvalix/;
# unpacked into a new folder.
check_tgz() { # label tarball top unpack-into
  local label=$1 tarball=$2 top=$3 into=$4 listed wanted
  listed=$(tar -tzf "$tarball" | sed 's#/$##' | sort | tr '\n' ' ')
  wanted=$(printf '%s\n' "$top" "$top/bin" "$top/bin/korvalix" "$top/share" "$top/share/man" \
    "$top/share/man/man1" "$top/share/man/man1/korvalix.1" "$top/share/doc" \
    "$top/share/doc/korvalix" "$top/share/doc/korvalix/LICENSE.txt" | sort | tr '\n' ' ')
  [[ $listed == "$wanted" ]] && pass "$label: contents" || fail "$label: contents are $listed"
  tar -tzvf "$tarball" | grep '^-rwxr-xr-x root/root .* '"$top/bin/korvalix"'$' >/dev/null ||
    fail "$label: the program is not executable, or not owned by root"
  mkdir -p "$into"
  tar -xzf "$tarball" -C "$into"
  cmp -s "$into/$top/share/doc/korvalix/LICENSE.txt" LICENSE || fail "$label: LICENSE.txt is not LICENSE"
}

# Each package with its checksum file beside it, which sha256sum -c accepts as it is.
check_checksum() { # label package
  local sums="$2.sha256"
  if [[ ! -f $sums ]]; then
    fail "$1: no $(basename "$sums")"
  elif [[ $(awk '{print $2}' "$sums") != "$(basename "$2")" ]]; then
    fail "$1: $(basename "$sums") names '$(awk '{print $2}' "$sums")'"
  elif (cd "$(dirname "$2")" && sha256sum --quiet -c "$(basename "$sums")"); then
    pass "$1: the checksum file holds"
  else
    fail "$1: the checksum does not match"
  fi
}

# A package preset's packages built again in another folder (under $again), on another file
# system where there is one, with another umask and time zone.
build_again() { # package-configure-preset folder time-zone
  (
    umask 077
    export TZ=$3
    cmake --preset "$1" -B "$2" >/dev/null
    cmake --build "$2" >/dev/null
    cd "$2" && cpack >/dev/null
  )
}

# A package built twice, the second time in another folder: the same bytes.
check_same_bytes() { # label first second
  if cmp -s "$2" "$3"; then pass "$1: built twice, the same bytes"; else
    fail "$1: built twice, the bytes differ"
  fi
}

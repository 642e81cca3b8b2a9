#!/usr/bin/env bash
# Shipping: `cmake --install` into a temporary prefix and the installed program run on a game
# file (patch, then undo); the manual page rendered with warnings as errors and checked against
# what the program really prints; the .tar.gz and the .deb built by the `package` workflow, their
# listings and control fields checked, and the program run from each, unpacked. The Windows .zip
# is built and checked too when a `windows` configure preset is there.
set -euo pipefail
cd "$(dirname "$0")/../.."

export DEBIAN_FRONTEND=noninteractive
packages=(cmake ninja-build g++ binutils dpkg-dev gzip groff-base mandoc man-db)
source .ci/packages.sh
ensure_packages "${packages[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# --- The game file and what the program says about it -----------------------------------------

SITE_OFFSET=370160
UNPATCHED='\x2d\xe8\x03\x00\x00'
PATCHED='\xb8\x00\x00\x00\x00'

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

BANNER='\r\nKORVALIX for Redneck Rampage v1.01 by Tarvennick\r\nOriginal Marlox patch made by Vandrisholt, author of the QUARN engine\r\n\r\nDo you want to patch Redneck Rampage v1.01? (Y/N) '
DEFAULTING='No patch filename specified, defaulting to RR.EXE\r\n'
ALREADY='RR.EXE has already been patched for the sound crash bug.\r\nUndo the patch? (Y/N)\r\n'

# Runs a program in a folder with the keys on standard input; checks the exit status and every
# byte of standard output.
check_run() { # label folder program keys status expected-output [argument...]
  local label=$1 folder=$2 program=$3 keys=$4 status=$5 expected=$6
  shift 6
  local got=0
  (cd "$folder" && printf '%s' "$keys" | "$program" "$@" >"$work/out" 2>"$work/err") || got=$?
  printf "$expected" >"$work/expected"
  if [[ $got -ne $status ]]; then
    fail "$label: exit status $got, wanted $status"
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

# Patch, then undo, with a program as a user would run it in the game's folder.
check_patch_and_undo() { # label program
  local label=$1 program=$2 game="$work/game-$1"
  mkdir -p "$game"
  make_game "$game/RR.EXE" "$UNPATCHED"
  cp "$game/RR.EXE" "$work/original"
  with_site "$work/original" "$work/patched" "$PATCHED"

  check_run "$label: patch" "$game" "$program" y 0 \
    "${BANNER}Y\r\n${DEFAULTING}RR.EXE has been patched to prevent the sound crashing bug.\r\n"
  check_bytes "$label: the fix is in, nothing else changed" "$game/RR.EXE" "$work/patched"
  check_run "$label: undo" "$game" "$program" yy 0 \
    "${BANNER}Y\r\n${ALREADY}Removing patch...\r\nSuccess!\r\nDone.\r\n" rr.exe
  check_bytes "$label: the undo gives back the original file" "$game/RR.EXE" "$work/original"
  if [[ $(ls "$game") == RR.EXE ]]; then pass "$label: no file created"; else fail "$label: files made"; fi
}

# --- Build and install --------------------------------------------------------------------------

cmake --workflow --preset package
build=build/package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }
echo "version $version"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" --strip
installed=$(cd "$prefix" && find . -mindepth 1 | sort | tr '\n' ' ')
wanted='./bin ./bin/korvalix ./share ./share/man ./share/man/man1 ./share/man/man1/korvalix.1 '
if [[ $installed == "$wanted" ]]; then pass "install: the program and its manual page"; else
  fail "install: installed $installed"
fi
[[ -x $prefix/bin/korvalix ]] || fail "install: bin/korvalix is not executable"
check_patch_and_undo installed "$prefix/bin/korvalix"

# --- The manual page ----------------------------------------------------------------------------

page="$prefix/share/man/man1/korvalix.1"

if groff -man -Tutf8 -ww -rLL=100n "$page" >"$work/page.raw" 2>"$work/groff.err" && [[ ! -s $work/groff.err ]]; then
  pass "manual page: groff renders it without warnings"
else
  fail "manual page: groff: $(cat "$work/groff.err")"
fi
if mandoc -Tlint "$page" >"$work/mandoc.err" 2>&1; then
  pass "manual page: mandoc -Tlint finds nothing"
else
  fail "manual page: mandoc: $(cat "$work/mandoc.err")"
fi
if MANPAGER=cat MANWIDTH=80 man -M "$prefix/share/man" korvalix 2>"$work/man.err" | grep -q "korvalix $version"; then
  pass "manual page: man finds it under the prefix, with the version"
else
  fail "manual page: man -M $prefix/share/man korvalix: $(cat "$work/man.err")"
fi

# The rendered page as plain lines: no overstriking, ASCII hyphens, no indentation.
sed -e 's/.\x08//g' -e 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g' -e 's/^ *//; s/ *$//' \
  "$work/page.raw" >"$work/page.txt"
page_has() { grep -Fxq -- "$1" "$work/page.txt"; }

# Every line that the program prints stands in the manual page, byte for byte: as it is, with
# NAME for the file's name, or (the report) with text and oooo for its variable pieces.
check_page_lines() { # label keys [argument...] ; the game folder is $work/texts
  local label=$1 keys=$2
  shift 2
  (cd "$work/texts" && printf '%s' "$keys" | "$prefix/bin/korvalix" "$@" >"$work/texts.out") || true
  local line missing=0
  while IFS= read -r line; do
    line=${line%$'\r'}
    [[ -z $line ]] && continue
    if [[ $line == "Do you want to patch Redneck Rampage v1.01? (Y/N)"* ]]; then
      # The question, with the answer's echo behind it.
      page_has "Do you want to patch Redneck Rampage v1.01? (Y/N)" &&
        [[ ${line#*'(Y/N)'} == @(| | Y| N) ]] && continue
    elif [[ $line == *" in line No line number in module TOLMAREK at address 1000:"* ]]; then
      local text=${line%% in line No *} offset=${line##*:}
      page_has "text in line No line number in module TOLMAREK at address 1000:oooo" &&
        page_has "$text" && grep -Eq "^$offset( |$)" "$work/page.txt" && continue
    elif page_has "$line" || page_has "NAME${line#RR.EXE}"; then
      continue
    fi
    fail "manual page: lacks the line '$line' ($label)"
    missing=1
  done <"$work/texts.out"
  ((missing)) || pass "manual page: has every line of $label"
}
mkdir -p "$work/texts"
check_page_lines "a declined run" n
check_page_lines "a missing file" y
make_game "$work/texts/RR.EXE" '\x90\x90\x90\x90\x90'
check_page_lines "another version" y
make_game "$work/texts/RR.EXE" "$UNPATCHED"
check_page_lines "a patch" y
check_page_lines "an undo" yy
check_page_lines "an undo declined" yn
check_page_lines "input that runs out" ''
check_page_lines "input that runs out at the undo" y
grep -Fq "korvalix $version" "$work/page.txt" && pass "manual page: shows version $version" ||
  fail "manual page: no 'korvalix $version'"

# --- The packages -------------------------------------------------------------------------------

arch=$(dpkg --print-architecture)
deb="$build/korvalix_${version}_${arch}.deb"
tarball="$build/korvalix-${version}-linux-$(uname -m).tar.gz"
for package in "$deb" "$tarball"; do
  if [[ -f $package ]]; then pass "package: $(basename "$package")"; else fail "package: no $package"; fi
done

# The Debian package's control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == korvalix ]] || fail "deb: Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "deb: Version is '$(field Version)'"
[[ $(field Architecture) == "$arch" ]] || fail "deb: Architecture is '$(field Architecture)'"
[[ $(field Section) == games ]] || fail "deb: Section is '$(field Section)'"
[[ $(field Priority) == optional ]] || fail "deb: Priority is '$(field Priority)'"
[[ -n $(field Maintainer) ]] || fail "deb: no Maintainer"
description=$(field Description)
if [[ $(head -n1 <<<"$description") == *RR.EXE* && $(wc -l <<<"$description") -ge 3 ]]; then
  pass "deb: description with a summary and a long text"
else
  fail "deb: Description is '$description'"
fi
dpkg-deb -I "$deb" >/dev/null || fail "deb: dpkg-deb -I fails"

# The contents: exactly the program and the compressed manual page, owned by root.
dpkg-deb -c "$deb" >"$work/deb.list"
listed=$(awk '{print $1, $2, $6}' "$work/deb.list" | sort | tr '\n' ';')
wanted="-rw-r--r-- root/root ./usr/share/man/man1/korvalix.1.gz;-rwxr-xr-x root/root ./usr/bin/korvalix;"
for folder in ./usr/ ./usr/bin/ ./usr/share/ ./usr/share/man/ ./usr/share/man/man1/; do
  wanted+="drwxr-xr-x root/root $folder;"
done
wanted=$(tr ';' '\n' <<<"$wanted" | sed '/^$/d' | sort | tr '\n' ';')
if [[ $listed == "$wanted" ]]; then pass "deb: contents"; else
  fail "deb: contents are"
  cat "$work/deb.list" >&2
fi

# Unpacked: the checksums hold, the page is the installed one, and the program works.
unpacked="$work/deb"
dpkg-deb -x "$deb" "$unpacked"
(cd "$unpacked" && dpkg-deb -I "$OLDPWD/$deb" md5sums | md5sum --quiet -c -) &&
  pass "deb: md5sums match" || fail "deb: md5sums do not match"
if gzip -dc "$unpacked/usr/share/man/man1/korvalix.1.gz" | cmp -s - "$page"; then
  pass "deb: the manual page is the installed one"
else
  fail "deb: the manual page differs from the installed one"
fi
mandoc -Tlint "$unpacked/usr/share/man/man1/korvalix.1.gz" >/dev/null 2>&1 ||
  fail "deb: mandoc -Tlint on the compressed page"
MANPAGER=cat man -l "$unpacked/usr/share/man/man1/korvalix.1.gz" 2>/dev/null | grep -q "korvalix $version" ||
  fail "deb: man -l cannot show the page"
check_patch_and_undo deb "$unpacked/usr/bin/korvalix"

# Dependencies as dpkg-shlibdeps finds them: none for a static program, the C library otherwise.
if readelf -d "$unpacked/usr/bin/korvalix" 2>/dev/null | grep -q NEEDED; then
  [[ $(field Depends) == *libc6* ]] && pass "deb: depends on the libraries it loads" ||
    fail "deb: dynamic program, Depends is '$(field Depends)'"
else
  [[ -z $(field Depends) ]] && pass "deb: a static program depends on nothing" ||
    fail "deb: static program, Depends is '$(field Depends)'"
fi

# The archive: one folder named after the package, holding bin/ and share/man/man1/.
top="korvalix-${version}-linux-$(uname -m)"
listed=$(tar -tzf "$tarball" | sed 's#/$##' | sort | tr '\n' ' ')
wanted=$(printf '%s\n' "$top/bin" "$top/bin/korvalix" "$top/share" "$top/share/man" \
  "$top/share/man/man1" "$top/share/man/man1/korvalix.1" | sort | tr '\n' ' ')
if [[ $listed == "$wanted" ]]; then pass "tar.gz: contents"; else fail "tar.gz: contents are $listed"; fi
tar -tzvf "$tarball" | grep -q '^-rwxr-xr-x .* '"$top/bin/korvalix"'$' || fail "tar.gz: the program is not executable"
mkdir -p "$work/tgz"
tar -xzf "$tarball" -C "$work/tgz"
cmp -s "$work/tgz/$top/share/man/man1/korvalix.1" "$page" || fail "tar.gz: the manual page differs"
check_patch_and_undo tgz "$work/tgz/$top/bin/korvalix"

# --- The Windows archive ------------------------------------------------------------------------

if cmake --list-presets=configure 2>/dev/null | grep -q '"windows"'; then
  cmake --preset windows >/dev/null
  windows=build/windows
  cmake --build "$windows" --target korvalix
  (cd "$windows" && cpack -G ZIP)
  zip="$windows/korvalix-${version}-windows-x86_64.zip"
  wtop="korvalix-${version}-windows-x86_64"
  if [[ -f $zip ]]; then
    listed=$(cmake -E tar tf "$zip" | sed 's#/$##' | sort | tr '\n' ' ')
    wanted=$(printf '%s\n' "$wtop/README.txt" "$wtop/korvalix.exe" | sort | tr '\n' ' ')
    [[ $listed == "$wanted" ]] && pass "zip: contents" || fail "zip: contents are $listed"
    mkdir -p "$work/zip"
    (cd "$work/zip" && cmake -E tar xf "$OLDPWD/$zip")
    readme="$work/zip/$wtop/README.txt"
    # Every line ends in CR LF: no LF without its CR, no CR without its LF, and CR LF last.
    if perl -0777 -ne 'exit !(length && !/\r(?!\n)/ && !/(?<!\r)\n/ && /\r\n\z/)' "$readme"; then
      pass "zip: the read-me has CR LF line ends"
    else
      fail "zip: the read-me's line ends are not all CR LF"
    fi
    grep -q "Version ${version}\." "$readme" && pass "zip: the read-me shows the version" ||
      fail "zip: the read-me lacks the version"
    head -c 2 "$work/zip/$wtop/korvalix.exe" | grep -q MZ && pass "zip: korvalix.exe is a Windows program" ||
      fail "zip: korvalix.exe is no Windows program"
  else
    fail "zip: no $zip"
  fi
else
  echo "note: no 'windows' configure preset; the Windows .zip is not built here"
fi

if ((failures)); then
  echo "$failures shipping check(s) failed" >&2
  exit 1
fi
echo "all shipping checks passed"

#!/usr/bin/env bash
# Shipping: `cmake --install` into a temporary prefix and the installed program run on a game
# file (patch, then undo); the manual page rendered with warnings as errors, fitting 80 columns,
# with the sections a reader looks for, and checked against what the program really prints; the
# .tar.gz and the .deb built by the `package` workflow, their listings, licences, checksum files
# and control fields checked, the .deb clean under lintian --pedantic, and the program run from
# each, unpacked. The Windows .zip is built and checked too (its licence, read-me, the program's
# version resource and manifest) when a `windows-test` configure preset is there. Every package
# is built a second time in another folder, with another umask and time zone, and must be the
# same bytes.
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(cmake ninja-build g++ binutils dpkg-dev gzip groff-base mandoc man-db lintian zip
          util-linux)
source .ci/common.sh
ensure_packages "${packages[@]}"
source .ci/shipping.sh

# --- Build and install --------------------------------------------------------------------------

cmake --workflow --preset package
build=$ci_builds/package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }
echo "version $version"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" --strip
installed=$(cd "$prefix" && find . -mindepth 1 | sort | tr '\n' ' ')
wanted='./bin ./bin/korvalix ./share ./share/doc ./share/doc/korvalix ./share/doc/korvalix/LICENSE.txt '
wanted+='./share/man ./share/man/man1 ./share/man/man1/korvalix.1 '
if [[ $installed == "$wanted" ]]; then pass "install: the program, its manual page and the licence"; else
  fail "install: installed $installed"
fi
[[ -x $prefix/bin/korvalix ]] || fail "install: bin/korvalix is not executable"
cmp -s "$prefix/share/doc/korvalix/LICENSE.txt" LICENSE || fail "install: LICENSE.txt is not LICENSE"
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
if MANPAGER=cat MANWIDTH=80 man -M "$prefix/share/man" korvalix 2>"$work/man.err" | grep "korvalix $version" >/dev/null; then
  pass "manual page: man finds it under the prefix, with the version"
else
  fail "manual page: man -M $prefix/share/man korvalix: $(cat "$work/man.err")"
fi

# As man shows it in an 80-column terminal: no line wider, and the sections a reader looks for.
LC_ALL=C.UTF-8 MANPAGER=cat MANWIDTH=80 man -l "$page" >"$work/page80.txt" 2>"$work/man.err"
widest=$(LC_ALL=C.UTF-8 wc -L <"$work/page80.txt")
if [[ -s $work/page80.txt && $widest -le 80 ]]; then
  pass "manual page: fits 80 columns (widest line $widest)"
else
  fail "manual page: $widest columns at MANWIDTH=80: $(LC_ALL=C.UTF-8 awk 'length > 80' "$work/page80.txt")"
fi
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" DIAGNOSTICS ENVIRONMENT FILES EXAMPLES \
  "REPORTING BUGS" "SEE ALSO"; do
  grep -Fxq "$section" "$work/page80.txt" || fail "manual page: no section $section"
done

# The rendered page as plain lines: no overstriking, ASCII hyphens, no indentation.
sed -e 's/.\x08//g' -e 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g' -e 's/^ *//; s/ *$//' \
  "$work/page.raw" >"$work/page.txt"
page_has() { grep -Fxq -- "$1" "$work/page.txt"; }

# Every line that the program prints stands in the manual page, byte for byte: as it is, with
# NAME for the file's name, or (the report) with text and oooo for its variable pieces. The
# program runs in $work/texts, started through the words in `launch` (none by default).
launch=()
check_page_lines() { # label keys [argument...]
  local label=$1 keys=$2
  shift 2
  local name=RR.EXE
  (($#)) && name=$(tr a-z A-Z <<<"$*")
  (cd "$work/texts" && printf '%s' "$keys" |
    "${launch[@]}" "$prefix/bin/korvalix" "$@" >"$work/texts.out") || true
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
    elif page_has "$line" || page_has "NAME${line#"$name"}"; then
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
check_page_lines "an option" y --help
check_page_lines "a device that cannot be written" y KYBD:
check_page_lines "a name too long" y "$(head -c 40000 /dev/zero | tr '\0' a)"
# The failures a player meets most: a file that cannot be written, a disk with no room.
chmod a+rx "$work" "$work/texts"
chmod a+r "$work/texts/RR.EXE"
launch=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
if [[ $(id -u) -eq 0 ]] && "${launch[@]}" true 2>/dev/null; then
  check_page_lines "a file that cannot be written" y
else
  echo "note: no ordinary user to run as; the page is not checked for a file that cannot be written"
fi
head -c "$SITE_OFFSET" /dev/zero >"$work/texts/RR.EXE"
printf '\x2d\xe8\x03' >>"$work/texts/RR.EXE"
launch=(bash -c 'ulimit -f 361 && exec "$@"' limit) # 361 KiB: the file cannot grow to the site's end
check_page_lines "a disk with no room" y
launch=()
grep -Fq "korvalix $version" "$work/page.txt" && pass "manual page: shows version $version" ||
  fail "manual page: no 'korvalix $version'"

# --- The packages -------------------------------------------------------------------------------

arch=$(dpkg --print-architecture)
deb="$build/korvalix_${version}_${arch}.deb"
tarball="$build/korvalix-${version}-linux-$(uname -m).tar.gz"

for package in "$deb" "$tarball"; do
  if [[ -f $package ]]; then pass "package: $(basename "$package")"; else fail "package: no $package"; fi
  check_checksum "$(basename "$package")" "$package"
done

# The Debian package's control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == korvalix ]] || fail "deb: Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "deb: Version is '$(field Version)'"
[[ $(field Architecture) == "$arch" ]] || fail "deb: Architecture is '$(field Architecture)'"
[[ $(field Section) == utils ]] || fail "deb: Section is '$(field Section)'"
[[ $(field Priority) == optional ]] || fail "deb: Priority is '$(field Priority)'"
[[ -n $(field Maintainer) ]] || fail "deb: no Maintainer"
description=$(field Description)
if [[ $(head -n1 <<<"$description") == *RR.EXE* && $(wc -l <<<"$description") -ge 3 ]]; then
  pass "deb: description with a summary and a long text"
else
  fail "deb: Description is '$description'"
fi
dpkg-deb -I "$deb" >/dev/null || fail "deb: dpkg-deb -I fails"

# Debian's own checks, the pedantic ones included: nothing to report.
if lintian --pedantic --fail-on error,warning,pedantic "$deb" >"$work/lintian.out" 2>"$work/lintian.err" &&
  [[ ! -s $work/lintian.out ]]; then
  pass "deb: lintian --pedantic reports nothing"
else
  fail "deb: lintian --pedantic: $(cat "$work/lintian.out" "$work/lintian.err")"
fi

# The contents.
if [[ $(deb_listing "$deb") == "$(deb_wanted_listing)" ]]; then pass "deb: contents"; else
  fail "deb: contents are"
  dpkg-deb -c "$deb" >&2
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
MANPAGER=cat man -l "$unpacked/usr/share/man/man1/korvalix.1.gz" 2>/dev/null | grep "korvalix $version" >/dev/null ||
  fail "deb: man -l cannot show the page"
check_patch_and_undo deb "$unpacked/usr/bin/korvalix"

# The licence in Debian's machine-readable form: its holders and its permission notice as
# LICENSE has them; the changelog's latest entry is this version.
copyright="$unpacked/usr/share/doc/korvalix/copyright"
holders=$(sed -n 's/^Copyright (c) //p' LICENSE)
notice=$(sed '1,/^Copyright /d' LICENSE | sed '/./,$!d')
in_copyright=$(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//')
if head -n1 "$copyright" | grep -Fxq "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" &&
  grep -Fxq "Copyright: $holders" "$copyright" && [[ $in_copyright == "$notice" ]]; then
  pass "deb: the copyright file carries the licence"
else
  fail "deb: the copyright file does not carry LICENSE"
  cat "$copyright" >&2
fi
if gzip -dc "$unpacked/usr/share/doc/korvalix/changelog.gz" | sed -n 1p | grep "^korvalix ($version) " >/dev/null; then
  pass "deb: the changelog's latest entry is $version"
else
  fail "deb: the changelog begins '$(gzip -dc "$unpacked/usr/share/doc/korvalix/changelog.gz" | head -n1)'"
fi

# Dependencies as dpkg-shlibdeps finds them: none for a static program, the C library otherwise.
if readelf -d "$unpacked/usr/bin/korvalix" 2>/dev/null | grep NEEDED >/dev/null; then
  [[ $(field Depends) == *libc6* ]] && pass "deb: depends on the libraries it loads" ||
    fail "deb: dynamic program, Depends is '$(field Depends)'"
else
  [[ -z $(field Depends) ]] && pass "deb: a static program depends on nothing" ||
    fail "deb: static program, Depends is '$(field Depends)'"
fi

# The archive.
top="korvalix-${version}-linux-$(uname -m)"
check_tgz tar.gz "$tarball" "$top" "$work/tgz"
cmp -s "$work/tgz/$top/share/man/man1/korvalix.1" "$page" || fail "tar.gz: the manual page differs"
check_patch_and_undo tgz "$work/tgz/$top/bin/korvalix"

# The same commit built again: the same bytes.
build_again package "$again/package" Asia/Tokyo
check_same_bytes deb "$deb" "$again/package/$(basename "$deb")"
check_same_bytes tar.gz "$tarball" "$again/package/$(basename "$tarball")"

# --- The Windows archive ------------------------------------------------------------------------

if cmake --list-presets=configure 2>/dev/null | grep '"windows-test"' >/dev/null; then
  cmake --preset windows-test >/dev/null
  windows=$ci_builds/windows-test
  cmake --build "$windows" --target korvalix
  (cd "$windows" && cpack -G ZIP)
  zip="$windows/korvalix-${version}-windows-x86_64.zip"
  wtop="korvalix-${version}-windows-x86_64"
  if [[ -f $zip ]]; then
    check_checksum zip "$zip"
    listed=$(cmake -E tar tf "$zip" | sed 's#/$##' | sort | tr '\n' ' ')
    wanted=$(printf '%s\n' "$wtop/LICENSE.txt" "$wtop/README.txt" "$wtop/korvalix.exe" | sort | tr '\n' ' ')
    [[ $listed == "$wanted" ]] && pass "zip: contents" || fail "zip: contents are $listed"
    mkdir -p "$work/zip"
    (cd "$work/zip" && cmake -E tar xf "$OLDPWD/$zip")
    # Every line ends in CR LF: no LF without its CR, no CR without its LF, and CR LF last.
    for text in README.txt LICENSE.txt; do
      if perl -0777 -ne 'exit !(length && !/\r(?!\n)/ && !/(?<!\r)\n/ && /\r\n\z/)' "$work/zip/$wtop/$text"; then
        pass "zip: $text has CR LF line ends"
      else
        fail "zip: the line ends of $text are not all CR LF"
      fi
    done
    tr -d '\r' <"$work/zip/$wtop/LICENSE.txt" | cmp -s - LICENSE && pass "zip: LICENSE.txt is LICENSE" ||
      fail "zip: LICENSE.txt is not LICENSE"
    readme="$work/zip/$wtop/README.txt"
    grep -q "Version ${version}\." "$readme" && pass "zip: the read-me shows the version" ||
      fail "zip: the read-me lacks the version"
    exe="$work/zip/$wtop/korvalix.exe"
    [[ $(head -c 2 "$exe") == MZ ]] && pass "zip: korvalix.exe is a Windows program" ||
      fail "zip: korvalix.exe is no Windows program"

    # What Explorer shows in the program's properties, and the manifest Windows starts it with,
    # as the resource compiler reads them back out of the program.
    IFS=. read -r major minor patch <<<"$version"
    copyright_line=$(grep -m1 '^Copyright ' LICENSE)
    if x86_64-w64-mingw32-windres -i "$exe" -O rc >"$work/resources.rc" 2>"$work/windres.err"; then
      for want in "FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0" \
        "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
        "VALUE \"ProductName\", \"korvalix\"" "VALUE \"OriginalFilename\", \"korvalix.exe\"" \
        "VALUE \"LegalCopyright\", \"$copyright_line\"" "VALUE \"FileDescription\", \"" \
        'requestedExecutionLevel level=""asInvoker""' '<longPathAware xmlns=""http://schemas.microsoft.com/SMI/2016/WindowsSettings"">true</longPathAware>'; do
        grep -Fq -- "$want" "$work/resources.rc" || fail "exe: the resources lack '$want'"
      done
      pass "exe: version resource and manifest read back"
    else
      fail "exe: windres cannot read its resources: $(cat "$work/windres.err")"
    fi
    x86_64-w64-mingw32-objdump -p "$exe" | grep "Resource Directory \[.rsrc\]" >/dev/null ||
      fail "exe: no resource directory"

    # Built again, without the tests, in another folder, umask and time zone: the same bytes.
    (
      umask 077
      export TZ=America/New_York
      cmake -S . -B "$again/windows" -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKORVALIX_WERROR="$KORVALIX_WERROR" >/dev/null
      cmake --build "$again/windows" >/dev/null
      cd "$again/windows" && cpack -G ZIP >/dev/null
    )
    check_same_bytes zip "$zip" "$again/windows/$(basename "$zip")"
  else
    fail "zip: no $zip"
  fi
else
  echo "note: no 'windows-test' configure preset; the Windows .zip is not built here"
fi

finish_checks shipping "all shipping checks passed"

#!/usr/bin/env bash
# Linux on ARM: the program and its tests cross-built for arm64 and armhf with Debian's cross
# compilers, every test run under qemu-user (the terminal tests in tmux too); then each
# architecture's .deb and .tar.gz made by its package workflow, their checksum files, control
# fields and contents checked, the .deb clean under lintian --pedantic, the program in each an
# ARM program linked statically that patches and undoes a game file under qemu as the x86-64
# one does, and every package built a second time in another folder, with another umask and
# time zone, the same bytes.
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(cmake ninja-build googletest g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user
          tmux util-linux binutils dpkg-dev gzip lintian)
source .ci/common.sh
ensure_packages "${packages[@]}"
source .ci/shipping.sh

# Debian's name of each architecture, the name in the archive's, the emulator and the machine
# that readelf names.
declare -A archive=([arm64]=aarch64 [armhf]=armv7)
declare -A emulator=([arm64]=qemu-aarch64 [armhf]=qemu-arm)
declare -A machine=([arm64]=AArch64 [armhf]=ARM)

export KORVALIX_REQUIRE_TMUX=1
for arch in arm64 armhf; do
  echo "== linux-$arch-test"
  cmake --workflow --preset "linux-$arch-test" </dev/null
done

# An ARM program of the package's architecture, linked statically, stripped.
check_program() { # label program
  local header
  header=$(readelf -h "$2")
  [[ $(sed -n 's/^ *Machine: *//p' <<<"$header") == "${machine[$arch]}" ]] &&
    pass "$1: a program for ${machine[$arch]}" || fail "$1: $(grep Machine <<<"$header")"
  if [[ $arch == armhf ]]; then
    grep -q 'hard-float ABI' <<<"$header" && pass "$1: hard-float ABI" || fail "$1: not hard-float"
  fi
  if readelf -lW "$2" | grep -q INTERP || readelf -d "$2" 2>/dev/null | grep -q NEEDED; then
    fail "$1: not linked statically"
  else
    pass "$1: linked statically"
  fi
  readelf -SW "$2" | grep -q '\.symtab' && fail "$1: not stripped" || pass "$1: stripped"
}

for arch in arm64 armhf; do
  echo "== linux-$arch-package"
  cmake --workflow --preset "linux-$arch-package"
  build="$ci_builds/linux-$arch-package"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  run_under=("${emulator[$arch]}")
  deb="$build/korvalix_${version}_${arch}.deb"
  top="korvalix-${version}-linux-${archive[$arch]}"
  tarball="$build/$top.tar.gz"
  for package in "$deb" "$tarball"; do
    if [[ -f $package ]]; then pass "package: $(basename "$package")"; else
      fail "package: no $package"
      continue 2
    fi
    check_checksum "$(basename "$package")" "$package"
  done

  # The Debian package: its fields, lintian, its contents as the amd64 one has them.
  for want in "Package korvalix" "Version $version" "Architecture $arch" "Section utils" \
    "Priority optional"; do
    got=$(dpkg-deb -f "$deb" "${want%% *}")
    [[ $got == "${want#* }" ]] || fail "$arch deb: ${want%% *} is '$got'"
  done
  [[ -z $(dpkg-deb -f "$deb" Depends) ]] && pass "$arch deb: depends on nothing" ||
    fail "$arch deb: Depends is '$(dpkg-deb -f "$deb" Depends)'"
  if lintian --pedantic --fail-on error,warning,pedantic "$deb" >"$work/lintian.out" 2>"$work/lintian.err" &&
    [[ ! -s $work/lintian.out ]]; then
    pass "$arch deb: lintian --pedantic reports nothing"
  else
    fail "$arch deb: lintian --pedantic: $(cat "$work/lintian.out" "$work/lintian.err")"
  fi
  listed=$(deb_listing "$deb")
  [[ $listed == "$(deb_wanted_listing)" ]] && pass "$arch deb: contents" || fail "$arch deb: contents are $listed"
  unpacked="$work/deb-$arch"
  dpkg-deb -x "$deb" "$unpacked"
  (cd "$unpacked" && dpkg-deb -I "$OLDPWD/$deb" md5sums | md5sum --quiet -c -) &&
    pass "$arch deb: md5sums match" || fail "$arch deb: md5sums do not match"
  program="$unpacked/usr/bin/korvalix"
  check_program "$arch deb" "$program"
  check_patch_and_undo "$arch-deb" "$program"

  # The archive.
  check_tgz "$arch tar.gz" "$tarball" "$top" "$work/tgz-$arch"
  program="$work/tgz-$arch/$top/bin/korvalix"
  cmp -s "$program" "$unpacked/usr/bin/korvalix" && pass "$arch: the same program in both packages" ||
    fail "$arch: the programs in the .deb and the .tar.gz differ"
  check_patch_and_undo "$arch-tgz" "$program"

  # Built again: the same bytes.
  build_again "linux-$arch-package" "$again/$arch" Pacific/Auckland
  for package in "$deb" "$tarball"; do
    check_same_bytes "$(basename "$package")" "$package" "$again/$arch/$(basename "$package")"
  done
done

finish_checks ARM "all ARM checks passed"

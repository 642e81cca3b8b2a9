#!/usr/bin/env bash
# macOS: the program and its tests cross-built for arm64 and x86-64 with Zig's clang, which
# `npm ci` installs from the lock file in packaging/macos; nothing here runs them. Each program
# must be a Mach-O program of its architecture for macOS 11, depending on libSystem alone, and on
# arm64 carry a valid ad hoc signature (.ci/code_signature.py checks it, as macOS would before it
# runs the program). Then each architecture's .tar.gz made by its package workflow: its checksum
# file and contents, the program in it the build's, stripped and still validly signed, and the
# package built a second time in another folder, with another umask and time zone, the same bytes.
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(cmake ninja-build googletest nodejs llvm-14 python3 gzip)
source .ci/common.sh
ensure_packages "${packages[@]}"
# npm comes with some builds of node; Debian packs it apart.
command -v npm >/dev/null 2>&1 || ensure_packages npm
source .ci/shipping.sh

npm ci --prefix packaging/macos --ignore-scripts --no-audit --no-fund

# The processor that llvm-objdump names for each architecture.
declare -A cputype=([arm64]=ARM64 [x86_64]=X86_64)

# A macOS program of the architecture: an executable for macOS 11 or later that loads nothing but
# libSystem, signed on arm64.
check_program() { # label program
  local label=$1 program=$2 header dylibs
  header=$(llvm-objdump-14 --macho --private-header "$program" | sed -n 3p)
  read -r _ got _ _ filetype _ <<<"$header"
  [[ $got == "${cputype[$arch]}" && $filetype == EXECUTE ]] &&
    pass "$label: a Mach-O program for ${cputype[$arch]}" || fail "$label: the Mach-O header says $header"
  if llvm-objdump-14 --macho --private-headers "$program" |
      grep -A4 LC_BUILD_VERSION | tr -s ' ' | grep -qx ' minos 11.0'; then
    pass "$label: for macOS 11.0 and later"
  else
    fail "$label: not built for macOS 11.0"
  fi
  dylibs=$(llvm-objdump-14 --macho --dylibs-used "$program" | tail -n +2 | awk '{print $1}')
  [[ $dylibs == /usr/lib/libSystem.B.dylib ]] && pass "$label: loads libSystem alone" ||
    fail "$label: loads $(tr '\n' ' ' <<<"$dylibs")"
  if [[ $arch == arm64 ]]; then
    python3 .ci/code_signature.py "$program" && pass "$label: validly signed" ||
      fail "$label: no valid signature"
  fi
}

# Stripped: the symbol table holds the libraries' symbols that the program uses and the one that
# the loader looks up (__mh_execute_header), no debug map and nothing of the program's own.
check_stripped() { # label program
  local own
  own=$(llvm-nm-14 -a "$2" | grep -v -e ' U ' -e ' T __mh_execute_header$' || true)
  [[ -z $own ]] && pass "$1: stripped" || fail "$1: not stripped ($(wc -l <<<"$own") symbols of its own)"
}

for arch in arm64 x86_64; do
  echo "== macos-$arch-test"
  cmake --workflow --preset "macos-$arch-test" </dev/null
  build="$ci_builds/macos-$arch-test"
  check_program "$arch program" "$build/korvalix"
  for tests in "$build"/tests/korvalix_*_tests; do
    check_program "$arch $(basename "$tests")" "$tests"
  done
done

for arch in arm64 x86_64; do
  echo "== macos-$arch-package"
  cmake --workflow --preset "macos-$arch-package" </dev/null
  build="$ci_builds/macos-$arch-package"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  top="korvalix-${version}-macos-$arch"
  tarball="$build/$top.tar.gz"
  if [[ ! -f $tarball ]]; then
    fail "package: no $tarball"
    continue
  fi
  pass "package: $(basename "$tarball")"
  check_checksum "$(basename "$tarball")" "$tarball"
  check_tgz "$arch tar.gz" "$tarball" "$top" "$work/tgz-$arch"
  program="$work/tgz-$arch/$top/bin/korvalix"
  cmp -s "$program" "$build/korvalix" && pass "$arch tar.gz: the build's program" ||
    fail "$arch tar.gz: the program is not the build's"
  check_program "$arch tar.gz" "$program"
  check_stripped "$arch tar.gz" "$program"

  # Built again: the same bytes.
  build_again "macos-$arch-package" "$again/$arch" Europe/Lisbon
  check_same_bytes "$(basename "$tarball")" "$tarball" "$again/$arch/$(basename "$tarball")"
done

finish_checks macOS "all macOS checks passed"

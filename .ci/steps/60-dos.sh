#!/usr/bin/env bash
# The MS-DOS program: KORVALIX.COM cross-built with g++ -m16 and its tests run in DOSBox,
# headless; then the DOS archive, its names and its texts; then clang-tidy on the DOS files, as
# the DOS build compiles them. The 32-bit headers come from the multilib package of the g++
# version (g++-12-multilib): the plain g++-multilib cannot stand beside the ARM cross compilers.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/common.sh
ensure_packages cmake ninja-build g++
packages=(libgtest-dev "g++-$(g++ -dumpversion | cut -d. -f1)-multilib" dosbox zip clang-tidy)
ensure_packages "${packages[@]}"

cmake --workflow --preset dos-test </dev/null

build=$ci_builds/dos-test
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
(cd "$build" && cpack >/dev/null)
zip="$build/korvalix-${version}-dos.zip"
new_folder work

(cd "$build" && sha256sum -c --quiet "$(basename "$zip").sha256") || fail "dos zip: checksum"
(cd "$work" && cmake -E tar xf "$OLDPWD/$zip")
listed=$(cd "$work" && find . -mindepth 1 | sort | tr '\n' ' ')
[[ $listed == "./KORVALIX.COM ./LICENSE.TXT ./README.TXT " ]] || fail "dos zip: holds $listed"
cmp -s "$work/KORVALIX.COM" "$build/KORVALIX.COM" || fail "dos zip: KORVALIX.COM is not the build's"
for text in README.TXT LICENSE.TXT; do
  # Every line ends in CR LF, and the text is plain ASCII.
  perl -0777 -ne 'exit !(length && !/\r(?!\n)/ && !/(?<!\r)\n/ && /\r\n\z/ && !/[^\x0a\x0d\x20-\x7e]/)' \
    "$work/$text" || fail "dos zip: $text is not ASCII with CR LF line ends"
done
grep -q "Version ${version}\." "$work/README.TXT" || fail "dos zip: the read-me lacks the version"
# The program's size as the read-mes give it: in kilobytes in README.TXT, to the byte in README.md.
# Each failure names the text wanted and the text found.
size=$(stat -c %s "$build/KORVALIX.COM")
want_size() { # file-checked its-source wanted-text found-pattern
  grep -Fq "$3" "$1" && return
  local found
  found=$(grep -o "$4" "$1" | head -n 1 || true)
  fail "$2 should say \"$3\" (KORVALIX.COM is $size bytes); it says \"$found\""
}
want_size "$work/README.TXT" "packaging/dos/README.TXT.in (the zip's README.TXT)" \
  "KORVALIX.COM is about $(((size + 512) / 1024)) KB" 'KORVALIX.COM is about [0-9]* KB'
grouped=$(rev <<<"$size" | sed 's/[0-9]\{3\}/&,/g; s/,$//' | rev)
want_size README.md README.md "It is $grouped bytes" 'It is [0-9,]* bytes'

# clang knows GCC's -mpreferred-stack-boundary=2 as -mstack-alignment=4.
mkdir -p "$work/tidy"
sed 's/-mpreferred-stack-boundary=2/-mstack-alignment=4/g' "$build/compile_commands.json" \
  >"$work/tidy/compile_commands.json"
# The kernel's asm/ headers, which the C library's errno.h reaches: where g++-multilib is not
# installed, nothing links /usr/include/asm to the machine's own, so clang is told where they are.
asm_headers="-idirafter/usr/include/$(gcc -print-multiarch)"
if ! find src -name '*_dos.cpp' -o -path 'src/dos/*.cpp' | tr '\n' '\0' |
    xargs -0 -P "$(nproc)" -n 1 clang-tidy --quiet -p "$work/tidy" --extra-arg="$asm_headers"; then
  fail "clang-tidy on the DOS files"
fi

finish_checks DOS "DOS program, tests, archive and clang-tidy: ok"

#!/usr/bin/env bash
# Measures a whole run of korvalix against dd writing the same five bytes with no check, side by
# side: wall time per run (a loop of many runs) and user-space instructions (callgrind), on a
# game-sized target and on a 4 GiB sparse one. Not a test: it prints figures and asserts nothing.
#
#   bench/run.sh [path/to/korvalix]     (default: build/release/korvalix)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/release/korvalix}")
runs=${RUNS:-300}
[[ -x $program ]] || { echo "build the program first: cmake --workflow --preset release" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'yy' >"$work/keys"            # patch an unpatched file, undo a patched one: always a write
printf '\xB8\x00\x00\x00\x00' >"$work/site"

make_target() {  # name size
  truncate -s "$2" "$work/$1"
  printf '\x2D\xE8\x03\x00\x00' | dd of="$work/$1" bs=1 seek=370160 conv=notrunc status=none
}
make_target RR.EXE 1400000
mkdir -p "$work/big" && make_target big/RR.EXE 4294967296

# Both run in the target's folder, started the same way.
run_korvalix() { "$program" <"$work/keys" >/dev/null; }
# 370160 = 5 * 74032: one block of five bytes at the site.
run_dd() { dd if="$work/site" of=RR.EXE bs=5 seek=74032 count=1 conv=notrunc status=none; }

wall_us() {  # command folder -> microseconds per run
  local start end
  pushd "$2" >/dev/null
  start=$EPOCHREALTIME
  for ((i = 0; i < runs; i++)); do "$1"; done
  end=$EPOCHREALTIME
  popd >/dev/null
  echo $(( (${end/./} - ${start/./}) / runs ))
}

instructions() {  # command folder -> user-space instructions of one run
  local out
  if [[ $1 == run_korvalix ]]; then
    out=$(cd "$2" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" \
      <"$work/keys" 2>&1 >/dev/null)
  else
    out=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null dd if="$work/site" \
      of="$2/RR.EXE" bs=5 seek=74032 count=1 conv=notrunc status=none 2>&1)
  fi
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' <<<"$out"
}

printf '%-28s %14s %22s\n' "run" "wall (us/run)" "instructions (user)"
for target in "$work" "$work/big"; do
  size=$(stat -c %s "$target/RR.EXE")
  for command in run_korvalix run_dd; do
    ir="n/a"
    command -v valgrind >/dev/null && ir=$(instructions "$command" "$target")
    printf '%-28s %14s %22s\n' "${command#run_} (${size} bytes)" "$(wall_us "$command" "$target")" "$ir"
  done
done

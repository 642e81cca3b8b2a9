#!/usr/bin/env bash
# Measures a whole run of korvalix against dd writing the same five bytes with no check, side by
# side: wall time per run (a loop of many runs) and user-space instructions (callgrind), on a
# game-sized target and on a 4 GiB sparse one. korvalix syncs each write to the device before it
# goes on, so dd runs with the same guarantee (conv=fdatasync), and once more without it: the
# difference is what the sync costs. Not a test: it prints figures and asserts nothing.
#
#   bench/run.sh [path/to/korvalix]     (default: build/release/korvalix)
#
# The targets stand in build/ (BENCH_FOLDER chooses another folder): a sync costs nothing on a
# file system in memory (a tmpfs /tmp), and its cost is the disk's.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/release/korvalix}")
runs=${RUNS:-300}
[[ -x $program ]] || { echo "build the program first: cmake --workflow --preset release" >&2; exit 1; }

mkdir -p "${BENCH_FOLDER:=build}"
work=$(mktemp -d "$(realpath "$BENCH_FOLDER")/bench.XXXXXX")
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
# 370160 = 5 * 74032: one block of five bytes at the site; synced as korvalix syncs, or not.
dd_words=(dd if="$work/site" of=RR.EXE bs=5 seek=74032 count=1 status=none)
run_dd_fdatasync() { "${dd_words[@]}" conv=notrunc,fdatasync; }
run_dd_unsynced() { "${dd_words[@]}" conv=notrunc; }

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
    local conv=notrunc
    [[ $1 == run_dd_fdatasync ]] && conv=notrunc,fdatasync
    out=$(cd "$2" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "${dd_words[@]}" \
      conv="$conv" 2>&1)
  fi
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' <<<"$out"
}

printf '%-34s %14s %22s\n' "run" "wall (us/run)" "instructions (user)"
for target in "$work" "$work/big"; do
  size=$(stat -c %s "$target/RR.EXE")
  declare -A wall=()
  for command in run_korvalix run_dd_fdatasync run_dd_unsynced; do
    ir="n/a"
    command -v valgrind >/dev/null && ir=$(instructions "$command" "$target")
    wall[$command]=$(wall_us "$command" "$target")
    printf '%-34s %14s %22s\n' "${command#run_} (${size} bytes)" "${wall[$command]}" "$ir"
  done
  printf '%-34s %14s\n' "  the sync's cost (dd)" "$((wall[run_dd_fdatasync] - wall[run_dd_unsynced]))"
done

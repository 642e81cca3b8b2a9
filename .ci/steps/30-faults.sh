#!/usr/bin/env bash
# Faults and hostile input, beyond the test suites that CI has run already:
#  1. the fuzz targets (clang's libFuzzer with the address and undefined-behaviour sanitizers),
#     each for a bounded time from its seed corpus; any finding fails;
#  2. the end-to-end tests with every run of the program under valgrind's memcheck: no error and
#     no leak;
#  3. clang-tidy on src/ with the checks of .clang-tidy (bugprone, cert, performance, names): clean,
#     the Windows host files included, read with the mingw-w64 headers.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev googletest util-linux
          clang clang-tidy valgrind g++-mingw-w64-x86-64-posix)
source .ci/common.sh
ensure_packages "${packages[@]}"
# libFuzzer and the sanitizers' runtime, of the clang found.
ensure_packages "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"

jobs=4
# About a minute of fuzzing in all, shared between the targets.
fuzz_total_seconds=${KORVALIX_FUZZ_SECONDS:-60}
new_folder work

# --- 1. Fuzzing ---------------------------------------------------------------------------------
cmake -S . -B "$ci_builds/fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVALIX_SANITIZE=ON -DKORVALIX_FUZZ=ON -DKORVALIX_WERROR="$KORVALIX_WERROR" -DBUILD_TESTING=OFF
cmake --build "$ci_builds/fuzz" -j "$jobs"
targets=(tests/fuzz/corpus/*/)
fuzz_seconds=$((fuzz_total_seconds / ${#targets[@]}))
((fuzz_seconds >= 5)) || fuzz_seconds=5
for seeds in "${targets[@]}"; do
  target=$(basename "$seeds")
  corpus="$work/fuzz/$target"
  mkdir -p "$corpus" "$work/findings/$target"
  cp "$seeds"* "$corpus/"
  echo "== fuzz_$target for ${fuzz_seconds}s"
  if ! (cd "$work" && "$root/$ci_builds/fuzz/tests/fuzz/fuzz_$target" -max_total_time="$fuzz_seconds" \
          -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
          -artifact_prefix="$work/findings/$target/" "$corpus"); then
    fail "fuzz_$target found a fault"
    for finding in "$work/findings/$target"/*; do
      [[ -f "$finding" ]] && { echo "$finding:"; od -c "$finding" | head -40; }
    done
  fi
done

# --- 2. Memcheck on the end-to-end runs ---------------------------------------------------------
cmake -S . -B "$ci_builds/memcheck" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALIX_STATIC=OFF \
  -DKORVALIX_WERROR="$KORVALIX_WERROR"
cmake --build "$ci_builds/memcheck" -j "$jobs" --target korvalix korvalix_e2e_tests
logs="$work/memcheck"
mkdir -p "$logs"
chmod 1777 "$logs"  # some runs are made as an ordinary user
chmod a+rx "$work"
export KORVALIX_MEMCHECK_LOGS="$logs"
cp tests/e2e/memcheck.sh "$work/memcheck.sh"  # where an ordinary user can read it
chmod a+r "$work/memcheck.sh"
export KORVALIX_TEST_WRAPPER="sh $work/memcheck.sh"
shard_failed=0
shards=()
for ((shard = 0; shard < jobs; shard++)); do
  GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard "$ci_builds/memcheck/tests/korvalix_e2e_tests" \
    --gtest_brief=1 >"$work/shard-$shard.log" 2>&1 &
  shards+=($!)
done
for pid in "${shards[@]}"; do
  wait "$pid" || shard_failed=1
done
unset KORVALIX_TEST_WRAPPER
if ((shard_failed)); then
  cat "$work"/shard-*.log
  fail "end-to-end tests under memcheck"
fi
for log in "$logs"/*.log; do
  if [[ -s "$log" ]]; then
    cat "$log"
    fail "memcheck reported on a run ($log)"
  fi
done
echo "memcheck: $(ls "$logs" | wc -l) runs of the program"

# --- 3. clang-tidy ------------------------------------------------------------------------------
cmake --preset release >/dev/null
# (The DOS files have a pass of their own, as the DOS build compiles them: .ci/steps/60-dos.sh.)
if ! find src -name '*.cpp' ! -name '*_win32.cpp' ! -name '*_dos.cpp' ! -path 'src/dos/*' -print0 |
    xargs -0 -P "$jobs" -n 1 clang-tidy --quiet -p "$ci_builds/release"; then
  fail "clang-tidy"
fi
# The Windows files, as the cross-build compiles them: clang for the mingw-w64 target, with the
# C++ library of the compiler that the build uses.
cmake --preset windows-test -B "$ci_builds/tidy-windows" -DBUILD_TESTING=OFF >/dev/null
windows_args=(--extra-arg=--target=x86_64-w64-mingw32)
while read -r include; do
  windows_args+=("--extra-arg=-isystem${include}")
done < <(x86_64-w64-mingw32-g++-posix -std=c++20 -E -x c++ -v - </dev/null 2>&1 |
  sed -n '/#include <...> search starts here/,/End of search list/p' | sed '1d;$d' |
  grep -v -e '/include$' -e '/include-fixed$')
if ! find src -name '*_win32.cpp' -print0 |
    xargs -0 -P "$jobs" -n 1 clang-tidy --quiet -p "$ci_builds/tidy-windows" "${windows_args[@]}"; then
  fail "clang-tidy on the Windows files"
fi

finish_checks fault "faults: all checks passed"

#!/usr/bin/env bash
# The program in a real terminal: tmux's detached server gives each test a terminal of its own,
# so this runs with no terminal and no standard input. The main test run skips these tests
# where tmux is missing; here tmux is installed and a missing tmux fails them.
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(tmux util-linux)
source .ci/common.sh
ensure_packages "${packages[@]}"

export KORVALIX_REQUIRE_TMUX=1
for preset in test asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -L terminal
done

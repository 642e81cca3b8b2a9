#!/usr/bin/env bash
# The program in a real terminal: tmux's detached server gives each test a terminal of its own,
# and Xvfb an X display of its own for a run in Debian's xterm, so this runs with no terminal,
# no display and no standard input. The main test run skips these tests where tmux, or xterm,
# Xvfb and xdotool, are missing; here they are installed, and a missing one fails them.
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(tmux util-linux xterm xvfb xdotool)
source .ci/common.sh
ensure_packages "${packages[@]}"

export KORVALIX_REQUIRE_TMUX=1
export KORVALIX_REQUIRE_XTERM=1
for preset in test asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -L terminal
done

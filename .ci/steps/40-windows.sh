#!/usr/bin/env bash
# The Windows program: cross-built with mingw-w64, its unit and end-to-end tests run under wine.
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(cmake ninja-build googletest g++-mingw-w64-x86-64-posix wine64 wine tmux)
source .ci/common.sh
ensure_packages "${packages[@]}"

# A prefix of our own, and a wine server started before any test: one that the first test
# started would hold ctest's output open, and ctest would wait for it for ever.
new_folder scratch
export WINEPREFIX="${scratch}/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
on_exit() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  # The server's own folder in the temporary folder, which wine names in the prefix and leaves.
  local server
  server=$(cat "$WINEPREFIX/wineserver" 2>/dev/null) && [[ $server == wine-* ]] &&
    rm -rf "${TMPDIR:-/tmp}/$server"
  return 0
}
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot </dev/null >/dev/null 2>&1 || true

export KORVALIX_REQUIRE_TMUX=1
cmake --workflow --preset windows-test </dev/null

#!/usr/bin/env bash
# The page: korvalix.html built by the `web` preset (emscripten), and tested in headless
# Chromium driven by puppeteer-core, which `npm ci` installs from the lock file (no browser is
# downloaded: the tests use Debian's chromium).
set -euo pipefail
cd "$(dirname "$0")/../.."

export DEBIAN_FRONTEND=noninteractive
packages=(cmake ninja-build emscripten node-acorn chromium)
source .ci/packages.sh
ensure_packages "${packages[@]}"
# npm comes with some builds of node; Debian packs it apart.
command -v npm >/dev/null 2>&1 || ensure_packages npm

npm ci --prefix tests/web --ignore-scripts --no-audit --no-fund
cmake --workflow --preset web-test </dev/null

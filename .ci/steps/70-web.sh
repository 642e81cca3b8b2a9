#!/usr/bin/env bash
# The page: korvalix.html built by the `web` preset (emscripten), tested in headless Chromium
# and Firefox driven by puppeteer-core and in WebKit's MiniBrowser (under Xvfb) driven by
# webdriverio, which `npm ci` installs from the lock file (no browser is downloaded: the tests
# use Debian's chromium, firefox-esr and webkit2gtk-driver), with the screen reader Orca in
# Chromium and Firefox, and its checksum file checked.
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(cmake ninja-build emscripten node-acorn chromium firefox-esr webkit2gtk-driver xvfb
          orca speech-dispatcher-espeak-ng dbus xdotool procps)
source .ci/common.sh
ensure_packages "${packages[@]}"
# npm comes with some builds of node; Debian packs it apart.
command -v npm >/dev/null 2>&1 || ensure_packages npm

npm ci --prefix tests/web --ignore-scripts --no-audit --no-fund
cmake --workflow --preset web-test </dev/null
# The page ships with its checksum file beside it.
(cd "$ci_builds/web-test" && sha256sum --quiet -c korvalix.html.sha256)
echo "web: the page and its checksum file hold"

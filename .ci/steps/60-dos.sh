#!/usr/bin/env bash
# The MS-DOS program: KORVALIX.COM cross-built with g++ -m16 (g++-multilib gives its 32-bit
# headers) and its tests run in DOSBox, headless.
set -euo pipefail
cd "$(dirname "$0")/../.."

export DEBIAN_FRONTEND=noninteractive
packages=(cmake ninja-build g++ libgtest-dev g++-multilib dosbox)
source .ci/packages.sh
ensure_packages "${packages[@]}"
export KORVALIX_WERROR=1

cmake --workflow --preset dos-test </dev/null

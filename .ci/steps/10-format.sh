#!/usr/bin/env bash
# The sources keep the layout of .clang-format.
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(clang-format git)
source .ci/common.sh
ensure_packages "${packages[@]}"

git ls-files -z 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' |
  xargs -0 clang-format --dry-run -Werror
echo "layout: clean"

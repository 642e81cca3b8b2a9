# What every CI script shares, sourced from the top of the sources by .ci/run and by each script
# in .ci/steps/ (each of which also runs alone): ensure_packages, the environment CI builds in,
# and the reporting of checks.
source .ci/packages.sh

# Compiler warnings are errors: the presets hand KORVALIX_WERROR to CMake. CI's preset builds
# stand in build/ci/PRESET (the presets put each in build/${KORVALIX_CI_FOLDER}PRESET), apart from
# a user's build/PRESET, which a CI script run here never reconfigures or rebuilds.
export KORVALIX_WERROR=ON
export KORVALIX_CI_FOLDER=ci/
ci_builds=build/${KORVALIX_CI_FOLDER%/}

# Checks that go on after a failure: fail counts it, and finish_checks ends the script with the
# count, or with its message of success.
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
finish_checks() { # what-was-checked success-message
  if ((failures)); then
    echo "$failures $1 check(s) failed" >&2
    exit 1
  fi
  echo "$2"
}

# Folders for scratch files, removed when the script ends, however it ends (after on_exit, which
# a script may define for its own last words): new_folder VARIABLE [mktemp's options...].
ci_folders=()
new_folder() {
  local path
  path=$(mktemp -d "${@:2}")
  ci_folders+=("$path")
  printf -v "$1" '%s' "$path"
}
on_exit() { :; }
trap 'on_exit; rm -rf "${ci_folders[@]}"' EXIT

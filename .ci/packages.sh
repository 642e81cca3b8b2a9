# Sourced by .ci/common.sh, or by hand: ensure_packages installs those of the given Debian
# packages that are not there yet, waiting for another apt that holds the lock rather than
# failing at once.
ensure_packages() {
  command -v apt-get >/dev/null 2>&1 || return 0
  local missing=() package
  for package in "$@"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  if ((${#missing[@]})); then
    local -x DEBIAN_FRONTEND=noninteractive  # nothing that apt installs asks a question
    apt-get -o DPkg::Lock::Timeout=900 update -qq
    apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

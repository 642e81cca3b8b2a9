# Sourced by the CI scripts: installs those of the given Debian packages that are not there yet,
# waiting for another apt that holds the lock rather than failing at once.
ensure_packages() {
  command -v apt-get >/dev/null 2>&1 || return 0
  local missing=() package
  for package in "$@"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -qq
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

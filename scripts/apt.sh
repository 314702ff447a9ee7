# shellcheck shell=bash
# Installing Debian packages, shared by the release scripts and their tests.
# Sourced, not run.

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# apt, one at a time: our scripts and tests may run side by side (CTest runs
# two at once), and apt's own lock timeout does not cover `apt-get update`.
apt_get() {
  as_root flock -w 1800 /run/lock/seahaul-apt.lock \
    env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 \
    -o APT::Sandbox::User=root "$@"
}

# Installs those of the named packages that are missing.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" ||
      missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "installing ${missing[*]}" >&2
  # CI installs in several steps at once: one fresh package list serves them
  # all, and an install that finds it wanting refreshes it and tries again.
  local stamp=/var/cache/apt/seahaul-lists-updated
  if [[ -z $(find "$stamp" -mmin -60 2>/dev/null) ]]; then
    apt_get update -qq >&2 && as_root touch "$stamp"
  fi
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >&2 || {
    apt_get update -qq >&2 && as_root touch "$stamp"
    apt_get install -y -qq --no-install-recommends "${missing[@]}" >&2
  }
}

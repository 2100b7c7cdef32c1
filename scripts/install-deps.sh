#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
# Extra package names given as arguments are installed too (CI adds the fuzzers').
set -euo pipefail
packages=(cmake g++ make libgtest-dev libgmock-dev libncurses-dev libreadline-dev tmux dosbox python3
          nano ncal bc man-db procps dialog whiptail less strace
          xvfb xterm xdotool x11-utils fonts-dejavu-core lintian "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
# Extra package names given as arguments are installed too (CI adds the fuzzers').
#   scripts/install-deps.sh [--demo] [package ...]
set -euo pipefail
# --demo: only what building the menu and running the demo home need (what
# run-demo.sh asks for): the compiler, CMake, terminfo and readline, and the
# programs the demo's pages start.
demo_packages=(cmake g++ make libncurses-dev libreadline-dev libansilove-dev nano ncal bc man-db procps less)
if [ "${1-}" = --demo ]; then
  shift
  packages=("${demo_packages[@]}" "$@")
else
  packages=("${demo_packages[@]}" libgtest-dev libgmock-dev tmux dosbox python3 dialog whiptail strace
            xvfb xterm xdotool x11-utils fonts-dejavu-core lintian mandoc bash-completion zlib1g-dev "$@")
fi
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

#!/usr/bin/env bash
# Installs the Debian packages ZORVA needs that are missing.  Quick when all
# are present.  Usage: scripts/deps.sh [run|test]
set -euo pipefail
mode=${1:-test}
run_pkgs=(g++ cmake ninja-build pkg-config liblapack-dev libblas-dev libfftw3-dev
          libcminpack-dev libsdl2-dev fonts-dejavu-core libfreetype-dev hershey-fonts-data gv)
test_pkgs=(libgtest-dev libgmock-dev clang libclang-rt-14-dev gfortran xvfb xauth x11-utils xdotool openbox
           python3 python3-numpy python3-scipy python3-mpmath ghostscript imagemagick hp2xx)
pkgs=("${run_pkgs[@]}")
[ "$mode" = test ] && pkgs+=("${test_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

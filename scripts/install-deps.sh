#!/usr/bin/env bash
# Installs the Debian packages numbra builds with, when any is missing.
set -euo pipefail
packages=(cmake g++ make pkg-config liborcus-dev libixion-dev libxlsxwriter-dev libminizip-dev libjpeg-dev zlib1g-dev
          libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs the Debian packages numbra builds and tests with, when any is missing. scripts/check-deps.sh checks after
# a build that this list brings in every header and shared library the build used (libboost-dev: the liborcus and
# libixion headers include Boost headers, which their packages do not pull in; clang and its runtime for the fuzz
# targets: libFuzzer's runtime is only a recommendation of clang).
set -euo pipefail
packages=(cmake g++ make pkg-config liborcus-dev libixion-dev libxlsxwriter-dev libminizip-dev libjpeg-dev zlib1g-dev
          libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
          libboost-dev clang libclang-rt-14-dev)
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

#!/usr/bin/env bash
# Usage: scripts/test.sh [BUILD_DIR]: runs every test of a build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"

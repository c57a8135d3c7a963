#!/usr/bin/env bash
# Usage: scripts/test.sh [BUILD_DIR]: runs every test of a build tree, then every example command of README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
dir=${1:-build}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"

# The README's example commands (and every procedure's help example, below), as printed: the indented lines that call numbra (continued lines joined), the
# command after the first example's build steps, and the `numbra run ...` spans of the running text. They run from
# a folder that looks like the repository's (its examples, tests and the build tree linked in), with settings,
# reports and temporary files of their own, so they never touch the user's home.
readme_examples() {
  awk '
    function emit(line) {
      sub(/^.*&& build\/bin\/numbra /, "build/bin/numbra ", line)
      if (line ~ /^(numbra |build\/bin\/numbra|export |cp build\/|printf )/ && line !~ /NUMBER/) print line
    }
    /^    / { line = (joined == "" ? "" : joined " ") substr($0, 5); sub(/^ +/, "", line)
              if (line ~ /\\$/) { joined = substr(line, 1, length(line) - 1); sub(/ +$/, "", joined); next }
              joined = ""; emit(line); next }
    { joined = ""; while (match($0, /`numbra run [0-9]+ --[^`]*`/)) { print substr($0, RSTART + 1, RLENGTH - 2)
                                                          $0 = substr($0, RSTART + RLENGTH) } }
  ' README.md
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
build=$(cd "$dir" && pwd)
mkdir -p "$tmp/run" "$tmp/settings" "$tmp/home"
ln -s "$repo/examples" "$repo/tests" "$tmp/run/"
ln -s "$build" "$tmp/run/build"
cp "$build/etc/numbra/machine.reg" "$tmp/settings/"
readme_examples > "$tmp/examples.txt"
# Then the example of every procedure's `numbra help N`, which must run to a report from the repository's folder.
(
  export NUMBRA_REGISTRY_DIR="$tmp/settings" HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" TMPDIR="$tmp"
  "$build/bin/numbra" list | cut -f1 | while read -r number; do
    "$build/bin/numbra" help "$number" | awk '/^Example/ { getline; sub(/^ +/, ""); print }'
  done
) >> "$tmp/examples.txt"
failed=0
(
  cd "$tmp/run"
  export NUMBRA_REGISTRY_DIR="$tmp/settings" HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" TMPDIR="$tmp"
  export PATH="$build/bin:$PATH"
  while IFS= read -r example; do
    if ! eval "$example" > "$tmp/out" 2>&1 < /dev/null; then
      echo "README example failed: $example" >&2
      cat "$tmp/out" >&2
      failed=1
    fi
  done < "$tmp/examples.txt"
  exit $failed
) || failed=1
count=$(wc -l < "$tmp/examples.txt")
if [ "$failed" -ne 0 ]; then
  echo "scripts/test.sh: some README or help examples failed" >&2
  exit 1
fi
echo "README and help examples: all $count ran"

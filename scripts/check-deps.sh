#!/usr/bin/env bash
# Usage: scripts/check-deps.sh [BUILD_DIR [INSTALL_SCRIPT]]
# Checks that a fresh machine running scripts/install-deps.sh gets everything this build used: every header the
# compiler read from outside the source and build trees, and every shared library the programs and test programs
# link, must belong to a package that install-deps.sh lists or that a listed package depends on (recursively).
# The compiler's and the C library's own files count as given. Names each missing file with its package and fails.
set -euo pipefail
deps=$(realpath "${2:-$(dirname "$0")/install-deps.sh}")
cd "$(dirname "$0")/.."
src=$(pwd -P)
dir=${1:-build}
build=$(cd "$dir" && pwd -P)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The packages the install script lists: the words of its packages=( ... ) array.
listed=$(sed -n '/^packages=(/,/)/p' "$deps" | sed 's/packages=(//; s/)//' | tr -s ' \t' '\n' |
         grep -E '^[a-z0-9][a-z0-9.+-]+$' || true)
[ -n "$listed" ] || { echo "check-deps: no package list found in $deps" >&2; exit 1; }
given="g++ libc6-dev"

# What those packages bring along: the installed dependency closure.
# shellcheck disable=SC2086
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances $listed $given 2>/dev/null |
  sed -E 's/^ *(\|)?(Pre)?Depends: *//; s/[<>]//g; s/:.*$//; s/^ +//' | grep -v '^$' | sort -u > "$tmp/closure"

# Files the build read or links from outside its own trees.
find "$build" -name '*.o.d' -print0 | xargs -0 -r cat | tr -d '\\' | tr -s ' \t' '\n' | grep '^/' |
  grep -v -e "^$src/" -e "^$build/" | sort -u > "$tmp/headers"
programs=$(find "$build/bin" -maxdepth 1 -type f \( -perm -u+x -o -name '*.so' \) 2>/dev/null)
for p in $programs; do ldd "$p" 2>/dev/null || true; done | awk '$2 == "=>" && $3 ~ /^\// { print $3 }' |
  grep -v "^$build/" | sort -u > "$tmp/libraries"

# Every installed file with its package, from dpkg's own lists (one pass instead of a dpkg -S per file).
awk '{ n = FILENAME; sub(/.*\//, "", n); sub(/\.list$/, "", n); sub(/:.*/, "", n); print $0 "\t" n }' \
  /var/lib/dpkg/info/*.list > "$tmp/owners"

# Each file is looked up as it is named, under its other name on a merged /usr, and by its real path; it passes
# when one of its owners lies in the closure.
for kind in header library; do
  list=$tmp/headers; [ $kind = library ] && list=$tmp/libraries
  while read -r f; do printf '%s\t%s\t%s\n' "$kind" "$f" "$(readlink -f "$f" 2>/dev/null || echo "$f")"; done < "$list"
done > "$tmp/files"
awk -F '\t' -v closure="$tmp/closure" -v owners="$tmp/owners" '
  function alt(p) { if (p ~ /^\/usr\/lib\//) return substr(p, 5); if (p ~ /^\/lib\//) return "/usr" p; return p }
  BEGIN {
    while ((getline line < closure) > 0) inClosure[line] = 1
    while ((getline line < owners) > 0) { split(line, a, "\t"); own[a[1]] = own[a[1]] (own[a[1]] == "" ? "" : " ") a[2] }
  }
  {
    pk = ""
    n = split($2 "\t" alt($2) "\t" $3 "\t" alt($3), names, "\t")
    for (i = 1; i <= n; i++) if (names[i] in own) { pk = own[names[i]]; break }
    ok = 0; m = split(pk, ps, " ")
    for (i = 1; i <= m; i++) if (ps[i] in inClosure) ok = 1
    if (ok) next
    if (pk == "") print "check-deps: " $1 " " $2 " belongs to no Debian package"
    else print "check-deps: " $1 " " $2 " comes from " pk ", which the install script does not bring in"
  }' "$tmp/files" > "$tmp/missing"
status=0
if [ -s "$tmp/missing" ]; then
  cat "$tmp/missing"
  echo "check-deps: $deps must bring in: $(sed -n 's/.* comes from \([^,]*\), which.*/\1/p' "$tmp/missing" | tr ' ' '\n' | sort -u | tr '\n' ' ')"
  status=1
fi

if [ $status -eq 0 ]; then
  echo "check-deps: $(wc -l < "$tmp/headers") headers and $(wc -l < "$tmp/libraries") libraries, all from listed packages"
fi
exit $status

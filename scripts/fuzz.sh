#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
# Builds the libFuzzer targets with clang (NUMBRA_FUZZ=ON: AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz/ (or $NUMBRA_FUZZ_DIR) and runs each target for SECONDS (default 30) on its seed corpus
# tests/fuzz/corpus/TARGET; new inputs go to BUILD/fuzz-corpus/TARGET, the seeds are never changed. A crash stops
# the script with its input saved as BUILD/fuzz-artifacts/TARGET-crash-...; fix it and keep the input in the seed
# corpus. Targets: workbook workbook_xml registry catalogue format typed_edit reference command_line script
# (default all).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
dir=${NUMBRA_FUZZ_DIR:-build-fuzz}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(workbook workbook_xml registry catalogue format typed_edit reference command_line script)
fi
CC=clang CXX=clang++ cmake -S . -B "$dir" -DNUMBRA_FUZZ=ON -DNUMBRA_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j"$(nproc)" --target fuzz_all
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$dir/fuzz-artifacts"
for t in "${targets[@]}"; do
  corpus="$dir/fuzz-corpus/$t"
  mkdir -p "$corpus"
  log="$dir/fuzz-artifacts/$t.log"
  echo "fuzz_$t: $seconds s" >&2
  if ! "$dir/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$dir/fuzz-artifacts/$t-" "$corpus" "tests/fuzz/corpus/$t" \
      >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz_$t failed; the input is in $dir/fuzz-artifacts/" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$log" | sed "s/^/fuzz_$t: /" >&2
done

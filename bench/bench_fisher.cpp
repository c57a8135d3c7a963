// Fisher's exact test of one 2 x 2 table as its counts grow: each cell near 10^3 to 10^6 (and the largest count the
// input takes), a table with a one-tailed p near 0.02 (its tail is walked table by table) and one with no
// association (both tails are walked). Google Benchmark's table gives the time per table; a last line per count
// prints it in milliseconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "procedures/two_by_two.h"

namespace {

using numbra::FisherOneTailed;

// A table of counts about N whose association puts its p near 0.02: A = D = N, B = C = N - 2 sqrt(N).
struct TTable {
  std::int32_t A, B, C, D;
};
TTable AssociatedTable(std::int64_t N) {
  const auto shift = static_cast<std::int64_t>(2 * std::sqrt(static_cast<double>(N)));
  return {static_cast<std::int32_t>(N), static_cast<std::int32_t>(N - shift), static_cast<std::int32_t>(N - shift),
          static_cast<std::int32_t>(N)};
}

void BM_FisherAssociated(benchmark::State& state) {
  const TTable t = AssociatedTable(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(FisherOneTailed(t.A, t.B, t.C, t.D));
}

void BM_FisherNoAssociation(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(FisherOneTailed(n, n, n, n));
}

constexpr std::int64_t kLargestCount = 2147483647;
BENCHMARK(BM_FisherAssociated)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(kLargestCount)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FisherNoAssociation)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(kLargestCount)
    ->Unit(benchmark::kMillisecond);

// One timed call per count, printed after the table: the time per table in milliseconds and the p it gave.
void PrintTimePerTable() {
  std::printf("\ncount per cell   ms per table (associated)   p\n");
  const std::int64_t counts[] = {1000, 10000, 100000, 1000000, kLargestCount};
  for (std::int64_t n : counts) {
    const TTable t = AssociatedTable(n);
    const auto start = std::chrono::steady_clock::now();
    const long double p = FisherOneTailed(t.A, t.B, t.C, t.D);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%14lld   %26.3f   %.10Lg\n", static_cast<long long>(n), took.count(), p);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTimePerTable();
  return 0;
}

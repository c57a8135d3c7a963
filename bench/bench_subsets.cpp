// The best-subsets search of procedure 3006 on 21 predictors and 200 cases: one sweep from each subset's parent
// against inverting the block of every subset anew. After the usual table, one line per size gives both times,
// their ratio and whether both searches chose the same subsets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "procedures/regression_subsets.h"
#include "ratio_reporter.h"

namespace {

using namespace numbra;

constexpr std::int32_t kCases = 200;

// K correlated predictors (each shares a common factor) and a dependent that depends on a few of them.
a2d RandomVariables(std::int32_t K) {
  std::mt19937_64 rng(20261216);
  std::normal_distribution<double> normal(0, 1);
  a2d v(K + 1, a1d(kCases));
  for (std::int32_t t = 0; t < kCases; ++t) {
    const double common = normal(rng);
    double y = 0;
    for (std::int32_t i = 0; i < K; ++i) {
      v[i][t] = 0.5 * common + normal(rng);
      if (i % 4 == 0) y += (1.0 + 0.1 * i) * v[i][t];
    }
    v[K][t] = y + 2 * normal(rng);
  }
  return v;
}

const TSubsetCrossProducts& CrossProducts(std::int32_t K) {
  static std::vector<TSubsetCrossProducts> cache(kBestSubsetMaxPredictors + 1);
  if (cache[K].Dev.empty()) cache[K] = DeviationCrossProducts(RandomVariables(K));
  return cache[K];
}

// The subsets each search chose, by number of predictors.
std::map<std::int32_t, std::vector<a1i>> sweepChoice, refitChoice;

void BM_Sweeps(benchmark::State& state) {
  const auto K = static_cast<std::int32_t>(state.range(0));
  const TSubsetCrossProducts& d = CrossProducts(K);
  for (auto _ : state) {
    sweepChoice[K] = BestSubsetsBySweeps(d, K - 1);
    benchmark::DoNotOptimize(sweepChoice[K].data());
  }
}

void BM_Refits(benchmark::State& state) {
  const auto K = static_cast<std::int32_t>(state.range(0));
  const TSubsetCrossProducts& d = CrossProducts(K);
  for (auto _ : state) {
    refitChoice[K] = BestSubsetsByRefits(d, K - 1);
    benchmark::DoNotOptimize(refitChoice[K].data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::int64_t> sizes = {12, 16, 21};
  for (std::int64_t k : sizes) {
    benchmark::RegisterBenchmark("Sweeps", BM_Sweeps)->Arg(k)->Unit(benchmark::kMillisecond);
    // Inverting every subset of 21 predictors takes tens of seconds: once is enough.
    auto* refits = benchmark::RegisterBenchmark("Refits", BM_Refits)->Arg(k)->Unit(benchmark::kMillisecond);
    if (k > 16) refits->Iterations(1);
  }
  numbra::bench::RatioReporter reporter;
  if (!numbra::bench::RunBenchmarks(argc, argv, reporter)) return 1;
  std::printf("\n");
  for (std::int64_t k : sizes) {
    const auto K = static_cast<std::int32_t>(k);
    const double sweeps = reporter.TimeOf("Sweeps/" + std::to_string(k));
    const double refits = reporter.TimeOf("Refits/" + std::to_string(k));
    if (sweeps <= 0 || refits <= 0) continue;
    std::printf("%2d predictors: sweeps %10.3f ms, refits %10.1f ms, ratio %.5f, %s subsets\n", K, sweeps, refits,
                sweeps / refits, sweepChoice[K] == refitChoice[K] ? "the same" : "DIFFERENT");
  }
  return 0;
}

// Timings of the numerical routines against well-known baselines: the FFT against FFTW, QuickSort against
// std::sort, CalcDescriptiveStats against a plain two-pass loop. After the usual table, one line per pair gives
// the ratio of mean real times (ours / baseline).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#if __has_include(<fftw3.h>)
#include <fftw3.h>
// Defined only when the FFTW header can be included, so BM_FFTW and its registrations are compiled
// in only then.
#define NUMBRA_HAVE_FFTW 1
#endif

#include "numeric/complex_fft.h"
#include "numeric/series_stats.h"
#include "ratio_reporter.h"

namespace {

using namespace numbra;

const std::vector<std::int64_t> kFftSizes = {65536, 59049, 100000, 2042};  // 2^16, 3^10, 10^5, 2 * 1021
constexpr std::size_t kSortSize = 1000000;

// Normal values with mean 50 and spread 10 from a fixed seed, so every run gets the same data. The
// descriptive-statistics benchmark and its two-pass baseline both use seed 4, so they work on the
// same values.
std::vector<double> RandomValues(std::size_t n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> dist(50, 10);
  std::vector<double> v(n);
  for (double& x : v) x = dist(rng);
  return v;
}

void BM_FFT(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  // Seeds 1 and 2 are the same as in BM_FFTW, so both transforms get the same input.
  const std::vector<double> re = RandomValues(n, 1), im = RandomValues(n, 2);
  TComplexArray in(n), out(n);
  for (std::int32_t i = 0; i < n; ++i) in[i] = {re[i], im[i]};
  for (auto _ : state) {
    FFT(in, out, n);
    // Passing out's data to DoNotOptimize keeps the transform from being dropped as unused.
    benchmark::DoNotOptimize(out.data());
  }
}

#ifdef NUMBRA_HAVE_FFTW
void BM_FFTW(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  const std::vector<double> re = RandomValues(n, 1), im = RandomValues(n, 2);
  fftw_complex* in = fftw_alloc_complex(n);
  fftw_complex* out = fftw_alloc_complex(n);
  // The plan is made before the input is filled. FFTW_ESTIMATE does not overwrite the arrays while
  // planning, and only fftw_execute sits inside the timed loop.
  fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
  for (int i = 0; i < n; ++i) {
    in[i][0] = re[i];
    in[i][1] = im[i];
  }
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out);
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
}
#endif

// Sorts a fresh copy of the same 10^6 values each iteration; the copy is not timed.
template <class Sort>
void SortCopies(benchmark::State& state, Sort sort) {
  const std::vector<double> data = RandomValues(kSortSize, 3);
  std::vector<double> work;
  for (auto _ : state) {
    state.PauseTiming();
    work = data;
    state.ResumeTiming();
    sort(work);
    benchmark::DoNotOptimize(work.data());
  }
}

void BM_QuickSort(benchmark::State& state) {
  // QuickSort takes inclusive bounds, so the last index is size - 1.
  SortCopies(state, [](std::vector<double>& w) { QuickSort(w, 0, static_cast<std::int32_t>(w.size()) - 1); });
}

void BM_StdSort(benchmark::State& state) {
  SortCopies(state, [](std::vector<double>& w) { std::sort(w.begin(), w.end()); });
}

void BM_CalcDescriptiveStats(benchmark::State& state) {
  SData s;
  s.Values = RandomValues(kSortSize, 4);
  // The mode is the benchmark argument. main registers modes 0, 1 and 3, and each run's name ends
  // in "/mode".
  const auto mode = static_cast<StatsMode>(state.range(0));
  for (auto _ : state) {
    CalcDescriptiveStats(s, mode, 0.05L);
    benchmark::DoNotOptimize(s.Variance);
  }
}

// The baseline: mean, then the sum of squared deviations, in double.
void BM_TwoPassLoop(benchmark::State& state) {
  const std::vector<double> v = RandomValues(kSortSize, 4);
  for (auto _ : state) {
    double sum = 0;
    for (double x : v) sum += x;
    const double mean = sum / static_cast<double>(v.size());
    double ss = 0;
    for (double x : v) ss += (x - mean) * (x - mean);
    // Divides by n - 1 for the sample variance. The square root is also kept live, so that a
    // standard deviation is paid for as well.
    const double variance = ss / static_cast<double>(v.size() - 1);
    benchmark::DoNotOptimize(variance);
    benchmark::DoNotOptimize(std::sqrt(variance));
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (std::int64_t n : kFftSizes) {
    // Registering with the size as its argument names the run "FFT/<n>", the key PrintRatio looks
    // up below.
    benchmark::RegisterBenchmark("FFT", BM_FFT)->Arg(n)->Unit(benchmark::kMicrosecond);
#ifdef NUMBRA_HAVE_FFTW
    benchmark::RegisterBenchmark("FFTW", BM_FFTW)->Arg(n)->Unit(benchmark::kMicrosecond);
#endif
  }
  benchmark::RegisterBenchmark("QuickSort", BM_QuickSort)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("std::sort", BM_StdSort)->Unit(benchmark::kMillisecond);
  for (int mode : {0, 1, 3})
    benchmark::RegisterBenchmark("CalcDescriptiveStats", BM_CalcDescriptiveStats)->Arg(mode)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TwoPassLoop", BM_TwoPassLoop)->Unit(benchmark::kMillisecond);

  numbra::bench::RatioReporter reporter;
  // When the benchmarks fail, the program exits with 1 before any ratio is printed.
  if (!numbra::bench::RunBenchmarks(argc, argv, reporter)) return 1;
  std::printf("\n");
  for (std::int64_t n : kFftSizes) reporter.PrintRatio("FFT/" + std::to_string(n), "FFTW/" + std::to_string(n));
  reporter.PrintRatio("QuickSort", "std::sort");
  for (int mode : {0, 1, 3})
    reporter.PrintRatio("CalcDescriptiveStats/" + std::to_string(mode), "TwoPassLoop");
  return 0;
}

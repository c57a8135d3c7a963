#pragma once
// Console output as usual, keeping each run's mean real time per iteration so a benchmark program can print the
// ratio of two runs at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace numbra::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  // Run name to its time per iteration.
  const std::map<std::string, double>& Times() const { return times_; }

  // The time of the first run whose name begins with Prefix (a name carries its arguments); 0 when none ran.
  double TimeOf(const std::string& Prefix) const {
    for (const auto& [name, t] : times_)
      if (name.rfind(Prefix, 0) == 0) return t;
    return 0;
  }

  // Prints "ratio <ours> / <base> = x" when both ran.
  void PrintRatio(const std::string& ours, const std::string& base) const {
    const auto a = times_.find(ours), b = times_.find(base);
    if (a == times_.end() || b == times_.end() || b->second <= 0) return;
    std::printf("ratio %-34s / %-24s = %8.2f\n", ours.c_str(), base.c_str(), a->second / b->second);
  }

 private:
  std::map<std::string, double> times_;
};

// Runs the benchmarks the command line selects, reporting through Reporter; false for an unknown argument.
inline bool RunBenchmarks(int& argc, char** argv, RatioReporter& Reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();
  return true;
}

}  // namespace numbra::bench

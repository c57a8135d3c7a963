#pragma once
// Control charts of process data: X-bar (10101), R (10102), S (10103), CUSUM with a V-mask (10104), P (10105),
// C (10106) and U (10107). Each writes a table and one line chart of the plotted statistic with its centre line
// and control limits, drawn by one shared routine. Each runs in three steps: the read step takes the subgroups
// (or the samples) and the options from the run's rows, a compute step returns the chart's record, and the
// writer lays the record out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// The run-handler content of 10101 to 10107, in that order.
const std::vector<const TProcedureSetup*>& ControlChartSetups();

// The control-chart constants D3 and D4 of subgroup sizes 2 .. 25, to three decimals (NaN outside).
double ControlChartD3(std::int32_t SubgroupSize);
double ControlChartD4(std::int32_t SubgroupSize);

// The most subgroups a chart takes: one table row each, within a report sheet.
inline constexpr double kMaxSubgroups = 1000000;
// The largest subgroup size of the P and U charts.
inline constexpr double kMaxSubgroupSize = 100000000;

// --- the subgroup charts (10101 to 10104) ------------------------------------------------------------------

// Measurements grouped by their integer group number, one slot per number present, in ascending order.
struct TSubgroups {
  std::string Name;  // of the measurements
  a1d Measurements;  // every measurement kept, in input order
  a1d GroupNumbers;  // of each slot
  a2d Values;        // the measurements of each slot, in input order
  std::size_t Slots() const { return Values.size(); }
  // The count shared by every slot, or 0 when the counts differ.
  std::size_t CommonCount() const;
};

// The statistics of each subgroup and of all measurements (at least two).
struct TSubgroupStats {
  a1d Means, StdDevs, Ranges;  // a subgroup of one measurement has no standard deviation (NaN)
  Extended GrandMean = 0, Sigma = 0, StdErr = 0;
  // The pooled within-subgroup standard deviation sqrt(sum (n_i - 1) s_i^2 / sum (n_i - 1)) and its degrees of
  // freedom sum (n_i - 1) (0 when no subgroup holds two measurements).
  Extended WithinSigma = 0;
  std::size_t WithinDf = 0;
};
TSubgroupStats ComputeSubgroupStats(const TSubgroups& Groups);

// What every control chart draws: per subgroup or sample its number, the plotted statistic, the centre line and
// the limits (NaN where a limit is not drawn).
struct TChartLines {
  a1d X, Values, Centre, LCL, UCL;
};

// A chart of subgroups: their statistics and the chart's lines. Centre, LCL and UCL are the centre value and
// limits of the summary row of the R chart (mean range), the S chart (mean standard deviation) and the CUSUM
// chart (the mean of the group deviations, and the limits about the grand mean); Target is the CUSUM chart's.
struct TSubgroupChart {
  TSubgroupStats Stats;
  TChartLines Lines;
  Extended Centre = 0, LCL = 0, UCL = 0;
  Extended Target = 0;
};

// X-bar: the means against limits Sigmas within-subgroup standard deviations of a mean of each subgroup's size.
TSubgroupChart ComputeXbarChart(const TSubgroups& Groups, double Sigmas);
// R: the ranges of subgroups of Size measurements against D3 and D4 times the mean range.
TSubgroupChart ComputeRChart(const TSubgroups& Groups, std::size_t Size);
// S: the standard deviations of subgroups of Size measurements against limits Sigmas standard errors of s by c4.
TSubgroupChart ComputeSChart(const TSubgroups& Groups, std::size_t Size, double Sigmas);

// The options of the CUSUM chart.
struct TCusumOptions {
  double K3 = 3;  // limit multiple
  bool AutoTarget = true;
  double Target = 0;
  std::size_t Centre = 0;  // the slot the V-mask is centred on
  double H = 4, K = 0.5;
};
// CUSUM: the cumulative deviations of the subgroup means from the target, with the V-mask's arms as its limits.
TSubgroupChart ComputeCusumChart(const TSubgroups& Groups, std::size_t Size, const TCusumOptions& Options);

// --- the attribute charts (10105 to 10107) -----------------------------------------------------------------

// The samples of the attribute charts: counts, subgroup sizes (none in the C chart) and the number of each.
struct TSamples {
  a1d Counts, Sizes, Numbers;
  std::string Name;  // of the counts
};

// A chart of attribute samples: its lines (the proportions, counts or defects per unit plotted), the counts'
// total (C, U), the average the summary row shows (proportion, count, defects per unit), the proportion the P
// chart's limits are centred on, and the C chart's constant limits.
struct TAttributeChart {
  TChartLines Lines;
  Extended Total = 0, Average = 0, Target = 0;
  Extended LCL = 0, UCL = 0;
};

// P: the proportions nonconforming against limits about Target (0: the average proportion). A proportion above
// 1 throws.
TAttributeChart ComputePChart(const TSamples& Samples, double Sigmas, double Target);
// C: the counts of nonconformities against limits about their mean.
TAttributeChart ComputeCChart(const TSamples& Samples, double Sigmas);
// U: the defects per inspection unit against limits about their average.
TAttributeChart ComputeUChart(const TSamples& Samples, double Sigmas);

// --- the procedures ----------------------------------------------------------------------------------------

void DoCCXbar(const TRunContext& Context);
void DoCCRChart(const TRunContext& Context);
void DoCCSChart(const TRunContext& Context);
void DoCCCUSUMChart(const TRunContext& Context);
void DoCCPChart(const TRunContext& Context);
void DoCCCChart(const TRunContext& Context);
void DoCCUChart(const TRunContext& Context);

}  // namespace numbra

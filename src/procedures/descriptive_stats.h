#pragma once
// Descriptive statistics: procedure 1001 (one block per column) and 1013 (one column split by group labels), the
// content of their run handlers, and the histogram bins behind WriteDSHistogram. Each procedure is a function of
// its run context: it reads the series and the histogram options, computes each series' statistics and writes
// their blocks.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frame/out_buf_sheet.h"
#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "numeric/sdata.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// Positions of the advanced options shared by 1001 and 1013.
inline constexpr std::size_t kDSOptHistogram = 0;  // Boolean, default False
inline constexpr std::size_t kDSOptOverlay = 1;    // Boolean, default False
inline constexpr std::size_t kDSOptIntervals = 2;  // Integer, default 10, valid 3..32000
inline constexpr std::int32_t kDSMinIntervals = 3;
inline constexpr std::int32_t kDSMaxIntervals = 32000;

// The histogram options, shared with the normality tests: whether to draw one, with the normal curve over it, and
// its number of intervals. Nothing after the "qnt.param_err" box when the intervals are not a whole number from
// kDSMinIntervals to kDSMaxIntervals.
struct TDSHistogramOptions {
  bool Plot = false;
  bool Overlay = false;
  std::int32_t Intervals = 10;
};
std::optional<TDSHistogramOptions> ReadDSHistogramOptions(const std::vector<TAdvOptValue>& Options);

// The columns of input row 0 (at least two values), one series each, named by their labels (when the run reads
// labels) with the "Var%d" fallback; false after the read-error box or a refused read.
bool ReadNamedColumns(const TRunContext& Context, ArrayOfSData& Series);
// A reader for RunSeriesReport that hands over series already read.
std::function<bool(ArrayOfSData& Series)> GivenSeries(ArrayOfSData& Series);
// What a report of series writes: the series read, the histogram options and the run's significance level.
using TSeriesReportWriter =
    std::function<void(IOutBufSheet& Out, ArrayOfSData& Series, const TDSHistogramOptions& Histogram, double Alpha)>;
// A report of series with the histogram options (1001, 1013 and the normality tests): Read fills the series
// (false ends the run after its message), the options are read next, then Write runs as the guarded step Where.
void RunSeriesReport(const TRunContext& Context, const std::string& Where,
                     const std::function<bool(ArrayOfSData& Series)>& Read, const TSeriesReportWriter& Write);

void DoDescriptiveStats_Pre1(const TRunContext& Context);  // 1001: one or more columns
void DoDescriptiveStats_Pre2(const TRunContext& Context);  // 1013: one column split by groups
// One statistics block per series of Series (and a histogram on request), with the options and level of the run;
// empties Series when done.
void DoDescriptiveStats(const TRunContext& Context, ArrayOfSData& Series);

// The statistics of one series as its block shows them: every statistic (the confidence limits of the mean at
// level Alpha), the values kept for the histogram, the deviations dropped.
SData ComputeDescriptiveStats(SData Series, double Alpha);
// The block of series Index (counted from 0) under its title, and its histogram when Histogram asks for one.
void WriteDescriptiveStatsBlock(IOutBufSheet& Out, const SData& Stats, std::size_t Index,
                                const TDSHistogramOptions& Histogram);

// The rows, options, texts, help context and procedure of the run handlers of 1001 and 1013.
const TProcedureSetup& DescriptiveStatsSetup1001();
const TProcedureSetup& DescriptiveStatsSetup1013();

// The bins of a descriptive-statistics histogram. Bin j covers [Start + j * Width, Start + (j + 1) * Width); a
// value on an edge counts in the upper bin.
struct TDSHistogramBins {
  Extended Start = 0;
  Extended Width = 0;
  a1d Centres;
  a1d Counts;
  a1d Edges;  // Start + j * Width, j = 0 .. bins
};

// Bins for the series' values with Min, Max and Count already computed: k = min(Count, Intervals) intervals over
// the range, the width rounded up to two significant decimal digits of the half-width. A series whose values are
// all equal (one value included) gets one bin centred on the value.
TDSHistogramBins DSHistogramBins(const SData& Series, std::int32_t Intervals);


// A histogram of the series with an optional normal curve, placed at Place (relative to the current row of Out).
// True when a chart was added; a series without spread gets the "no variance" box instead.
bool WriteDSHistogram(IOutBufSheet& Out, const SData& Series, bool Overlay, TBufRect Place, std::int32_t Intervals);

}  // namespace numbra

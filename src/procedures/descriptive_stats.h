#pragma once
// Descriptive statistics: procedure 1001 (one block per column) and 1013 (one column split by group labels), the
// content of their run handlers, and the histogram bins behind WriteDSHistogram.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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
std::optional<TDSHistogramOptions> ReadDSHistogramOptions();

// The columns of input row 0 (at least two values), one series each, named by SeriesName with the "Var%d"
// fallback; false after the read-error box or a refused read.
bool ReadNamedColumns(ArrayOfSData& Series);
// A reader for RunSeriesReport that hands over series already read.
std::function<bool(ArrayOfSData& Series)> GivenSeries(ArrayOfSData& Series);
// A report of series with the histogram options (1001, 1013 and the normality tests): Read fills the series
// (false ends the run after its message), the options are read next, then Write runs as the guarded step Where.
void RunSeriesReport(const std::string& Where, const std::function<bool(ArrayOfSData& Series)>& Read,
                     const std::function<void(ArrayOfSData& Series, const TDSHistogramOptions& Histogram)>& Write);

// The rows, options, texts, help context and procedure of the run handlers of 1001 and 1013.
const TProcedureSetup& DescriptiveStatsSetup1001();
const TProcedureSetup& DescriptiveStatsSetup1013();
// ApplyProcedureSetup of the above (True: the options were filled).
bool PrepareDescriptiveStats1001();
bool PrepareDescriptiveStats1013();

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

}  // namespace numbra

#pragma once
// Small helpers shared by the time-series, control-chart, box-plot and data-management procedures: the typed
// number of a row, the chosen line of a pick list, the reading of a time series with its gap check, the points
// 1 .. N, a two-pass mean and lag differences. The input rows' references and series names are in input_rows.h;
// real options (AdvOptReal) and the cell that shows a name from the user's data (WriteNameCell) are in
// qnt_methods.h.
#include <cstdint>
#include <string>
#include <vector>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/input_rows.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// The typed number of a row: its Reference read as a number (the locale's conversion). False when it is none.
bool TypedNumber(const TRunContext& Context, std::size_t Row, long double& Value);

// The chosen line of a pick-list option (its ItemIndex); Default when none is set.
std::int32_t AdvOptItemIndex(const std::vector<TAdvOptValue>& Options, std::size_t Index, std::int32_t Default);

// The series of input row Row read as a time series, with the name the reader gives it: its values from the first
// to the last number. A cell without a number between them would set every later value at the wrong time, so
// the run ends with the message "qnt.time.gap", naming the first such cell and their count, and the answer is
// False. Missing cells before the first and after the last value are passed over.
bool ReadTimeSeries(const TRunContext& Context, std::size_t Row, a1d& Values, std::string& Name);

// The gap check of ReadTimeSeries over Values, the series of input row Row read with its missing cells kept:
// True when no cell between its first and last number is missing, else False after the message.
bool SeriesHasNoGap(const TRunContext& Context, std::size_t Row, const a1d& Values);

// X values 1 .. N.
a1d PointNumbers(std::size_t N);

// Mean and sum of squared deviations about it, in two passes (a one-pass sum loses the digits of measurements
// that share their leading digits).
struct TMeanAndSS {
  Extended Mean = 0;
  Extended SS = 0;
};
TMeanAndSS MeanAndSS(const a1d& Values);

// The differences of lag Lag taken Passes times (R's diff(x, lag, differences)): each pass subtracts from every
// value the one Lag before it and drops the first Lag values, so n - Lag * Passes remain (none when that is not
// positive).
a1d LagDifferences(a1d Values, std::size_t Lag, std::size_t Passes);

// The note of a figure (named by its catalogue key, or a name of its own) that lies beyond the double range and
// shows as "#N/A": its text, and that text written as an italic row of its own.
std::string BeyondRangeText(const std::string& Figure);
void WriteBeyondRangeNote(IOutBufSheet& out, const std::string& Figure);

}  // namespace numbra

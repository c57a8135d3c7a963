#pragma once
// Small helpers shared by the time-series, control-chart, box-plot and data-management procedures: the typed
// number of a row, options read as numbers, the points 1 .. N and a two-pass mean. The input rows' references and
// series names are in input_rows.h; the cell that shows a name from the user's data is WriteNameCell of
// qnt_methods.h.
#include <cstdint>
#include <string>

#include "numeric/arrays.h"
#include "procedures/input_rows.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// The typed number of a row: its Reference read as a number (the locale's conversion). False when it is none.
bool TypedNumber(std::size_t Row, long double& Value);

// Option Index as a floating-point number: a number as it is, a text through the locale's conversion. False
// (Text := the value as text, for the "qnt.param_err" box) when it is neither; missing or empty gives Default.
bool AdvOptNumber(std::size_t Index, double Default, double& Value, std::string& Text);

// The chosen line of a pick-list option (its ItemIndex); Default when none is set.
std::int32_t AdvOptItemIndex(std::size_t Index, std::int32_t Default);

// X values 1 .. N.
a1d PointNumbers(std::size_t N);

// Mean and sum of squared deviations about it, in two passes (a one-pass sum loses the digits of measurements
// that share their leading digits).
struct TMeanAndSS {
  Extended Mean = 0;
  Extended SS = 0;
};
TMeanAndSS MeanAndSS(const a1d& Values);

}  // namespace numbra

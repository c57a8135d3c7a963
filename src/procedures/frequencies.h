#pragma once
// Frequency tables and histogram: procedure 1009 in two variants chosen by a question before the dialog opens
// (discrete values compared as labels, or numeric values grouped into intervals) and the histogram 1014, whose
// bins are counted as the spreadsheet's own histogram tool counts them. All three take an optional frequency
// (weight) column and an optional layer column that splits the tables.
#include <cstdint>

#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

const TProcedureSetup& FreqTablesSetupDiscrete();
const TProcedureSetup& FreqTablesSetupContinuous();
const TProcedureSetup& HistogramSetup1014();

// The run handler of 1009: asks whether the data are discrete (Yes) or continuous (No, the Advanced Options
// window then opens at once), then shows the dialog of that variant.
void RunFreqTablesHandler();

// Interval bounds of a continuous table: B[0] = A, B[j] = B[j - 1] + D for j = 1 .. E.
struct TIntervalBounds {
  a1d Bounds;
  bool MinimumAdjusted = false;  // a given minimum above the data minimum was moved down to it
  bool Widened = false;          // intervals were added so that the largest value is counted
};

// The bounds for values from Lo to Hi with the minimum A and width D (NaN when not given) and E intervals.
TIntervalBounds ContinuousBounds(double Lo, double Hi, double A, double D, std::int32_t E);

// The bounds of the histogram without a bin range, from the layer's values sorted ascending; the last bound is
// the largest value + 1000, so the last bin ("More") takes the rest.
a1d HistogramBounds(const a1d& Sorted);

}  // namespace numbra

#pragma once
// Frequency tables and histogram: procedure 1009 in two variants chosen by a question before the dialog opens
// (discrete values compared as labels, or numeric values grouped into intervals) and the histogram 1014, whose
// bins are counted as the spreadsheet's own histogram tool counts them. All three take an optional frequency
// (weight) column and an optional layer column that splits the tables.
#include <cstdint>
#include <string>
#include <vector>

#include "frame/run_context.h"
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

// The cases of a run: the variable columns, the weights and (optionally) the layer of each case. A case missing a
// variable value or its layer is dropped as a whole; a blank or negative weight counts as 0. Where weights must
// be numbers, NonNumericWeight names the cell of the first case's weight that is a text (or a Boolean, an error).
template <class T, class L>
struct TFreqData {
  std::vector<std::vector<T>> Vars;
  a1s Names;
  a1d Weights;
  std::vector<L> Layers;
  bool HasLayer = false;
  std::string NonNumericWeight;
  std::size_t Count() const { return Weights.size(); }
};

struct TContinuousOptions {
  std::int32_t Intervals = 5;
  double Minimum = kNaN;  // NaN: not given
  double Width = kNaN;
};

struct THistogramOptions {
  a1d Bins;  // sorted; empty: bins from the data
  bool Pareto = false;
  bool HideEmpty = true;
};

// One row of a table: its label, the weight counted and the cumulative weight.
struct TFreqRow {
  std::string Label;
  double Count = 0, Cumulative = 0;
};
// The table of one variable in one layer: Total is the layer's weight (0: no rows); Note the widening of a
// continuous table; the histogram's chart columns in the table's order (an empty bin the table hides kept).
struct TFreqTable {
  std::string Name;
  double Total = 0;
  std::vector<TFreqRow> Rows;
  std::string Note;
  a1d ChartCounts;
  a1s ChartLabels;
};
struct TFreqLayer {
  std::string Name;
  std::vector<TFreqTable> Tables;
};
struct TFreqReport {
  std::size_t Cases = 0;
  std::vector<TFreqLayer> Layers;  // in sorted order of the layer values; one, "1", without a layer column
};
enum class TFreqKind { Discrete, Continuous, Histogram };

// The tables of the cases: labels compared by CompareLabels; intervals of the options (a minimum above the data
// shows "qnt.bst.freq.minval_err" once per layer); the histogram's bins.
TFreqReport ComputeDiscreteFrequencies(const TFreqData<std::string, std::string>& D);
TFreqReport ComputeContinuousFrequencies(const TFreqData<double, double>& D, const TContinuousOptions& O);
TFreqReport ComputeHistogram(const TFreqData<double, double>& D, const THistogramOptions& O);

// 1009 (both variants) and 1014 on their run context: the variables of input row 0, the weights and layers of
// the optional rows (1014: the bins in row 1), the tables and the report.
void DoBSTFreqTables_Discr(const TRunContext& Context);
void DoBSTFreqTables_Cont(const TRunContext& Context);
void DoBSTHistogram(const TRunContext& Context);

}  // namespace numbra

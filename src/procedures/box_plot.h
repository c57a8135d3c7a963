#pragma once
// Box plot (procedure 10001): one box-and-whisker figure per variable in one chart, mild and extreme outliers by
// Tukey's fences, and a table of mean, quartiles and median.
#include <vector>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

const TProcedureSetup& BoxPlotSetup10001();

// One box: the quartiles, the whisker ends, the fences and the outliers of a column of at least two values.
struct TBoxFigure {
  Extended Mean = 0, Q1 = 0, Median = 0, Q3 = 0;
  Extended LowerInner = 0, UpperInner = 0, LowerOuter = 0, UpperOuter = 0;
  // The most extreme values within the inner fences (fences included); with an IQR of 0 they are the quartiles.
  double LowerWhisker = 0, UpperWhisker = 0;
  a1d Mild;     // beyond an inner fence, within the outer fences (a value on an outer fence is mild)
  a1d Extreme;  // beyond an outer fence
};
TBoxFigure ComputeBoxFigure(a1d Values);

// The figures of every column read, in order; a column of one value has its figure but no box in the chart.
struct TBoxPlot {
  std::vector<TBoxFigure> Figures;
  std::vector<bool> Drawn;
};
TBoxPlot ComputeBoxPlot(a2d Columns);

// 10001 on its run context: the columns of input row 0, their figures, the chart and the table.
void DoCharts_Box(const TRunContext& Context);

}  // namespace numbra

#pragma once
// Cross tabulation (procedure 1010): the weighted joint counts of two numeric coded variables per layer, with the
// shares of each cell in its row, its column and the layer's total.
#include <string>
#include <vector>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

const TProcedureSetup& CrossTabSetup1010();

// 1010 on its run context: the rows, the tables of every layer, the report.
void DoBSTCrossTab(const TRunContext& Context);

// The table of one layer: the layer's value as text, the sorted distinct codes of the row and column variables,
// and the weighted counts, Counts[row][column], with the row totals in the last column and the column totals in
// the last row.
struct TCrossLayer {
  std::string Name;
  a1d Rows, Cols;
  std::vector<std::vector<Extended>> Counts;
};
// The tables of the cases given as the columns row variable, column variable, weights and layer (cases complete,
// weights not negative), layers in ascending order.
std::vector<TCrossLayer> CrossTables(const a2d& Columns);

}  // namespace numbra

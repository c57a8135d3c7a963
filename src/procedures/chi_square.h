#pragma once
// Chi-square tests of independence: procedures 4002 (row and column labels, one case per pair), 4003 (with a
// frequency per pair) and 4004 (with a proportion per pair and a typed total). All three fill ChiData and hand it
// to ChiSqOutput, which writes the observed and expected frequencies, the three kinds of proportions, the
// contributions and the statistic with its p-value.
#include <cstdint>

#include "numeric/arrays.h"
#include "procedures/compare_labels.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// The working table of the chi-square procedures. Observed and Proportions have a total row and column; the
// grand total sits in their corner.
struct qnt_chi_data {
  std::int32_t RowLo = 0, RowHi = -1, ColLo = 0, ColHi = -1;
  std::int32_t CurRow = 0, CurCol = 0;
  std::int32_t CaseCount = 0;
  std::int32_t RowCount = 0, ColCount = 0;
  double LastCount = 0;
  std::int32_t DF = 0;
  a1s RowLabels;  // Row "label" per row, then "Total"
  a1s ColLabels;  // Column "label" per column, then "Total"
  a2d Observed;
  a2d Proportions;
  a2d Expected;
  a2d Contributions;
  Extended Proportion = 0;
  Extended ChiSquare = 0;
  Extended PValue = 0;
};

// The table of the last run; each run clears it before it counts.
extern qnt_chi_data ChiData;

// Completes ChiData (totals, expected counts, contributions, statistic, proportions) and writes the whole report,
// which the procedure's run then flushes. A table with zero expected counts shows one information box and is
// still reported.
void ChiSqOutput();

const TProcedureSetup& ChiSquareSetup4002();
const TProcedureSetup& ChiSquareSetup4003();
const TProcedureSetup& ChiSquareSetup4004();

}  // namespace numbra

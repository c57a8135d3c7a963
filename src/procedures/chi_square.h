#pragma once
// Chi-square tests of independence: procedures 4002 (row and column labels, one case per pair), 4003 (with a
// frequency per pair) and 4004 (with a proportion per pair and a typed total). All three count a table whose
// report holds the observed and expected frequencies, the three kinds of proportions, the
// contributions and the statistic with its p-value.
#include <cstdint>
#include <string>
#include <vector>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/compare_labels.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// The table of a run. Observed and the shares have a total row and column; the grand total sits in their corner.
struct qnt_chi_data {
  std::int32_t RowLo = 0, RowHi = -1, ColLo = 0, ColHi = -1;
  std::int32_t CurRow = 0, CurCol = 0;
  std::int32_t CaseCount = 0;
  std::int32_t RowCount = 0, ColCount = 0;
  double LastCount = 0;
  std::int32_t DF = 0;
  a1s RowLabels;  // the label of each row as read (the writer adds the headings' texts and "Total")
  a1s ColLabels;  // the label of each column as read
  a2d Observed;
  a2d RowShares, ColShares, TotalShares;  // of the row's, the column's and the grand total
  a2d Expected;
  a2d Contributions;
  Extended Proportion = 0;
  Extended ChiSquare = 0;
  Extended PValue = 0;
  bool ZeroExpected = false;  // a cell expects no count (the writer says so in a box)
};

// One counted pair: its row and column labels as read and what it adds to their cell.
struct TChiCase {
  std::string Row;
  std::string Col;
  double Count = 1;
};

// A fresh Table counted from the pairs; its totals, the grand total too, are left for ComputeChiSquare to sum
// from the counts (4004's typed total only turns the proportions into counts), so the table and its statistic
// are one. False, with Table untouched, when the table would not fit a report.
bool CountChiTable(const std::vector<TChiCase>& Cases, std::int32_t CaseCount, qnt_chi_data& Table);

// Completes a counted table: totals, expected counts, contributions, statistic with its p-value, shares. A table
// with zero expected counts is marked (ZeroExpected) and still reported; nothing is shown here.
qnt_chi_data ComputeChiSquare(qnt_chi_data Counted);

// 4002 to 4004 on their run context: the pairs of the input rows counted, then the table and its report.
void DoNPSChiSq_Pre1(const TRunContext& Context);
void DoNPSChiSq_Pre2(const TRunContext& Context);
void DoNPSChiSq_Pre3(const TRunContext& Context);

const TProcedureSetup& ChiSquareSetup4002();
const TProcedureSetup& ChiSquareSetup4003();
const TProcedureSetup& ChiSquareSetup4004();

}  // namespace numbra

#pragma once
// Data management: stacking columns (20001), unstacking a column by groups (20002), standardizing (20003), and
// random (20101), periodic (20102) and conditional (20103) sampling. Each writes whole columns on a new sheet.
#include <cstdint>
#include <vector>

#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// The run-handler content of 20001, 20002, 20003, 20101, 20102 and 20103, in that order.
const std::vector<const TProcedureSetup*>& DataManagementSetups();

// Standardization methods (lines of "qnt.data.standartize.opts").
enum class TStandardizeMethod : std::int32_t { MeanAndSD = 0, Mean = 1, SD = 2, AandB = 3, Range = 4 };
// One column standardized in place, its missing values (NaN) left as they are and not counted; a column whose
// standard deviation (or range) the method needs is 0, or undefined, becomes NaN throughout.
void StandardizeColumn(a1d& Values, TStandardizeMethod Method, double A, double B);

// The competition ranks of Values (1 for the first in sort order, equal values sharing the lower rank), ascending
// or descending; NaN values get rank 0 and are not counted. O(n log n).
a1d CompetitionRanks(const a1d& Values, bool Descending);

// The selection of condition Cond (0 .. 21) over the condition values C with the options A and B; a missing
// condition value is never selected.
std::vector<bool> SelectByCondition(const a1d& C, std::int32_t Cond, double A, double B);

}  // namespace numbra

#pragma once
// Two-by-two tables (4001): the table with its totals and percentages, the chi-square tests, Fisher's exact test
// and the measures of association of four counts. Column 1 holds A (row 1) and B (row 2), column 2 holds C and D.
#include <array>
#include <cstdint>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// Rows A to D typed (or picked as cells).
const TProcedureSetup& TwoByTwoSetup4001();

// 4001 on its run context: the four counts A to D from input rows 0 to 3 (a typed number, or the first value of
// the picked cells), truncated to integers, then the table and its report. A row without a value, or a count that
// is not a whole number from 0 to 2147483647 once truncated, shows "qnt.data.read_err" and nothing runs.
void DoNPSTables2x2(const TRunContext& Context);

// Every figure of the report. A figure whose denominator is zero (an empty margin, B + C = 0, ...) is NaN.
struct TTwoByTwo {
  Extended R1 = 0, R2 = 0, C1 = 0, C2 = 0, N = 0;
  Extended Chi2 = 0, PChi2 = 0, Yates = 0, PYates = 0;
  Extended MantelHaenszel = 0, PMantelHaenszel = 0, McNemar = 0, PMcNemar = 0;
  Extended Fisher = 0;  // one-tailed, in the direction of the observed association
  Extended PhiSquare = 0, CramerV = 0, Contingency = 0, AdjustedContingency = 0;
  Extended OddsRatio = 0, RelativeRisk = 0, Kappa = 0, YuleQ = 0, ThreatScore = 0, PercentCorrect = 0;
};
TTwoByTwo TwoByTwoTable(std::int32_t A, std::int32_t B, std::int32_t C, std::int32_t D);

// Fisher's exact one-tailed p of the table: the probabilities, under fixed margins, of the observed table and of
// every table further in the direction of its association (A larger when AD > BC, smaller when AD < BC; the
// smaller of the two tails when AD = BC).
Extended FisherOneTailed(std::int32_t A, std::int32_t B, std::int32_t C, std::int32_t D);

}  // namespace numbra

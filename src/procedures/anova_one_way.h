#pragma once
// One-way analysis of variance: 2001 (short form, one group per column), 2002 (full form, one group per column)
// and 2003 (full form, a response column and a factor column), with the content of their run handlers.
#include "numeric/arrays.h"
#include "procedures/anova_common.h"
#include "procedures/qnt_methods.h"

namespace numbra {

const TProcedureSetup& AnovaOneWaySetup2001();
const TProcedureSetup& AnovaOneWaySetup2002();
const TProcedureSetup& AnovaOneWaySetup2003();

// The statistics of the full form, as the report shows them (groups in the order of their code texts).
struct TOneWayResult {
  a1s Codes;
  a1e Counts, Sums, Means, Variances;
  Extended N = 0, GrandMean = 0, TotalVariance = 0;
  Extended SSB = 0, SSW = 0, SST = 0, dfB = 0, dfW = 0, dfT = 0, MSB = 0, MSW = 0;
  Extended F = 0, P = 0, FCrit = 0, OmegaSquared = 0;
};

}  // namespace numbra

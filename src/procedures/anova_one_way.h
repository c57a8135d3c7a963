#pragma once
// One-way analysis of variance: 2001 (short form, one group per column), 2002 (full form, one group per column)
// and 2003 (full form, a response column and a factor column), with the content of their run handlers. Each
// procedure is a function of its run context: it reads the groups, computes its result record and writes it.
#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/anova_common.h"
#include "procedures/qnt_methods.h"

namespace numbra {

const TProcedureSetup& AnovaOneWaySetup2001();
const TProcedureSetup& AnovaOneWaySetup2002();
const TProcedureSetup& AnovaOneWaySetup2003();

void DoANOVAOneWay(const TRunContext& Context);             // 2001
void DoANOVAOneWayFullGr_Pre1(const TRunContext& Context);  // 2002: one group per column
void DoANOVAOneWayFullGr_Pre2(const TRunContext& Context);  // 2003: response and factor columns
// The full form on data at hand: Data[0] the response, Data[1] the factor; GroupNames empty or one per code. The
// report goes to the context's sink at its level; its rows are not read.
void DoANOVAOneWayFullGr(const TRunContext& Context, const a2d& Data, const a1s& Names, a1s GroupNames);

// The short form's analysis of the columns, each column a group.
struct TOneWayShort {
  TGroupMoments M;
  Extended SSB = 0, SSW = 0, SST = 0, dfB = 0, dfW = 0, MSB = 0, MSW = 0;
  Extended F = kNaN, P = kNaN, FCrit = kNaN;  // missing without spread within the groups
};
TOneWayShort ComputeOneWayShort(const a2d& Columns, Extended Alpha);

// The statistics of the full form, as the report shows them (groups in the order of their code texts).
struct TOneWayResult {
  a1s Codes;
  a1e Counts, Sums, Means, Variances;
  Extended N = 0, GrandMean = 0, TotalVariance = 0;
  Extended SSB = 0, SSW = 0, SST = 0, dfB = 0, dfW = 0, dfT = 0, MSB = 0, MSW = 0;
  Extended F = 0, P = 0, FCrit = 0, OmegaSquared = 0;
};
// The full form's analysis of Data[0] by the rounded codes of Data[1], F's critical value at level Alpha.
TOneWayResult ComputeOneWay(const a2d& Data, Extended Alpha);

// The tests that the groups have equal variances: Hartley, Cochran and Bartlett (over the groups of two values or
// more).
struct TVarianceTests {
  bool EqualSizes = true;
  Extended LargestSize = 0;
  Extended Fmax = kNaN, CochranC = kNaN, Bartlett = kNaN, BartlettDF = kNaN, BartlettP = kNaN;
};
TVarianceTests VarianceTests(const TOneWayResult& r);

}  // namespace numbra

#pragma once
// Tests of several samples: independent samples (4007: Kruskal-Wallis and the median test) and related series
// (4009: Kendall's coefficient of concordance with the Friedman chi-square; 4010: Cochran's Q of 0/1 series).
// The run handlers' content and the computations the procedures write into their reports.
#include <cstdint>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

const TProcedureSetup& SeveralIndependentSetup4007();
const TProcedureSetup& SeveralRelatedSetup4009();
const TProcedureSetup& CochranSetup4010();

// The procedures on their run context: each reads the columns of input row 0, computes its record below and
// writes it.
void DoNPSKWANOVA(const TRunContext& Context);         // 4007
void DoNPSKendallConcord(const TRunContext& Context);  // 4009
void DoNPSCochranQ(const TRunContext& Context);        // 4010

// 4007 of k groups of at least one value each.
struct TKruskalWallis {
  std::int32_t N = 0;
  a1i Sizes;                  // n_g
  a1d RankSums;               // R_g; NaN for a group without values (an empty column keeps its place)
  std::int32_t DF = 0;        // the groups with values, less 1
  Extended H = 0, P = 0;      // P of HCorrected; 1 when H is not above 0 (all ranks alike)
  Extended HCorrected = 0;    // H over 1 - T / (N^3 - N); NaN when every value is tied
  Extended Median = 0;        // of the pooled sample
  a1i AtOrBelow;              // c_g: values of group g at or below the median
  Extended MedianChi2 = 0, MedianP = 0;
};
TKruskalWallis KruskalWallis(const a2d& Groups);

// 4009 of an n x k table given as k columns of n values each.
struct TConcordance {
  std::int32_t N = 0, K = 0;
  a1d RankSums;                  // R_j
  Extended W = 0, AverageCorrelation = 0, Chi2 = 0, P = 0;  // NaN when the denominator of W is 0
};
TConcordance KendallConcordance(const a2d& Columns);

// 4010 of k columns of n values 0 or 1.
struct TCochranQ {
  std::int32_t N = 0, K = 0;
  Extended Q = 0, P = 0;  // NaN when every case is all 0s or all 1s
};
TCochranQ CochranQ(const a2d& Columns);

}  // namespace numbra

#pragma once
// Ranking and rank tests of one and two samples: rank and percentile (4011), rank correlations (4005), two
// independent samples (4006: Mann-Whitney, Kolmogorov-Smirnov, Wald-Wolfowitz runs, Rosenbaum) and two related
// samples (4008: Wilcoxon signed ranks and the sign test). The run handlers' content, the procedures as functions
// of their run context, and the computations (no output), whose records the procedures lay out in their reports.
#include <cstdint>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "numeric/sdata.h"
#include "procedures/qnt_methods.h"

namespace numbra {

const TProcedureSetup& RankPercentileSetup4011();
const TProcedureSetup& RankCorrelationSetup4005();
const TProcedureSetup& TwoIndependentSetup4006();
const TProcedureSetup& TwoRelatedSetup4008();

void DoNPSRankRerc(const TRunContext& Context);   // 4011
void DoNPSRankCorr(const TRunContext& Context);   // 4005
void DoMannWhit(const TRunContext& Context);      // 4006
void DoNPSWilc_Sign(const TRunContext& Context);  // 4008

// 4011 for one series: rows in ascending order of value.
struct TRankPercentile {
  a1i Position;   // 1-based input position
  a1d Value;
  a1d Rank;       // ties averaged
  a1d Percentile; // (rank - 1) / (n - 1)
  a1d Descending; // n + 1 - rank
};
// Needs at least two values.
TRankPercentile RankAndPercentile(a1d Values);

// 4005: Spearman with its t test, Kendall's tau-b with its z test, gamma and Pearson's r of two series of equal
// length (at least 2).
struct TRankCorrelations {
  Extended Spearman = 0, SumD2 = 0, T = 0, PT = 0;
  Extended Tau = 0, Z = 0, PZ = 0, Gamma = 0, Pearson = 0;
  std::int64_t Discordant = 0, Concordant = 0;
  a2d Ranks;  // n rows {rank of x, rank of y}
  a1d D;      // rank differences
};
TRankCorrelations RankCorrelations(const a1d& X, const a1d& Y);

// 4006 of two samples of at least two values each.
struct TTwoIndependent {
  std::int32_t N1 = 0, N2 = 0;
  Extended W1 = 0, W2 = 0;        // rank sums
  Extended ULarger = 0, U = 0;    // the larger and the smaller of U1 and U2
  Extended E1 = 0, E2 = 0;        // expected rank sums
  Extended SdW = 0;               // tie-corrected standard deviation of the rank sum
  Extended TieTerm = 0;           // sum of t^3 - t over the tie runs of the pooled sample
  Extended Z = 0, P = 0;          // normal approximation of U (no tie correction)
  Extended D = 0, PD = 0;         // Kolmogorov-Smirnov
  std::int32_t Runs = 0;          // Wald-Wolfowitz: the most runs any order of the tied values gives
  bool RunsTies = false;          // values tied across the two samples
  Extended RunsZ = 0, RunsP = 0;  // z with its sign, p of the lower tail (too few runs)
  std::int32_t Q = 0;             // Rosenbaum
  Extended QCritical = 0;         // at the level Alpha
  double Alpha = 0;
};
// Alpha: the significance level of Rosenbaum's critical value, as a fraction.
TTwoIndependent TwoIndependentTests(const a1d& X, const a1d& Y, double Alpha);

// The number of runs of the two samples in the pooled ascending values Pooled (Index[i] < N1: value i belongs to
// the first sample) when the values tied across the samples are ordered for the largest count (the conservative
// count of the runs test); TiesAcross tells whether such ties were present.
std::int32_t MostRuns(const a1d& Pooled, const a1i& Index, std::size_t N1, bool& TiesAcross);

// The Kolmogorov-Smirnov distance max |F1(x) - F2(x)|, the empirical distribution functions compared at every
// distinct value after all values equal to it are counted.
Extended KolmogorovSmirnovD(a1d X, a1d Y);

// 4008 of pairs (x, y) without missing values.
struct TTwoRelated {
  std::int32_t N = 0;         // pairs
  Extended T = 0, Z = 0, P = 0;
  std::int32_t NSign = 0;     // pairs with a non-zero difference
  Extended SignZ = 0, SignP = 0;
};
TTwoRelated TwoRelatedTests(const a1d& X, const a1d& Y);

}  // namespace numbra

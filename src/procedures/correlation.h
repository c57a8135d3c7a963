#pragma once
// Correlation, covariance and normality tests: the Pearson matrix with a t test per pair and the pairs ordered by
// strength (1005), the Fechner sign-agreement matrix (1006), the covariance matrix with divisor n (1007), and the
// Kolmogorov-Smirnov (Lilliefors), Shapiro-Wilk and D'Agostino tests of each column (1008). Each procedure is a
// function of its run context: it reads the columns, computes its result record and writes it.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "frame/out_buf_sheet.h"
#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "numeric/sdata.h"
#include "procedures/descriptive_stats.h"
#include "procedures/qnt_methods.h"

namespace numbra {

const TProcedureSetup& CorrelationSetup1005();
const TProcedureSetup& FechnerSetup1006();
const TProcedureSetup& CovarianceSetup1007();
const TProcedureSetup& NormalitySetup1008();

void DoBSTCorrelation(const TRunContext& Context);      // 1005: Pearson matrix with tests
void DoBSTFechner(const TRunContext& Context);          // 1006: sign agreement
void DoBSTCovariance(const TRunContext& Context);       // 1007: covariance matrix, divisor n
void DoNormalityTests_Pre(const TRunContext& Context);  // 1008: reads the columns
// The normality tests of each series of Series, with the options and level of the run; empties Series when done.
void DoNormalityTests(const TRunContext& Context, ArrayOfSData& Series);

// The paired columns of 1005 to 1007 as read: only the observations present in every column, each column named.
struct TPairedColumns {
  a2d Data;
  a1s Names;
};

// One pair of columns of the Pearson matrix: r, the variance of r, t = r sqrt((n - 2) / (1 - r^2)) and its
// two-sided p. t and p are NaN where r is undefined (a constant column) or of size 1.
struct TCorrelationCell {
  Extended R = 0, Variance = 0, T = kNaN, P = kNaN;
};

// 1005: the Pearson matrix of the paired columns (Cells[j][i] for i < j, 1 on the diagonal), the critical t at
// the level (NaN for fewer than 3 observations) and the pairs with a defined r, the strongest first.
struct TCorrelation {
  std::int32_t N = 0;
  a1s Names;
  Extended TCritical = kNaN;
  std::vector<std::vector<TCorrelationCell>> Cells;
  std::vector<std::pair<std::int32_t, std::int32_t>> Strongest;  // (j, i), i < j
};
TCorrelation ComputeCorrelation(TPairedColumns Columns, double Alpha);

// 1006 and 1007: a k x k matrix of the paired columns, filled on and below the diagonal.
struct TLowerTriangle {
  a1s Names;
  std::vector<std::vector<Extended>> Matrix;
};
// The sign agreement of each pair about their means, 2 (agreements / n) - 1; NaN with a constant column.
TLowerTriangle ComputeFechner(TPairedColumns Columns);
// The covariances with divisor n (a constant column's variance is 0).
TLowerTriangle ComputeCovariance(TPairedColumns Columns);

// The Lilliefors statistic of the values sorted ascending: the largest distance, above or below, between the
// empirical distribution and the normal one with the sample's mean and standard deviation (divisor n - 1). NaN
// for fewer than 2 values or no spread.
Extended LillieforsD(const a1d& Sorted);
// Its p-value by the approximation of Dallal and Wilkinson, for n > 4 (else NaN).
Extended LillieforsP(Extended D, std::int32_t N);

// The fewest values D'Agostino's kurtosis test takes, as the published test does.
inline constexpr std::int32_t kDAgostinoKurtosisMinCount = 5;

// D'Agostino's skewness and kurtosis statistics from the sample size and the central moments (divisor n);
// NaN where the transformation is undefined (fewer than 3 or 5 values, a non-positive cube-root base).
Extended DAgostinoSkewnessZ(std::int32_t N, Extended M2, Extended M3);
Extended DAgostinoKurtosisZ(std::int32_t N, Extended M2, Extended M4);

// Why a test of normality was not computed, shown in place of its verdict.
enum class TNotComputed { No, TooFew, NoSpread, Failed };

// One test of normality: its statistic and p-value, or why it has none.
struct TNormalityTest {
  Extended Statistic = kNaN, P = kNaN;
  TNotComputed Why = TNotComputed::No;
};

// 1008 for one series: its statistics (the confidence limits at level Alpha; the values kept for the
// histogram), the five tests, and the answer of the Shapiro-Wilk routine, logged when it reports a fault.
struct TNormality {
  SData Series;
  TNormalityTest Lilliefors, ShapiroWilk, Skewness, Kurtosis, Omnibus;
  std::int32_t SwilkCode = 0;  // kSwilkOk
};
TNormality ComputeNormality(SData Series, double Alpha);

}  // namespace numbra

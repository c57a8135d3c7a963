#pragma once
// Autocorrelation (procedure 5001): the autocorrelation function with limits of z standard errors, the partial
// autocorrelations of the Yule-Walker equations, their standard errors and the Box-Ljung statistic, with up to
// three charts.
#include <cstdint>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// Positions of the advanced options of 5001.
inline constexpr std::size_t kACFOptPlotACF = 0;     // Boolean, True
inline constexpr std::size_t kACFOptPlotPACF = 1;    // Boolean, True
inline constexpr std::size_t kACFOptRemoveMean = 2;  // Boolean, False
inline constexpr std::size_t kACFOptDifference = 3;  // Boolean, False
inline constexpr std::size_t kACFOptDiffLag = 4;     // Integer, 1
inline constexpr std::size_t kACFOptDiffPasses = 5;  // Integer, 1
inline constexpr std::size_t kACFOptWhiteNoise = 6;  // Boolean, False

const TProcedureSetup& AutocorrelationSetup5001();

// The partial autocorrelations phi_kk, k = 1 .. R.size() - 1, of the autocorrelations R (R[0] = 1): each solves
// the Yule-Walker system of order k (by the Durbin-Levinson recursion, which needs no (L+1) x (L+1) matrix). A
// system that is singular, and every larger one, gives NaN; FirstSingular is then its order (0 when none is).
a1d PartialAutocorrelations(const a1d& R, std::int32_t& FirstSingular);

// The options of 5001 as the user chose them.
struct TACFOptions {
  bool PlotACF = true;
  bool PlotPACF = true;
  bool RemoveMean = false;
  bool Difference = false;
  std::int32_t DiffLag = 1;
  std::int32_t DiffPasses = 1;
  bool WhiteNoise = false;
};

// What the prepared series allows: the correlations, or too few values (fewer than four after differencing
// leave no lag), or no variance to scale by (a constant series).
enum class TACFOutcome { Correlated, TooFewValues, NoVariance };

// The figures of one run of 5001. Original is the series as read, X the series correlated
// (its differences when asked), Mean its mean and Variance its variance about the centre of the products. The
// columns hold lags 1 .. L: the autocorrelations R with the band -+ z SE about 0 (LCL, UCL; Limit = z SE, the chart's lines),
// the partial autocorrelations (PartialLimit = z / sqrt(n) either side) and the Box-Ljung Q. FirstSingular is
// the order of the first singular Yule-Walker system (0 when none is).
struct TAutocorrelation {
  TACFOutcome Outcome = TACFOutcome::Correlated;
  a1d Original, X;
  Extended Mean = 0, Variance = 0;
  Extended PartialSE = 0;  // sqrt(1 / n), the standard error of a partial autocorrelation
  a1d R, LCL, UCL, SE, Partial, Q, Limit;
  double PartialLimit = 0;
  std::int32_t FirstSingular = 0;

  std::int32_t Lags() const { return static_cast<std::int32_t>(R.size()); }
};

// The figures of Series under Options at Lags lags, limited to 1 .. n div 2 and, for n > 3, to n - 3 (n the
// length of X), with the limits at the significance level Alpha (a fraction). No output.
TAutocorrelation ComputeACF(a1d Series, long double Lags, const TACFOptions& Options, double Alpha);

// 5001 on its run context: the series of input row 0, the lag count of row 1 (typed or picked), the options, the
// figures and the report.
void DoACF(const TRunContext& Context);

}  // namespace numbra

#pragma once
// Probit analysis, procedure 6001: the content of its run handler, the probit line fitted by maximum likelihood on
// log10 dose (Finney's method) and by weighted least squares on the dose, the lethal-dose levels with their
// limits, and the cumulation coefficient of a second data set.
#include <cstdint>
#include <exception>
#include <vector>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// Positions of the advanced options.
inline constexpr std::size_t kProbitOptPlotProbit = 0;  // Boolean, default False
inline constexpr std::size_t kProbitOptCorrection = 1;  // pick list "25%/N", "49%/N", default item 1

// At most this many maximum-likelihood passes.
inline constexpr int kProbitMaxPasses = 50;

// The rows (three required, then the same three optional with " #N"), options, texts, help context and
// procedure of the run handler of 6001.
const TProcedureSetup& ProbitSetup();

// The probit of a proportion 0 < p < 1: NormalQuantileAS26_2_23(p) + 5, so 5 at p = 0.5.
Extended ProbitOf(Extended p);
// The tabled least-squares weight of a probit: interpolated for 3 <= y < 6.9, else 1.
Extended ProbitWeight(Extended y);

// One data set and its fit.
struct recProbit {
  a1d Dose;  // ascending, distinct, positive
  a1d X;     // log10 dose (Finney) or the dose (least squares)
  a1d P;     // observed proportion, corrected at 0 % and 100 %
  a1d Y;     // empirical probit; after the Finney fit the last working probit
  a1d W;     // weights
  std::vector<std::int32_t> Effect;
  std::vector<std::int32_t> GroupSize;
  Extended SlopeB = 0, InterceptA = 0, SlopeSE = 0;
  Extended SumW = 0, MeanX = 0;  // the sum of the weights and the weighted mean of X of the fitted line
  Extended G = 0, TValue = 0, Heterogeneity = 1, Sxx = 0, LogLD50SE = 0;
  Extended X10 = 0, LD10 = 0, X50 = 0, LD50 = 0, X16 = 0, LD16 = 0, X84 = 0, LD84 = 0, X90 = 0, LD90 = 0;
  Extended LD50Lower = 0, LD50Upper = 0, LD50SE = 0, TCrit = 0, LD100 = 0;
  // Least squares: no empirical probit lies between 3.5 and 6.5, so LD50 has no standard error and no limits.
  bool NoCentralProbits = false;
  std::int32_t DoseCount = 0;
  std::int32_t Passes = 0;  // maximum-likelihood passes made
  bool Converged = true;    // False when the passes reached kProbitMaxPasses
};

// Builds a data set from doses, effects and group sizes (matched position by position; a position missing in any
// of them is dropped): counts truncated, sorted by dose, zero doses dropped, equal doses merged. Raises
// std::runtime_error with the procedure's data messages.
recProbit MakeProbitData(const a1d& Doses, const a1d& Effects, const a1d& GroupSizes);

// Fits the data set: Lognormal by maximum likelihood on log10 dose with the correction c (25 or 49) of the
// proportions at 0 % and 100 %, at most MaxPasses passes, else by least squares on the dose with the tabled
// weights and c = 25. The limits of LD50 are those of the significance level Alpha.
void FitProbit(recProbit& Rec, bool Lognormal, std::int32_t Correction, double Alpha = 0.05,
               int MaxPasses = kProbitMaxPasses);

// The delta method's standard error of a log dose D away from the weighted mean log dose of a fitted record:
// sqrt((D^2 / Sxx + 1 / Sum W) h) / |b|, whatever the level.
Extended DeltaLogSE(const recProbit& Rec, Extended D);

// S of a fitted record: (LD84 / LD50 + LD50 / LD16) / 2; NaN unless the three doses are positive.
Extended ProbitSpread(const recProbit& Rec);
// LD50(first) S1 / (LD50(cumulative) Sn); NaN when a dose it takes is not positive.
Extended CumulationCoefficient(const recProbit& First, const recProbit& Cumulative);

// The Pearson chi-square of the Finney fit and its terms: (r - nP)^2 / (nP Q) per dose, P the fitted
// proportion and Q its upper tail, both taken directly; NaN where nP Q is not above 0.
struct TProbitFitRow {
  Extended Fitted, Expected, Term;
};
std::vector<TProbitFitRow> ProbitGoodnessOfFit(const recProbit& Rec);

// The cumulative set of rows 4 to 6 as read: not given, read, or refused by its reading (dropped after the first
// fit, with the information box).
enum class TCumulativeRead { Absent, Read, Refused };

// What a run reads: the first data set, the cumulative set, and the options.
struct TProbitInput {
  recProbit First, Cumulative;
  TCumulativeRead CumulativeRead = TCumulativeRead::Absent;
  bool PlotProbit = false;
  std::int32_t Correction = 49;  // of the proportions at 0 % and 100 %, 25 or 49
};

// The fits of one method: the first set, the cumulative set when fitted, and their cumulation coefficient.
struct TProbitFits {
  recProbit First, Cumulative;
  Extended Coefficient = 0;
};

// Everything the report of 6001 shows: the maximum-likelihood fits, and the least-squares fits refitted from
// them, or the fault that refit raised (raised again once the maximum-likelihood half is written).
struct TProbitAnalysis {
  bool Fitted = false;             // False: the data give no dose-response line, and nothing else is fitted
  bool HasCumulative = false;      // the cumulative set read and fitted
  bool CumulativeDropped = false;  // a cumulative set given that could not be read or fitted
  TProbitFits Finney, LeastSquares;
  std::exception_ptr LeastSquaresFault;
};
// The fits of a run's data at the significance level Alpha.
TProbitAnalysis ComputeProbitAnalysis(const TProbitInput& In, double Alpha);

// 6001 on its run context: the first set from input rows 0 to 2, the cumulative set from rows 3 to 5 when its
// effects are given, the fits and the report.
void DoProbitAnalysis(const TRunContext& Context);

}  // namespace numbra

#include "procedures/probit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>

#include "frame/catalogue.h"
#include "frame/shared_types.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/chi_square.h"
#include "numeric/distributions.h"
#include "numeric/float_faults.h"
#include "numeric/least_squares.h"
#include "numeric/normal.h"
#include "numeric/t_distribution.h"
#include "platform/format.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"
#include "procedures/safe_stats.h"

namespace numbra {

namespace {

constexpr const char* kWhere = "qnt::DoProbitAnalysis()";
constexpr Extended kInvSqrt2Pi = 0.39894228040143267795L;

// Least-squares weights (tenths) of the probits 3.0, 3.1, ..., 6.9.
constexpr std::array<std::uint8_t, 40> kProbitWeightTable = {10, 12, 14, 16, 18, 20, 23, 26, 29, 32, 35, 37, 39, 41,
                                                             43, 45, 46, 47, 48, 49, 50, 49, 48, 47, 46, 45, 43, 41,
                                                             39, 37, 35, 32, 29, 26, 23, 20, 18, 16, 14, 12};
constexpr std::array<std::int32_t, 17> kLDPercentLevels = {1, 5, 10, 16, 20, 25, 30, 40, 50,
                                                           60, 70, 75, 80, 84, 90, 95, 99};

// A count as an integer: its value truncated; False for a value no 32-bit integer holds.
bool TruncCount(double v, std::int32_t& Count) {
  if (!(std::fabs(v) < 2147483648.0)) return false;
  Count = static_cast<std::int32_t>(std::trunc(v));
  return true;
}

}  // namespace

// --- routines ---------------------------------------------------------------------------------------------

Extended ProbitOf(Extended p) { return NormalQuantileAS26_2_23(p) + 5; }

Extended ProbitWeight(Extended y) {
  if (!(y >= 3 && y < 6.9L)) return 1;
  // The entry and the one after it; a probit within rounding of 6.9 keeps to the last pair of the table.
  const Extended tenY = 10 * y;
  const auto i = std::min<std::size_t>(static_cast<std::size_t>(tenY) - 30, kProbitWeightTable.size() - 2);
  const Extended e = kProbitWeightTable[i], next = kProbitWeightTable[i + 1];
  const Extended frac = std::clamp<Extended>(tenY - 30 - static_cast<Extended>(i), 0, 1);
  return e / 10 + frac * (next - e) / 10;
}

namespace {

// The multiplier of the Finney limits at the significance level Alpha: the normal quantile for a homogeneous
// fit (Df < 0), Student's t on Df degrees of freedom for a heterogeneous one. At 5 % the tabled 1.96 and
// TQuantile975Table, at any other level the quantiles of the two distributions at 1 - alpha/2.
Extended FinneyLimitsT(std::int32_t Df, double Alpha) {
  const Extended alpha = Alpha;
  const bool tabled = alpha == 0.05;
  if (Df < 0) return tabled ? 1.96L : NormalQuantileOdehEvans(1 - alpha / 2);
  return tabled ? TQuantile975Table(Df) : TQuantile(1 - alpha / 2, TDf(Df));
}

}  // namespace

// --- data --------------------------------------------------------------------------------------------------

recProbit MakeProbitData(const a1d& Doses, const a1d& Effects, const a1d& GroupSizes) {
  const std::size_t n = std::min({Doses.size(), Effects.size(), GroupSizes.size()});
  a1d dose;
  std::vector<std::int32_t> effect, other;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(Doses[i]) || std::isnan(Effects[i]) || std::isnan(GroupSizes[i])) continue;
    std::int32_t e = 0, g = 0;
    const bool counts = TruncCount(Effects[i], e) && TruncCount(GroupSizes[i], g);
    dose.push_back(Doses[i]);
    effect.push_back(counts ? e : -1);
    other.push_back(counts ? g - e : -1);
  }
  if (dose.size() < 2) throw std::runtime_error("Probit Error : Series.Length < 1");
  for (std::size_t i = 0; i < dose.size(); ++i) {
    if (dose[i] >= 0 && other[i] >= 0 && effect[i] >= 0 && static_cast<std::int64_t>(effect[i]) + other[i] >= 1)
      continue;
    throw std::runtime_error(platform::Format("Probit Error : Incorrect Data\rItem %d: Dose=%f, R=%d",
                                              static_cast<int>(i), dose[i], static_cast<int>(effect[i])));
  }
  recProbit rec;
  rec.Dose = dose;
  rec.Effect = effect;
  rec.GroupSize.resize(dose.size());
  for (std::size_t i = 0; i < dose.size(); ++i) rec.GroupSize[i] = effect[i] + other[i];

  // Doses ascending; equal doses by their response ratio.
  SortIndexRange(
      [&rec](int I, int J) {
        if (rec.Dose[I] != rec.Dose[J]) return rec.Dose[I] < rec.Dose[J] ? -1 : 1;
        const Extended ri = static_cast<Extended>(rec.Effect[I]) / rec.GroupSize[I];
        const Extended rj = static_cast<Extended>(rec.Effect[J]) / rec.GroupSize[J];
        return ri < rj ? -1 : ri > rj ? 1 : 0;
      },
      [&rec](int I, int J) {
        std::swap(rec.Dose[I], rec.Dose[J]);
        std::swap(rec.Effect[I], rec.Effect[J]);
        std::swap(rec.GroupSize[I], rec.GroupSize[J]);
      },
      0, static_cast<int>(rec.Dose.size()) - 1);

  // Zero doses have no logarithm: they are dropped. Equal doses make one level with the summed counts.
  recProbit merged;
  for (std::size_t i = 0; i < rec.Dose.size(); ++i) {
    if (rec.Dose[i] == 0) continue;
    if (!merged.Dose.empty() && merged.Dose.back() == rec.Dose[i]) {
      merged.Effect.back() += rec.Effect[i];
      merged.GroupSize.back() += rec.GroupSize[i];
      continue;
    }
    merged.Dose.push_back(rec.Dose[i]);
    merged.Effect.push_back(rec.Effect[i]);
    merged.GroupSize.push_back(rec.GroupSize[i]);
  }
  merged.DoseCount = static_cast<std::int32_t>(merged.Dose.size());
  if (merged.DoseCount < 2) throw std::runtime_error("Probit Error : Series.Length < 2");
  return merged;
}

// --- fit ---------------------------------------------------------------------------------------------------

namespace {

// E ln P, with 0 ln 0 taken as 0 (no case of that kind, whatever its probability).
Extended CountTimesLog10(Extended E, Extended P) { return E == 0 ? 0 : E * std::log10(P); }

// What one dose level adds to a pass of the maximum-likelihood fit at the linear predictor Z (probit - 5).
struct TWorkingProbit {
  Extended LogLik, Weight, Probit;
};
// Both tails are taken directly, so a level far in a tail keeps its weight phi^2 g / (P Q) (no 1 - P that rounds
// to 0); a density that underflows even in extended precision gives the level no weight.
TWorkingProbit WorkingProbit(Extended Z, Extended E, Extended G) {
  const Extended pf = NormalProbability(Z, TTail::Lower), qf = NormalProbability(Z, TTail::Upper);
  const Extended phi = kInvSqrt2Pi * std::exp(-Z * Z / 2);
  const Extended logLik = CountTimesLog10(E, pf) + CountTimesLog10(G - E, qf);
  if (phi == 0) return {logLik, 0, Z + 5};
  return {logLik, phi * phi * G / (pf * qf), (E / G - pf) / phi + Z + 5};
}

// The weighted line Y = a + b X of one pass (W empty: unweighted), by the library's least-squares solver: it
// centres X and Y on their weighted means, so an offset of either moves the intercept alone (X far from 0 beside
// their spread are kept). Doses whose X are equal to their rounding give no line: a math error, which ends the fit
// as a likelihood that cannot be computed.
TLeastSquaresFit FitLine(const a1d& X, const a1d& Y, const a1d& W) {
  TLeastSquaresFit fit = SolveLeastSquares(a2d{X}, Y, W, true, TConstantTest::Keep);
  if (fit.Failure != TFitFailure::None) throw EMathError("Probit Error : the doses cannot be told apart");
  return fit;
}

// Maximum likelihood from the unweighted line of the empirical probits; Line is the weighted line of the last
// pass.
void FitMaximumLikelihood(recProbit& Rec, TLeastSquaresFit& Line, int MaxPasses) {
  const std::size_t n = Rec.Dose.size();
  const TLeastSquaresFit start = FitLine(Rec.X, Rec.Y, {});
  Extended b = start.Coef[0], a = start.Coef[1];
  Extended previous = 0;
  Rec.Passes = 0;
  Rec.Converged = false;
  while (!Rec.Converged && Rec.Passes < MaxPasses) {
    ++Rec.Passes;
    Extended logLik = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Extended z = a + b * Rec.X[i] - 5;
      const TWorkingProbit w = WorkingProbit(z, Rec.Effect[i], Rec.GroupSize[i]);
      logLik += w.LogLik;
      Rec.W[i] = static_cast<double>(w.Weight);
      Rec.Y[i] = static_cast<double>(w.Probit);
    }
    // A likelihood that cannot be computed ends the fit here with the math error, not after the last pass.
    CheckFloatFaults();
    Line = FitLine(Rec.X, Rec.Y, Rec.W);
    b = Line.Coef[0];
    a = Line.Coef[1];
    Rec.Converged = std::fabs(logLik - previous) < 0.001L;
    previous = logLik;
  }
  Rec.SlopeB = b;
  Rec.InterceptA = a;
}

// The line of the empirical probits with the tabled weights.
void FitLeastSquares(recProbit& Rec, TLeastSquaresFit& Line) {
  for (std::size_t i = 0; i < Rec.Dose.size(); ++i) Rec.W[i] = static_cast<double>(ProbitWeight(Rec.Y[i]));
  Line = FitLine(Rec.X, Rec.Y, Rec.W);
  Rec.SlopeB = Line.Coef[0];
  Rec.InterceptA = Line.Coef[1];
  Rec.Passes = 0;
  Rec.Converged = true;
}

}  // namespace

Extended DeltaLogSE(const recProbit& Rec, Extended D) {
  return std::sqrt((D * D / Rec.Sxx + 1 / Rec.SumW) * Rec.Heterogeneity) / std::fabs(Rec.SlopeB);
}

void FitProbit(recProbit& Rec, bool Lognormal, std::int32_t Correction, double Alpha, int MaxPasses) {
  const std::size_t n = Rec.Dose.size();
  const std::int32_t dc = Rec.DoseCount = static_cast<std::int32_t>(n);
  const Extended c = (Lognormal ? Correction : 25) / 100.0L;
  Rec.X.resize(n);
  Rec.P.resize(n);
  Rec.Y.resize(n);
  Rec.W.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    Rec.X[i] = Lognormal ? std::log10(Rec.Dose[i]) : Rec.Dose[i];
    const Extended g = Rec.GroupSize[i];
    Extended p = Rec.Effect[i] / g;
    if (Rec.Effect[i] == 0) p = c / g;
    if (Rec.Effect[i] == Rec.GroupSize[i]) p = 1 - c / g;
    Rec.P[i] = static_cast<double>(p);
    Rec.Y[i] = static_cast<double>(ProbitOf(p));
  }

  TLeastSquaresFit line;
  if (Lognormal)
    FitMaximumLikelihood(Rec, line, MaxPasses);
  else
    FitLeastSquares(Rec, line);
  const Extended b = Rec.SlopeB, a = Rec.InterceptA;
  Rec.SumW = line.TotalWeight;
  Rec.MeanX = line.Means[0];
  Rec.Sxx = 1 / line.CovFactor[0];  // the slope's covariance factor is 1 / Sxx

  // Heterogeneity: the residual chi-square about the line against its tabled 0.95 quantile.
  const Extended chi = line.ResidualSS;
  if (chi < ChiSquareQuantile95Table(dc - 2)) {
    Rec.Heterogeneity = 1;
    Rec.TValue = FinneyLimitsT(-1, Alpha);
  } else {
    Rec.Heterogeneity = dc < 3 ? kNaN : chi / (dc - 2);
    Rec.TValue = dc < 4 ? kNaN : FinneyLimitsT(dc - 2, Alpha);
  }
  Rec.SlopeSE = std::isnan(Rec.Heterogeneity) ? kNaN : std::sqrt(std::fabs(Rec.Heterogeneity / Rec.Sxx));
  Rec.X10 = (ProbitOf(0.1L) - a) / b;
  Rec.X16 = (4 - a) / b;
  Rec.X50 = (5 - a) / b;
  Rec.X84 = (6 - a) / b;
  Rec.X90 = (ProbitOf(0.9L) - a) / b;

  std::int64_t nPrime = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (Rec.Y[i] > 3.5 && Rec.Y[i] < 6.5) nPrime += Rec.GroupSize[i];

  if (Lognormal) {
    if (std::isnan(Rec.Heterogeneity) || std::isnan(Rec.TValue)) {
      Rec.G = Rec.LogLD50SE = Rec.LD50Lower = Rec.LD50Upper = kNaN;
    } else {
      // Standard errors and Fieller's limits take |b|, so a response that falls with the dose has positive
      // errors and its lower limit below the upper. With g >= 1 the slope is not significant and Fieller's
      // interval does not exist: the error is the delta method's and the limits are undefined.
      // The standard error is the delta method's, which does not depend on the level; g, which does, enters
      // only Fieller's limits.
      const Extended h = Rec.Heterogeneity, t = Rec.TValue, xbar = Rec.MeanX;
      const Extended d = Rec.X50 - xbar;
      Rec.G = h * t * t / (b * b * Rec.Sxx);
      Rec.LogLD50SE = DeltaLogSE(Rec, d);
      if (Rec.G >= 1) {
        Rec.LD50Lower = Rec.LD50Upper = kNaN;
      } else {
        const Extended fieller =
            std::sqrt((d * d / Rec.Sxx + (1 - Rec.G) / Rec.SumW) * h) / ((1 - Rec.G) * std::fabs(b));
        const Extended f = Rec.G / (1 - Rec.G) * d + Rec.X50;
        Rec.LD50Lower = std::pow(10.0L, f - fieller * t);
        Rec.LD50Upper = std::pow(10.0L, f + fieller * t);
      }
    }
    Rec.LD10 = std::pow(10.0L, Rec.X10);
    Rec.LD16 = std::pow(10.0L, Rec.X16);
    Rec.LD50 = std::pow(10.0L, Rec.X50);
    Rec.LD84 = std::pow(10.0L, Rec.X84);
    Rec.LD90 = std::pow(10.0L, Rec.X90);
    Rec.LD50SE = (std::pow(10.0L, Rec.X50 + Rec.LogLD50SE) - std::pow(10.0L, Rec.X50 - Rec.LogLD50SE)) / 2;
  } else {
    Rec.G = 0;
    Rec.LD10 = Rec.X10;
    Rec.LD16 = Rec.X16;
    Rec.LD50 = Rec.X50;
    Rec.LD84 = Rec.X84;
    Rec.LD90 = Rec.X90;
    // The error of LD50 counts the cases at probits 3.5 to 6.5; without any it cannot be estimated.
    Rec.NoCentralProbits = nPrime < 1;
    Rec.TCrit = Rec.NoCentralProbits ? kNaN : TCritical(TDf(static_cast<std::int32_t>(nPrime - 1)), Alpha);
    Rec.LD50SE = Rec.NoCentralProbits ? kNaN : std::fabs(Rec.LD84 - Rec.LD16) / std::sqrt(2.0L * nPrime);
    Rec.LD50Lower = Rec.LD50 - Rec.LD50SE * Rec.TCrit;
    Rec.LD50Upper = Rec.LD50 + Rec.LD50SE * Rec.TCrit;
  }
  Rec.LD100 = (3 * Rec.LD84 - Rec.LD50) / 2;
}

// The ratios of the spread are of doses, so each dose they take must be positive (a least-squares line on the
// dose can put LD16 below 0).
Extended ProbitSpread(const recProbit& Rec) {
  if (!(Rec.LD16 > 0 && Rec.LD50 > 0 && Rec.LD84 > 0)) return kNaN;
  return (Rec.LD84 / Rec.LD50 + Rec.LD50 / Rec.LD16) / 2;
}

Extended CumulationCoefficient(const recProbit& First, const recProbit& Cumulative) {
  return First.LD50 * ProbitSpread(First) / (Cumulative.LD50 * ProbitSpread(Cumulative));
}

std::vector<TProbitFitRow> ProbitGoodnessOfFit(const recProbit& Rec) {
  std::vector<TProbitFitRow> rows(Rec.Dose.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Both tails directly, as in the fit: a level far in a tail keeps a spread above 0.
    const Extended z = Rec.SlopeB * Rec.X[i] + Rec.InterceptA - 5;
    const Extended pf = NormalProbability(z, TTail::Lower), qf = NormalProbability(z, TTail::Upper);
    const Extended expected = Rec.GroupSize[i] * pf;
    const Extended spread = expected * qf;
    const Extended diff = Rec.Effect[i] - expected;
    rows[i] = {pf, expected, std::isgreater(spread, 0.0L) ? diff * diff / spread : kNaN};
  }
  return rows;
}

// --- run handler content ----------------------------------------------------------------------------------

const TProcedureSetup& ProbitSetup() {
  static const TProcedureSetup setup = [] {
    TProcedureSetup s{6001, "PROBIT_ANALYSIS", "PROBIT_ANALYSIS", "PROBIT_S_INFO", 1301, {}, {}, &DoProbitAnalysis};
    // Three required rows of the first data set, then the same three, optional, for the cumulative set.
    const char* keys[] = {"PROBIT_S_0", "PROBIT_S_1", "PROBIT_S_3"};
    for (int set = 0; set < 2; ++set)
      for (const char* key : keys) {
        if (set == 0)
          s.Rows.push_back({kColumnRowKind, key, std::string(key) + ".descr"});
        else
          s.Rows.push_back({skRange | skDataRange, key, "PROBIT_CUM", " #N"});
      }
    s.Options = {{"qnt.surv.probit.opt0", TVariant(false), 0, {}},
                 {"qnt.surv.prob_perc_cor", TVariant(std::string("qnt.surv.prob_perc_cor.items")), 1,
                  TVariant(std::int32_t{1})}};
    return s;
  }();
  return setup;
}


namespace {

// Whether the data can give a dose-response line: not when every level has the same response ratio (a flat
// response), nor when each level responds wholly or not at all and the doses split them in two (complete
// separation: the likelihood grows without bound as the slope steepens).
bool GivesDoseResponse(const recProbit& Rec) {
  const std::size_t n = Rec.Dose.size();
  const auto sameRatio = [&](std::size_t i) {
    return static_cast<std::int64_t>(Rec.Effect[i]) * Rec.GroupSize[0] ==
           static_cast<std::int64_t>(Rec.Effect[0]) * Rec.GroupSize[i];
  };
  bool flat = true, allOrNone = true;
  std::size_t changes = 0;
  for (std::size_t i = 0; i < n; ++i) {
    flat = flat && sameRatio(i);
    allOrNone = allOrNone && (Rec.Effect[i] == 0 || Rec.Effect[i] == Rec.GroupSize[i]);
    if (i > 0 && (Rec.Effect[i] == 0) != (Rec.Effect[i - 1] == 0)) ++changes;
  }
  return !flat && !(allOrNone && changes == 1);
}

// The maximum-likelihood fit of the first set, or false when the data give none (see GivesDoseResponse; a
// likelihood that cannot be computed on the way says the same).
bool FitFirstSet(recProbit& First, std::int32_t Correction, double Alpha) {
  if (!GivesDoseResponse(First)) return false;
  try {
    FloatFaultScope scope;
    FitProbit(First, true, Correction, Alpha);
    CheckFloatFaults();
  } catch (const EMathError&) {
    ClearFloatFaults();
    return false;
  }
  return std::isfinite(static_cast<double>(First.SlopeB)) && First.SlopeB != 0;
}

// Fits the cumulative set of Fits by the method given and takes the coefficient of cumulation with the first set.
void FitCumulative(TProbitFits& Fits, bool Lognormal, std::int32_t Correction, double Alpha) {
  FitProbit(Fits.Cumulative, Lognormal, Correction, Alpha);
  Fits.Coefficient = CumulationCoefficient(Fits.First, Fits.Cumulative);
}

// The maximum-likelihood fit of the cumulative set; false when it fails.
bool FitsCumulativeSet(TProbitFits& Fits, std::int32_t Correction, double Alpha) {
  try {
    FloatFaultScope scope;
    FitCumulative(Fits, true, Correction, Alpha);
    CheckFloatFaults();
    return true;
  } catch (const std::exception&) {
    ClearFloatFaults();
    return false;
  }
}

// The least-squares lines of both sets, refitted from their maximum-likelihood records.
TProbitFits RefitByLeastSquares(const TProbitFits& Finney, bool HasCumulative, std::int32_t Correction,
                                double Alpha) {
  TProbitFits fits = Finney;
  FitProbit(fits.First, false, Correction, Alpha);
  if (HasCumulative) FitCumulative(fits, false, Correction, Alpha);
  return fits;
}

}  // namespace

TProbitAnalysis ComputeProbitAnalysis(const TProbitInput& In, double Alpha) {
  TProbitAnalysis analysis;
  TProbitFits& finney = analysis.Finney;
  finney.First = In.First;
  analysis.Fitted = FitFirstSet(finney.First, In.Correction, Alpha);
  if (!analysis.Fitted) return analysis;
  if (In.CumulativeRead != TCumulativeRead::Absent) {
    finney.Cumulative = In.Cumulative;
    analysis.HasCumulative =
        In.CumulativeRead == TCumulativeRead::Read && FitsCumulativeSet(finney, In.Correction, Alpha);
    analysis.CumulativeDropped = !analysis.HasCumulative;
  }
  try {
    analysis.LeastSquares = RefitByLeastSquares(finney, analysis.HasCumulative, In.Correction, Alpha);
  } catch (...) {
    analysis.LeastSquaresFault = std::current_exception();
  }
  return analysis;
}

// --- report -----------------------------------------------------------------------------------------------

namespace {

// The correction of the proportions at 0 % and 100 % chosen in the pick list: item 0 is 25, item 1 is 49.
std::int32_t CorrectionOption(const std::vector<TAdvOptValue>& Options) {
  if (kProbitOptCorrection < Options.size())
    if (const auto* i = std::get_if<std::int32_t>(&Options[kProbitOptCorrection].ItemIndex))
      return *i == 0 ? 25 : 49;
  return 49;
}

// Reads input rows First .. First + 2 (doses, effects, group sizes) into a data set.
recProbit ReadProbitData(const TRunContext& Context, std::size_t First) {
  a1d doses, effects, sizes;
  std::string name;
  Context.ReadSeries(First, doses, name, true);
  if (CountPresent(doses) < 1) throw std::runtime_error("Probit Analysis : Doses.Count < 1");
  // A row counts when it has a reference and at least two values.
  const auto readCounts = [&](std::size_t Row, a1d& Values) {
    if (Context.Reference(Row).empty()) return false;
    Context.ReadSeries(Row, Values, name, true);
    return CountPresent(Values) >= 2;
  };
  const bool haveEffects = readCounts(First + 1, effects);
  const bool haveSizes = readCounts(First + 2, sizes);
  if (!haveEffects || !haveSizes) throw std::runtime_error("Probit Error : Series.Count < 2");
  return MakeProbitData(doses, effects, sizes);
}

// The cumulative set of rows 4 to 6 when its effects are given; a set its reading refuses is marked, to be dropped
// after the first fit.
void ReadCumulativeData(const TRunContext& Context, TProbitInput& In) {
  if (Context.Reference(4).empty()) return;
  try {
    In.Cumulative = ReadProbitData(Context, 3);
    In.CumulativeRead = TCumulativeRead::Read;
  } catch (const std::exception&) {
    In.CumulativeRead = TCumulativeRead::Refused;
  }
}

// The options and both data sets. They are read under the procedure's guard: first-set data that its reading
// refuses end the run with the error box.
bool ReadProbitInput(const TRunContext& Context, TProbitInput& In) {
  In.PlotProbit = AdvOptBool(Context.Options, kProbitOptPlotProbit, false);
  In.Correction = CorrectionOption(Context.Options);
  return RunGuardedStageLogged(Context.Report.get(), kWhere, [&](TStageFlag&) {
           In.First = ReadProbitData(Context, 0);
           ReadCumulativeData(Context, In);
         }) == TGuardResult::Completed;
}

std::string LogLabel(const std::string& Text) { return "Log10[" + Text + "]"; }

void WriteBoldRow(IOutBufSheet& Out, const std::vector<TCellValue>& Cells, std::uint8_t BorderWeight = 0) {
  if (BorderWeight > 0) Out.SetRowBorder(BorderWeight, 0, bsTop);
  Out.SetNextFontStyle(fsBold);
  Out.WriteRow(Cells, 0, true);
}

void WriteHeaderRow(IOutBufSheet& Out, const std::vector<TCellValue>& Cells) {
  Out.SetRowBorder(1, 0, bsTop);
  Out.SetNextFontStyle(fsBold);
  Out.SetNextAlign(haCenter);
  Out.WriteRow(Cells, 0, true);
}

// A figure as a cell holds it: NaN (#N/A) when computing it faults or it passes the double range, as the doses of
// a slope near 0 do (the outer percentiles lie hundreds of decades away), so that no overflow is raised.
template <class F>
double ComputedInCell(F&& Figure) {
  return OrOnFloatFault([&] { return InDoubleRange(Figure()); }, kNaN);
}
double InCell(Extended Figure) { return InDoubleRange(Figure); }

void WriteLDTable(IOutBufSheet& out, const recProbit& Rec, bool Lognormal) {
  const std::string ld = GetLangText("LD", true);
  const std::string stderrText = GetLangText("STDERR", true);
  const auto label = [&ld](int level) { return ld + std::to_string(level); };
  if (Lognormal && !Rec.Converged) {
    out.WriteText(0, 0, FormatLangText("qnt.probit.no_conv", {static_cast<int>(Rec.Passes)}, true), fsBold, 255);
    out.NextRow(1);
  }
  WriteBoldRow(out, {label(50), InCell(Rec.LD50), label(50) + " " + stderrText, InCell(Rec.LD50SE)});
  out.WriteRow(
      {GetLangText("LD_LCL", true), InCell(Rec.LD50Lower), GetLangText("LD_UCL", true), InCell(Rec.LD50Upper)}, 0,
      true);
  if (Lognormal && std::isgreaterequal(Rec.G, 1.0L)) out.WriteRow({"@4@$qnt.probit.no_fieller"}, 0, true);
  if (Lognormal) out.WriteRow({LogLabel(label(50)), Rec.X50, "$STDERR", Rec.LogLD50SE}, 0, true);
  out.WriteRow({"$qnt.reg.beta", Rec.SlopeB, "$qnt.reg.intercept", Rec.InterceptA}, 0, true);
  out.WriteRow({GetLangText("qnt.reg.beta", true) + " " + stderrText, Rec.SlopeSE}, 0, true);
  if (!Lognormal) {
    if (Rec.NoCentralProbits) out.WriteRow({"@4@$qnt.probit.no_central"}, 0, true);
    out.NextRow(1);
    out.WriteRow({label(10), InCell(Rec.LD10), label(16), InCell(Rec.LD16)}, 0, true);
    out.WriteRow({label(84), InCell(Rec.LD84), label(90), InCell(Rec.LD90)}, 0, true);
    out.WriteRow({label(100), InCell(Rec.LD100)}, 0, true);
  }
  out.SetRowBorder(1, 0, bsTop);
  out.NextRow(1);
}

// The percentile rows of the Finney fit: probit, log dose, its standard error, dose, its standard error.
void WritePercentileRows(IOutBufSheet& out, const recProbit& Rec) {
  const Extended xbar = Rec.MeanX;
  for (std::size_t k = 0; k < kLDPercentLevels.size(); ++k) {
    const std::int32_t level = kLDPercentLevels[k];
    std::array<Extended, 3> v{kNaN, kNaN, kNaN};
    v = OrOnFloatFault(
        [&] {
          const Extended y = ProbitOf(level / 100.0L);
          const Extended x = (y - Rec.InterceptA) / Rec.SlopeB;
          return std::array<Extended, 3>{y, x, DeltaLogSE(Rec, x - xbar)};
        },
        v);
    const Extended x = v[1], se = v[2];
    const double dose = ComputedInCell([&] { return std::pow(10.0L, x); });
    const double doseSE = ComputedInCell([&] { return (std::pow(10.0L, x + se) - std::pow(10.0L, x - se)) / 2; });
    if (k + 1 == kLDPercentLevels.size()) out.SetRowBorder(1, 0, bsTop);
    out.WriteRow({level, v[0], x, se, dose, doseSE}, 0, true);
  }
}

void WriteFinneyTable(IOutBufSheet& out, const recProbit& Rec) {
  WriteHeaderRow(out, {LogLabel(GetLangText("PROBIT_RES0", true)), "$PROBIT_RES1", "$PROBIT_RES11", "N", "R",
                       "E(R)", "$RANK_DIFF", "$qnt.chi2"});
  const std::vector<TProbitFitRow> fit = ProbitGoodnessOfFit(Rec);
  Extended chi = 0;
  for (std::size_t i = 0; i < fit.size(); ++i) {
    out.WriteNumber(0, 0, Rec.X[i], false);
    out.WriteNumber(1, 0, Rec.P[i], true);
    out.WriteNumber(2, 0, fit[i].Fitted, true);
    out.WriteInteger(3, 0, Rec.GroupSize[i], false);
    out.WriteInteger(4, 0, Rec.Effect[i], false);
    out.WriteNumber(5, 0, fit[i].Expected, false);
    out.WriteNumber(6, 0, Rec.Effect[i] - fit[i].Expected, false);
    out.WriteNumber(7, 0, fit[i].Term, false);
    chi = std::isnan(fit[i].Term) ? kNaN : chi + fit[i].Term;
    out.NextRow(1);
  }
  const std::int32_t df = Rec.DoseCount - 2;
  const Extended p = std::isnan(chi) || Rec.DoseCount < 3 ? kNaN : ChiSquareProbability(chi, TDf(df), TTail::Upper);
  WriteBoldRow(out, {"$qnt.chi2"}, 2);
  out.WriteRow({"$qnt.chi2", chi}, 0, true);
  out.WriteRow({"$DF", df}, 0, true);
  out.WriteRow({"$PROB", p}, 0, true);
  out.NextRow(1);
  WriteBoldRow(out, {"@6@$qnt.probit.DosePercentile"});
  WriteHeaderRow(out, {"$qnt.Percentile", "$PROBIT_RES2", LogLabel(GetLangText("PROBIT_RES0", true)), "$STDERR",
                       "$PROBIT_RES0", "$STDERR"});
  WritePercentileRows(out, Rec);
}

void WriteLeastSquaresTable(IOutBufSheet& out, const recProbit& Rec) {
  WriteHeaderRow(out, {"$PROBIT_RES0", "$PROBIT_RES1", "N", "$PROBIT_RES2", "$PROBIT_RES3"});
  for (std::size_t i = 0; i < Rec.Dose.size(); ++i) {
    out.WriteNumber(0, 0, Rec.X[i], false);
    out.WriteNumber(1, 0, Rec.P[i], true);
    out.WriteInteger(2, 0, Rec.GroupSize[i], false);
    out.WriteNumber(3, 0, Rec.Y[i], false);
    out.WriteNumber(4, 0, Rec.W[i], false);
    out.NextRow(1);
  }
  out.SetRowBorder(1, 0x808080, bsTop);
}

// One half of the report: the fits of one method, with what its layout depends on.
struct TProbitHalf {
  const TProbitFits& Fits;
  bool Lognormal;
  bool HasCumulative;
  bool PlotProbit;
};

void WriteProbitResults(IOutBufSheet& out, const TProbitHalf& Half) {
  const TProbitFits& fits = Half.Fits;
  if (Half.Lognormal)
    WriteFinneyTable(out, fits.First);
  else
    WriteLeastSquaresTable(out, fits.First);
  out.NextRow(1);
  const std::string stat = GetLangText("qnt.reg.stat", true);
  WriteBoldRow(out, {Half.HasCumulative ? stat + " - #1" : stat});
  WriteLDTable(out, fits.First, Half.Lognormal);
  if (!Half.HasCumulative) return;
  WriteBoldRow(out, {stat + " - #N"});
  WriteLDTable(out, fits.Cumulative, Half.Lognormal);
  WriteBoldRow(out, {"@6@$PROBIT_CUMUL"});
  out.WriteRow({"$PROBIT_CUMUL", InCell(fits.Coefficient)}, 0, true);
  out.WriteRow({"S1", InCell(ProbitSpread(fits.First)), "Sn", InCell(ProbitSpread(fits.Cumulative))}, 0, true);
  out.NextRow(1);
}

void ProbitChart(IOutBufSheet& out, const TProbitHalf& Half, const recProbit& Rec, const std::string& Suffix) {
  const std::string title = GetLangText("PROBIT_ANALYSIS", true) + (Half.HasCumulative ? Suffix : "");
  out.BeginChart(title, 1);
  out.SetChartAxis(kValueAxis, GetLangText(Half.PlotProbit ? "PROBIT_RES2" : "PROBIT_LEFT", true), 2,
                   std::nan(""), std::nan(""));
  const std::string bottom = GetLangText("PROBIT_BOTTOM", true);
  out.SetChartAxis(kCategoryAxis, Half.Lognormal ? platform::Format("Log10(%s)", bottom) : bottom, 2,
                   std::nan(""), std::nan(""));
  a1d lineX, lineY;
  for (int percent = 0; percent <= 100; percent += 5) {
    const int pc = percent == 0 ? 1 : percent == 100 ? 99 : percent;
    const Extended probit = ProbitOf(pc / 100.0L);
    lineX.push_back(static_cast<double>((probit - Rec.InterceptA) / Rec.SlopeB));
    lineY.push_back(static_cast<double>(Half.PlotProbit ? probit : pc));
  }
  out.AddLineSeries(lineY, lineX, GetLangText("REGRESSION_LINE", true), 0, 0, 0, 0, -1, -1);
  out.SetSeriesKind(serScatterLines, -1);
  out.SetSeriesColor(0xFF0000, -1);
  a1d pointY(Rec.P.size());
  for (std::size_t i = 0; i < pointY.size(); ++i)
    pointY[i] = static_cast<double>(Half.PlotProbit ? ProbitOf(Rec.P[i]) : 100.0L * Rec.P[i]);
  out.AddScatterSeries(pointY, Rec.X, GetLangText("XP_POINTS", true), 0);
  out.SetSeriesColor(255, -1);
  out.EndChart(TBufRect{0, 0, 5, 20});
  out.NextRow(20);
}

void WriteProbitHalf(IOutBufSheet& out, const TProbitHalf& Half) {
  out.WriteTitle(GetLangText("PROBIT_ANALYSIS", true) + " - " +
                     GetLangText(Half.Lognormal ? "PROBIT_FINNEY" : "qnt.probit.ls_header", true),
                 0);
  WriteProbitResults(out, Half);
  ProbitChart(out, Half, Half.Fits.First, " #1");
  if (Half.HasCumulative) {
    out.NextRow(1);
    ProbitChart(out, Half, Half.Fits.Cumulative, " #N");
  }
}

// The report: the maximum-likelihood half, then the least-squares half (or the fault its refit met).
void WriteProbitReport(IOutBufSheet& out, const TProbitAnalysis& Analysis, bool PlotProbit, double Alpha) {
  out.BeginSheet(8, "$PROBIT_ANALYSIS");
  out.WriteText(0, 0, "$qnt.ci_level", fsItalic, 0);
  out.WriteNumber(1, 0, Alpha, true);
  out.NextRow(1);
  WriteProbitHalf(out, {Analysis.Finney, true, Analysis.HasCumulative, PlotProbit});

  out.NextRow(1);
  if (Analysis.LeastSquaresFault) std::rethrow_exception(Analysis.LeastSquaresFault);
  WriteProbitHalf(out, {Analysis.LeastSquares, false, Analysis.HasCumulative, PlotProbit});
}

// Fits both sets and writes the report; data that give no fit end the run with the information box and nothing
// written, a cumulative set that could not be read or fitted is dropped with its own box.
void AnalyseAndWriteProbit(IOutBufSheet& Out, const TProbitInput& In, double Alpha) {
  const TProbitAnalysis analysis = ComputeProbitAnalysis(In, Alpha);
  if (!analysis.Fitted) {
    MsgBoxKey("qnt.probit.no_fit", platform::MB_OK, platform::MB_ICONINFORMATION);
    return;
  }
  if (analysis.CumulativeDropped) MsgBoxKey("PROBIT_NO_CUMUL_DATA", platform::MB_OK, platform::MB_ICONINFORMATION);
  WriteProbitReport(Out, analysis, In.PlotProbit, Alpha);
}

}  // namespace

void DoProbitAnalysis(const TRunContext& Context) {
  TProbitInput in;
  RunProcedureSteps(Context, [&] { return ReadProbitInput(Context, in); },
                    {{kWhere, [&] { AnalyseAndWriteProbit(Context.Out(), in, Context.Alpha); }}});
}

}  // namespace numbra

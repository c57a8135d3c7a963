// Binary logistic regression (3005): maximum likelihood by Newton-Raphson on standardised predictors.
#include "numeric/arrays.h"
#include "numeric/chi_square.h"
#include "numeric/normal.h"
#include "procedures/regression_logistic.h"

#include <cmath>
#include <limits>

#include "frame/catalogue.h"
#include "frame/messages.h"
#include "numeric/distributions.h"
#include "numeric/float_faults.h"
#include "numeric/matrix.h"
#include "platform/format.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"
#include "procedures/regression_core.h"

namespace numbra {

namespace {

using ExtMatrix = std::vector<std::vector<Extended>>;

// The working data of one fit (index 0 of the coefficient vectors is the constant).
struct TLogitData {
  std::int32_t K = 0;  // predictors
  std::int32_t N = 0;  // cases
  ExtMatrix X;         // [case][0..k], X[i][0] = 1, standardised in place
  a2d Raw;             // [predictor][case], as read
  std::vector<Extended> Y1;
  std::int32_t N0 = 0, N1 = 0;
  std::vector<Extended> Mean, SD;
  std::vector<Extended> Par;
  ExtMatrix A;  // (k + 1) x (k + 2): information matrix and score, then its inverse and the Newton step
  Extended LL = 1e10L, LLp = 2e10L, LLNull = 0;
};

enum class TLogitEnd { Converged, IterationLimit, NumericFailure };

std::string CaseLabel(const std::string& Name, std::int32_t J) { return platform::Format("%s (#%d)", Name, J); }

// One Newton-Raphson iteration's sums at the current coefficients: -2 log likelihood into LL and the upper
// triangle of the information matrix with the score. False on a floating fault (overflow of the exponential,
// the logarithm of 0).
bool AccumulateIteration(TLogitData& d) {
  const std::int32_t k = d.K;
  for (std::int32_t j = 0; j <= k; ++j)
    for (std::int32_t m = j; m <= k + 1; ++m) d.A[j][m] = 0;
  FloatFaultScope scope;
  try {
    Extended ll = 0;
    for (std::int32_t i = 0; i < d.N; ++i) {
      Extended v = d.Par[0];
      for (std::int32_t j = 1; j <= k; ++j) v += d.Par[j] * d.X[i][j];
      const Extended p = 1 / (1 + std::exp(-v));
      const Extended w = p * (1 - p);
      const Extended y1 = d.Y1[i], y0 = 1 - y1;
      ll -= 2 * y1 * std::log(p) + 2 * y0 * std::log(1 - p);
      for (std::int32_t j = 0; j <= k; ++j) {
        d.A[j][k + 1] += d.X[i][j] * (y1 * (1 - p) - y0 * p);
        for (std::int32_t m = j; m <= k; ++m) d.A[j][m] += d.X[i][j] * d.X[i][m] * w;
      }
    }
    CheckFloatFaults();
    if (!std::isfinite(ll)) return false;
    d.LL = ll;
    return true;
  } catch (const EMathError&) {
    ClearFloatFaults();
    return false;
  }
}

// The Newton step of the information A (its upper triangle filled, rows 0..k) with the score as column k+1: the
// information becomes its inverse and the score the step (InvertWithSolution). Raises EMathError when the
// information is singular.
void EliminateInPlace(ExtMatrix& A, std::int32_t k) {
  for (std::int32_t j = 0; j <= k; ++j)
    for (std::int32_t m = 0; m < j; ++m) A[j][m] = A[m][j];
  if (!InvertWithSolution(A, k + 1)) throw EMathError(kZeroDivideMessage);
}

// The iterations; with ShowIter each iteration's -2 log likelihood gets its row.
TLogitEnd Iterate(TLogitData& d, std::int32_t MaxIter, bool ShowIter) {
  IOutBufSheet& out = *OutBufIntf;
  std::int32_t iteration = 0;
  // A NaN difference continues, as a difference above the tolerance does.
  while (!(std::fabs(d.LLp - d.LL) <= 1e-5L)) {
    if (++iteration > MaxIter) return TLogitEnd::IterationLimit;
    d.LLp = d.LL;
    if (!AccumulateIteration(d)) {
      d.LL = d.LLp;  // the last complete iteration's value
      return TLogitEnd::NumericFailure;
    }
    if (d.LLp == 1e10L) d.LLNull = d.LL;
    if (ShowIter) out.WriteRow({iteration == 1 ? "$qnt.nmll" : "$qnt.fmll", d.LL}, 0, true);
    EliminateInPlace(d.A, d.K);
    for (std::int32_t j = 0; j <= d.K; ++j) d.Par[j] += d.A[j][d.K + 1];
  }
  return TLogitEnd::Converged;
}

// The inverse of the information matrix at the final coefficients, for their standard errors. False when it
// cannot be computed there.
bool InformationAtEstimates(TLogitData& d) {
  const Extended ll = d.LL;
  const bool done = AccumulateIteration(d);
  d.LL = ll;
  if (done) EliminateInPlace(d.A, d.K);
  return done;
}

void WriteConvergence(TLogitEnd End, std::int32_t MaxIter, bool ShowIter) {
  IOutBufSheet& out = *OutBufIntf;
  switch (End) {
    case TLogitEnd::Converged:
      if (!ShowIter) return;
      out.WriteRow({TCellValue("@2@$qnt.converged")}, 0, true);
      break;
    case TLogitEnd::IterationLimit:
      out.WriteRow({TCellValue("@6@" + FormatLangText("qnt.nonconverged.limit", {MaxIter}, true))}, 0, true);
      out.WriteRow({TCellValue("@6@$qnt.nonconverged.1")}, 0, true);
      break;
    case TLogitEnd::NumericFailure:
      out.WriteRow({TCellValue("@6@$qnt.nonconverged.1")}, 0, true);
      out.WriteRow({TCellValue("@6@$qnt.nonconverged.2")}, 0, true);
      break;
  }
  out.NextRow(1);
}

}  // namespace

const TProcedureSetup& RegressionLogisticSetup3005() {
  static const TProcedureSetup setup{
      3005,
      "qnt.reg.binlog",
      "qnt.reg.binlog.short",
      "qnt.reg.binlog.descr",
      1504,
      {DependentRow(), PredictorsRow()},
      {{"qnt.reg.max_iter", TVariant(20.0), 0, {}}, {"qnt.reg.show_iter", TVariant(true), 0, {}}},
      &TQNTMethods::DoRegBinLog};
  return setup;
}

namespace {

// The options of 3005.
struct TRegLogOptions {
  std::int32_t MaxIter = 20;
  bool ShowIter = true;
};

// The iteration limit of 3005 and the iteration log switch; False after the "qnt.param_err" box.
bool ReadLogitOptions(TRegLogOptions& Options) {
  std::string maxIterText;
  if (!AdvOptInteger(kRegLogOptMaxIter, 20, Options.MaxIter, maxIterText) || Options.MaxIter < kRegLogMinIter ||
      Options.MaxIter > kRegLogMaxIter) {
    ShowParamError("qnt.reg.max_iter", maxIterText);
    return false;
  }
  Options.ShowIter = AdvOptBool(kRegLogOptShowIter, true);
  return true;
}

// The cases of In as the fit takes them: the outcomes as 0 and 1 with their counts, the predictors with their
// means and population deviations. False after the message of a constant predictor or of a single outcome.
bool PrepareLogitData(const TRegressionInput& In, TLogitData& d) {
  d.K = static_cast<std::int32_t>(In.X.size());
  d.N = static_cast<std::int32_t>(In.Y.size());
  const std::int32_t k = d.K;
  d.Raw = In.X;
  d.Mean.assign(k + 1, 0);
  d.SD.assign(k + 1, 1);
  d.Mean[0] = 0;
  d.X.assign(d.N, std::vector<Extended>(k + 1, 1));
  for (std::int32_t i = 0; i < d.N; ++i) {
    d.Y1.push_back(In.Y[i] != 0 ? 1 : 0);
    (In.Y[i] != 0 ? d.N1 : d.N0) += 1;
    for (std::int32_t j = 1; j <= k; ++j) d.X[i][j] = In.X[j - 1][i];
  }
  for (std::int32_t j = 1; j <= k; ++j) {
    Extended s = 0, ss = 0;
    for (std::int32_t i = 0; i < d.N; ++i) s += d.X[i][j];
    d.Mean[j] = s / d.N;
    // The population deviation, about the mean.
    for (std::int32_t i = 0; i < d.N; ++i) ss += (d.X[i][j] - d.Mean[j]) * (d.X[i][j] - d.Mean[j]);
    d.SD[j] = std::sqrt(ss / d.N);
    if (!(d.SD[j] > 0)) {
      // A constant predictor cannot be standardised and has no effect to estimate.
      MsgBoxKey("qnt.glm.error.2", platform::MB_OK, platform::MB_ICONINFORMATION);
      return false;
    }
  }
  // All cases with one outcome leave the constant, ln(n1 / n0), undefined: nothing can be fitted.
  if (d.N0 == 0 || d.N1 == 0) {
    MsgBoxText(FormatLangText("qnt.reg.err.one_outcome", {In.YName, d.N0 == 0 ? 1 : 0}, true), "",
               platform::MB_ICONINFORMATION);
    return false;
  }
  // Collinear predictors (or fewer cases than coefficients) leave the information matrix singular: the test of
  // the linear fits names the predictor that is a combination of those before it.
  const TLeastSquaresFit design = SolveLeastSquares(In.X, a1d(d.N, 0.0), {}, true);
  if (design.Failure != TFitFailure::None) {
    ShowFitFailure(design, In.XNames);
    return false;
  }
  return true;
}

// The sheet with its title and the summary: each predictor's mean and deviation, the count of each outcome.
void WriteLogitSummary(const TRegressionInput& In, const TLogitData& d) {
  IOutBufSheet& out = *OutBufIntf;
  out.BeginSheet(6, "$qnt.reg.binlog");
  out.WriteTitle("$qnt.reg.binlog", 0);
  out.NextRow(1);
  WriteRegHeading("$SUMMARY", 6, 2, 0);
  out.NextRow(1);
  out.WriteTitle("", 3);
  out.WriteRow({"VAR", "$DS_AVERAGE", "$DS_STDDEV"}, 0, true);
  for (std::int32_t j = 1; j <= d.K; ++j) WriteNamedRow(CaseLabel(In.XNames[j - 1], j), {d.Mean[j], d.SD[j]});
  out.SetRowBorder(1, 0, bsTop);
  out.NextRow(1);
  const std::string total = GetLangText("qnt.nps.chi.total", true) + " " + In.YName;
  out.WriteLiteralText(0, 0, total + "=0", fsItalic, 0);
  out.WriteInteger(1, 0, d.N0, false);
  out.NextRow(1);
  out.WriteLiteralText(0, 0, total + "=1", fsItalic, 0);
  out.WriteInteger(1, 0, d.N1, false);
  out.NextRow(2);
}

// The fit on the standardised predictors, from the constant ln(n1 / n0): the iteration log (with ShowIter), how
// it ended, and the model's chi-square test against the constant alone.
TLogitEnd FitLogit(TLogitData& d, const TRegLogOptions& Options) {
  IOutBufSheet& out = *OutBufIntf;
  const std::int32_t k = d.K;
  for (std::int32_t i = 0; i < d.N; ++i)
    for (std::int32_t j = 1; j <= k; ++j) d.X[i][j] = (d.X[i][j] - d.Mean[j]) / d.SD[j];
  d.Par.assign(k + 1, 0);
  d.Par[0] = std::log(static_cast<Extended>(d.N1) / d.N0);
  d.A.assign(k + 1, std::vector<Extended>(k + 2, 0));

  if (Options.ShowIter) WriteRegHeading("$qnt.iters", 6, 1, 0);
  TLogitEnd end = Iterate(d, Options.MaxIter, Options.ShowIter);
  if (end != TLogitEnd::NumericFailure && !InformationAtEstimates(d)) end = TLogitEnd::NumericFailure;
  WriteConvergence(end, Options.MaxIter, Options.ShowIter);

  const Extended chi2 = d.LLNull - d.LL;
  const Extended chiP = ChiSquareProbability(chi2, k, TTail::Upper);
  WriteRegHeading("$qnt.mfit", 6, 1, 0);
  out.WriteRow({"$qnt.chi2", chi2, "$DF", k, "$PROB", chiP}, 0, true);
  out.NextRow(1);
  return end;
}

// The coefficients back on the scale of the data; their standard errors (index 0 unused). After a numeric
// failure the information matrix of the last iteration is gone: there are no standard errors.
std::vector<Extended> UnstandardiseCoefficients(TLogitData& d, TLogitEnd End) {
  std::vector<Extended> se(d.K + 1, kNaN);
  for (std::int32_t j = 1; j <= d.K; ++j) {
    d.Par[j] /= d.SD[j];
    if (End != TLogitEnd::NumericFailure && std::isgreaterequal(d.A[j][j], 0.0L))
      se[j] = std::sqrt(d.A[j][j]) / d.SD[j];
    d.Par[0] -= d.Par[j] * d.Mean[j];
  }
  return se;
}

// The coefficients with their Wald tests, then the odds ratios with their 95 % limits.
void WriteLogitCoefficients(const TRegressionInput& In, const TLogitData& d, const std::vector<Extended>& se) {
  IOutBufSheet& out = *OutBufIntf;
  const std::int32_t k = d.K;
  WriteBlockHeader("$qnt.reg.stat", 6);
  out.WriteTitle("", 4);
  out.WriteRow({"VAR", "$qnt.reg.beta", "$STDERR", "$PROB"}, 0, true);
  for (std::int32_t j = 1; j <= k; ++j) {
    const Extended wald = std::isnan(se[j])
                              ? static_cast<Extended>(kNaN)
                              : OrOnFloatFault([&] { return NormalTwoSidedTail(d.Par[j] / se[j]); },
                                               static_cast<Extended>(kNaN));
    WriteNamedRow(CaseLabel(In.XNames[j - 1], j), {d.Par[j], se[j], wald});
  }
  out.WriteRow({"$qnt.reg.intercept", d.Par[0]}, 0, true);
  out.NextRow(1);

  WriteBlockHeader("$qnt.odds_rat", 6);
  out.WriteTitle("", 4);
  out.WriteRow({"VAR", "$qnt.odds_rat", "LCL", "UCL"}, 0, true);
  for (std::int32_t j = 1; j <= k; ++j) {
    auto limit = [](Extended v) {
      const Extended e = OrOnFloatFault([v] { return std::exp(v); }, static_cast<Extended>(kNaN));
      return std::isless(e, 1.7e308L) ? e : static_cast<Extended>(kNaN);
    };
    WriteNamedRow(CaseLabel(In.XNames[j - 1], j),
                  {limit(d.Par[j]), limit(d.Par[j] - 1.96L * se[j]), limit(d.Par[j] + 1.96L * se[j])});
  }
  out.SetRowBorder(1, 0, bsTop);
  out.NextRow(1);
}

// Cases with their fitted probabilities, and the classification at 0.5 (exactly 0.5 counts as 0).
void WriteLogitCases(const TRegressionInput& In, const TLogitData& d) {
  IOutBufSheet& out = *OutBufIntf;
  const std::int32_t k = d.K;
  out.WriteTitle("", k + 2);
  for (std::int32_t j = 0; j < k; ++j) out.WriteLiteralText(j, 0, In.XNames[j], fsBold, 0);
  out.WriteLiteralText(k, 0, In.YName, fsBold, 0);
  WriteKeyCell(k + 1, 0, "PROB", fsBold, 0);
  out.NextRow(1);
  std::int64_t table[2][2] = {{0, 0}, {0, 0}};
  for (std::int32_t i = 0; i < d.N; ++i) {
    Extended v = d.Par[0];
    for (std::int32_t j = 1; j <= k; ++j) v += d.Par[j] * d.Raw[j - 1][i];
    const Extended p = OrOnFloatFault([v] { return 1 / (1 + std::exp(-v)); }, static_cast<Extended>(kNaN));
    std::vector<TCellValue> row;
    for (std::int32_t j = 0; j < k; ++j) row.emplace_back(d.Raw[j][i]);
    const auto observed = static_cast<std::int32_t>(d.Y1[i]);
    row.emplace_back(observed);
    row.emplace_back(p);
    out.WriteRow(row, 0, true);
    if (!std::isnan(p)) ++table[observed][static_cast<std::int32_t>(std::nearbyint(p))];
  }
  out.SetRowBorder(1, 0, bsTop);
  out.NextRow(1);
  out.SetRowBorder(2, 0, bsTop);
  out.NextRow(1);
  out.WriteRow({TCellValue(), "@VAL|2@$qnt.reg.predY"}, 0, true);
  out.SetNextFontStyle(fsBold);
  out.WriteRow({"$OBSERVED", "0", "1", "$TOTAL"}, 0, true);
  for (std::int32_t o = 0; o < 2; ++o)
    out.WriteRow({"@VAL|@" + std::to_string(o), table[o][0], table[o][1], table[o][0] + table[o][1]}, 0, true);
  out.WriteRow({"@VAL|@$TOTAL", table[0][0] + table[1][0], table[0][1] + table[1][1],
                table[0][0] + table[0][1] + table[1][0] + table[1][1]},
               0, true);
  out.SetRowBorder(2, 0, bsTop);
}

// The fit of 3005 and its report; a constant predictor or a single outcome shows its message and writes nothing.
void WriteLogisticRegression(const TRegressionInput& In, const TRegLogOptions& Options) {
  TLogitData d;
  if (!PrepareLogitData(In, d)) return;
  WriteLogitSummary(In, d);
  const TLogitEnd end = FitLogit(d, Options);
  const std::vector<Extended> se = UnstandardiseCoefficients(d, end);
  WriteLogitCoefficients(In, d, se);
  WriteLogitCases(In, d);
}

}  // namespace

void TQNTMethods::DoRegBinLog(platform::Component*) {
  TRegressionInput in;
  TRegLogOptions options;
  RunProcedure([&] { return ReadRegressionInput(in, true, false) && ReadLogitOptions(options); },
               {{"qnt::DoRegBinLog()", [&] { WriteLogisticRegression(in, options); }}});
}

}  // namespace numbra

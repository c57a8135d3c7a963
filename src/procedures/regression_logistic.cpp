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
  Extended ConstantAtMeans = 0;  // the linear predictor at the predictors' means
  ExtMatrix A;  // (k + 1) x (k + 2): information matrix and score, then its inverse and the Newton step
  Extended LL = 1e10L, LLp = 2e10L, LLNull = 0;
};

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

// The iterations, each one's -2 log likelihood logged in Log.
TLogitEnd Iterate(TLogitData& d, std::int32_t MaxIter, std::vector<Extended>& Log) {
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
    Log.push_back(d.LL);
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

// The cases as the fit takes them: the outcomes as 0 and 1 with their counts, the predictors with their means
// and population deviations. False when the fit is refused (R says why): a constant predictor, a single
// outcome, or predictors the linear fits' test finds collinear.
bool PrepareLogitData(const TRegressionInput& In, TLogitData& d, TLogisticRegression& R) {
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
  R.N0 = d.N0;
  R.N1 = d.N1;
  for (std::int32_t j = 1; j <= k; ++j) {
    Extended s = 0, ss = 0;
    for (std::int32_t i = 0; i < d.N; ++i) s += d.X[i][j];
    d.Mean[j] = s / d.N;
    // The population deviation, about the mean.
    for (std::int32_t i = 0; i < d.N; ++i) ss += (d.X[i][j] - d.Mean[j]) * (d.X[i][j] - d.Mean[j]);
    d.SD[j] = std::sqrt(ss / d.N);
    if (!(d.SD[j] > 0)) {
      // A constant predictor cannot be standardised and has no effect to estimate.
      R.Failure = TFitFailure::ZeroVariance;
      return false;
    }
  }
  // All cases with one outcome leave the constant, ln(n1 / n0), undefined: nothing can be fitted.
  if (d.N0 == 0 || d.N1 == 0) {
    R.OneOutcome = true;
    return false;
  }
  // Collinear predictors (or fewer cases than coefficients) leave the information matrix singular: the test of
  // the correlation-based fits, on the predictors about their means, names the predictor that is a combination
  // of those before it.
  const TLeastSquaresFit design = ColumnsFactor(In.X);
  R.Failure = design.Failure;
  R.FailedColumn = design.FailedColumn;
  return design.Failure == TFitFailure::None;
}

// The fit on the standardised predictors, from the constant ln(n1 / n0): the iteration log, how it ended, and
// the model's chi-square test against the constant alone. An error of the iterations is kept in R.Fault.
void FitLogit(TLogitData& d, std::int32_t MaxIter, TLogisticRegression& R) {
  const std::int32_t k = d.K;
  for (std::int32_t i = 0; i < d.N; ++i)
    for (std::int32_t j = 1; j <= k; ++j) d.X[i][j] = (d.X[i][j] - d.Mean[j]) / d.SD[j];
  d.Par.assign(k + 1, 0);
  d.Par[0] = std::log(static_cast<Extended>(d.N1) / d.N0);
  d.A.assign(k + 1, std::vector<Extended>(k + 2, 0));
  try {
    R.End = Iterate(d, MaxIter, R.Log);
    if (R.End != TLogitEnd::NumericFailure && !InformationAtEstimates(d)) R.End = TLogitEnd::NumericFailure;
  } catch (...) {
    R.Fault = std::current_exception();
    return;
  }
  R.ChiSquare = d.LLNull - d.LL;
  R.ChiP = ChiSquareProbability(R.ChiSquare, TDf(k), TTail::Upper);
}

// The coefficients back on the scale of the data with their standard errors (index 0 the constant, its error
// not computed). After a numeric failure the information matrix of the last iteration is gone: there are no
// standard errors.
void UnstandardiseCoefficients(TLogitData& d, TLogisticRegression& R) {
  R.SE.assign(d.K + 1, kNaN);
  d.ConstantAtMeans = d.Par[0];
  for (std::int32_t j = 1; j <= d.K; ++j) {
    d.Par[j] /= d.SD[j];
    if (R.End != TLogitEnd::NumericFailure && std::isgreaterequal(d.A[j][j], 0.0L))
      R.SE[j] = std::sqrt(d.A[j][j]) / d.SD[j];
    d.Par[0] -= d.Par[j] * d.Mean[j];
  }
  R.Coef = d.Par;
}

// The Wald tests of the coefficients and the odds ratios with their 95 % limits (index 0 unused).
void OddsRatios(TLogisticRegression& R) {
  const std::size_t k = R.Coef.size() - 1;
  auto limit = [](Extended v) {
    const Extended e = OrOnFloatFault([v] { return std::exp(v); }, static_cast<Extended>(kNaN));
    return std::isless(e, 1.7e308L) ? e : static_cast<Extended>(kNaN);
  };
  R.WaldP.assign(k + 1, kNaN);
  R.Odds.assign(k + 1, kNaN);
  R.OddsLower.assign(k + 1, kNaN);
  R.OddsUpper.assign(k + 1, kNaN);
  for (std::size_t j = 1; j <= k; ++j) {
    const Extended b = R.Coef[j], se = R.SE[j];
    if (!std::isnan(se))
      R.WaldP[j] = OrOnFloatFault([&] { return NormalTwoSidedTail(b / se); }, static_cast<Extended>(kNaN));
    R.Odds[j] = limit(b);
    R.OddsLower[j] = limit(b - 1.96L * se);
    R.OddsUpper[j] = limit(b + 1.96L * se);
  }
}

// Each case's fitted probability and the classification at 0.5 (exactly 0.5 counts as 0).
void ClassifyCases(const TLogitData& d, TLogisticRegression& R) {
  for (std::int32_t i = 0; i < d.N; ++i) {
    // About the means, so that an offset of a predictor does not cancel in the sum.
    Extended v = d.ConstantAtMeans;
    for (std::int32_t j = 1; j <= d.K; ++j) v += R.Coef[j] * (d.Raw[j - 1][i] - d.Mean[j]);
    const Extended p = OrOnFloatFault([v] { return 1 / (1 + std::exp(-v)); }, static_cast<Extended>(kNaN));
    const auto observed = static_cast<std::int32_t>(d.Y1[i]);
    R.Observed.push_back(observed);
    R.Fitted.push_back(p);
    if (!std::isnan(p)) ++R.Classified[observed][static_cast<std::int32_t>(std::nearbyint(p))];
  }
}

}  // namespace

TLogisticRegression ComputeLogisticRegression(const TRegressionInput& In, std::int32_t MaxIter) {
  TLogisticRegression r;
  TLogitData d;
  if (!PrepareLogitData(In, d, r)) return r;
  r.Mean = d.Mean;
  r.SD = d.SD;
  FitLogit(d, MaxIter, r);
  if (r.Fault) return r;
  UnstandardiseCoefficients(d, r);
  OddsRatios(r);
  ClassifyCases(d, r);
  return r;
}

const TProcedureSetup& RegressionLogisticSetup3005() {
  static const TProcedureSetup setup{
      3005,
      "qnt.reg.binlog",
      "qnt.reg.binlog.short",
      "qnt.reg.binlog.descr",
      1504,
      {DependentRow(), PredictorsRow()},
      {{"qnt.reg.max_iter", TVariant(20.0), 0, {}}, {"qnt.reg.show_iter", TVariant(true), 0, {}}},
      DoRegBinLog};
  return setup;
}

namespace {

std::string CaseLabel(const std::string& Name, std::size_t J) {
  return platform::Format("%s (#%d)", Name, static_cast<std::int32_t>(J));
}

// The iteration limit of 3005 and the iteration log switch; False after the "qnt.param_err" box.
bool ReadLogitOptions(const std::vector<TAdvOptValue>& Values, TRegLogOptions& Options) {
  std::string maxIterText;
  if (!AdvOptInteger(Values, kRegLogOptMaxIter, 20, Options.MaxIter, maxIterText) ||
      Options.MaxIter < kRegLogMinIter || Options.MaxIter > kRegLogMaxIter) {
    ShowParamError("qnt.reg.max_iter", maxIterText);
    return false;
  }
  Options.ShowIter = AdvOptBool(Values, kRegLogOptShowIter, true);
  return true;
}

// The box of a refused fit; False when the fit was made.
bool ShowLogitRefusal(const TRegressionInput& In, const TLogisticRegression& R) {
  if (R.OneOutcome) {
    MsgBoxText(FormatLangText("qnt.reg.err.one_outcome", {In.YName, R.N0 == 0 ? 1 : 0}, true), "",
               platform::MB_ICONINFORMATION);
    return true;
  }
  if (R.Failure == TFitFailure::None) return false;
  ShowFitFailure(R.Failure, R.FailedColumn, In.XNames);
  return true;
}

// The sheet with its title and the summary: each predictor's mean and deviation, the count of each outcome.
void WriteLogitSummary(IOutBufSheet& Out, const TRegressionInput& In, const TLogisticRegression& R) {
  Out.BeginSheet(6, "$qnt.reg.binlog");
  Out.WriteTitle("$qnt.reg.binlog", 0);
  Out.NextRow(1);
  WriteRegHeading(Out, "$SUMMARY", 6, 2, 0);
  Out.NextRow(1);
  Out.WriteTitle("", 3);
  Out.WriteRow({"VAR", "$DS_AVERAGE", "$DS_STDDEV"}, 0, true);
  for (std::size_t j = 1; j <= In.X.size(); ++j)
    WriteNamedRow(Out, CaseLabel(In.XNames[j - 1], j), {R.Mean[j], R.SD[j]});
  Out.SetRowBorder(1, 0, bsTop);
  Out.NextRow(1);
  const std::string total = GetLangText("qnt.nps.chi.total", true) + " " + In.YName;
  Out.WriteLiteralText(0, 0, total + "=0", fsItalic, 0);
  Out.WriteInteger(1, 0, R.N0, false);
  Out.NextRow(1);
  Out.WriteLiteralText(0, 0, total + "=1", fsItalic, 0);
  Out.WriteInteger(1, 0, R.N1, false);
  Out.NextRow(2);
}

void WriteConvergence(IOutBufSheet& Out, TLogitEnd End, std::int32_t MaxIter, bool ShowIter) {
  switch (End) {
    case TLogitEnd::Converged:
      if (!ShowIter) return;
      Out.WriteRow({TCellValue("@2@$qnt.converged")}, 0, true);
      break;
    case TLogitEnd::IterationLimit:
      Out.WriteRow({TCellValue("@6@" + FormatLangText("qnt.nonconverged.limit", {MaxIter}, true))}, 0, true);
      Out.WriteRow({TCellValue("@6@$qnt.nonconverged.1")}, 0, true);
      break;
    case TLogitEnd::NumericFailure:
      Out.WriteRow({TCellValue("@6@$qnt.nonconverged.1")}, 0, true);
      Out.WriteRow({TCellValue("@6@$qnt.nonconverged.2")}, 0, true);
      break;
  }
  Out.NextRow(1);
}

// The iteration log (with ShowIter), how the iterations ended and the model's chi-square test; an error of the
// iterations is raised once the log is written.
void WriteLogitFit(IOutBufSheet& Out, const TLogisticRegression& R, const TRegLogOptions& Options) {
  if (Options.ShowIter) {
    WriteRegHeading(Out, "$qnt.iters", 6, 1, 0);
    for (std::size_t i = 0; i < R.Log.size(); ++i)
      Out.WriteRow({i == 0 ? "$qnt.nmll" : "$qnt.fmll", R.Log[i]}, 0, true);
  }
  if (R.Fault) std::rethrow_exception(R.Fault);
  WriteConvergence(Out, R.End, Options.MaxIter, Options.ShowIter);
  WriteRegHeading(Out, "$qnt.mfit", 6, 1, 0);
  Out.WriteRow({"$qnt.chi2", R.ChiSquare, "$DF", static_cast<std::int32_t>(R.Mean.size()) - 1, "$PROB", R.ChiP}, 0,
               true);
  Out.NextRow(1);
}

// The coefficients with their Wald tests, then the odds ratios with their 95 % limits.
void WriteLogitCoefficients(IOutBufSheet& Out, const TRegressionInput& In, const TLogisticRegression& R) {
  const std::size_t k = In.X.size();
  WriteBlockHeader(Out, "$qnt.reg.stat", 6);
  Out.WriteTitle("", 4);
  Out.WriteRow({"VAR", "$qnt.reg.beta", "$STDERR", "$PROB"}, 0, true);
  for (std::size_t j = 1; j <= k; ++j)
    WriteNamedRow(Out, CaseLabel(In.XNames[j - 1], j), {R.Coef[j], R.SE[j], R.WaldP[j]});
  Out.WriteRow({"$qnt.reg.intercept", R.Coef[0]}, 0, true);
  Out.NextRow(1);

  WriteBlockHeader(Out, "$qnt.odds_rat", 6);
  Out.WriteTitle("", 4);
  Out.WriteRow({"VAR", "$qnt.odds_rat", "LCL", "UCL"}, 0, true);
  for (std::size_t j = 1; j <= k; ++j)
    WriteNamedRow(Out, CaseLabel(In.XNames[j - 1], j), {R.Odds[j], R.OddsLower[j], R.OddsUpper[j]});
  Out.SetRowBorder(1, 0, bsTop);
  Out.NextRow(1);
}

// Cases with their fitted probabilities, and the classification table.
void WriteLogitCases(IOutBufSheet& Out, const TRegressionInput& In, const TLogisticRegression& R) {
  const auto k = static_cast<std::int32_t>(In.X.size());
  Out.WriteTitle("", k + 2);
  for (std::int32_t j = 0; j < k; ++j) Out.WriteLiteralText(j, 0, In.XNames[j], fsBold, 0);
  Out.WriteLiteralText(k, 0, In.YName, fsBold, 0);
  WriteKeyCell(Out, k + 1, 0, "qnt.reg.fitted_prob", fsBold, 0);
  Out.NextRow(1);
  for (std::size_t i = 0; i < R.Fitted.size(); ++i) {
    std::vector<TCellValue> row;
    for (std::int32_t j = 0; j < k; ++j) row.emplace_back(In.X[j][i]);
    row.emplace_back(R.Observed[i]);
    row.emplace_back(R.Fitted[i]);
    Out.WriteRow(row, 0, true);
  }
  const auto& table = R.Classified;
  Out.SetRowBorder(1, 0, bsTop);
  Out.NextRow(1);
  Out.SetRowBorder(2, 0, bsTop);
  Out.NextRow(1);
  Out.WriteRow({TCellValue(), "@VAL|2@$qnt.reg.predY"}, 0, true);
  Out.SetNextFontStyle(fsBold);
  Out.WriteRow({"$OBSERVED", "0", "1", "$TOTAL"}, 0, true);
  for (std::int32_t o = 0; o < 2; ++o)
    Out.WriteRow({"@VAL|@" + std::to_string(o), table[o][0], table[o][1], table[o][0] + table[o][1]}, 0, true);
  Out.WriteRow({"@VAL|@$TOTAL", table[0][0] + table[1][0], table[0][1] + table[1][1],
                table[0][0] + table[0][1] + table[1][0] + table[1][1]},
               0, true);
  Out.SetRowBorder(2, 0, bsTop);
}

// The report of 3005; a refused fit shows its message and writes nothing.
void WriteLogisticRegression(IOutBufSheet& Out, const TRegressionInput& In, const TRegLogOptions& Options,
                             const TLogisticRegression& R) {
  if (ShowLogitRefusal(In, R)) return;
  WriteLogitSummary(Out, In, R);
  WriteLogitFit(Out, R, Options);
  WriteLogitCoefficients(Out, In, R);
  WriteLogitCases(Out, In, R);
}

}  // namespace

void DoRegBinLog(const TRunContext& Context) {
  TRegressionInput in;
  TRegLogOptions options;
  auto read = [&] {
    return ReadRegressionInput(Context, in, true, false) && ReadLogitOptions(Context.Options, options);
  };
  RunProcedure(Context, read,
               {{"qnt::DoRegBinLog()", [&] {
                   WriteLogisticRegression(Context.Out(), in, options, ComputeLogisticRegression(in, options.MaxIter));
                 }}});
}

}  // namespace numbra

// Weighted least squares (3009): each case carries its weight raised to a power.
#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/catalogue.h"
#include "frame/shared_types.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/float_faults.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"
#include "procedures/regression_linear.h"

namespace numbra {

namespace {

// Raises every weight to Power. A weight that becomes negative, infinite or not a number, or zero from a
// weight that was not zero, is refused: R.RefusedCase names the first such case. So is a total weight of zero
// (R.NoTotalWeight). False when a weight or the total was refused.
bool RaiseWeights(a1d& Weights, double Power, Extended& TotalWeight, TWeightedRegression& R) {
  // The total is summed only from weights that pass, so it stays finite and non-negative.
  TotalWeight = 0;
  for (std::size_t t = 0; t < Weights.size(); ++t) {
    const double raw = Weights[t];
    // A floating fault in the power becomes NaN, which the next test refuses. Examples: pow(-2,
    // 0.5) gives NaN, pow(0, -1) gives infinity, and pow(1e-200, 2) underflows to 0 from a nonzero
    // weight. All three are refused. A raw weight of 0 under a positive power stays 0 and is kept.
    const double w = OrOnFloatFault([&] { return std::pow(raw, Power); }, kNaN);
    if (!std::isfinite(w) || w < 0 || (w == 0 && raw != 0)) {
      R.RefusedCase = static_cast<std::int32_t>(t);
      return false;
    }
    Weights[t] = w;
    TotalWeight += w;
  }
  // All-zero weights, or no cases at all, leave the total at 0. That is refused, since the
  // weighted means later divide by it.
  R.NoTotalWeight = !(TotalWeight > 0);
  return !R.NoTotalWeight;
}

// The box of a refused weight or total weight; False when there is none.
bool ShowRefusedWeights(const TWeightedRegression& R, const a1d& RawWeights, double Power) {
  if (R.RefusedCase >= 0) {
    const double raw = RawWeights[R.RefusedCase];
    // The box names the case 1-based, with its raw weight and the power.
    MsgBoxText(FormatLangText("qnt.reg.err.weight",
                              {R.RefusedCase + 1, platform::FloatToStr(raw), platform::FloatToStr(Power)}, true),
               "", platform::MB_ICONERROR);
    return true;
  }
  if (R.NoTotalWeight) {
    MsgBoxText(FormatLangText("qnt.reg.err.weight_sum", {}, true), "", platform::MB_ICONERROR);
    return true;
  }
  return false;
}

// "Descriptive Statistics": the weighted means of the dependent and the predictors.
void WriteWeightedMeans(IOutBufSheet& Out, const qnt_lin_reg_data& d, const std::string& DepName, const a1s& Names) {
  // The dependent's mean sits at index k, after the k predictors, so it is written first.
  const std::int32_t k = d.PredictorCount;
  Out.NextRow(1);
  WriteRegHeading(Out, "$qnt.DS", 8, 2, 0);
  Out.SetNextAlign(haCenter);
  Out.WriteRow({TCellValue(), "$DS_AVERAGE"}, 0, true);
  WriteNamedRow(Out, DepName, {d.Means[k]});
  for (std::int32_t i = 0; i < k; ++i) WriteNamedRow(Out, Names[i], {d.Means[i]});
  Out.SetRowBorder(2, 0, bsTop);
}

}  // namespace

const TProcedureSetup& RegressionWeightedSetup3009() {
  static const TProcedureSetup setup{
      3009,
      "qnt.reg.wls",
      "qnt.reg.wls",
      "qnt.reg.wls.descr",
      0,
      {DependentRow(), PredictorsRow(), {kColumnRowKind, "qnt.reg.w", "qnt.reg.w.descr"}},
      {{"qnt.reg.wpower", TVariant(1.0), 0, {}}, {"qnt.reg.nointercept", TVariant(false), 0, {}}},
      DoRegWLS};
  return setup;
}

// Fills Matrix[i][j] with the sum over t of W[t]·X[i][t]·X[j][t], summed in extended precision.
// When Bordered, row and column p hold the weighted sums and the corner holds TotalWeight, so
// Matrix must then be at least (p+1)×(p+1). A row shorter than n contributes only its own length.
void CalcWeightedSSCP(const a2d& X, const a1d& W, Extended TotalWeight, bool Bordered, a2d& Matrix) {
  const std::size_t p = X.size();
  const std::size_t n = p ? X[0].size() : 0;
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = 0; j < p; ++j) {
      Extended s = 0;
      for (std::size_t t = 0; t < n && t < X[i].size() && t < X[j].size(); ++t)
        s += static_cast<Extended>(X[i][t]) * X[j][t] * W[t];
      Matrix[i][j] = static_cast<double>(s);
    }
  if (!Bordered) return;
  for (std::size_t i = 0; i <= p; ++i) Matrix[p][i] = Matrix[i][p] = 0;
  for (std::size_t i = 0; i < p; ++i) {
    Extended s = 0;
    for (std::size_t t = 0; t < n && t < X[i].size(); ++t) s += static_cast<Extended>(W[t]) * X[i][t];
    Matrix[p][i] = Matrix[i][p] = static_cast<double>(s);
  }
  Matrix[p][p] = static_cast<double>(TotalWeight);
}

// Returns True when the fit failed, with the failure and its column left in d for the report. It
// returns False on success.
bool SolveWLS(qnt_lin_reg_data& d, bool ZeroIntercept, a1s& Warnings) {
  const std::int32_t p = d.VarCount;
  const std::int32_t k = p - 1;
  const std::int32_t n = d.CaseCount;
  SizeFitArrays(d);
  CalcWeightedSSCP(d.DataMatrix, d.Weights, d.TotalWeight, true, d.WorkMatrix);

  // Rows 0..k-1 of DataMatrix are the predictors and row k is the dependent.
  const a2d predictors(d.DataMatrix.begin(), d.DataMatrix.begin() + k);
  const a1d& y = d.DataMatrix[k];
  const TLeastSquaresFit fit = SolveLeastSquares(predictors, y, d.Weights, !ZeroIntercept);
  if (fit.Failure != TFitFailure::None) {
    d.Failure = fit.Failure;
    d.FailedColumn = fit.FailedColumn;
    return true;
  }
  TakeFitCoefficients(d, fit, ZeroIntercept);
  for (std::int32_t i = 0; i < p; ++i) {
    Extended s = 0;
    for (std::int32_t t = 0; t < n; ++t) s += static_cast<Extended>(d.Weights[t]) * d.DataMatrix[i][t];
    // TotalWeight is positive here, because RaiseWeights refuses a zero total.
    d.Means[i] = static_cast<double>(s / d.TotalWeight);
  }
  SetInflationFactors(d, fit);

  // Cases of weight 0 take no part: neither n nor the residual degrees of freedom count them.
  d.FitCaseCount = static_cast<std::int32_t>(
      std::count_if(d.Weights.begin(), d.Weights.begin() + n, [](double w) { return w > 0; }));
  d.DFR = k;
  // For example, with 10 cases of which 2 have weight 0, k = 3 and an intercept, DFE = 8 − 3 − 1 =
  // 4.
  d.DFE = ZeroIntercept ? d.FitCaseCount - k : d.FitCaseCount - k - 1;
  d.SSE = d.SST = d.MeanPredicted = d.MeanResidual = 0;
  const Extended meanY = d.Means[k];
  for (std::int32_t t = 0; t < n; ++t) {
    Extended f = d.Intercept;
    for (std::int32_t i = 0; i < k; ++i) f += fit.Coef[i] * d.DataMatrix[i][t];
    const Extended e = y[t] - f;
    const Extended w = d.Weights[t];
    d.Predicted[t] = static_cast<double>(f);
    d.Residuals[t] = static_cast<double>(e);
    d.SSE += w * e * e;
    d.MeanPredicted += f;
    d.MeanResidual += e;
    // With an intercept the total sum of squares is taken about the weighted mean. Without one it
    // is taken about zero, matching the uncentred model.
    d.SST += ZeroIntercept ? w * y[t] * y[t] : w * (y[t] - meanY) * (y[t] - meanY);
  }
  // These two means are unweighted and taken over all n cases, including those of weight 0.
  d.MeanPredicted /= n;
  d.MeanResidual /= n;
  CompleteFitStatistics(d, fit, ZeroIntercept, Warnings);
  // Each StdResiduals entry holds the residual minus the unweighted mean residual. It is filled
  // only after CompleteFitStatistics has run.
  for (std::int32_t t = 0; t < n; ++t) d.StdResiduals[t] = static_cast<double>(d.Residuals[t] - d.MeanResidual);
  return false;
}

TWeightedRegression ComputeWeightedRegression(const TRegressionInput& In, const TRegWLSOptions& Options) {
  TWeightedRegression r;
  qnt_lin_reg_data& d = r.Linear.Fit;
  d = MakeRegressionRecord(In.X, In.Y);
  d.Weights = In.W;
  // Refused weights leave the record unsolved. SolveWLS's result is dropped, because a failed fit
  // is kept in d and reported from there.
  if (RaiseWeights(d.Weights, Options.Power, d.TotalWeight, r)) SolveWLS(d, Options.ZeroIntercept, r.Linear.Warnings);
  return r;
}

namespace {

// The power option of 3009 and the zero-intercept switch; False after the "qnt.param_err" box.
bool ReadWLSOptions(const std::vector<TAdvOptValue>& Values, TRegWLSOptions& Options) {
  std::string powerText;
  // Without the option the power is 1, so the weights are used as given.
  if (!AdvOptReal(Values, kRegWLSOptPower, 1.0, Options.Power, powerText)) {
    ShowParamError("qnt.reg.wpower", powerText);
    return false;
  }
  Options.ZeroIntercept = AdvOptBool(Values, kRegWLSOptZeroIntercept, false);
  return true;
}

// The report of 3009; a refused weight or a fit that failed shows its message and writes nothing.
void WriteWeightedRegression(IOutBufSheet& Out, const TRegressionInput& In, const TRegWLSOptions& Options,
                             double Alpha, const TWeightedRegression& R) {
  // Refused weights come first, since on refusal the record was never solved and its fit notes
  // would say nothing.
  if (ShowRefusedWeights(R, In.W, Options.Power)) return;
  const qnt_lin_reg_data& d = R.Linear.Fit;
  if (ShowFitNotes(d, In.XNames)) return;
  Out.BeginSheet(8, "$qnt.reg.wls");
  Out.WriteTitle("$qnt.reg.wls", 0);
  WriteRegWarnings(Out, R.Linear.Warnings);
  WriteWeightedMeans(Out, d, In.YName, In.XNames);
  WriteRegStatistics(Out, d, true);
  Out.WriteTitle(LinearEquationText(In.YName, In.XNames, d, Options.ZeroIntercept), 0);
  WriteRegAnova(Out, d, false);
  WriteRegCoefficients(Out, d, In.XNames, Options.ZeroIntercept, Alpha);
  WriteRegResiduals(Out, d, false, 2);
}

}  // namespace

void DoRegWLS(const TRunContext& Context) {
  TRegressionInput in;
  TRegWLSOptions options;
  // The read step short-circuits, so the options are read only after the regression input
  // succeeds. The compute-and-write runs as the guarded step named "qnt::DoRegWLS()".
  RunProcedure(Context,
               [&] { return ReadRegressionInput(Context, in, true, true) && ReadWLSOptions(Context.Options, options); },
               {{"qnt::DoRegWLS()", [&] {
                   WriteWeightedRegression(Context.Out(), in, options, Context.Alpha,
                                           ComputeWeightedRegression(in, options));
                 }}});
}

}  // namespace numbra

// Weighted least squares (3009): each case carries its weight raised to a power.
#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/catalogue.h"
#include "frame/globals.h"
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
// weight that was not zero, is refused with a message naming the case; so is a total weight of zero.
bool RaiseWeights(a1d& Weights, double Power, Extended& TotalWeight) {
  TotalWeight = 0;
  for (std::size_t t = 0; t < Weights.size(); ++t) {
    const double raw = Weights[t];
    const double w = OrOnFloatFault([&] { return std::pow(raw, Power); }, kNaN);
    if (!std::isfinite(w) || w < 0 || (w == 0 && raw != 0)) {
      MsgBoxText(
          FormatLangText("qnt.reg.err.weight",
                         {static_cast<int>(t + 1), platform::FloatToStr(raw), platform::FloatToStr(Power)}, true),
          "", platform::MB_ICONERROR);
      return false;
    }
    Weights[t] = w;
    TotalWeight += w;
  }
  if (!(TotalWeight > 0)) {
    MsgBoxText(FormatLangText("qnt.reg.err.weight_sum", {}, true), "", platform::MB_ICONERROR);
    return false;
  }
  return true;
}

// "Descriptive Statistics": the weighted means of the dependent and the predictors.
void WriteWeightedMeans(const qnt_lin_reg_data& d, const std::string& DepName, const a1s& Names) {
  IOutBufSheet& out = *OutBufIntf;
  const std::int32_t k = d.PredictorCount;
  out.NextRow(1);
  WriteRegHeading("$qnt.DS", 8, 2, 0);
  out.SetNextAlign(haCenter);
  out.WriteRow({TCellValue(), "$DS_AVERAGE"}, 0, true);
  WriteNamedRow(DepName, {d.Means[k]});
  for (std::int32_t i = 0; i < k; ++i) WriteNamedRow(Names[i], {d.Means[i]});
  out.SetRowBorder(2, 0, bsTop);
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
      &TQNTMethods::DoRegWLS};
  return setup;
}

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

bool SolveWLS(qnt_lin_reg_data& d, bool ZeroIntercept, a1s& Warnings, const a1s& Names) {
  const std::int32_t p = d.VarCount;
  const std::int32_t k = p - 1;
  const std::int32_t n = d.CaseCount;
  SizeFitArrays(d);
  CalcWeightedSSCP(d.DataMatrix, d.Weights, d.TotalWeight, true, d.WorkMatrix);

  const a2d predictors(d.DataMatrix.begin(), d.DataMatrix.begin() + k);
  const a1d& y = d.DataMatrix[k];
  const TLeastSquaresFit fit = SolveLeastSquares(predictors, y, d.Weights, !ZeroIntercept);
  if (fit.Failure != TFitFailure::None) {
    ShowFitFailure(fit, Names);
    return true;
  }
  TakeFitCoefficients(d, fit, ZeroIntercept);
  for (std::int32_t i = 0; i < p; ++i) {
    Extended s = 0;
    for (std::int32_t t = 0; t < n; ++t) s += static_cast<Extended>(d.Weights[t]) * d.DataMatrix[i][t];
    d.Means[i] = static_cast<double>(s / d.TotalWeight);
  }
  SetInflationFactors(d, fit);

  // Cases of weight 0 take no part: neither n nor the residual degrees of freedom count them.
  d.FitCaseCount = static_cast<std::int32_t>(
      std::count_if(d.Weights.begin(), d.Weights.begin() + n, [](double w) { return w > 0; }));
  d.DFR = k;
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
    d.SST += ZeroIntercept ? w * y[t] * y[t] : w * (y[t] - meanY) * (y[t] - meanY);
  }
  d.MeanPredicted /= n;
  d.MeanResidual /= n;
  CompleteFitStatistics(d, fit, ZeroIntercept, Warnings);
  for (std::int32_t t = 0; t < n; ++t) d.StdResiduals[t] = static_cast<double>(d.Residuals[t] - d.MeanResidual);
  return false;
}

namespace {

// The options of 3009.
struct TRegWLSOptions {
  double Power = 1;
  bool ZeroIntercept = false;
};

// The power option of 3009 and the zero-intercept switch; False after the "qnt.param_err" box.
bool ReadWLSOptions(TRegWLSOptions& Options) {
  std::string powerText;
  if (!AdvOptReal(kRegWLSOptPower, 1.0, Options.Power, powerText)) {
    ShowParamError("qnt.reg.wpower", powerText);
    return false;
  }
  Options.ZeroIntercept = AdvOptBool(kRegWLSOptZeroIntercept, false);
  return true;
}

// The weights raised to their power, the fit and its report; a refused weight or a fit that fails shows its
// message and writes nothing.
void WriteWeightedRegression(const TRegressionInput& In, const TRegWLSOptions& Options) {
  qnt_lin_reg_data d = MakeRegressionRecord(In.X, In.Y);
  d.Weights = In.W;
  if (!RaiseWeights(d.Weights, Options.Power, d.TotalWeight)) return;
  a1s warnings;
  if (SolveWLS(d, Options.ZeroIntercept, warnings, In.XNames)) return;
  IOutBufSheet& out = *OutBufIntf;
  out.BeginSheet(8, "$qnt.reg.wls");
  out.WriteTitle("$qnt.reg.wls", 0);
  WriteRegWarnings(warnings);
  WriteWeightedMeans(d, In.YName, In.XNames);
  WriteRegStatistics(d, true);
  out.WriteTitle(LinearEquationText(In.YName, In.XNames, d, Options.ZeroIntercept), 0);
  WriteRegAnova(d, false);
  WriteRegCoefficients(d, In.XNames, Options.ZeroIntercept);
  WriteRegResiduals(d, false, 2);
}

}  // namespace

void TQNTMethods::DoRegWLS(platform::Component*) {
  TRegressionInput in;
  TRegWLSOptions options;
  RunProcedure([&] { return ReadRegressionInput(in, true, true) && ReadWLSOptions(options); },
               {{"qnt::DoRegWLS()", [&] { WriteWeightedRegression(in, options); }}});
}

}  // namespace numbra

#include "procedures/regression_linear.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "frame/catalogue.h"
#include "frame/shared_types.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/f_distribution.h"
#include "numeric/float_faults.h"
#include "numeric/ranking.h"
#include "platform/format.h"
#include "procedures/input_rows.h"
#include "procedures/regression_core.h"
#include "platform/message_box.h"

namespace numbra {

namespace {

using ExtMatrix = std::vector<std::vector<Extended>>;

// Residuals scaled to unit standard deviation (divisor n - 1); NaN when the residuals have no spread, and for an
// exact fit (no residual left, or no residual degrees of freedom), whose residuals are rounding noise.
void StandardiseResiduals(qnt_lin_reg_data& d) {
  if (d.SSE == 0 || !(d.DFE > 0)) {
    std::fill(d.StdResiduals.begin(), d.StdResiduals.end(), kNaN);
    return;
  }
  Extended ss = 0;
  for (double e : d.StdResiduals) ss += static_cast<Extended>(e) * e;
  const std::size_t n = d.StdResiduals.size();
  const Extended s = n > 1 ? std::sqrt(ss / static_cast<Extended>(n - 1)) : 0;
  for (double& e : d.StdResiduals) e = s > 0 ? static_cast<double>(e / s) : kNaN;
}

std::pair<Extended, Extended> RangeOf(const a1d& v) {
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return {*lo, *hi};
}

// The fitted values over x in ascending x, so that the line is drawn from left to right.
void AddFittedLine(IOutBufSheet& Out, const a1d& X, const a1d& Fitted) {
  std::vector<std::size_t> order(X.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&X](std::size_t a, std::size_t b) { return X[a] < X[b]; });
  a1d xs, ys;
  for (std::size_t i : order) {
    xs.push_back(X[i]);
    ys.push_back(Fitted[i]);
  }
  Out.AddLineSeries(ys, xs, GetLangText("qnt.reg.predY", true), 0, 0, 0, 0, -1, -1);
  Out.SetSeriesKind(serScatterLines, -1);
}

// One chart per predictor (or the one of the polynomial): residuals against the predictor.
void WriteResidualChart(IOutBufSheet& Out, const a1d& X, const std::string& Name, const a1d& Residuals, Extended Lo,
                        Extended Hi) {
  const std::string title = GetLangText("qnt.reg.residuals", true);
  Out.BeginChart(platform::Format("%s [%s]", title, Name), 0);
  Out.SetChartAxis(kValueAxis, title, 2, static_cast<double>(Lo), static_cast<double>(Hi));
  Out.SetChartAxisUnit(kValueAxis, 0.05);
  Out.SetChartAxis(kCategoryAxis, Name, 2, kNaN, kNaN);
  Out.AddScatterSeries(Residuals, X, title, 0);
  Out.EndChart(TBufRect{0, 0, 6, 20});
  Out.NextRow(20);
}

// The fitted line with the observed values against one predictor.
void WriteLineFitChart(IOutBufSheet& Out, const a1d& X, const std::string& Name, const std::string& DepName,
                       const a1d& Y, const a1d& Fitted, Extended Lo, Extended Hi, bool WidenX) {
  Out.BeginChart(platform::Format("%s [%s]", GetLangText("qnt.reg.predY", true), Name), 0);
  Out.SetChartAxis(kValueAxis, DepName, 2, static_cast<double>(Lo), static_cast<double>(Hi));
  if (WidenX) {
    auto [xlo, xhi] = RangeOf(X);
    WidenAxisRange(xlo, xhi);
    Out.SetChartAxis(kCategoryAxis, Name, 2, static_cast<double>(xlo), static_cast<double>(xhi));
  } else {
    Out.SetChartAxisUnit(kValueAxis, 0.05);
    Out.SetChartAxis(kCategoryAxis, Name, 2, kNaN, kNaN);
  }
  AddFittedLine(Out, X, Fitted);
  Out.AddScatterSeries(Y, X, GetLangText("Y", true), 0);
  Out.EndChart(TBufRect{0, 0, 6, 20});
  Out.NextRow(20);
}

// The charts of 3001: residual plots and line fit plots for every predictor.
void WriteLinearCharts(IOutBufSheet& Out, const qnt_lin_reg_data& d, const a1s& Names, const std::string& DepName,
                       bool Residual, bool LineFit) {
  const std::int32_t k = d.PredictorCount;
  const a1d& y = d.DataMatrix[k];
  if (Residual) {
    auto [lo, hi] = RangeOf(d.Residuals);
    WidenAxisRange(lo, hi);
    for (std::int32_t i = 0; i < k; ++i) WriteResidualChart(Out, d.DataMatrix[i], Names[i], d.Residuals, lo, hi);
  }
  if (LineFit) {
    auto [ylo, yhi] = RangeOf(y);
    const auto [flo, fhi] = RangeOf(d.Predicted);
    Extended lo = std::min(ylo, flo), hi = std::max(yhi, fhi);
    WidenAxisRange(lo, hi);
    for (std::int32_t i = 0; i < k; ++i)
      WriteLineFitChart(Out, d.DataMatrix[i], Names[i], DepName, y, d.Predicted, lo, hi, true);
  }
}

// 1.2 times the larger magnitude of the series' ends, NaN (automatic) when that is 0.
Extended SymmetricBound(const a1d& v) {
  const auto [lo, hi] = RangeOf(v);
  const Extended m = 1.2L * std::max(std::fabs(lo), std::fabs(hi));
  return m > 0 ? m : static_cast<Extended>(kNaN);
}

}  // namespace

// --- run handler content ----------------------------------------------------------------------------------

const TProcedureSetup& RegressionLinearSetup3001() {
  static const TProcedureSetup setup{3001,
                                     "qnt.reg.lin",
                                     "qnt.reg.lin",
                                     "qnt.reg.lin.descr",
                                     1501,
                                     {DependentRow(), PredictorsRow()},
                                     {{"qnt.reg.lin.ao.0", TVariant(false), 0, {}},
                                      {"qnt.reg.lin.ao.1", TVariant(false), 0, {}},
                                      {"qnt.reg.nointercept", TVariant(false), 0, {}}},
                                     DoRegLin};
  return setup;
}

const TProcedureSetup& RegressionPolynomialSetup3002() {
  static const TProcedureSetup setup{
      3002,
      "qnt.reg.pol",
      "qnt.reg.pol",
      "qnt.reg.pol.descr",
      1503,
      {DependentRow(), {kColumnRowKind, "qnt.indvar.2", "qnt.indvar.descr.gen.2"}},
      {{"qnt.reg.pol.order", TVariant(std::int32_t{2}), 0, {}},
       {"qnt.reg.lin.ao.0", TVariant(false), 0, {}},
       {"qnt.reg.lin.ao.1", TVariant(false), 0, {}}},
      DoRegPol};
  return setup;
}

qnt_lin_reg_data MakeRegressionRecord(const a2d& X, const a1d& Y) {
  qnt_lin_reg_data d;
  const auto k = static_cast<std::int32_t>(X.size());
  d.PredictorCount = k;
  d.VarCount = k + 1;
  d.CaseCount = static_cast<std::int32_t>(Y.size());
  d.WorkMatrix.assign(k + 2, a1d(k + 2, 0));
  d.DataMatrix.reserve(k + 1);
  for (const a1d& x : X) d.DataMatrix.emplace_back(x.begin(), x.begin() + d.CaseCount);
  d.DataMatrix.push_back(Y);
  d.DepValues = Y;
  d.Means.assign(k + 1, 0);
  d.Variances.assign(k + 1, 0);
  d.StdDevs.assign(k + 1, 0);
  return d;
}

// --- procedures -------------------------------------------------------------------------------------------

TLinearRegression ComputeLinearRegression(const TRegressionInput& In, bool ZeroIntercept) {
  TLinearRegression r;
  r.Fit = MakeRegressionRecord(In.X, In.Y);
  if (!FitLinearRegression(r.Fit, ZeroIntercept, r.Warnings)) StandardiseResiduals(r.Fit);
  return r;
}

namespace {

// The report of 3001; a fit that failed shows its message and writes nothing.
void WriteLinearRegression(IOutBufSheet& Out, const TRegressionInput& In, const TRegLinOptions& Options,
                           double Alpha, const TLinearRegression& R) {
  const qnt_lin_reg_data& d = R.Fit;
  if (ShowFitNotes(d, In.XNames)) return;
  Out.BeginSheet(8, "$qnt.reg.lin");
  Out.WriteTitle("$qnt.reg.lin", 0);
  WriteRegWarnings(Out, R.Warnings);
  WriteRegStatistics(Out, d, true);
  Out.WriteTitle(LinearEquationText(In.YName, In.XNames, d, Options.ZeroIntercept), 0);
  WriteRegAnova(Out, d, false);
  WriteRegCoefficients(Out, d, In.XNames, Options.ZeroIntercept, Alpha);
  WriteRegResiduals(Out, d, true, 1);
  WriteLinearCharts(Out, d, In.XNames, In.YName, Options.ResidualPlots, Options.LineFitPlots);
}

// x = Centre + Spread z, with z within [-1, 1]: the powers of z stay well conditioned where those of raw values
// (calendar years, say) are collinear to working precision.
struct TPolynomialScale {
  double Centre = 0;
  double Spread = 1;
};

TPolynomialScale PolynomialScale(const a1d& X) {
  TPolynomialScale scale;
  Extended sum = 0;
  for (double v : X) sum += v;
  scale.Centre = static_cast<double>(sum / static_cast<Extended>(X.size()));
  Extended spread = 0;
  for (double v : X) spread = std::max(spread, std::fabs(v - static_cast<Extended>(scale.Centre)));
  if (spread > 0) scale.Spread = static_cast<double>(spread);
  return scale;
}

// The powers 1..Degree of z (the constant is the power 0).
a2d ScaledPowers(const a1d& X, std::int32_t Degree, const TPolynomialScale& Scale) {
  a2d powers(Degree, a1d(X.size()));
  for (std::size_t t = 0; t < X.size(); ++t) {
    const Extended z = (X[t] - static_cast<Extended>(Scale.Centre)) / Scale.Spread;
    Extended power = 1;
    for (std::int32_t j = 0; j < Degree; ++j) {
      power *= z;
      powers[j][t] = static_cast<double>(power);
    }
  }
  return powers;
}

// The powers of x that cannot be fitted for the degree: a power that is a combination of the lower ones (or
// constant), or too few cases; a constant x is left to the fit's message.
bool PowersRefused(const TLeastSquaresFit& Powers) {
  return Powers.Failure == TFitFailure::TooFewCases || Powers.Failure == TFitFailure::Collinear ||
         (Powers.Failure == TFitFailure::ZeroVariance && Powers.FailedColumn > 0);
}

// The coefficients of the polynomial in z taken back to x as given, with their standard errors, t and p:
// z^j = sum over m of C(j, m) x^m (-Centre)^(j - m) / Spread^j, and the covariance of the coefficients in x is
// T V T' for that map T and the covariance V of those in z (the constant's included).
void PolynomialInX(qnt_lin_reg_data& d, const a2d& Powers, const TPolynomialScale& Scale) {
  const std::int32_t k = d.PredictorCount;  // the degree
  const TLeastSquaresFit fit = SolveLeastSquares(Powers, d.DataMatrix[k], {}, true);
  // V over the powers 0..k of z (index 0 the constant), in units of the mean square error.
  ExtMatrix v(k + 1, std::vector<Extended>(k + 1));
  v[0][0] = fit.CovFactor[k];
  for (std::int32_t i = 0; i < k; ++i) {
    v[0][i + 1] = v[i + 1][0] = fit.ConstantCov[i];
    for (std::int32_t j = 0; j < k; ++j) v[i + 1][j + 1] = fit.Inverse[i][j];
  }
  std::vector<Extended> a(k + 1);
  a[0] = fit.Coef[k];
  for (std::int32_t j = 0; j < k; ++j) a[j + 1] = fit.Coef[j];
  // T[m][j] for m <= j: binomial coefficients by Pascal's rule, times (-Centre)^(j - m) / Spread^j.
  ExtMatrix t(k + 1, std::vector<Extended>(k + 1, 0));
  std::vector<Extended> binomial{1};
  Extended spreadPower = 1;
  for (std::int32_t j = 0; j <= k; ++j) {
    if (j > 0) {
      std::vector<Extended> next(j + 1, 1);
      for (std::int32_t m = 1; m < j; ++m) next[m] = binomial[m - 1] + binomial[m];
      binomial = std::move(next);
      spreadPower *= Scale.Spread;
    }
    Extended centrePower = 1;
    for (std::int32_t m = j; m >= 0; --m) {
      t[m][j] = binomial[m] * centrePower / spreadPower;
      centrePower *= -static_cast<Extended>(Scale.Centre);
    }
  }
  for (std::int32_t m = 0; m <= k; ++m) {
    Extended b = 0, var = 0;
    for (std::int32_t j = m; j <= k; ++j) {
      b += t[m][j] * a[j];
      for (std::int32_t l = m; l <= k; ++l) var += t[m][j] * v[j][l] * t[m][l];
    }
    const std::int32_t slot = m == 0 ? k : m - 1;  // the record keeps the constant last
    d.Coefficients[slot] = static_cast<double>(b);
    if (m == 0) d.Intercept = b;
    if (std::isnan(d.CoefStdErrors[slot])) continue;  // not estimable: the fit's NaN statistics stay
    const Extended se = std::sqrt(d.MSE * var);
    const Extended tStat = b / se;
    d.CoefStdErrors[slot] = static_cast<double>(se);
    d.CoefT[slot] = static_cast<double>(tStat);
    d.CoefP[slot] = static_cast<double>(FProbability(tStat * tStat, TNumeratorDf(1), TDenominatorDf(d.DFE), TTail::Upper));
  }
}

}  // namespace

TPolynomialRegression ComputePolynomialRegression(const a1d& X, const std::string& XName, const a1d& Y,
                                                  std::int32_t Degree) {
  TPolynomialRegression r;
  r.Names.resize(Degree);
  for (std::int32_t j = 0; j < Degree; ++j) r.Names[j] = j == 0 ? XName : platform::Format("%s**%d", XName, j + 1);
  // The powers 1..d of x centred and scaled are the predictors; the coefficients are reported for x as given.
  const TPolynomialScale scale = PolynomialScale(X);
  const a2d powers = ScaledPowers(X, Degree, scale);
  const TLeastSquaresFit qr = ColumnsFactor(powers);
  if (PowersRefused(qr)) {
    r.PowerFailure = qr.Failure;
    r.PowerFailedColumn = qr.FailedColumn;
    return r;
  }
  qnt_lin_reg_data& d = r.Linear.Fit;
  d = MakeRegressionRecord(powers, Y);
  if (FitLinearRegression(d, false, r.Linear.Warnings)) return r;
  PolynomialInX(d, powers, scale);
  try {
    CheckFloatFaults();
  } catch (...) {
    r.Fault = std::current_exception();
    return r;
  }
  StandardiseResiduals(d);
  return r;
}

namespace {

// The polynomial's equation with its coefficients to four decimals.
std::string PolynomialEquationText(const std::string& DepName, const std::string& XName, const qnt_lin_reg_data& d,
                                   std::int32_t Degree) {
  std::string equation = DepName + " =";
  for (std::int32_t j = 0; j <= Degree; ++j) {
    const double c = j == 0 ? d.Coefficients[Degree] : d.Coefficients[j - 1];
    equation += " " + std::string(1, SignChar(c < 0 ? -1 : 1)) + platform::Format(" %.4f", std::fabs(c));
    if (j == 1) equation += " * " + XName;
    if (j >= 2) equation += platform::Format(" * %s**%d", XName, j);
  }
  return equation;
}

// The report of 3002; powers that cannot be fitted or a fit that failed show their message and write nothing.
void WritePolynomialRegression(IOutBufSheet& Out, const TRegressionInput& In, const TRegPolOptions& Options,
                               double Alpha, const TPolynomialRegression& R) {
  const std::int32_t degree = Options.Degree;
  const a1d& x = In.X[0];
  const std::string& xName = In.XNames[0];
  if (R.PowerFailure == TFitFailure::TooFewCases) {
    ShowFitFailure(R.PowerFailure, R.PowerFailedColumn, {});
    return;
  }
  if (R.PowerFailure != TFitFailure::None) {
    MsgBoxText(FormatLangText("qnt.reg.err.pol_collinear", {xName, degree, R.PowerFailedColumn}, true), "",
               platform::MB_ICONINFORMATION);
    return;
  }
  const qnt_lin_reg_data& d = R.Linear.Fit;
  if (ShowFitNotes(d, R.Names)) return;
  if (R.Fault) std::rethrow_exception(R.Fault);
  Out.BeginSheet(6, "$qnt.reg.pol");
  Out.WriteTitle("$qnt.reg.pol", 0);
  WriteRegStatistics(Out, d, false);
  Out.WriteTitle(PolynomialEquationText(In.YName, xName, d, degree), 0);
  WriteRegAnova(Out, d, true);
  WriteRegCoefficients(Out, d, R.Names, false, Alpha);
  WriteRegResiduals(Out, d, true, 1);
  if (Options.ResidualPlot) {
    const Extended m = SymmetricBound(d.Residuals);
    WriteResidualChart(Out, x, xName, d.Residuals, -m, m);
  }
  if (Options.LineFitPlot) {
    const Extended m = SymmetricBound(In.Y);
    WriteLineFitChart(Out, x, xName, In.YName, In.Y, d.Predicted, -m, m, false);
  }
}

// The degree option of 3002 and the two plot switches; False after the "qnt.param_err" box.
bool ReadPolynomialOptions(const std::vector<TAdvOptValue>& Values, TRegPolOptions& Options) {
  std::string degreeText;
  if (!AdvOptInteger(Values, kRegPolOptDegree, 2, Options.Degree, degreeText) ||
      Options.Degree < kRegPolMinDegree || Options.Degree > kRegPolMaxDegree) {
    ShowParamError("qnt.reg.pol.order", degreeText);
    return false;
  }
  Options.ResidualPlot = AdvOptBool(Values, kRegPolOptResidualPlots, false);
  Options.LineFitPlot = AdvOptBool(Values, kRegPolOptLineFitPlots, false);
  return true;
}

}  // namespace

void DoRegLin(const TRunContext& Context) {
  TRegressionInput in;
  TRegLinOptions options;
  auto read = [&] {
    if (!ReadRegressionInput(Context, in, true, false)) return false;
    options = {AdvOptBool(Context.Options, kRegLinOptResidualPlots, false),
               AdvOptBool(Context.Options, kRegLinOptLineFitPlots, false),
               AdvOptBool(Context.Options, kRegLinOptZeroIntercept, false)};
    return true;
  };
  RunProcedure(Context, read, {{"qnt::DoRegLin()", [&] {
                                  WriteLinearRegression(Context.Out(), in, options, Context.Alpha,
                                                        ComputeLinearRegression(in, options.ZeroIntercept));
                                }}});
}

void DoRegPol(const TRunContext& Context) {
  TRegressionInput in;
  TRegPolOptions options;
  auto read = [&] {
    return ReadRegressionInput(Context, in, false, false) && ReadPolynomialOptions(Context.Options, options);
  };
  RunProcedure(Context, read,
               {{"qnt::DoRegPol()", [&] {
                   WritePolynomialRegression(Context.Out(), in, options, Context.Alpha,
                                             ComputePolynomialRegression(in.X[0], in.XNames[0], in.Y, options.Degree));
                 }}});
}

}  // namespace numbra

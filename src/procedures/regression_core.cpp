/*
 * Computes raw cross-product, covariance and correlation matrices bordered by a row and column of
 * variable sums and the case count, fits ordinary least squares with the dependent variable stored
 * as the last row of the data, and writes the resulting regression blocks to an output sheet.
 * FitLinearRegression runs a fixed sequence on one qnt_lin_reg_data: it sizes the arrays, puts
 * correlations into WorkMatrix, solves the fit, takes the coefficients, and derives variance
 * inflation from WorkMatrix. It then accumulates residuals and sums of squares before
 * CompleteFitStatistics turns them into R2, F, standard errors and p-values. ReadRegressionInput
 * and JoinDependentLast prepare that layout from a run context, and the report writers read the
 * finished record, failures being reported through message boxes.
 */
#include "procedures/regression_core.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/catalogue.h"
#include "frame/shared_types.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/distributions.h"
#include "numeric/f_distribution.h"
#include "numeric/t_distribution.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"

namespace numbra {

namespace {

using ExtMatrix = std::vector<std::vector<Extended>>;

}  // namespace

// --- cross products, covariances, correlations ------------------------------------------------------------

namespace {

// Row and column p of a bordered matrix: the sums of the variables and n.
void SetBorder(const a2d& Data, a2d& Matrix) {
  // n comes from the first row, and each sum covers at most n values of its row; Matrix must be at
  // least (p+1) x (p+1). Example: Data {{1,2},{3,4}} gives Matrix[2][0] = 3, Matrix[2][1] = 7 and
  // Matrix[2][2] = 2.
  const std::size_t p = Data.size();
  const std::size_t n = p ? Data[0].size() : 0;
  for (std::size_t i = 0; i <= p; ++i) Matrix[p][i] = Matrix[i][p] = 0;
  for (std::size_t i = 0; i < p; ++i)
    Matrix[p][i] = Matrix[i][p] = static_cast<double>(Sum(Data[i], std::min(n, Data[i].size())));
  Matrix[p][p] = static_cast<double>(n);
}

}  // namespace

// Sums are uncentred and accumulated in Extended; each pair uses the shortest of n and the two row
// lengths. Only with Bordered does row and column p get the sums and n.
void CalcSSCP(const a2d& Data, a2d& Matrix, bool Bordered) {
  const std::size_t p = Data.size();
  const std::size_t n = p ? Data[0].size() : 0;
  // Each product once: the sum over t of Data[i][t] * Data[j][t] is that of Data[j][t] * Data[i][t].
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = i; j < p; ++j) {
      const std::size_t m = std::min({n, Data[i].size(), Data[j].size()});
      Extended s = 0;
      for (std::size_t t = 0; t < m; ++t) s += static_cast<Extended>(Data[i][t]) * Data[j][t];
      Matrix[i][j] = Matrix[j][i] = static_cast<double>(s);
    }
  if (Bordered) SetBorder(Data, Matrix);
}

// Cov gets sample covariances with divisor n - 1 plus the border; the output vectors must already
// hold p entries, since they are filled and indexed but not resized. Returns true when any
// variance is not positive.
bool CalcCovarianceMatrix(const a2d& Data, a2d& Cov, a1d& StdDevs, a1d& Variances, a1d& Means) {
  const std::size_t p = Data.size();
  const std::size_t n = p ? Data[0].size() : 0;
  std::fill(StdDevs.begin(), StdDevs.end(), 0.0);
  std::fill(Variances.begin(), Variances.end(), 0.0);
  std::fill(Means.begin(), Means.end(), 0.0);
  SetBorder(Data, Cov);
  bool failed = false;
  std::vector<Extended> mean(p);
  // With no cases every mean is 0 rather than a division by zero.
  for (std::size_t i = 0; i < p; ++i) mean[i] = n ? Sum(Data[i], n) / static_cast<Extended>(n) : 0;
  // The deviations are taken about the means in extended precision: the same result as the raw sums in exact
  // arithmetic, without their cancellation.
  const Extended divisor = static_cast<Extended>(n) - 1;
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = i; j < p; ++j) {
      Extended s = 0;
      for (std::size_t t = 0; t < n; ++t) s += (Data[i][t] - mean[i]) * (Data[j][t] - mean[j]);
      // A single case gives divisor 0, so every covariance is 0 and the function reports failure.
      const Extended cov = divisor > 0 ? s / divisor : 0;
      Cov[i][j] = Cov[j][i] = static_cast<double>(cov);
    }
  for (std::size_t i = 0; i < p; ++i) {
    Means[i] = static_cast<double>(mean[i]);
    Variances[i] = Cov[i][i];
    // std::isgreater is false for NaN, so a NaN variance also counts as a failure.
    if (std::isgreater(Variances[i], 0.0)) {
      StdDevs[i] = std::sqrt(Variances[i]);
    } else {
      StdDevs[i] = 0;
      failed = true;
    }
  }
  return failed;
}

namespace {

// The Count x Count block of covariances turned into correlations; a pair with a deviation that is not positive
// gets 0 (then True).
bool CorrelationsInPlace(std::int32_t Count, const a1d& StdDevs, a2d& Matrix) {
  bool failed = false;
  // Only the Count x Count block changes; row and column p keep the sums and n. Example:
  // covariance 6 with deviations 2 and 3 becomes 1; the diagonal becomes 1 wherever the deviation
  // is positive.
  for (std::int32_t i = 0; i < Count; ++i)
    for (std::int32_t j = 0; j < Count; ++j) {
      if (StdDevs[i] > 0 && StdDevs[j] > 0) {
        Matrix[i][j] = static_cast<double>(Matrix[i][j] / (static_cast<Extended>(StdDevs[i]) * StdDevs[j]));
      } else {
        Matrix[i][j] = 0;
        failed = true;
      }
    }
  return failed;
}

}  // namespace

bool CorrFromCovariance(const a2d& Data, std::int32_t Count, a1d& StdDevs, a1d& Variances, a1d& Means, a2d& Matrix) {
  const bool failed = CalcCovarianceMatrix(Data, Matrix, StdDevs, Variances, Means);
  // The call stands left of ||, so the conversion always runs, even when the covariances already
  // failed.
  return CorrelationsInPlace(Count, StdDevs, Matrix) || failed;
}

// --- labelled matrix block --------------------------------------------------------------------------------

void ShowFitFailure(const TLeastSquaresFit& Fit, const a1s& Names) {
  ShowFitFailure(Fit.Failure, Fit.FailedColumn, Names);
}

void ShowFitFailure(TFitFailure Failure, std::int32_t FailedColumn, const a1s& Names) {
  // Falls back to a 1-based column number when the index has no name; FailedColumn 2 with two
  // names gives "#3".
  auto name = [&]() -> std::string {
    if (FailedColumn >= 0 && FailedColumn < static_cast<std::int32_t>(Names.size())) return Names[FailedColumn];
    return platform::Format("#%d", FailedColumn + 1);
  };
  switch (Failure) {
    case TFitFailure::None:
      return;
    case TFitFailure::ZeroVariance:
      MsgBoxKey("qnt.glm.error.2", platform::MB_OK, platform::MB_ICONINFORMATION);
      return;
    case TFitFailure::Collinear:
      MsgBoxText(FormatLangText("qnt.reg.err.collinear", {name()}, true), "", platform::MB_ICONINFORMATION);
      return;
    case TFitFailure::ConstantCollinear:
      MsgBoxText(FormatLangText("qnt.reg.err.const_collinear", {name()}, true), "", platform::MB_ICONINFORMATION);
      return;
    case TFitFailure::TooFewCases:
      MsgBoxKey("qnt.reg.err.few_cases", platform::MB_OK, platform::MB_ICONINFORMATION);
      return;
  }
}

// Returns true only when the fit failed, so the caller can stop; otherwise one message is shown
// per unestimable coefficient.
bool ShowFitNotes(const qnt_lin_reg_data& d, const a1s& Names) {
  if (d.Failure != TFitFailure::None) {
    ShowFitFailure(d.Failure, d.FailedColumn, Names);
    return true;
  }
  for (std::int32_t i = 0; i < d.UnestimableCount; ++i)
    MsgBoxKey("qnt.reg.err.0", platform::MB_OK, platform::MB_ICONINFORMATION);
  return false;
}

// --- the fit ----------------------------------------------------------------------------------------------

void CompleteFitStatistics(qnt_lin_reg_data& d, const TLeastSquaresFit& Fit, bool ZeroIntercept, a1s& Warnings) {
  // Expects SSE, SST, DFE, DFR, Coefficients and FitCaseCount already set. UnestimableCount is
  // added to, not reset here.
  const std::int32_t k = d.PredictorCount;
  // Residuals at the level of the data's own rounding are no residuals: the fit is exact.
  constexpr Extended kRounding = 64 * std::numeric_limits<double>::epsilon();
  // The threshold is (64 eps)^2 of SST, about 2.0e-28 x SST; with SST = 100, an SSE below about
  // 2.0e-26 becomes exactly 0, which ExactFit later detects.
  if (d.SSE <= kRounding * kRounding * d.SST) d.SSE = 0;
  d.SSR = d.SST - d.SSE;
  // A constant dependent (SST 0) leaves R2 NaN, which carries through to F and adjusted R2.
  d.R2 = d.SST > 0 ? d.SSR / d.SST : kNaN;
  // -1 marks a residual mean square that does not exist; WriteRegAnova shows it as NaN.
  d.MSE = d.DFE > 0 ? d.SSE / d.DFE : -1;
  d.MSR = d.DFR > 0 ? d.SSR / d.DFR : kNaN;
  // Both an exact fit (MSE 0) and missing residual df (-1) give the warning and a zero standard
  // error.
  if (d.MSE > 0) {
    d.StdError = std::sqrt(d.MSE);
  } else {
    Warnings.push_back("$qnt.glm.error.1");
    d.StdError = 0;
  }
  // Without residual degrees of freedom there is no F test and no adjusted R2; an exact fit has no F either.
  if (d.DFE > 0 && d.DFR > 0 && std::isless(d.R2, 1.0L)) {
    d.FStat = (d.R2 / d.DFR) / ((1 - d.R2) / d.DFE);
  } else {
    d.FStat = kNaN;
  }
  // A NaN or zero F gets no probability.
  d.ProbF = std::isgreater(d.FStat, 0.0L)
                ? FProbability(d.FStat, TNumeratorDf(d.DFR), TDenominatorDf(d.DFE), TTail::Upper)
                : kNaN;
  const Extended centred = ZeroIntercept ? 0 : 1;
  // Centred subtracts one case for the intercept: n = 13, R2 = 0.8, DFE = 10 gives 1 - 12 x 0.2 /
  // 10 = 0.76.
  d.AdjR2 = d.DFE > 0 && !std::isnan(d.R2) ? 1 - (d.FitCaseCount - centred) * (1 - d.R2) / d.DFE : kNaN;

  // Every entry up to index k is first set to NaN; without an intercept index k is skipped and
  // stays NaN.
  const std::int32_t last = ZeroIntercept ? k - 1 : k;
  for (std::int32_t i = 0; i <= k; ++i) {
    d.CoefStdErrors[i] = d.CoefT[i] = d.CoefP[i] = kNaN;
    if (i > last) continue;
    const Extended c = Fit.CovFactor[i];
    // The p-value of t via F(1, DFE) of t^2 is the two-sided t probability. A non-positive
    // variance factor, or MSE of 0 or -1, counts the coefficient as unestimable, so an exact fit
    // counts every coefficient in range.
    if (std::isgreater(c, 0.0L) && d.MSE > 0) {
      const Extended se = std::sqrt(d.MSE * c);
      const Extended t = d.Coefficients[i] / se;
      d.CoefStdErrors[i] = static_cast<double>(se);
      d.CoefT[i] = static_cast<double>(t);
      d.CoefP[i] = static_cast<double>(FProbability(t * t, TNumeratorDf(1), TDenominatorDf(d.DFE), TTail::Upper));
    } else {
      ++d.UnestimableCount;
    }
  }
}

// VarCount includes the dependent, so k = p - 1 predictors; arrays of length p keep the intercept
// at index k. WorkMatrix is reallocated only when smaller than p + 1, otherwise it is kept as it
// is.
void SizeFitArrays(qnt_lin_reg_data& d) {
  const std::int32_t p = d.VarCount;
  const std::int32_t n = d.CaseCount;
  d.PredictorCount = p - 1;
  d.FitCaseCount = n;
  for (a1d* v : {&d.Coefficients, &d.CoefStdErrors, &d.VIF, &d.Tolerance, &d.CoefT, &d.CoefP}) v->assign(p, 0);
  for (a1d* v : {&d.Residuals, &d.Predicted, &d.StdResiduals}) v->assign(n, 0);
  for (a1d* v : {&d.Means, &d.Variances, &d.StdDevs}) v->assign(p, 0);
  if (static_cast<std::int32_t>(d.WorkMatrix.size()) < p + 1) d.WorkMatrix.assign(p + 1, a1d(p + 1, 0));
}

// Fit.Coef[k] is the intercept; without an intercept it is forced to 0 whatever the solver
// returned.
void TakeFitCoefficients(qnt_lin_reg_data& d, const TLeastSquaresFit& Fit, bool ZeroIntercept) {
  const std::int32_t k = d.PredictorCount;
  for (std::int32_t i = 0; i <= k; ++i) d.Coefficients[i] = static_cast<double>(Fit.Coef[i]);
  d.Intercept = ZeroIntercept ? 0 : Fit.Coef[k];
  d.Coefficients[k] = static_cast<double>(d.Intercept);
}

// Requires WorkMatrix to hold correlations from CorrFromCovariance; its top-left k x k block
// excludes the dependent stored at index k. VIF is the diagonal of that block's inverse and
// tolerance its reciprocal: correlation 0.6 between two predictors gives 1 / 0.64 = 1.5625 and
// 0.64. When InvertChecked reports failure, both stay NaN.
void SetInflationFactors(qnt_lin_reg_data& d, const TLeastSquaresFit& Fit) {
  const std::int32_t k = d.PredictorCount;
  d.Determinant = Fit.Determinant;
  ExtMatrix inverse;
  const bool inverted = k > 0 && InvertChecked(d.WorkMatrix, k, inverse);
  for (std::int32_t i = 0; i < k; ++i) {
    d.VIF[i] = inverted ? static_cast<double>(inverse[i][i]) : kNaN;
    d.Tolerance[i] = inverted ? static_cast<double>(1 / inverse[i][i]) : kNaN;
  }
}

// Needs DataMatrix laid out with predictors first and the dependent last, as JoinDependentLast
// makes it, plus VarCount and CaseCount. Returns true on failure with d.Failure set.
bool FitLinearRegression(qnt_lin_reg_data& d, bool ZeroIntercept, a1s& Warnings) {
  const std::int32_t p = d.VarCount;
  const std::int32_t k = p - 1;
  const std::int32_t n = d.CaseCount;
  SizeFitArrays(d);

  // Moments and correlations of all variables (the dependent included); a variable without variance stops here.
  if (CorrFromCovariance(d.DataMatrix, p, d.StdDevs, d.Variances, d.Means, d.WorkMatrix)) {
    d.Failure = TFitFailure::ZeroVariance;
    return true;
  }
  // A copy of the first k rows, the dependent row left out.
  const a2d predictors(d.DataMatrix.begin(), d.DataMatrix.begin() + k);
  const a1d& y = d.DataMatrix[k];
  const TLeastSquaresFit fit = SolveLeastSquares(predictors, y, {}, !ZeroIntercept);
  if (fit.Failure != TFitFailure::None) {
    d.Failure = fit.Failure;
    d.FailedColumn = fit.FailedColumn;
    return true;
  }
  TakeFitCoefficients(d, fit, ZeroIntercept);
  // Variance inflation from the predictors' correlation matrix.
  SetInflationFactors(d, fit);

  d.DFR = k;
  // With n = 13 and k = 2, DFE is 10 with an intercept and 11 without; DFR is k either way.
  d.DFE = ZeroIntercept ? n - k : n - k - 1;
  d.SSE = d.MeanPredicted = d.MeanResidual = 0;
  Extended meanY = 0;
  for (std::int32_t t = 0; t < n; ++t) meanY += y[t];
  meanY /= n;
  d.SST = 0;
  for (std::int32_t t = 0; t < n; ++t) {
    // Starts from d.Intercept, which TakeFitCoefficients set to 0 without an intercept.
    Extended f = d.Intercept;
    for (std::int32_t i = 0; i < k; ++i) f += fit.Coef[i] * d.DataMatrix[i][t];
    const Extended e = y[t] - f;
    d.Predicted[t] = static_cast<double>(f);
    d.Residuals[t] = static_cast<double>(e);
    d.SSE += e * e;
    d.MeanPredicted += f;
    d.MeanResidual += e;
    // The total sum of squares is taken about the mean with an intercept and uncentred without, so
    // R2 uses the matching baseline.
    d.SST += ZeroIntercept ? static_cast<Extended>(y[t]) * y[t] : (y[t] - meanY) * (y[t] - meanY);
  }
  d.MeanPredicted /= n;
  d.MeanResidual /= n;
  CompleteFitStatistics(d, fit, ZeroIntercept, Warnings);
  // Each entry is the residual less the mean residual, with no scaling applied.
  for (std::int32_t t = 0; t < n; ++t) d.StdResiduals[t] = static_cast<double>(d.Residuals[t] - d.MeanResidual);
  return false;
}

// --- options and rows -------------------------------------------------------------------------------------

bool ReadRegressionInput(const TRunContext& Context, TRegressionInput& In, bool PredictorList, bool WithWeights) {
  // Slot 0 is the dependent, slot 1 the predictors (a list or one series) and slot 2 the weights.
  // A false return means an error was shown or the run was cancelled.
  const std::string depRef = Context.Reference(0);
  Context.ReadSeries(0, In.Y, In.YName, true);
  if (In.YName.empty() || In.YName == depRef) In.YName = "Y";
  // This count is taken before missing values are removed.
  if (In.Y.size() < 2) {
    ShowDataReadError();
    return false;
  }
  In.X.clear();
  In.XNames.clear();
  if (PredictorList) {
    // A failed list read cancels the run without the data error message.
    if (!Context.ReadSeriesList(1, In.X, In.XNames, false, true)) {
      Context.Out().CancelRun();
      return false;
    }
    if (EndsOnEmptyColumn(Context, 1, In.X, In.XNames)) return false;
  } else {
    In.X.emplace_back();
    In.XNames.emplace_back();
    Context.ReadSeries(1, In.X[0], In.XNames[0], true);
    // A name equal to the reference is cleared so the default name replaces it below.
    if (In.XNames[0] == Context.Reference(1)) In.XNames[0].clear();
  }
  if (In.X.empty() || In.X[0].empty()) {
    ShowDataReadError();
    return false;
  }
  In.XNames.resize(In.X.size());
  for (std::size_t i = 0; i < In.XNames.size(); ++i)
    if (In.XNames[i].empty())
      In.XNames[i] = In.X.size() == 1 && !PredictorList ? "X" : platform::Format("X%d", static_cast<int>(i + 1));
  std::size_t cases = 0;
  if (WithWeights) {
    std::string weightName;
    Context.ReadSeries(2, In.W, weightName, true);
    cases = static_cast<std::size_t>(RemoveMissingXYZ(In.X, In.Y, In.W));
  } else {
    cases = static_cast<std::size_t>(RemoveMissingXY(In.X, In.Y));
  }
  // The count after cases with any missing value are removed; fewer than two stops.
  if (cases < 2) {
    ShowDataReadError();
    return false;
  }
  return true;
}

// X, XNames and Y are moved out of In, while YName is copied. The returned length of Y is the case
// count.
std::int32_t JoinDependentLast(TRegressionInput& In, a2d& Variables, a1s& Names) {
  Variables = std::move(In.X);
  Names = std::move(In.XNames);
  Variables.push_back(std::move(In.Y));
  Names.push_back(In.YName);
  return static_cast<std::int32_t>(Variables.back().size());
}

// --- blocks of the correlation-based procedures -------------------------------------------------------------

TCorrelationBlocks ComputeCorrelationBlocks(const a2d& X) {
  // One matrix is reused: the cross products are copied out, then overwritten by covariances and
  // copied, then turned into correlations. All three keep the border of sums and n.
  TCorrelationBlocks b;
  TMoments& m = b.M;
  const auto p = static_cast<std::int32_t>(X.size());
  a2d matrix(p + 1, a1d(p + 1, 0));
  m.Means.assign(p, 0);
  m.Variances.assign(p, 0);
  m.StdDevs.assign(p, 0);
  CalcSSCP(X, matrix, true);
  b.CrossProducts = matrix;
  const bool zero = CalcCovarianceMatrix(X, matrix, m.StdDevs, m.Variances, m.Means);
  b.Covariances = matrix;
  // The conversion call stands left of ||, so it runs even after a zero variance.
  b.ZeroVariance = CorrelationsInPlace(p, m.StdDevs, matrix) || zero;
  m.Corr = std::move(matrix);
  return b;
}

// The original border index is appended to the kept rows, so each sub-block keeps its sums and n.
// Keep {2, 0} of three variables takes rows and columns {2, 0, 3}. Values are copied from All, not
// recomputed.
TCorrelationBlocks CorrelationSubBlocks(const TCorrelationBlocks& All, const a1i& Keep) {
  TCorrelationBlocks b;
  const auto p = static_cast<std::int32_t>(Keep.size());
  const auto border = static_cast<std::int32_t>(All.M.Means.size());
  a1i rows = Keep;
  rows.push_back(border);
  auto take = [&](const a2d& M) {
    a2d sub(p + 1, a1d(p + 1, 0));
    for (std::int32_t i = 0; i <= p; ++i)
      for (std::int32_t j = 0; j <= p; ++j) sub[i][j] = M[rows[i]][rows[j]];
    return sub;
  };
  b.CrossProducts = take(All.CrossProducts);
  b.Covariances = take(All.Covariances);
  b.M.Corr = take(All.M.Corr);
  for (std::int32_t v : Keep) {
    b.M.Means.push_back(All.M.Means[v]);
    b.M.Variances.push_back(All.M.Variances[v]);
    b.M.StdDevs.push_back(All.M.StdDevs[v]);
    // !(x > 0) also catches a NaN deviation; only kept variables can set the flag.
    if (!(All.M.StdDevs[v] > 0)) b.ZeroVariance = true;
  }
  return b;
}

// Only the p x p part of each matrix is written, so the border does not appear.
void WriteCorrelationBlocks(IOutBufSheet& Out, const TCorrelationBlocks& B, const a1s& Names) {
  const auto p = static_cast<std::int32_t>(Names.size());
  auto block = [&](const char* Title, const a2d& Matrix) {
    Out.NextRow(1);
    WriteRegHeading(Out, Title, 6, 1, 0);
    WriteLabelledMatrix(Out, Matrix, p, p, "", Names, Names);
  };
  block("$qnt.reg.crossprod_mx", B.CrossProducts);
  block("$qnt.reg.var_covar", B.Covariances);
  block("$qnt.reg.prod_mom", B.M.Corr);
}

void WriteVariableSummary(IOutBufSheet& Out, const a1s& Names, const TMoments& M) {
  WriteCentredHeader(Out, {"$qnt.indvar", "$DS_AVERAGE", "$DS_VAR", "$DS_STDDEV"});
  for (std::size_t i = 0; i < Names.size(); ++i)
    WriteNamedRow(Out, Names[i], {M.Means[i], M.Variances[i], M.StdDevs[i]});
  Out.SetRowBorder(1, 0, bsTop);
}

// The note goes into the report, and the message box is deferred until after the report.
void EndWithZeroVariance(IOutBufSheet& Out) {
  Out.NextRow(1);
  Out.WriteRow({TCellValue("@6@$qnt.reg.err.nocorr")}, 0, true);
  ShowAfterReport([] { MsgBoxKey("qnt.glm.error.2", platform::MB_OK, platform::MB_ICONINFORMATION); });
}

void EndWithSingularMatrix(IOutBufSheet& Out) {
  Out.NextRow(1);
  ShowAfterReport([] { MsgBoxKey("qnt.reg.err.sing_mat", platform::MB_OK, platform::MB_ICONINFORMATION); });
}

// --- report blocks ----------------------------------------------------------------------------------------

void WriteNamedRow(IOutBufSheet& Out, const std::string& Name, const std::vector<TCellValue>& Values) {
  // The empty leading cell reserves column 0, which WriteNameCell fills with the name.
  std::vector<TCellValue> row{TCellValue()};
  row.insert(row.end(), Values.begin(), Values.end());
  Out.WriteRow(row, 0, false);
  WriteNameCell(Out, 0, 0, Name);
  Out.NextRow(1);
}

// The text carries the "@Span@" prefix, the form written elsewhere in this file with 6.
void WriteRegHeading(IOutBufSheet& Out, const std::string& Text, std::int32_t Span, std::uint8_t Weight,
                     std::int32_t Color) {
  Out.SetNextFontStyle(fsBold);
  Out.SetRowBorder(Weight, Color, bsBottom);
  Out.WriteRow({TCellValue("@" + std::to_string(Span) + "@" + Text)}, 0, true);
}

void WriteCentredHeader(IOutBufSheet& Out, const std::vector<TCellValue>& Cells) {
  Out.SetNextAlign(haCenter);
  Out.SetNextFontStyle(fsBold);
  Out.SetRowBorder(1, 0, bsBottom);
  Out.WriteRow(Cells, 0, true);
}

void WriteRegWarnings(IOutBufSheet& Out, const a1s& Warnings) {
  if (Warnings.empty()) return;
  WriteRegHeading(Out, "$qnt.warn", 6, 1, 0);
  for (const std::string& w : Warnings) Out.WriteRow({TCellValue("@6@" + w)}, 0, true);
  Out.SetRowBorder(1, 0, bsTop);
}

void WriteRegStatistics(IOutBufSheet& Out, const qnt_lin_reg_data& d, bool Lead) {
  if (Lead) {
    Out.NextRow(1);
    Out.SetNextFontStyle(fsBold);
  }
  Out.WriteRow({TCellValue("$qnt.reg.stat")}, 0, true);
  // A NaN or negative R2 gives NaN for R rather than a square root of it.
  const Extended r = std::isgreaterequal(d.R2, 0.0L) ? std::sqrt(d.R2) : kNaN;
  Out.WriteRow({"R", r}, 0, true);
  Out.WriteRow({"$qnt.reg.R2", d.R2}, 0, true);
  Out.WriteRow({"$qnt.reg.R2A", d.AdjR2}, 0, true);
  Out.WriteRow({"$STDERR", d.StdError}, 0, true);
  Out.WriteRow({"$qnt.nps.chi.total", d.FitCaseCount}, 0, true);
}

// With IntegerDF the degrees of freedom are truncated to whole numbers.
void WriteRegAnova(IOutBufSheet& Out, const qnt_lin_reg_data& d, bool IntegerDF) {
  auto df = [IntegerDF](Extended v) {
    return IntegerDF ? TCellValue(static_cast<std::int64_t>(v)) : TCellValue(static_cast<double>(v));
  };
  Out.NextRow(1);
  Out.SetNextFontStyle(fsBold);
  Out.WriteRow({TCellValue("$ANOVA_SHORT")}, 0, true);
  Out.WriteTitle("", 6);
  Out.WriteRow({TCellValue(), "d.f.", "SS", "MS", "F", "$PROB"}, 0, true);
  Out.WriteRow({"$qnt.reg", df(d.DFR), d.SSR, d.MSR, d.FStat, d.ProbF}, 0, true);
  Out.WriteRow({"$qnt.reg.residual", df(d.DFE), d.SSE, d.MSE >= 0 ? d.MSE : static_cast<Extended>(kNaN)}, 0, true);
  // DFR + DFE gives 2 + 10 = 12, which is n - 1 when an intercept is fitted.
  Out.WriteRow({"$TOTAL", df(d.DFR + d.DFE), d.SST}, 0, true);
  if (ExactFit(d.SSE, d.DFE)) WriteExactFitNote(Out);
}

// Relies on CompleteFitStatistics setting SSE to exactly 0; residual df are needed too.
bool ExactFit(Extended SSE, Extended DFE) { return SSE == 0 && DFE > 0; }

void WriteExactFitNote(IOutBufSheet& Out) { Out.WriteRow({TCellValue("@6@$qnt.reg.exact_fit")}, 0, true); }

// The residual table: case number, fitted value, residual and, when asked, the standardised residual.
void WriteRegResiduals(IOutBufSheet& Out, const qnt_lin_reg_data& d, bool Standardised, std::uint8_t BorderWeight) {
  Out.NextRow(1);
  Out.SetNextFontStyle(fsBold);
  Out.SetRowBorder(BorderWeight, 0, bsBottom);
  Out.WriteRow({TCellValue("$qnt.reg.residuals")}, 0, true);
  Out.WriteTitle("", Standardised ? 4 : 3);
  std::vector<TCellValue> header{"$qnt.obs", "$qnt.reg.predY", "$qnt.reg.residual"};
  if (Standardised) header.emplace_back("$qnt.reg.res.std");
  Out.WriteRow(header, 0, true);
  for (std::int32_t t = 0; t < d.CaseCount; ++t) {
    // Case numbers are 1-based.
    std::vector<TCellValue> row{t + 1, d.Predicted[t], d.Residuals[t]};
    if (Standardised) row.emplace_back(d.StdResiduals[t]);
    Out.WriteRow(row, 0, true);
  }
  Out.SetRowBorder(BorderWeight, 0, bsTop);
  Out.NextRow(1);
}

// Magnitudes are written with four decimals via fabs, and signs are added separately; without an
// intercept the first term gets "-" only when negative and no sign otherwise.
std::string LinearEquationText(const std::string& DepName, const a1s& Names, const qnt_lin_reg_data& d,
                               bool ZeroIntercept) {
  const std::int32_t k = d.PredictorCount;
  std::string text = DepName + " =";
  auto term = [&](std::int32_t i) { return platform::Format(" %.4f * %s", std::fabs(d.Coefficients[i]), Names[i]); };
  auto sign = [](double b) { return std::string(1, SignChar(b < 0 ? -1 : 1)); };
  if (!ZeroIntercept) {
    if (d.Intercept < 0) text += "-";
    text += platform::Format(" %.4f", std::fabs(static_cast<double>(d.Intercept)));
    for (std::int32_t i = 0; i < k; ++i) text += " " + sign(d.Coefficients[i]) + term(i);
  } else {
    for (std::int32_t i = 0; i < k; ++i)
      text += " " + (i == 0 ? std::string(d.Coefficients[i] < 0 ? "-" : "") : sign(d.Coefficients[i])) + term(i);
  }
  return text;
}

// tCrit is the two-sided quantile 1 - alpha/2 with DFE df: alpha 0.05 uses 0.975 and the header
// shows 5%.
void WriteRegCoefficients(IOutBufSheet& Out, const qnt_lin_reg_data& d, const a1s& Names, bool ZeroIntercept,
                          double Alpha) {
  const double alpha = Alpha;
  const double percent = alpha * 100;
  const Extended tCrit = d.DFE > 0 ? TQuantile(1 - alpha / 2, TDf(d.DFE)) : static_cast<Extended>(kNaN);
  Out.NextRow(1);
  Out.WriteTitle("", 8);
  Out.WriteRow({TCellValue(), "$qnt.coeffs", "$STDERR", "LCL", "UCL", "$qnt.tstat", "$PROB",
                platform::Format("H0 (%g%%) %s?", percent, GetLangText("REJECTED", true))},
               0, true);
  auto statsRow = [&](std::int32_t i) -> std::vector<TCellValue> {
    const Extended b = d.Coefficients[i];
    const Extended se = d.CoefStdErrors[i];
    const bool known = !std::isnan(d.CoefP[i]);
    // Limits are b ± tCrit x se, given only where the p-value exists; the verdict is yes when p <
    // alpha.
    const Extended lcl = known && !std::isnan(tCrit) ? b - tCrit * se : static_cast<Extended>(kNaN);
    const Extended ucl = known && !std::isnan(tCrit) ? b + tCrit * se : static_cast<Extended>(kNaN);
    TCellValue verdict =
        known ? TCellValue(GetLangText(std::isless(d.CoefP[i], alpha) ? "dlg_yes" : "dlg_no", true)) : TCellValue();
    return {b, se, lcl, ucl, d.CoefT[i], d.CoefP[i], verdict};
  };
  const std::int32_t k = d.PredictorCount;
  // The intercept statistics are at index k; without an intercept only a 0 is written.
  if (!ZeroIntercept) {
    Out.WriteRow({TCellValue("@VAL|@$qnt.reg.intercept")}, 0, false);
    std::vector<TCellValue> row{TCellValue()};
    for (TCellValue& v : statsRow(k)) row.push_back(std::move(v));
    Out.WriteRow(row, 0, true);
  } else {
    Out.WriteRow({TCellValue("@VAL|@$qnt.reg.intercept"), 0}, 0, true);
  }
  for (std::int32_t i = 0; i < k; ++i) WriteNamedRow(Out, Names[i], statsRow(i));
  Out.WriteRow({platform::Format("T (%g%%)", percent), tCrit}, 0, true);
  Out.WriteRow({TCellValue("@4@LCL - " + GetLangText("DS_LCL", true))}, 0, true);
  Out.WriteRow({TCellValue("@4@UCL - " + GetLangText("DS_UCL", true))}, 0, true);
}

}  // namespace numbra

#pragma once
// The kernel every regression procedure shares: cross products (plain and bordered with sums), covariance and
// correlation matrices built from them, one writer of a labelled matrix block, the linear fit that fills
// qnt_lin_reg_data from the least-squares solver of numeric/least_squares.h, the messages of a failed solve, and
// the report blocks of the linear, polynomial and weighted fits.
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "numeric/least_squares.h"
#include "frame/out_buf_sheet.h"
#include "frame/run_context.h"
#include "procedures/labelled_matrix.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// The working record of one least-squares fit. Vectors indexed by variable hold the predictors 0..k-1 and then
// the dependent (or the constant) at k.
struct qnt_lin_reg_data {
  std::int32_t PredictorCount = 0;  // k
  std::int32_t CaseCount = 0;       // n
  std::int32_t FitCaseCount = 0;    // the cases that take part in the fit: those of positive weight (all unweighted)
  std::int32_t VarCount = 0;        // p = k + 1
  a1d StdDevs;
  a1d Residuals;
  a1d Predicted;
  a1d StdResiduals;  // residual minus the mean residual (the procedure scales them)
  a1d Means;
  a1d Variances;
  a1d Coefficients;  // b0..b(k-1), then the constant at k
  a1d DepValues;
  a1d Weights;  // weighted least squares only
  a1d CoefStdErrors;
  a1d CoefT;
  a1d CoefP;
  a1d VIF;
  a1d Tolerance;
  a2d DataMatrix;  // [p][n]: the predictors, then the dependent
  a2d WorkMatrix;  // (p + 1) x (p + 1): the bordered cross products, then correlations in the p x p block
  Extended TotalWeight = 0;
  Extended MeanResidual = 0;
  Extended MeanPredicted = 0;
  Extended Determinant = 0;  // of the normal matrix of the solved block
  Extended SSR = 0;
  Extended SSE = 0;
  Extended SST = 0;
  Extended MSE = 0;
  Extended MSR = 0;
  Extended DFR = 0;
  Extended DFE = 0;
  Extended R2 = 0;
  Extended StdError = 0;
  Extended Intercept = 0;
  Extended FStat = 0;
  Extended ProbF = 0;
  Extended AdjR2 = 0;
  // Why the fit could not be made (None when it was), with the predictor found constant or collinear.
  TFitFailure Failure = TFitFailure::None;
  std::int32_t FailedColumn = -1;
  // The coefficients whose standard error could not be estimated: the report shows one box for each.
  std::int32_t UnestimableCount = 0;
};

// Matrix[i][j] = sum over t of Data[i][t] * Data[j][t] for i, j < p (p = rows of Data). With Bordered, row and
// column p hold the sums of each variable and Matrix[p][p] = n. Matrix must already be large enough.
void CalcSSCP(const a2d& Data, a2d& Matrix, bool Bordered);

// Means, sample variances and deviations of each variable, and Cov (size p + 1) = the covariances in the p x p
// block (taken about the means, in extended precision) with the border of sums and n. True when some variance
// is not positive (its deviation is then 0).
bool CalcCovarianceMatrix(const a2d& Data, a2d& Cov, a1d& StdDevs, a1d& Variances, a1d& Means);

// CalcCovarianceMatrix, then the Count x Count block turned into correlations; a pair with a deviation that is
// not positive gets 0. True when any variance or pair failed.
bool CorrFromCovariance(const a2d& Data, std::int32_t Count, a1d& StdDevs, a1d& Variances, a1d& Means, a2d& Matrix);

// The message of a failed solve (an information box naming the cause); Names are the predictors' names.
void ShowFitFailure(const TLeastSquaresFit& Fit, const a1s& Names);
void ShowFitFailure(TFitFailure Failure, std::int32_t FailedColumn, const a1s& Names);
// The boxes a fit leaves for its report: the failure's (then True: no report follows), else one
// "qnt.reg.err.0" box for each coefficient that could not be estimated.
bool ShowFitNotes(const qnt_lin_reg_data& Data, const a1s& Names);

// The least-squares fit of the dependent (last row of DataMatrix) on the predictors. True when the fit failed
// (zero variance, collinear predictors, too few cases: Failure and FailedColumn say why); the caller then writes
// no report. Warnings receives catalogue keys with "$" for the report's warning block. Shows nothing.
bool FitLinearRegression(qnt_lin_reg_data& Data, bool ZeroIntercept, a1s& Warnings);

// The steps the plain and the weighted fit share: the result arrays sized for VarCount variables and CaseCount
// cases (PredictorCount := VarCount - 1); the coefficients and the intercept (0 through the origin) taken from
// the fit; the determinant and the variance inflation factors and tolerances
// from the inverse of the predictors' correlations or cross products in WorkMatrix (NaN when it cannot be
// inverted). Singularity is the solve's own test: a fit that passed it is not singular, whatever the
// determinant's units.
void SizeFitArrays(qnt_lin_reg_data& Data);
void TakeFitCoefficients(qnt_lin_reg_data& Data, const TLeastSquaresFit& Fit, bool ZeroIntercept);
void SetInflationFactors(qnt_lin_reg_data& Data, const TLeastSquaresFit& Fit);

// The statistics that follow from the residuals, shared by the plain and the weighted fit: SSR, R2, MSE, MSR,
// StdError, FStat, ProbF, AdjR2 (SST, SSE, DFR and DFE already set) and the coefficient statistics from the
// coefficients and the covariance factors. With no residual degrees of freedom the statistics that need them
// are NaN. The adjusted R2 is 1 - (1 - R2) (n - 1) / DFE, and 1 - (1 - R2) n / DFE through the origin (where R2
// is the uncentred one), n counting the cases that take part.
void CompleteFitStatistics(qnt_lin_reg_data& Data, const TLeastSquaresFit& Fit, bool ZeroIntercept, a1s& Warnings);

// The matched columns of a regression: the dependent, the predictors and (weighted least squares) the weights,
// with their names (the label, else "Y" and "X1".."Xk").
struct TRegressionInput {
  a1d Y;
  std::string YName;
  a2d X;
  a1s XNames;
  a1d W;
};
// Reads the dependent from the run's input row 0, the predictors from row 1 (a list of columns, or one column)
// and, when asked, the weights from row 2. Blanks are kept while reading and every observation with a blank in
// any of the matched columns is dropped as a whole, after the columns were cut to the shortest. False when the
// run ends here: too few values ("qnt.data.read_err"), or a predictor list that cannot be read (the run is
// cancelled).
bool ReadRegressionInput(const TRunContext& Context, TRegressionInput& In, bool PredictorList, bool WithWeights);
// The predictors of In followed by its dependent, moved into one list of variables with their names; returns the
// number of observations.
std::int32_t JoinDependentLast(TRegressionInput& In, a2d& Variables, a1s& Names);

// --- blocks of the correlation-based procedures (stepwise, best subsets, simultaneous) ---------------------

// The moments of a set of variables and their correlation matrix (p x p, in the top-left of a (p + 1) matrix).
struct TMoments {
  a1d Means, Variances, StdDevs;
  a2d Corr;
};
// The cross products (bordered with the sums and n), the variance-covariance matrix (bordered likewise) and the
// product-moment correlations of the variables in X, with their moments (M.Corr: the correlations). ZeroVariance
// when some variance was not positive, so that some correlation could not be computed.
struct TCorrelationBlocks {
  a2d CrossProducts, Covariances;
  TMoments M;
  bool ZeroVariance = false;
};
TCorrelationBlocks ComputeCorrelationBlocks(const a2d& X);
// The blocks of the variables Keep (positions in All's variables, the border kept last): the same figures as
// ComputeCorrelationBlocks of those variables alone, each entry being one of a pair's or a variable's.
TCorrelationBlocks CorrelationSubBlocks(const TCorrelationBlocks& All, const a1i& Keep);
// Writes the three blocks (each under a bold heading over a thin border, after an empty row).
void WriteCorrelationBlocks(IOutBufSheet& Out, const TCorrelationBlocks& B, const a1s& Names);
// A centred bold header "Independent variables", mean, variance, deviation and one row per variable; a closing
// thin border.
void WriteVariableSummary(IOutBufSheet& Out, const a1s& Names, const TMoments& M);
// The zero-variance ending: an empty row and the row "qnt.reg.err.nocorr"; the box "qnt.glm.error.2" follows
// once the report is flushed (ShowAfterReport). The caller's step ends there.
void EndWithZeroVariance(IOutBufSheet& Out);
// The singular-matrix ending: an empty row; the box "qnt.reg.err.sing_mat" follows once the report is flushed.
void EndWithSingularMatrix(IOutBufSheet& Out);

// --- report blocks of the linear, polynomial and weighted fits ----------------------------------------------

// A row whose first cell is a user's name (bold, centred) followed by Values from column 1.
void WriteNamedRow(IOutBufSheet& Out, const std::string& Name, const std::vector<TCellValue>& Values);
// A bold heading "@<Span>@" + Text over a border of the given weight and colour.
void WriteRegHeading(IOutBufSheet& Out, const std::string& Text, std::int32_t Span, std::uint8_t Weight,
                     std::int32_t Color);
// A bold, centred header row with a thin bottom border.
void WriteCentredHeader(IOutBufSheet& Out, const std::vector<TCellValue>& Cells);
// The warnings block, when there are warnings.
void WriteRegWarnings(IOutBufSheet& Out, const a1s& Warnings);
// "Regression Statistics": R, R2, adjusted R2, standard error and n. Lead: a blank row and a bold heading.
void WriteRegStatistics(IOutBufSheet& Out, const qnt_lin_reg_data& Data, bool Lead);
// A fit whose residuals are all zero while residual degrees of freedom remain: exact, so F and its p are NaN and
// one note row ("qnt.reg.exact_fit") says why.
bool ExactFit(Extended SSE, Extended DFE);
void WriteExactFitNote(IOutBufSheet& Out);
// The analysis-of-variance block, with the note of an exact fit; degrees of freedom as reals or integers.
void WriteRegAnova(IOutBufSheet& Out, const qnt_lin_reg_data& Data, bool IntegerDF);
// The residual table: case number, fitted value, residual and, when asked, the standardised residual, under a
// bold heading over a border of the given weight and closed by one.
void WriteRegResiduals(IOutBufSheet& Out, const qnt_lin_reg_data& Data, bool Standardised, std::uint8_t BorderWeight);
// The fitted equation banner of a linear model.
std::string LinearEquationText(const std::string& DepName, const a1s& Names, const qnt_lin_reg_data& Data,
                               bool ZeroIntercept);
// The coefficient table with its limits and t tests at the significance level Alpha (a fraction), and the T row
// with the two notes.
void WriteRegCoefficients(IOutBufSheet& Out, const qnt_lin_reg_data& Data, const a1s& Names, bool ZeroIntercept,
                          double Alpha);

}  // namespace numbra

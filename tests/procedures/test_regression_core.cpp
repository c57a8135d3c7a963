// The regression kernel: bordered cross products, moments of a constant variable, the labelled matrix block's
// width, the checked inversion, zero weights that leave n and the residual degrees of freedom, and the early
// endings of the correlation-based procedures (their box after the flushed report).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "procedures/regression_core.h"
#include "procedures/regression_linear.h"
#include "procedures/regression_stepwise.h"
#include "procedures/regression_subsets.h"
#include "procedures/regression_test_support.h"

namespace numbra::test {
namespace {

class RegressionCoreTest : public ContextProcedureTest {};

TEST_F(RegressionCoreTest, BorderedCrossProductsHoldSumsAndN) {
  const a2d data{{1, 2, 3}, {4, 5, 7}};
  a2d m(3, a1d(3, -1));
  CalcSSCP(data, m, true);
  EXPECT_EQ(m, (a2d{{14, 35, 6}, {35, 90, 16}, {6, 16, 3}}));
  a2d plain(3, a1d(3, -1));
  CalcSSCP(data, plain, false);
  EXPECT_EQ(plain[2], (a1d{-1, -1, -1}));  // nothing outside the p x p block
}

TEST_F(RegressionCoreTest, ConstantVariableReportsZeroVarianceAndKeepsTheCovariances) {
  const a2d data{{1, 2, 3, 4}, {5, 5, 5, 5}};
  a2d cov(3, a1d(3, 0));
  a1d sd(2), var(2), mean(2);
  EXPECT_TRUE(CalcCovarianceMatrix(data, cov, sd, var, mean));
  EXPECT_EQ(sd[1], 0);
  EXPECT_DOUBLE_EQ(var[0], 5.0 / 3);
  EXPECT_EQ(cov[0][1], 0);
  EXPECT_EQ(cov[2][2], 4);  // the border keeps n
  EXPECT_EQ(mean[1], 5);
}

TEST_F(RegressionCoreTest, LabelledMatrixIsAtLeastSixWide) {
  for (const auto& [cols, width] : {std::pair{3, 4}, std::pair{8, 9}}) {
    TOutBufSheet buffer;
    buffer.BeginSheet(4, "x");
    const a2d m(cols, a1d(cols, 1));
    WriteLabelledMatrix(buffer, m, cols, cols, "$qnt.reg.crossprod_mx", a1s(cols, "v"), a1s(cols, "v"));
    EXPECT_EQ(buffer.ColCount(), width) << cols;
    // The title spans the block: 6 cells for a narrow matrix, Cols + 1 for a wide one.
    bool merged = false;
    for (const TBufFormatRec& f : buffer.Formats())
      merged = merged || (f.Kind == fkMerge && f.Row == 0 && f.Value == std::max(6, cols + 1));
    EXPECT_TRUE(merged) << cols;
  }
}

TEST_F(RegressionCoreTest, CheckedInversionRefusesASingularMatrix) {
  std::vector<std::vector<Extended>> inverse;
  EXPECT_FALSE(InvertChecked(a2d{{1, 2}, {2, 4}}, 2, inverse));
  EXPECT_TRUE(inverse.empty());
  ASSERT_TRUE(InvertChecked(a2d{{4, 2}, {2, 3}}, 2, inverse));
  EXPECT_NEAR(static_cast<double>(inverse[0][0]), 3.0 / 8, 1e-15);
  EXPECT_NEAR(static_cast<double>(inverse[0][1]), -2.0 / 8, 1e-15);
}

// A zero weight takes the case out of every sum, out of n and out of the residual degrees of freedom; the case
// keeps its row in the residual table.
TEST_F(RegressionCoreTest, ZeroWeightLeavesTheCaseCount) {
  Rows.clear();
  AddNumericRow({{1, 3, 2, 5, 4, 6, 9}}, {"y"});
  AddNumericRow({{1, 2, 3, 4, 5, 6, 7}}, {"x"});
  AddNumericRow({{1, 1, 1, 1, 1, 1, 0}}, {"w"});
  Options = OptionValues({1.0, false});
  DoRegWLS(Context());
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  EXPECT_EQ(r.Number(RowWith(r, "Total Number Of Cases"), 1), 6);
  EXPECT_EQ(r.Number(RowWith(r, "Residual", RowWith(r, "Regression")), 1), 4);
  // The fit is that of the first six cases: lm(y ~ x) on them (tests/reference/regression_linear.R).
  ExpectRelative(r.Number(RowWith(r, "x", RowWith(r, "Intercept")), 1), 0.88571428571428568, 1e-12, "slope");
  ExpectRelative(r.Number(RowWith(r, "Intercept"), 1), 0.4, 1e-12, "constant");
  const int header = RowWith(r, "Observation");
  EXPECT_EQ(r.Number(header + 7, 0), 7);
}

// stackloss with its cases 1, 3, 4 and 21 weighted 0, against lm(weights =) (tests/reference/regression_linear.R):
// 17 cases take part, 13 residual degrees of freedom.
TEST_F(RegressionCoreTest, ZeroWeightsMatchLmWithWeights) {
  const TCsv csv = ReadCsv("stackloss.csv");
  a1d w(21, 1.0);
  for (int t : {0, 2, 3, 20}) w[t] = 0;
  Rows.clear();
  AddNumericRow({csv.Numbers(3)}, {"stack.loss"});
  AddNumericRow(Columns(csv, {0, 1, 2}), NamesOf(csv, {0, 1, 2}));
  AddNumericRow({w}, {"w"});
  Options = OptionValues({1.0, false});
  DoRegWLS(Context());
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  EXPECT_EQ(r.Number(RowWith(r, "Total Number Of Cases"), 1), 17);
  const int anova = RowWith(r, "Regression");
  EXPECT_EQ(r.Number(RowWith(r, "Residual", anova), 1), 13);
  ExpectRelative(r.Number(RowWith(r, "Standard Error"), 1), 1.2527139846114486, 1e-12, "sigma");
  ExpectRelative(r.Number(RowWith(r, "Adjusted R-square"), 1), 0.96923843232851137, 1e-12, "adjusted R2");
  ExpectRelative(r.Number(anova, 4), 169.0431795378401, 1e-11, "F");
  const double se[] = {0.067439063391514259, 0.16596894088823538, 0.061603137882545393, 4.7320508613667664};
  for (int i = 0; i < 4; ++i) {
    const std::string name = i < 3 ? csv.Names[i] : "Intercept";
    ExpectRelative(r.Number(RowWith(r, name, anova + 3), 2), se[i], 1e-11, name + " SE");
  }
  EXPECT_EQ(r.Number(RowWith(r, "Observation") + 21, 0), 21);  // every case keeps its residual row
}

// An exact fit (residuals all zero, residual degrees of freedom left): F and its p are NaN, never F = 0, and one
// note row right after the table's F row says why, in every procedure whose table has an F.
TEST_F(RegressionCoreTest, ExactFitHasNoFTestAndSaysSo) {
  const a1d x1{1, 2, 3, 4, 5, 6}, x2{2, 1, 4, 3, 6, 5};
  const a1d line{3, 5, 7, 9, 11, 13};  // 1 + 2 x1
  const a1d plane{1, 4, 3, 6, 5, 8};   // 1 + 2 x1 - x2
  const a1d parabola{-0.5, -1, -0.5, 1, 3.5, 7};  // 1 - 2 x1 + 0.5 x1^2
  const std::string note = "The residuals are all zero: the fit is exact, so there is no F test.";
  const struct {
    const char* Name;
    TContextProcedure Procedure;
    a1d Y;
    a2d X;
    std::vector<TVariant> Options;
    int Notes;       // exact tables in the report
    int FRowOffset;  // the F's row relative to the note
    int FCol;
  } cases[] = {
      {"3001", &DoRegLin, plane, {x1, x2}, {false, false, false}, 1, -3, 4},
      {"3001 through the origin", &DoRegLin, {2, 4, 6, 8, 10, 12}, {x1}, {false, false, true}, 1, -3, 4},
      {"3002", &DoRegPol, parabola, {x1}, {std::int32_t{2}, false, false}, 1, -3, 4},
      {"3009", &DoRegWLS, plane, {x1, x2}, {1.0, false}, 1, -3, 4},
      {"3003", &DoRegStepwiseFwd, line, {x1}, {0.05, 0.1}, 1, -1, 3},
      {"3004", &DoRegStepwiseBck, plane, {x1, x2}, {}, 1, -1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reports.clear();
    Rows.clear();
    AddNumericRow({c.Y}, {"y"});
    AddNumericRow(c.X, {});
    if (c.Procedure == &DoRegWLS) AddNumericRow({a1d(6, 2.0)}, {"w"});
    Options = OptionValues(c.Options);
    c.Procedure(Context());
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    int notes = 0;
    for (int row = RowWith(r, note); row >= 0; row = RowWith(r, note, row + 1)) {
      ++notes;
      EXPECT_TRUE(std::isnan(NumberOrNaN(r, row + c.FRowOffset, c.FCol))) << "F";
      EXPECT_TRUE(std::isnan(NumberOrNaN(r, row + c.FRowOffset, c.FCol + 1))) << "p of F";
    }
    EXPECT_EQ(notes, c.Notes);
    EXPECT_TRUE(spy_->Logged.empty()) << (spy_->Logged.empty() ? "" : spy_->Logged[0].Where + ": " + spy_->Logged[0].Message);
  }
}

// Nearly collinear predictors that the linear fit takes (x2 = 2 x1 + 1e-7 d, relative pivot 3.9e-8) are fitted by
// the correlation-based procedures too, singularity judged by the same QR test, and their figures are those of
// exact least squares (tests/reference/regression_exact.py). Before, 3003's candidate had #N/A figures, 3004's
// first step no model and partial correlations 2.5 % off, 3006 dropped the full model as if it failed the entry
// test, and 3007 ended with "Matrix is singular!".
TEST_F(RegressionCoreTest, NearlyCollinearDesignIsFittedByEveryProcedure) {
  const a1d y{154.25, 156.5, 157, 158.75, 160, 161.5, 163.25, 163.75};
  const a1d x1{101, 102.5, 103, 104.25, 105, 106.75, 107, 108.5};
  const a1d x2{202.0000001, 204.9999998, 206.0, 208.5000003, 209.9999999, 213.5000002, 213.9999997, 217.0};
  constexpr double kR2 = 0.98920979377119468, kF = 229.19158651722992, kP = 1.2094122497949365e-5;
  constexpr double kSE1 = 1575466.3959354496;
  const struct {
    const char* Name;
    TContextProcedure Procedure;
    std::vector<TVariant> Options;
    std::vector<std::string> Path;  // rows found in turn; the figure is Down rows below the last
    int Down;
    int Col;
    double Expected;
    double Tol;
  } cases[] = {
      // The candidate's partial correlation with its sign, that of 3004's partial of x2 given x1.
      {"3003 candidate partial", &DoRegStepwiseFwd, {0.05, 0.1}, {"Next step entry candidates", "x2"}, 0, 1,
       -0.66508579641482864, 1e-9},
      {"3003 candidate F", &DoRegStepwiseFwd, {0.05, 0.1}, {"Next step entry candidates", "x2"}, 0, 2,
       3.9660224497915151, 1e-9},
      {"3003 candidate p", &DoRegStepwiseFwd, {0.05, 0.1}, {"Next step entry candidates", "x2"}, 0, 3,
       0.10305395346091903, 1e-9},
      {"3004 R2", &DoRegStepwiseBck, {}, {"Step 1", "R"}, 1, 1, kR2, 1e-12},
      {"3004 F", &DoRegStepwiseBck, {}, {"Step 1", "R"}, 1, 3, kF, 1e-9},
      {"3004 p", &DoRegStepwiseBck, {}, {"Step 1", "R"}, 1, 4, kP, 1e-8},
      {"3004 SE of x1", &DoRegStepwiseBck, {}, {"Step 1", "VAR", "x1"}, 0, 3, kSE1, 1e-9},
      {"3004 partial x1", &DoRegStepwiseBck, {}, {"Partial Correlations", "x1"}, 0, 1, 0.66508595106183509,
       1e-9},
      {"3004 partial x2", &DoRegStepwiseBck, {}, {"Partial Correlations", "x2"}, 0, 1,
       -0.66508579641482864, 1e-9},
      {"3006 R2", &DoRegBestSubset, {0.5}, {"#2 variables entered in this step.", "R-square"}, 0, 1, kR2,
       1e-12},
      {"3006 SSE", &DoRegBestSubset, {0.5}, {"#2 variables entered in this step.", "Residuals"}, 0, 2,
       0.85917017096862326, 1e-9},
      {"3006 SE of x1", &DoRegBestSubset, {0.5}, {"#2 variables entered in this step.", "VAR", "x1"}, 0, 2,
       kSE1, 1e-9},
      {"3007 R2 of y", &DoRegSimult, {}, {"F", "y"}, 0, 2, kR2, 1e-12},
      {"3007 F of y", &DoRegSimult, {}, {"F", "y"}, 0, 3, kF, 1e-9},
      {"3007 F of x1", &DoRegSimult, {}, {"F", "x1"}, 0, 3, 2954486203142808.9, 1e-9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reports.clear();
    Boxes.clear();
    Rows.clear();
    if (c.Procedure == &DoRegSimult) {
      AddNumericRow({y, x1, x2}, {"y", "x1", "x2"});
    } else {
      AddNumericRow({y}, {"y"});
      AddNumericRow({x1, x2}, {"x1", "x2"});
    }
    Options = OptionValues(c.Options);
    c.Procedure(Context());
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Boxes.count(), 0u);
    const TReport& r = Reports[0];
    int row = 0;
    for (std::size_t i = 0; i < c.Path.size(); ++i) {
      // In 3007 "F" heads the fits' table (column 3); everything else is a row's first cell.
      row = c.Procedure == &DoRegSimult && i == 0 ? RowWith(r, c.Path[i], row, 3)
                                                               : RowWith(r, c.Path[i], row + (i ? 1 : 0));
      ASSERT_GE(row, 0) << c.Path[i];
    }
    ExpectRelative(NumberOrNaN(r, row + c.Down, c.Col), c.Expected, c.Tol, c.Name);
  }
}

// A full model that the QR test refuses (x3 = x1 + x2) is not written in 3006, and the note says why: not the
// entry test, which never ran.
TEST_F(RegressionCoreTest, BestSubsetsSayWhyTheFullModelIsDropped) {
  const a1d x1{1, 2, 3, 4, 5, 6, 7, 8}, x2{2, 1, 4, 3, 6, 5, 8, 9};
  a1d x3;
  for (std::size_t t = 0; t < x1.size(); ++t) x3.push_back(x1[t] + x2[t]);
  Rows.clear();
  AddNumericRow({{1, 3, 2, 5, 4, 6, 8, 7}}, {"y"});
  AddNumericRow({x1, x2, x3}, {"x1", "x2", "x3"});
  Options = OptionValues({1.0});  // every increment passes
  DoRegBestSubset(Context());
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  EXPECT_EQ(RowWith(r, "#3 variables entered in this step."), -1);
  EXPECT_EQ(RowWith(r, "Last variable added failed the entry test."), -1);
  EXPECT_GE(RowWith(r, "The model of all the independent variables is not fitted: 'x3' is a linear combination of "
                       "the variables before it (collinear predictors)."),
            0);
  EXPECT_GE(RowWith(r, "#2 variables entered in this step."), 0);
}

// A variable without variance, or a singular correlation matrix, ends the stepwise, best-subsets and simultaneous
// procedures with what was written so far: the report is flushed first, then the box says why.
TEST_F(RegressionCoreTest, EarlyEndingsShowTheirBoxAfterTheReportIsFlushed) {
  const a1d y{1, 3, 2, 5, 4};
  const a1d x{1, 2, 3, 4, 5};
  const a1d constant{2, 2, 2, 2, 2};
  const a1d doubled{2, 4, 6, 8, 10};
  const std::string zeroVariance = "Zero variance found for a variable - terminating procedure!";
  const std::string singular = "Analysis Error: Matrix is singular!";
  const std::string noCorrelation =
      "One or more correlations could not be computed due to zero variance of a variable.";
  struct TCase {
    TContextProcedure Procedure;
    a2d Predictors;  // empty: the simultaneous regression's one row holds y and then Others
    a2d Others;
    std::vector<TVariant> Options;
    std::string Box;
    std::string LastRow;  // a row the flushed report holds ("" for none in particular)
  };
  const std::vector<TCase> cases{
      {&DoRegStepwiseFwd, {x, constant}, {}, {0.05, 0.1}, zeroVariance, noCorrelation},
      {&DoRegStepwiseBck, {x, constant}, {}, {}, zeroVariance, noCorrelation},
      {&DoRegStepwiseBck, {x, doubled}, {}, {}, singular, "Matrix Determinant"},
      {&DoRegBestSubset, {x, constant}, {}, {0.05}, zeroVariance, noCorrelation},
      {&DoRegSimult, {}, {x, constant}, {}, zeroVariance, noCorrelation},
      {&DoRegSimult, {}, {x, doubled}, {}, singular, "Matrix Determinant"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Box + " / " + std::to_string(c.Predictors.size()));
    Rows.clear();
    if (c.Predictors.empty()) {
      a2d all{y};
      all.insert(all.end(), c.Others.begin(), c.Others.end());
      AddNumericRow(all, {"y", "a", "b"});
    } else {
      AddNumericRow({y}, {"y"});
      AddNumericRow(c.Predictors, {"a", "b"});
    }
    Options = OptionValues(c.Options);
    Reports.clear();
    std::vector<std::pair<std::string, std::size_t>> shown;  // each box with the reports flushed before it
    platform::MessageBoxSink saved = platform::SetMessageBoxSink([&](const platform::MessageBoxRequest& r) {
      shown.emplace_back(r.text, Reports.size());
      return r.defaultResult();
    });
    c.Procedure(Context());
    platform::SetMessageBoxSink(std::move(saved));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::pair(c.Box, std::size_t{1}));
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_GE(RowWith(Reports[0], c.LastRow), 0);
    EXPECT_TRUE(spy_->Logged.empty());
  }
}

}  // namespace
}  // namespace numbra::test

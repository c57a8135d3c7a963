// The regressions at the edges (tests/reference/regression_offsets.R): a predictor or a response with a large
// offset and a small spread is fitted like any other, and its figures are those of the same data without the
// offset; exact fits give no standardized residuals; 3003's partial correlations keep their sign; 3004 without
// partial correlations eliminates nothing; 3005's case table heads its fitted probabilities as such.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "procedures/regression_linear.h"
#include "procedures/regression_logistic.h"
#include "procedures/regression_stepwise.h"
#include "procedures/regression_subsets.h"
#include "procedures/regression_test_support.h"

namespace numbra::test {
namespace {

constexpr double kSame = 1e-9;  // a figure that must not move with the offset

// x1 = 497824901.99 + d (spread 0.03), an ordinary x2 and x3, and y.
const a1d kX1{497824901.99, 497824902.00, 497824902.02, 497824902.01, 497824902.04, 497824902.03,
              497824902.06, 497824902.05, 497824902.08, 497824902.07, 497824902.01, 497824902.04};
const a1d kX2{3.1, 2.4, 5.0, 4.2, 6.6, 3.9, 7.7, 5.5, 8.1, 6.0, 4.4, 3.0};
const a1d kX3{1.2, 0.7, 0.9, 1.8, 1.1, 0.4, 1.6, 1.3, 0.8, 1.9, 1.0, 1.5};
const a1d kY{10.2, 10.9, 12.5, 11.0, 13.9, 12.1, 14.8, 13.0, 15.9, 13.7, 11.6, 12.4};

// V less Offset, exact in double for these values.
a1d Less(const a1d& V, double Offset) {
  a1d out;
  for (double v : V) out.push_back(v - Offset);
  return out;
}

void ExpectSame(Extended A, Extended B, const std::string& What) {
  if (std::isnan(static_cast<double>(A)) && std::isnan(static_cast<double>(B))) return;
  ExpectRelative(static_cast<double>(A), static_cast<double>(B), kSame, What);
}

class RegressionOffsetTest : public ContextProcedureTest {
 protected:
  void Put(const a1d& Y, const a2d& X, const a1s& Names = {"x1", "x2", "x3"}) {
    Reports.clear();
    Boxes.clear();
    Rows.clear();
    AddNumericRow({Y}, {"y"});
    AddNumericRow(X, a1s(Names.begin(), Names.begin() + static_cast<std::ptrdiff_t>(X.size())));
  }
};

// Best subsets: x1 alone is the best single predictor (R2 0.871 against x2's 0.844), the full model is lm's,
// and every figure but the constant is that of the data without the offset.
TEST(OffsetPredictors, BestSubsetsKeepTheOffsetPredictor) {
  const TBestSubsets off = ComputeBestSubsets({kX1, kX2, kX3, kY}, 0.5);
  const TBestSubsets plain = ComputeBestSubsets({Less(kX1, 497824902), kX2, kX3, kY}, 0.5);
  ASSERT_EQ(off.Models.size(), 3u);
  ASSERT_EQ(plain.Models.size(), 3u);
  EXPECT_EQ(off.Models[0].Members, a1i{1});
  ExpectRelative(static_cast<double>(off.Models[0].R2), 0.87134145215308345, 1e-10, "x1 alone");
  ExpectRelative(static_cast<double>(off.Models[2].R2), 0.96881049391796625, 1e-10, "full R2");
  const double b[] = {35.07106219616085951, 0.42770077137693824, -0.52574371592904978};
  const double se[] = {6.377939275891128190, 0.096952991199178176, 0.237540297439666731};
  for (int i = 0; i < 3; ++i) {
    ExpectRelative(static_cast<double>(off.Models[2].Terms[i].B), b[i], 1e-9, "b");
    ExpectRelative(static_cast<double>(off.Models[2].Terms[i].SE), se[i], 1e-9, "SE");
  }
  for (std::size_t m = 0; m < 3; ++m) {
    EXPECT_EQ(off.Models[m].Members, plain.Models[m].Members);
    for (Extended TSubsetModel::*f : {&TSubsetModel::R2, &TSubsetModel::SSR, &TSubsetModel::SSE, &TSubsetModel::F,
                                      &TSubsetModel::P, &TSubsetModel::FIncrement, &TSubsetModel::PIncrement})
      ExpectSame(off.Models[m].*f, plain.Models[m].*f, "model " + std::to_string(m));
    for (std::size_t i = 0; i < off.Models[m].Terms.size(); ++i)
      for (Extended TSubsetTerm::*f : {&TSubsetTerm::B, &TSubsetTerm::SE, &TSubsetTerm::Beta, &TSubsetTerm::T,
                                       &TSubsetTerm::P})
        ExpectSame(off.Models[m].Terms[i].*f, plain.Models[m].Terms[i].*f, "term");
  }
}

// Simultaneous regression: no singular matrix; each variable's R2 is 1 - 1 / diag(solve(cor(...))), the same
// with and without the offset, and so are the coefficients and partial correlations.
TEST(OffsetPredictors, SimultaneousRegressionIsNotSingular) {
  const TSimultaneousRegression off = ComputeSimultaneousRegression({kX1, kX2, kX3, kY});
  const TSimultaneousRegression plain = ComputeSimultaneousRegression({Less(kX1, 497824902), kX2, kX3, kY});
  ASSERT_FALSE(off.Singular);
  const double r2[] = {0.92933432179109154, 0.89874975954003755, 0.41696255743176136, 0.96881049391796614};
  for (int i = 0; i < 4; ++i) {
    ExpectRelative(static_cast<double>(off.Fits[i].R2), r2[i], 1e-10, "R2");
    ExpectSame(off.Fits[i].F, plain.Fits[i].F, "F");
    ExpectSame(off.PredictionErrors[i], plain.PredictionErrors[i], "prediction error");
    for (int j = 0; j < 4; ++j) {
      ExpectSame(off.Beta[i][j], plain.Beta[i][j], "beta");
      ExpectSame(off.Raw[i][j], plain.Raw[i][j], "raw");
      ExpectSame(off.Partial[i][j], plain.Partial[i][j], "partial");
    }
  }
  ExpectRelative(off.Partial[0][3], 0.88925696386054309, 1e-9, "partial x1");
}

// Stepwise backward: the first step's model and partial correlations (solve(cor(...))); the predictor with the
// smallest partial (x3) is eliminated. Then y with an offset of 5e9: partials of the data without it.
TEST_F(RegressionOffsetTest, BackwardTakesPartialsFromTheCorrelations) {
  const struct {
    const char* Name;
    a1d Y;
    a2d X;
    a1s Names;
    std::vector<double> Partials;
    const char* Eliminated;
  } cases[] = {
      {"offset x1", kY, {kX1, kX2, kX3}, {"x1", "x2", "x3"}, {0.88925696386054309, 0.84182788669154462, -0.6162617332667546},
       "#3 variable (x3) eliminated"},
      {"offset y",
       {5e9 + 0.013, 5e9 + 0.021, 5e9 + 0.030, 5e9 + 0.019, 5e9 + 0.041, 5e9 + 0.027, 5e9 + 0.052, 5e9 + 0.035,
        5e9 + 0.047, 5e9 + 0.033, 5e9 + 0.025, 5e9 + 0.029},
       {kX2, kX3},
       {"x2", "x3"},
       {0.90022816430409291, -0.18007917122025371},
       "#2 variable (x3) eliminated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Put(c.Y, c.X, c.Names);
    DoRegStepwiseBck(Context());
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Boxes.count(), 0u) << BoxText();
    const TReport& r = Reports[0];
    const int partials = RowWith(r, "Partial Correlations");
    ASSERT_GE(partials, 0);
    for (std::size_t i = 0; i < c.Partials.size(); ++i)
      ExpectRelative(r.Number(partials + 2 + static_cast<int>(i), 1), c.Partials[i], 1e-9, "partial");
    EXPECT_GE(RowWith(r, c.Eliminated), 0);
  }
}

// 3004 on a dependent that is an exact combination of the predictors: no partial correlations, so no
// elimination, and the report says why.
TEST_F(RegressionOffsetTest, BackwardWithoutPartialsEliminatesNothing) {
  a1d y;
  for (std::size_t t = 0; t < kX2.size(); ++t) y.push_back(1 + 2 * kX2[t] - kX3[t]);
  Put(y, {kX2, kX3, Less(kX1, 497824902)});
  const TReport& r = RunToOneReport(DoRegStepwiseBck);
  EXPECT_GE(RowWith(r, "The partial correlations do not exist (the dependent variable is an exact linear "
                       "combination of the independent variables): no variable is eliminated."),
            0);
  EXPECT_EQ(RowWith(r, "Step 2"), -1);
}

// Stepwise forward: x1 enters first; the candidates of step 2 show their partial correlations with their
// signs (x3's is negative), and every step has its model.
TEST_F(RegressionOffsetTest, ForwardKeepsTheSignOfThePartialCorrelation) {
  for (const a1d& x1 : {kX1, Less(kX1, 497824902)}) {
    Put(kY, {x1, kX2, kX3});
    Options = OptionValues({0.05, 0.1});
    const TReport& r = RunToOneReport(DoRegStepwiseFwd);
    const int candidates = RowWith(r, "Next step entry candidates");
    ASSERT_GE(candidates, 0);
    ExpectRelative(r.Number(RowWith(r, "x2", candidates), 1), 0.78047316311145021, 1e-9, "x2 partial");
    ExpectRelative(r.Number(RowWith(r, "x3", candidates), 1), -0.40972009166407225, 1e-9, "x3 partial");
    const int step1 = RowWith(r, "Step 1");
    ExpectRelative(r.Number(RowWith(r, "R", step1) + 1, 1), 0.87134145215308345, 1e-10, "step 1 R2");
  }
}

// A predictor 1e9 + 0.01 ... 0.12 (variance 1.3e-3): 3005 fits it as glm does on the values taken back by 1e9;
// 3001 and 3009 refuse it by the QR test of a fit with a constant and say so, not "zero variance".
TEST_F(RegressionOffsetTest, SmallSpreadBesideALargeOffset) {
  a1d x;
  for (int i = 1; i <= 12; ++i) x.push_back(1e9 + i / 100.0);
  const a1d y{0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1};
  TRegressionInput in;
  in.Y = y;
  in.X = {x};
  const TLogisticRegression fit = ComputeLogisticRegression(in, 20);
  ASSERT_EQ(fit.Failure, TFitFailure::None);
  ExpectRelative(static_cast<double>(fit.SD[1] * fit.SD[1]) * 12 / 11, 0.0013000014218430454, 1e-12, "variance");
  ExpectRelative(static_cast<double>(fit.Coef[1]), 28.6330846673616115, 1e-6, "slope");
  ExpectRelative(static_cast<double>(fit.SE[1]), 20.3168718407654794, 1e-6, "SE");
  ExpectRelative(static_cast<double>(fit.WaldP[1]), 0.15873895503527410, 1e-6, "p");
  // Without the offset: the same fit, the constant apart.
  in.X = {Less(x, 1e9)};
  const TLogisticRegression plain = ComputeLogisticRegression(in, 20);
  ASSERT_EQ(plain.Failure, TFitFailure::None);
  ExpectSame(fit.Coef[1], plain.Coef[1], "slope");
  ExpectSame(fit.SE[1], plain.SE[1], "SE");
  ExpectSame(fit.ChiSquare, plain.ChiSquare, "chi-square");
  for (std::size_t i = 0; i < plain.Fitted.size(); ++i) ExpectSame(fit.Fitted[i], plain.Fitted[i], "fitted");

  const std::string refused = "The independent variable 'X' varies too little about its mean to be told apart "
                              "from the constant (collinear with the intercept) - terminating procedure!";
  for (TContextProcedure procedure : {&DoRegLin, &DoRegWLS}) {
    Reports.clear();
    Boxes.clear();
    Rows.clear();
    AddNumericRow({y}, {"y"});
    AddNumericRow({x}, {"X"});
    if (procedure == &DoRegWLS) AddNumericRow({a1d(12, 2.0)}, {"w"});
    Options = OptionValues(procedure == &DoRegWLS ? std::vector<TVariant>{1.0, false}
                                                  : std::vector<TVariant>{false, false, false});
    procedure(Context());
    EXPECT_TRUE(Reports.empty());
    ASSERT_EQ(Boxes.count(), 1u);
    EXPECT_EQ(Boxes.last().text, refused);
  }
}

// 3005's case table heads its last column as the fitted probability.
TEST_F(RegressionOffsetTest, LogisticCaseTableHeadsTheFittedProbability) {
  Reports.clear();
  Rows.clear();
  AddNumericRow({{0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1}}, {"y"});
  AddNumericRow({kX2}, {"x2"});
  Options = OptionValues({20.0, true});
  DoRegBinLog(Context());
  ASSERT_EQ(Reports.size(), 1u);
  const int header = RowWith(Reports[0], "Fitted Probability", 0, 2);
  ASSERT_GE(header, 0);
  EXPECT_EQ(Reports[0].Text(header, 0), "x2");
}

// Exact fits: the standardized residuals are #N/A, not rounding noise scaled to a deviation of 1 (y = 2 + 3x,
// and a quadratic through three points).
TEST_F(RegressionOffsetTest, ExactFitsHaveNoStandardizedResiduals) {
  const struct {
    const char* Name;
    TContextProcedure Procedure;
    a1d Y, X;
    std::vector<TVariant> Options;
  } cases[] = {
      {"3001", &DoRegLin, {5, 8, 11, 14, 17, 20, 23}, {1, 2, 3, 4, 5, 6, 7}, {false, false, false}},
      {"3002 with n = k + 1", &DoRegPol, {1, 3, 2}, {1, 2, 4}, {std::int32_t{2}, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reports.clear();
    Rows.clear();
    AddNumericRow({c.Y}, {"y"});
    AddNumericRow({c.X}, {"x"});
    Options = OptionValues(c.Options);
    c.Procedure(Context());
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    const int header = RowWith(r, "Standardized Residuals", 0, 3);
    ASSERT_GE(header, 0);
    for (std::size_t t = 0; t < c.Y.size(); ++t)
      EXPECT_TRUE(std::isnan(NumberOrNaN(r, header + 1 + static_cast<int>(t), 3))) << t;
  }
}

}  // namespace
}  // namespace numbra::test

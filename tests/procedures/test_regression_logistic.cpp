// Binary logistic regression (3005) against glm(family = binomial) on R's mtcars and on a clear outcome
// (tests/reference/regression_logistic.R, regression_logistic_tail.R), the iteration limit, separation, one outcome
// only and bad options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procedures/regression_logistic.h"
#include "procedures/regression_test_support.h"

namespace numbra::test {
namespace {

// Relative tolerance for figures that come out of the iterative fit. Figures computed in closed
// form, such as means and deviations, are held to 1e-12 instead.
constexpr double kIterative = 1e-6;

// Fixture that loads the mtcars data into the context rows that DoRegBinLog reads as its outcome
// and its predictors.
class RegressionLogisticTest : public ContextProcedureTest {
 protected:
  // Rows is cleared first, so the context holds just two rows: the outcome "am" from column 0,
  // then "hp" and "wt" from columns 3 and 4.
  void PutMtcars() {
    const TCsv csv = ReadCsv("mtcars_logistic.csv");
    Rows.clear();
    AddNumericRow({csv.Numbers(0)}, {"am"});
    AddNumericRow(Columns(csv, {3, 4}), {"hp", "wt"});
  }
};

TEST_F(RegressionLogisticTest, MatchesGlmBinomial) {
  PutMtcars();
  // The first option is the iteration limit. The later tests show that 5 and 20 are accepted and
  // that 4, 10001 and 7.5 are refused.
  Options = OptionValues({20.0, true});
  DoRegBinLog(Context());
  ASSERT_EQ(Reports.size(), 1u);
  // No message box: the fit ran through without a warning or a failure.
  EXPECT_EQ(Boxes.count(), 0u);
  const TReport& r = Reports[0];
  EXPECT_EQ(r.SheetName, "$qnt.reg.binlog");
  // Summary: means and population deviations, the outcome counts.
  ExpectRelative(r.Number(RowWith(r, "hp (#1)"), 1), 146.6875, 1e-12, "mean hp");
  // Column 1 of a summary row holds the mean and column 2 holds the deviation. Both are compared
  // to 1e-12 because neither depends on the iterations.
  ExpectRelative(r.Number(RowWith(r, "wt (#2)"), 2), 0.96304770131079176, 1e-12, "sd wt");
  // 19 + 13 = 32 cases, the total that the classification table must repeat at observed + 3.
  EXPECT_EQ(r.Number(RowWith(r, "Total Number Of Cases am=0"), 1), 19);
  EXPECT_EQ(r.Number(RowWith(r, "Total Number Of Cases am=1"), 1), 13);
  ExpectRelative(r.Number(RowWith(r, "Null model -2 Log Likelihood"), 1), 43.229733276857807, kIterative, "null");
  EXPECT_GE(RowWith(r, "Process Converged"), 0);
  const int chi = RowWith(r, "Chi-Square");
  // The chi-square is the fall in -2 log likelihood from the null model. Column 3 holds its 2
  // degrees of freedom, one per predictor, and column 5 holds its p.
  ExpectRelative(r.Number(chi, 1), 33.17062280459082, kIterative, "chi-square");
  EXPECT_EQ(r.Number(chi, 3), 2);
  ExpectRelative(r.Number(chi, 5), 6.2674485478383359e-08, kIterative, "p of chi-square");

  // Coefficient rows are looked up from the "Regression Statistics" header on, so the summary rows
  // with the same labels higher up are not matched.
  const int coef = RowWith(r, "Regression Statistics");
  const std::vector<std::string> labels{"hp (#1)", "wt (#2)"};
  const double b[] = {0.036255596082216568, -8.0834751824446371};
  const double se[] = {0.017734153650769368, 3.0686751130547045};
  const double p[] = {0.040914646459030063, 0.00843381259970713};
  const double odds[] = {1.036920845528809, 0.00030859673984047275};
  const double lcl[] = {1.0014977754736476, 7.5384549477188403e-07};
  const double ucl[] = {1.0735968328872956, 0.12632820452019272};
  // Each odds ratio is exp(b), with limits exp(b ± 1.96 SE). For hp: exp(0.036256) = 1.0369, and
  // exp(0.036256 - 1.96 × 0.017734) = exp(0.001497) = 1.0015, which match odds[0] and lcl[0].
  const int oddsRow = RowWith(r, "Odds Ratios");
  for (int j = 0; j < 2; ++j) {
    const int row = RowWith(r, labels[j], coef);
    ExpectRelative(r.Number(row, 1), b[j], kIterative, labels[j] + " b");
    ExpectRelative(r.Number(row, 2), se[j], kIterative, labels[j] + " SE");
    ExpectRelative(r.Number(row, 3), p[j], kIterative, labels[j] + " p");
    // Searching from just below the "Odds Ratios" header takes the odds row, not the coefficient
    // row with the same label.
    const int orow = RowWith(r, labels[j], oddsRow + 1);
    ExpectRelative(r.Number(orow, 1), odds[j], kIterative, labels[j] + " odds");
    ExpectRelative(r.Number(orow, 2), lcl[j], kIterative, labels[j] + " LCL");
    ExpectRelative(r.Number(orow, 3), ucl[j], kIterative, labels[j] + " UCL");
  }
  ExpectRelative(r.Number(RowWith(r, "Intercept", coef), 1), 18.866298717204131, kIterative, "constant");

  // Cases: the predictor values, the outcome and the fitted probability; then the classification table.
  const int cases = RowWith(r, "hp", oddsRow);
  ASSERT_GE(cases, 0);
  const double fitted[] = {0.84233553651693971, 0.4047825327367443, 0.97024082221388963};
  for (int i = 0; i < 3; ++i) ExpectRelative(r.Number(cases + 1 + i, 3), fitted[i], kIterative, "fitted");
  const int observed = RowWith(r, "observed");
  ASSERT_GT(observed, cases);
  // The rows under "observed" are observed 0 (18 predicted 0, 1 predicted 1) and observed 1 (1 and
  // 12). Their total, 18 + 1 + 1 + 12 = 32, is in column 3 of the third row.
  EXPECT_EQ(r.Number(observed + 1, 1), 18);
  EXPECT_EQ(r.Number(observed + 1, 2), 1);
  EXPECT_EQ(r.Number(observed + 2, 1), 1);
  EXPECT_EQ(r.Number(observed + 2, 2), 12);
  EXPECT_EQ(r.Number(observed + 3, 3), 32);
}

// A clear (not separated) outcome: the p of the likelihood-ratio chi-square far in the tail, relative to R
// (tests/reference/regression_logistic_tail.R).
TEST_F(RegressionLogisticTest, ClearOutcomeKeepsTheTailOfP) {
  // y is 1 at k = 27, at k = 29 and at every k above 30 except 32 and 34. The two outcomes overlap
  // from 27 to 34, so no cut of x separates them and the maximum likelihood estimate exists.
  a1d x, y;
  for (int k = 1; k <= 60; ++k) {
    x.push_back(k);
    y.push_back(k == 27 || k == 29 || (k > 30 && k != 32 && k != 34) ? 1 : 0);
  }
  Rows.clear();
  AddNumericRow({y}, {"y"});
  AddNumericRow({x}, {"x"});
  Options = OptionValues({20.0, true});
  const TReport& r = RunToOneReport(DoRegBinLog);
  EXPECT_GE(RowWith(r, "Process Converged"), 0);
  const int chi = RowWith(r, "Chi-Square");
  ExpectRelative(r.Number(chi, 1), 66.988429939258438, kIterative, "chi-square");
  // A p of 2.7e-16 held to a relative 1e-6 cannot be reached as 1 minus a cumulative probability
  // in double, whose spacing near 1 is about 1.1e-16. The tail must therefore be computed
  // directly.
  ExpectRelative(r.Number(chi, 5), 2.7310528660318247e-16, kIterative, "p of chi-square");
  const int row = RowWith(r, "x (#1)", RowWith(r, "Regression Statistics"));
  ExpectRelative(r.Number(row, 1), 0.40640904295079927, kIterative, "b");
  ExpectRelative(r.Number(row, 3), 0.0044494879628468259, kIterative, "p of b");
}

// "Converged" only when the convergence test passed.
TEST_F(RegressionLogisticTest, IterationLimitIsReportedAsSuch) {
  PutMtcars();
  // Five iterations are too few for this data, while 20 converge in MatchesGlmBinomial. The run
  // stops at the limit but still writes one report.
  Options = OptionValues({5.0, true});
  const TReport& r = RunToOneReport(DoRegBinLog);
  // RowWith gives -1 when no row carries the text, so the converged line must be absent.
  EXPECT_EQ(RowWith(r, "Process Converged"), -1);
  EXPECT_GE(RowWith(r, "The iteration limit (5) was reached before the convergence test passed."), 0);
  EXPECT_GE(RowWith(r, "Maximum likelihood routine did NOT converge so the statistical tests are not valid."), 0);
}

// Complete separation: the exponential runs away, the iterations stop, and no standard error is shown.
TEST_F(RegressionLogisticTest, SeparationShowsNoStandardErrors) {
  Rows.clear();
  // y is 0 for x in {1, 1.5, 2, 3} and 1 for x in {4, 5, 6, 7}. Every x above 3.5 is an outcome of
  // 1, so the likelihood keeps growing with the slope and the iterations cannot converge.
  AddNumericRow({{0, 0, 0, 1, 1, 1, 0, 1}}, {"y"});
  AddNumericRow({{1, 2, 3, 4, 5, 6, 1.5, 7}}, {"x"});
  Options = OptionValues({20.0, false});
  const TReport& r = RunToOneReport(DoRegBinLog);
  // The runaway exponential must leave nothing in the log: no arithmetic error is raised.
  EXPECT_TRUE(spy_->Logged.empty());
  EXPECT_EQ(RowWith(r, "Process Converged"), -1);
  EXPECT_GE(RowWith(r, "Quasi-Complete Separation often occurs because your sample size is too small."), 0);
  const int row = RowWith(r, "x (#1)", RowWith(r, "Regression Statistics"));
  // The SE in column 2 and the p in column 3 of the coefficient row must read as NaN. So must
  // column 2 of the odds row.
  EXPECT_TRUE(std::isnan(NumberOrNaN(r, row, 2)));
  EXPECT_TRUE(std::isnan(NumberOrNaN(r, row, 3)));
  EXPECT_TRUE(std::isnan(NumberOrNaN(r, RowWith(r, "x (#1)", RowWith(r, "Odds Ratios")), 2)));
}

// Collinear predictors (x2 = 2 x1 + 1) leave the information matrix singular: the run ends with a message naming
// the predictor that is a combination of those before it, before any report, with no arithmetic error.
TEST_F(RegressionLogisticTest, CollinearPredictorsAreNamed) {
  // x2 takes the values 3, 5, ..., 17, an exact linear function of x1. The message must name x2,
  // the later of the two.
  const a1d x1{1, 2, 3, 4, 5, 6, 7, 8};
  a1d x2;
  for (double v : x1) x2.push_back(2 * v + 1);
  Rows.clear();
  AddNumericRow({{0, 1, 0, 0, 1, 1, 0, 1}}, {"y"});
  AddNumericRow({x1, x2}, {"x1", "x2"});
  Options = OptionValues({20.0, true});
  DoRegBinLog(Context());
  EXPECT_TRUE(Reports.empty());
  EXPECT_TRUE(spy_->Logged.empty());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().text,
            "The independent variable 'x2' is a linear combination of the variables before it (collinear "
            "predictors) - terminating procedure!");
}

TEST_F(RegressionLogisticTest, OneOutcomeAndBadOptions) {
  // One outcome leaves nothing to fit: a message in the user's terms, no report and no arithmetic error. Any
  // value other than 0 counts as 1.
  for (const auto& [y, outcome] : {std::pair{a1d{2, 1, 5, 1}, 1}, std::pair{a1d{0, 0, 0, 0}, 0}}) {
    // Reports, boxes and rows are reset on each pass, because the fixture keeps them between
    // passes and the box count must be exactly one.
    Reports.clear();
    Boxes.clear();
    Rows.clear();
    AddNumericRow({y}, {"y"});
    AddNumericRow({{1, 2, 3, 4}}, {"x"});
    Options = OptionValues({20.0, true});
    DoRegBinLog(Context());
    EXPECT_TRUE(Reports.empty()) << outcome;
    EXPECT_TRUE(spy_->Logged.empty()) << outcome;
    ASSERT_EQ(Boxes.count(), 1u) << outcome;
    EXPECT_EQ(Boxes.last().text, "Every case has the same outcome (y = " + std::to_string(outcome) +
                                     "): a logistic regression needs cases of both outcomes. Cannot do the "
                                     "analysis. Check the data.");
  }

  // With 5 and 20 accepted elsewhere, 4 and 10001 fall outside the accepted range and 7.5 is
  // refused for its fraction. The message echoes the value as the user gave it.
  for (const auto& [value, text] : {std::pair{TVariant(4.0), "4"}, std::pair{TVariant(10001.0), "10001"},
                                    std::pair{TVariant(7.5), "7.5"}}) {
    Reports.clear();
    Boxes.clear();
    Options = OptionValues({value, true});
    DoRegBinLog(Context());
    EXPECT_TRUE(Reports.empty()) << text;
    ASSERT_EQ(Boxes.count(), 1u);
    EXPECT_EQ(Boxes.last().text, std::string("Incorrect value of 'Maximum Iterations Count' : '") + text + "'.");
  }
}


// The fit computed alone on mtcars' am by hp and wt, against glm(family = binomial).
TEST(LogisticRegressionAlone, MatchesGlmBinomial) {
  // The same fit is computed without a context: Y comes from column 0 and X from columns 3 and 4,
  // as in PutMtcars.
  const TCsv csv = ReadCsv("mtcars_logistic.csv");
  TRegressionInput in;
  in.Y = csv.Numbers(0);
  in.X = Columns(csv, {3, 4});
  // 20 is the iteration limit, as in the option of MatchesGlmBinomial.
  const TLogisticRegression r = ComputeLogisticRegression(in, 20);
  ASSERT_FALSE(r.OneOutcome);
  ASSERT_EQ(r.Failure, TFitFailure::None);
  EXPECT_EQ(r.End, TLogitEnd::Converged);
  EXPECT_EQ(r.N0, 19);
  EXPECT_EQ(r.N1, 13);
  // Predictor j sits at index j of Mean and SD. Index 0 is the constant's slot, as Coef[0] is the
  // intercept below.
  ExpectRelative(static_cast<double>(r.Mean[1]), 146.6875, 1e-12, "mean hp");
  ExpectRelative(static_cast<double>(r.SD[2]), 0.96304770131079176, 1e-12, "sd wt");
  ASSERT_FALSE(r.Log.empty());
  // Log[0] holds the null model's -2 log likelihood, the value reported as "Null model" by the
  // procedure.
  ExpectRelative(static_cast<double>(r.Log[0]), 43.229733276857807, kIterative, "null");
  ExpectRelative(static_cast<double>(r.ChiSquare), 33.17062280459082, kIterative, "chi-square");
  ExpectRelative(static_cast<double>(r.ChiP), 6.2674485478383359e-08, kIterative, "p of chi-square");
  const double b[] = {18.866298717204131, 0.036255596082216568, -8.0834751824446371};
  const double se[] = {0.017734153650769368, 3.0686751130547045};
  const double p[] = {0.040914646459030063, 0.00843381259970713};
  const double odds[] = {1.036920845528809, 0.00030859673984047275};
  const double lcl[] = {1.0014977754736476, 7.5384549477188403e-07};
  const double ucl[] = {1.0735968328872956, 0.12632820452019272};
  ExpectRelative(static_cast<double>(r.Coef[0]), b[0], kIterative, "constant");
  for (int j = 1; j <= 2; ++j) {
    ExpectRelative(static_cast<double>(r.Coef[j]), b[j], kIterative, "b");
    // The se through ucl arrays omit the constant, so predictor j reads entry j - 1 while the
    // result arrays use index j.
    ExpectRelative(static_cast<double>(r.SE[j]), se[j - 1], kIterative, "SE");
    ExpectRelative(static_cast<double>(r.WaldP[j]), p[j - 1], kIterative, "p");
    ExpectRelative(static_cast<double>(r.Odds[j]), odds[j - 1], kIterative, "odds");
    ExpectRelative(static_cast<double>(r.OddsLower[j]), lcl[j - 1], kIterative, "LCL");
    ExpectRelative(static_cast<double>(r.OddsUpper[j]), ucl[j - 1], kIterative, "UCL");
  }
  const double fitted[] = {0.84233553651693971, 0.4047825327367443, 0.97024082221388963};
  for (int i = 0; i < 3; ++i) ExpectRelative(static_cast<double>(r.Fitted[i]), fitted[i], kIterative, "fitted");
  // Classified is indexed [observed][predicted] and gives the same counts as the table under
  // "observed" in the report.
  EXPECT_EQ(r.Classified[0][0], 18);
  EXPECT_EQ(r.Classified[0][1], 1);
  EXPECT_EQ(r.Classified[1][0], 1);
  EXPECT_EQ(r.Classified[1][1], 12);
}
}  // namespace
}  // namespace numbra::test

// Procedure 6001 from input rows to the flushed report: the maximum-likelihood line, LD50 with Fieller's limits
// and Pearson's chi-square against R's glm (probit link) on Bliss's beetle data, the least-squares line against
// lm with the tabled weights, the preparation of the data, the corrections, the cumulative set and the
// skeleton's paths. Expected values: tests/reference/probit.R.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "numeric/t_distribution.h"
#include "procedures/probit.h"
#include "procedures/procedure_fixture.h"
#include "procedures/report_rows.h"

namespace numbra::test {
namespace {

const a1d kDose = {49.0569, 52.9907, 56.9115, 60.8415, 64.759, 68.691, 72.6106, 76.542};
const a1d kGroup = {59, 60, 62, 56, 63, 59, 62, 60};
const a1d kEffect = {6, 13, 18, 28, 52, 53, 61, 60};

// The first row at or below From whose column 0 holds Text.
int FindRow(const TReport& R, const std::string& Text, int From = 0) {
  const int row = RowOf(R, 0, Text, From);
  if (row < 0) throw std::out_of_range("no row " + Text);
  return row;
}

class ProbitTest : public ContextProcedureTest {
 protected:
  void SetUp() override {
    ContextProcedureTest::SetUp();
    SetOptions(false, 1);
  }
  void SetOptions(bool PlotProbit, std::int32_t Correction) {
    Options.assign(2, TAdvOptValue{});
    Options[0].Value = PlotProbit;
    Options[1].Kind = 1;
    Options[1].Value = std::string("25%/N\r\n49%/N");
    Options[1].ItemIndex = Correction;
  }
  // The six rows: the first set, then the cumulative set (empty rows when not given).
  void Arrange(const a1d& Dose, const a1d& Effect, const a1d& Group, const a1d& DoseN = {},
               const a1d& EffectN = {}, const a1d& GroupN = {}) {
    Rows.clear();
    for (const a1d* column : {&Dose, &Effect, &Group, &DoseN, &EffectN, &GroupN}) {
      AddNumericRow(column->empty() ? a2d{} : a2d{*column});
      if (column->empty()) Rows.back().Reference.clear();
    }
  }
  // The report of a run on the first set alone, which shows no box.
  const TReport& ReportOf(const a1d& Dose, const a1d& Effect, const a1d& Group) {
    Arrange(Dose, Effect, Group);
    const TReport& r = RunToOneReport(DoProbitAnalysis);
    EXPECT_EQ(Boxes.count(), 0u);
    return r;
  }
};

TEST_F(ProbitTest, BlissDataAgainstR) {
  Arrange(kDose, kEffect, kGroup);
  DoProbitAnalysis(Context());
  EXPECT_EQ(Boxes.count(), 0u);
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  EXPECT_EQ(r.Text(1, 0), "Probit Analysis - Finney Method [Lognormal Distribution]");
  EXPECT_EQ(r.Text(2, 0), "Log10[Dose (Stimulus)]");

  // Maximum likelihood.
  const int beta = FindRow(r, "Beta");
  EXPECT_NEAR(r.Number(beta, 1), 19.727928459294670, 1e-4);
  EXPECT_NEAR(r.Number(beta, 3), -29.935248238551452, 1e-4);
  EXPECT_NEAR(r.Number(beta + 1, 1), 1.487211309481310, 1e-4);
  const int ld50 = FindRow(r, "LD50");
  EXPECT_NEAR(r.Number(ld50, 1), 59.000044353857497, 1e-4);
  EXPECT_NEAR(r.Number(ld50 + 1, 1), 57.9581079293371104200, 1e-3);
  EXPECT_NEAR(r.Number(ld50 + 1, 3), 60.0058880733277177910, 1e-3);
  EXPECT_NEAR(r.Number(ld50 + 2, 1), 1.770852338127370, 1e-6);
  // The delta method's error of log10 LD50, glm's (tests/reference/probit_tails.R).
  ExpectRelative(r.Number(ld50 + 2, 3), 0.0038033139387684319, 1e-3, "SE of log10 LD50");
  // Pearson's chi-square over responders and non-responders.
  const int chi = FindRow(r, "Chi-Square", 4);
  EXPECT_NEAR(r.Number(chi + 1, 1), 9.51340922855985838, 1e-3);
  EXPECT_EQ(r.Number(chi + 2, 1), 6);
  ExpectRelative(r.Number(chi + 3, 1), 0.14669606941554769, 7e-4, "p of the chi-square");
  // The 50 % row of the percentile table lies on the fitted line.
  const int percentiles = FindRow(r, "Percentile") + 1;
  EXPECT_EQ(r.Number(percentiles + 8, 0), 50);
  EXPECT_NEAR(r.Number(percentiles + 8, 2), 1.770852338127370, 1e-6);
  EXPECT_NEAR(r.Number(percentiles + 8, 4), 59.000044353857497, 1e-4);

  // Least squares on the dose.
  const int ls = FindRow(r, "Probit Analysis - Least squares [Normal Distribution]");
  const int lsBeta = FindRow(r, "Beta", ls);
  ExpectRelative(r.Number(lsBeta, 1), 0.14294445073747247, 7e-09);
  EXPECT_NEAR(r.Number(lsBeta, 3), -3.48714889964893704, 1e-8);
  EXPECT_NEAR(r.Number(FindRow(r, "LD50", ls), 1), 59.373755720228566, 1e-7);
  EXPECT_TRUE(r.Has(FindRow(r, "LD100", ls), 1));

  ASSERT_EQ(r.Charts.size(), 2u);
  for (const TBufChartRec& chart : r.Charts) {
    ASSERT_EQ(chart.Series.size(), 2u);
    EXPECT_EQ(chart.Series[0].X.size(), 21u);
    EXPECT_EQ(chart.Series[1].Y.size(), 8u);
    EXPECT_NEAR(chart.Series[1].Y[0], 100.0 * 6 / 59, 1e-9);
  }
  EXPECT_EQ(r.Charts[0].CategoryAxis.Title, "Log10(Stimulus (Dose))");
  EXPECT_EQ(r.Charts[0].ValueAxis.Title, "Response (%)");
}

TEST_F(ProbitTest, DataArePreparedBeforeTheFit) {
  // Zero doses dropped, equal doses merged, the order by dose.
  const recProbit a = MakeProbitData({4, 0, 2, 1, 0}, {8, 0, 5, 2, 1}, {10, 10, 10, 10, 10});
  EXPECT_EQ(a.Dose, (a1d{1, 2, 4}));
  EXPECT_EQ(a.Effect, (std::vector<std::int32_t>{2, 5, 8}));
  const recProbit b = MakeProbitData({1, 2, 2, 3}, {1, 2, 3, 9}, {10, 10, 10, 10});
  EXPECT_EQ(b.Dose, (a1d{1, 2, 3}));
  EXPECT_EQ(b.Effect, (std::vector<std::int32_t>{1, 5, 9}));
  EXPECT_EQ(b.GroupSize, (std::vector<std::int32_t>{10, 20, 10}));
  // A position missing in any column goes as a whole.
  const recProbit c = MakeProbitData({1, kNaN, 3, 4}, {1, 2, kNaN, 4}, {10, 10, 10, 10});
  EXPECT_EQ(c.Dose, (a1d{1, 4}));

  struct Case {
    a1d Dose, Effect, Group;
    const char* Message;
  };
  const Case cases[] = {
      {{0, 0, 0}, {1, 2, 3}, {10, 10, 10}, "Probit Error : Series.Length < 2"},
      {{1}, {1}, {10}, "Probit Error : Series.Length < 1"},
      {{1, 2, 3}, {1, 12, 3}, {10, 10, 10}, "Probit Error : Incorrect Data\rItem 1: Dose=2.00, R=12"},
      {{1, -2, 3}, {1, 2, 3}, {10, 10, 10}, "Probit Error : Incorrect Data\rItem 1: Dose=-2.00, R=2"},
  };
  for (const Case& k : cases) {
    try {
      MakeProbitData(k.Dose, k.Effect, k.Group);
      ADD_FAILURE() << k.Message;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), k.Message);
    }
  }
}

TEST_F(ProbitTest, CorrectionsAtNoneAndAllResponding) {
  for (const auto& [correction, low, high] : {std::tuple{25, 0.025, 0.975}, std::tuple{49, 0.049, 0.951}}) {
    recProbit rec = MakeProbitData({1, 2, 4, 8}, {0, 3, 6, 10}, {10, 10, 10, 10});
    FitProbit(rec, true, correction);
    ExpectRelative(rec.P[0], low, 1e-15, "corrected proportion at 0");
    ExpectRelative(rec.P[3], high, 1e-15, "corrected proportion at 1");
    FitProbit(rec, false, correction);
    ExpectRelative(rec.P[0], 0.025, 1e-15, "least-squares proportion at 0");
    ExpectRelative(rec.P[3], 0.975, 1e-15, "least-squares proportion at 1");
  }
}

TEST_F(ProbitTest, TabledRoutines) {
  EXPECT_EQ(ProbitWeight(5.0), 5.0);
  EXPECT_NEAR(ProbitWeight(3.05), 1.1, 1e-15);
  EXPECT_EQ(ProbitWeight(2.99), 1);
  EXPECT_EQ(ProbitWeight(6.9), 1);
  // Just below 6.9 the weight stays within the table's last pair of entries.
  const Extended edge = std::nextafter(6.9L, 0.0L);
  EXPECT_GE(ProbitWeight(edge), 1.2L - 1e-12L);
  EXPECT_LE(ProbitWeight(edge), 1.4L);
  EXPECT_NEAR(static_cast<double>(ProbitOf(0.975L)), 5 + 1.959964, 5e-4);
}

// A heterogeneous fit scales the variance by chi / (k - 2) and takes t from the table; with three doses t has no
// tabled value and the limits are not available, in the report as well.
TEST_F(ProbitTest, HeterogeneousFits) {
  recProbit four = MakeProbitData({1, 2, 4, 8}, {2, 15, 5, 18}, {20, 20, 20, 20});
  FitProbit(four, true, 49);
  EXPECT_GT(four.Heterogeneity, 1);
  EXPECT_EQ(four.TValue, TQuantile975Table(2));
  // With t = 4.303 the slope is not significant (g >= 1): Fieller's limits do not exist.
  EXPECT_GE(four.G, 1);
  EXPECT_TRUE(std::isnan(static_cast<double>(four.LD50Lower)));
  EXPECT_GT(four.LogLD50SE, 0);

  Arrange({1, 2, 4}, {2, 16, 5}, {20, 20, 20});
  DoProbitAnalysis(Context());
  EXPECT_EQ(Boxes.count(), 0u);
  ASSERT_EQ(Reports.size(), 1u);
  const int ld50 = FindRow(Reports[0], "LD50");
  EXPECT_TRUE(std::isfinite(Reports[0].Number(ld50, 1)));
  EXPECT_TRUE(std::isnan(Reports[0].Number(ld50 + 1, 1)));
  EXPECT_TRUE(std::isnan(Reports[0].Number(ld50 + 1, 3)));
}

// A heterogeneous set far from the probit line: Pearson's chi-square and its p far in the tail, relative to R
// (tests/reference/probit.R). The fit stops where the chi-square agrees with glm's to 2.2e-7 relatively, and the
// tail moves by chi / 2 (70) times that, so p is held to 1e-4: the bound of the fit, not of the tail.
TEST_F(ProbitTest, HeterogeneousSetKeepsTheTailOfP) {
  Arrange({2, 4, 8, 16, 32, 64, 128, 256}, {5, 40, 10, 60, 30, 85, 55, 97},
          {100, 100, 100, 100, 100, 100, 100, 100});
  DoProbitAnalysis(Context());
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  const int chi = FindRow(r, "Chi-Square", 4);
  ExpectRelative(r.Number(chi + 1, 1), 140.28846042584701, 1e-6, "chi-square");
  EXPECT_EQ(r.Number(chi + 2, 1), 6);
  ExpectRelative(r.Number(chi + 3, 1), 8.7113015953749324e-28, 1e-4, "p of the chi-square");
}

// Fieller's limits of LD50 at the chosen level (1 %): qnorm(0.995) for Bliss's homogeneous data, qt(0.995, 6)
// with the variance scaled by chi / 6 for a heterogeneous set; at 5 % the tabled 1.96 and 2.447 stay.
TEST_F(ProbitTest, FiellerLimitsFollowTheChosenLevel) {
  struct Case {
    const char* Name;
    a1d Dose, Effect, Group;
    double T, LD50, Lower, Upper;
  };
  const Case cases[] = {
      {"Bliss (homogeneous)", kDose, kEffect, kGroup, 2.5758293035488999, 59.000044353857497, 57.611786956936889,
       60.324959502415958},
      {"heterogeneous", {1, 2, 4, 8, 16, 32, 64, 128}, {2, 9, 5, 20, 14, 31, 24, 39}, a1d(8, 40),
       3.7074280213247786, 15.477716490937478, 2.8564003546464858, 164.58550326198036},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Alpha = 0.01;
    recProbit rec = MakeProbitData(c.Dose, c.Effect, c.Group);
    FitProbit(rec, true, 49, Alpha);
    EXPECT_NEAR(static_cast<double>(rec.TValue), c.T, 1e-8 * c.T);  // the normal quantile's approximation
    Reports.clear();
    Arrange(c.Dose, c.Effect, c.Group);
    DoProbitAnalysis(Context());
    ASSERT_EQ(Reports.size(), 1u);
    const int ld50 = FindRow(Reports[0], "LD50");
    EXPECT_NEAR(Reports[0].Number(ld50, 1), c.LD50, 1e-5 * c.LD50);
    // The heterogeneity factor is the chi-square of the last pass's working probits, within 1e-4 of glm's.
    EXPECT_NEAR(Reports[0].Number(ld50 + 1, 1), c.Lower, 3e-4 * c.Lower);
    EXPECT_NEAR(Reports[0].Number(ld50 + 1, 3), c.Upper, 3e-4 * c.Upper);

    Alpha = 0.05;
    FitProbit(rec, true, 49, Alpha);
    EXPECT_EQ(rec.TValue, rec.Heterogeneity > 1 ? TQuantile975Table(6) : 1.96L);
  }
}

TEST_F(ProbitTest, PassesAreCappedAndSaySo) {
  recProbit rec = MakeProbitData(kDose, kEffect, kGroup);
  FitProbit(rec, true, 49, 0.05, 1);
  EXPECT_FALSE(rec.Converged);
  EXPECT_EQ(rec.Passes, 1);
  FitProbit(rec, true, 49);
  EXPECT_TRUE(rec.Converged);
  EXPECT_LT(rec.Passes, kProbitMaxPasses);
}

TEST_F(ProbitTest, CumulativeSet) {
  const a1d doseN = {45, 50, 55, 60, 65, 70};
  const a1d effectN = {4, 10, 21, 33, 45, 52};
  const a1d groupN = {60, 60, 60, 60, 60, 60};
  Arrange(kDose, kEffect, kGroup, doseN, effectN, groupN);
  DoProbitAnalysis(Context());
  EXPECT_EQ(Boxes.count(), 0u);
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  EXPECT_EQ(r.Charts.size(), 4u);
  EXPECT_EQ(r.Charts[1].Title, "Probit Analysis #N");
  // The coefficient from the two fits' LD50, LD16 and LD84.
  recProbit first = MakeProbitData(kDose, kEffect, kGroup), cumulative = MakeProbitData(doseN, effectN, groupN);
  FitProbit(first, true, 49);
  FitProbit(cumulative, true, 49);
  const int row = FindRow(r, "Cumulation Coefficient", FindRow(r, "Cumulation Coefficient") + 1);
  EXPECT_NEAR(r.Number(row, 1),
              static_cast<double>(first.LD50 * (first.LD84 / first.LD50 + first.LD50 / first.LD16) /
                                  (cumulative.LD50 * (cumulative.LD84 / cumulative.LD50 +
                                                      cumulative.LD50 / cumulative.LD16))),
              1e-12);
  EXPECT_EQ(r.Text(FindRow(r, "Regression Statistics - #N"), 0), "Regression Statistics - #N");
}

// A response that falls with the dose has a negative slope and the same LD50, errors and limits as its mirror
// image (responders and non-responders exchanged); the errors are positive and LCL < UCL. Budworm males'
// survivors against glm with Fieller's limits taken with |b|.
TEST_F(ProbitTest, FallingResponseHasPositiveErrors) {
  const a1d dose = {1, 2, 4, 8, 16, 32}, group = {20, 20, 20, 20, 20, 20};
  const a1d survivors = {19, 16, 11, 7, 2, 0}, dead = {1, 4, 9, 13, 18, 20};
  recProbit falling = MakeProbitData(dose, survivors, group), rising = MakeProbitData(dose, dead, group);
  FitProbit(falling, true, 49);
  FitProbit(rising, true, 49);
  EXPECT_NEAR(falling.SlopeB, -2.447883581614948, 1e-3);
  EXPECT_NEAR(falling.LD50, 4.703119711709896, 1e-3);
  EXPECT_NEAR(falling.LD50Lower, 3.5350494738800649, 1e-3);
  EXPECT_NEAR(falling.LD50Upper, 6.2088766010063203, 1e-3);
  EXPECT_NEAR(falling.LD50, rising.LD50, 1e-9);
  EXPECT_NEAR(falling.LD50Lower, rising.LD50Lower, 1e-9);
  EXPECT_NEAR(falling.LogLD50SE, rising.LogLD50SE, 1e-12);
  EXPECT_GT(falling.LogLD50SE, 0);
  FitProbit(falling, false, 49);
  EXPECT_GT(falling.LD50SE, 0);
  EXPECT_LT(falling.LD50Lower, falling.LD50Upper);

  Arrange(dose, survivors, group);
  DoProbitAnalysis(Context());
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  const int percentiles = FindRow(r, "Percentile") + 1;
  for (int k = 0; k < 17; ++k) EXPECT_GT(r.Number(percentiles + k, 3), 0) << k;
  ExpectRelative(r.Number(percentiles + 8, 3), 0.059693541044295438, 1e-3, "SE of log10 LD50");
  const int ls = FindRow(r, "Probit Analysis - Least squares [Normal Distribution]");
  const int ld50 = FindRow(r, "LD50", ls);
  EXPECT_GT(r.Number(ld50, 3), 0);
  EXPECT_LT(r.Number(ld50 + 1, 1), r.Number(ld50 + 1, 3));
}

// A slope that is not significant (g >= 1): no Fieller limits (undefined cells and one note row), and the
// delta method's positive errors on every percentile row.
TEST_F(ProbitTest, InsignificantSlopeHasNoFiellerLimits) {
  Arrange({1, 2, 4, 8}, {5, 6, 4, 6}, {10, 10, 10, 10});
  DoProbitAnalysis(Context());
  EXPECT_EQ(Boxes.count(), 0u);
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  const int ld50 = FindRow(r, "LD50");
  ExpectRelative(r.Number(ld50, 1), 0.50196874695940041, 0.002);
  EXPECT_TRUE(std::isnan(r.Number(ld50 + 1, 1)));
  EXPECT_TRUE(std::isnan(r.Number(ld50 + 1, 3)));
  EXPECT_EQ(r.Text(ld50 + 2, 0), "The slope is not significant (g >= 1): Fieller's limits of LD50 do not exist; the "
                                 "standard errors are the delta method's.");
  EXPECT_NEAR(r.Number(ld50 + 3, 3), 5.8012662556696943, 1e-3);
  const int percentiles = FindRow(r, "Percentile") + 1;
  for (int k = 0; k < 17; ++k) EXPECT_GT(r.Number(percentiles + k, 3), 0) << k;
  EXPECT_NEAR(r.Number(percentiles + 8, 3), 5.8012662556696943, 1e-3);
}

// Data that give no dose-response line end with a message and no report.
TEST_F(ProbitTest, NoDoseResponseFitIsRefused) {
  const std::string message = "Cannot do the analysis: the data give no dose-response fit (the response does not "
                              "change with the dose, or the doses separate responders from non-responders "
                              "completely).";
  struct Case {
    const char* Title;
    a1d Dose, Effect, Group;
  };
  const Case cases[] = {
      {"flat", {1, 2, 4}, {5, 5, 5}, {10, 10, 10}},
      {"flat in ratio", {1, 2, 4}, {2, 4, 1}, {10, 20, 5}},
      {"separation", {1, 2, 4, 8}, {0, 0, 10, 10}, {10, 10, 10, 10}},
      {"falling separation", {1, 2, 4, 8}, {10, 10, 10, 0}, {10, 10, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Reports.clear();
    Boxes.clear();
    Arrange(c.Dose, c.Effect, c.Group);
    DoProbitAnalysis(Context());
    ASSERT_EQ(Boxes.count(), 1u);
    EXPECT_EQ(Boxes.boxes()[0].text, message);
    EXPECT_EQ(Reports.size(), 0u);
  }
}

// Groups responding wholly or not at all, alternating with the dose: the maximum-likelihood line is nearly flat,
// and no empirical probit lies within 3.5 .. 6.5, so the least-squares line has no group to count for the error of
// LD50. Both halves are written; the least-squares LD50 has no error and no limits ("#N/A") and one note row says
// why (it used to end after the first half with "Error: qnt::Probit-analysis(): N1<=0").
TEST_F(ProbitTest, LeastSquaresWithoutCentralProbitsHasNoErrorOfLD50) {
  const std::string note = "No empirical probit lies between 3.5 and 6.5: the standard error and the limits of LD50 "
                           "cannot be estimated.";
  struct Case {
    const char* Title;
    a1d Dose, Effect, Group;
  };
  const Case cases[] = {
      {"alternating", {1, 2, 4, 8}, {100, 0, 100, 0}, {100, 100, 100, 100}},
      {"steep overlap", {1, 2, 4, 8}, {0, 1, 49, 50}, {50, 50, 50, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Reports.clear();
    Boxes.clear();
    TProbitInput in;
    in.First = MakeProbitData(c.Dose, c.Effect, c.Group);
    const TProbitAnalysis analysis = ComputeProbitAnalysis(in, 0.05);
    ASSERT_TRUE(analysis.Fitted);
    EXPECT_FALSE(analysis.LeastSquaresFault);
    EXPECT_TRUE(analysis.LeastSquares.First.NoCentralProbits);

    Arrange(c.Dose, c.Effect, c.Group);
    DoProbitAnalysis(Context());
    EXPECT_EQ(Boxes.count(), 0u);
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    EXPECT_EQ(r.Text(1, 0), "Probit Analysis - Finney Method [Lognormal Distribution]");
    const int ls = FindRow(r, "Probit Analysis - Least squares [Normal Distribution]");
    const int ld50 = FindRow(r, "LD50", ls);
    EXPECT_TRUE(std::isfinite(r.Number(ld50, 1)));
    EXPECT_TRUE(std::isnan(r.Number(ld50, 3)));      // its standard error
    EXPECT_TRUE(std::isnan(r.Number(ld50 + 1, 1)));  // and limits
    EXPECT_TRUE(std::isnan(r.Number(ld50 + 1, 3)));
    EXPECT_EQ(r.Text(FindRow(r, note, ls), 0), note);
    EXPECT_TRUE(spy_->Logged.empty());
  }
  // The maximum-likelihood half of the steep set is glm's (tests/reference/probit_tails.R).
  recProbit steep = MakeProbitData({1, 2, 4, 8}, {0, 1, 49, 50}, {50, 50, 50, 50});
  FitProbit(steep, true, 49);
  ExpectRelative(static_cast<double>(steep.LD50), 2.8284271247461898, 1e-5, "LD50");
  ExpectRelative(static_cast<double>(steep.LogLD50SE), 0.021191043855082588, 1e-3, "SE of log10 LD50");
}

// A group far in the upper tail (20 of 20 at a dose of 30000 beside doses 1 to 16): its normal tail is taken
// directly and 0 log 0 as 0, so the fit is glm's (it used to be refused as giving no dose-response fit).
TEST_F(ProbitTest, GroupFarInATailIsFitted) {
  const TReport& r = ReportOf({1, 2, 4, 8, 16, 30000}, {2, 5, 9, 14, 17, 20}, a1d(6, 20));
  const int ld50 = FindRow(r, "LD50");
  ExpectRelative(r.Number(ld50, 1), 4.5161875751355343, 1e-4, "LD50");
  ExpectRelative(r.Number(ld50 + 1, 1), 3.2052227606163957, 1e-3, "LCL");
  ExpectRelative(r.Number(ld50 + 1, 3), 6.5023164110471656, 1e-3, "UCL");
  ExpectRelative(r.Number(ld50 + 2, 1), 0.65477197159538914, 1e-4, "log10 LD50");
  ExpectRelative(r.Number(ld50 + 2, 3), 0.072837704564306716, 1e-3, "SE of log10 LD50");
  ExpectRelative(r.Number(ld50 + 3, 1), 1.9410732914312323, 1e-4, "slope");
  // Pearson's chi-square counts the far group with its (vanishing) term, as glm's Pearson residuals do.
  const int chi = FindRow(r, "Chi-Square", 4);
  ExpectRelative(r.Number(chi + 1, 1), 0.037516448272973235, 1e-3, "chi-square");
}

// A flat response puts the slope near 0 and the outer percentiles hundreds of decades of dose away: those doses
// pass the double range and show as #N/A, with no overflow box; the rest of the report is glm's (probit_tails.R).
TEST_F(ProbitTest, FlatResponsePutsOuterPercentilesBeyondTheDoubleRange) {
  const TReport& r = ReportOf({1, 10, 100, 1000, 10000}, {50, 51, 49, 50, 50}, a1d(5, 100));
  const int ld50 = FindRow(r, "LD50");
  ExpectRelative(r.Number(ld50, 1), 100.00039523668877, 1e-4, "LD50");
  ExpectRelative(r.Number(ld50 + 3, 1), 2.0000017164877377, 1e-4, "log10 LD50");
  ExpectRelative(r.Number(ld50 + 3, 3), 22.360697260224722, 1e-3, "SE of log10 LD50");
  ExpectRelative(r.Number(ld50 + 4, 1), -0.0025066320365288853, 1e-4, "slope");
  // Each percentile's log dose lies on glm's line at the report's probit: at 1 % and 5 % beyond 10^308.
  const double slope = -0.0025066320365288853, intercept = 5.0050132683756612;
  const int first = FindRow(r, "Percentile") + 1;
  for (const int row : {0, 1, 7, 9}) {
    SCOPED_TRACE(r.Number(first + row, 0));
    const double logDose = (r.Number(first + row, 1) - intercept) / slope;
    ExpectRelative(r.Number(first + row, 2), logDose, 1e-4, "log10 dose");
    const double dose = r.Number(first + row, 4);
    if (logDose > 308)
      EXPECT_TRUE(std::isnan(dose)) << dose;
    else
      ExpectRelative(std::log10(dose), r.Number(first + row, 2), 1e-12, "dose");
  }
  EXPECT_GT(r.Number(first, 2), 308);
}

// Doses far from 0 beside their spread (Bliss's doses + 1e10: their log doses keep 4e-11 of their size about their
// mean) are still fitted about their means: the least-squares line keeps lm's slope and its LD50 moves by the offset.
TEST_F(ProbitTest, AnOffsetOfTheDosesMovesOnlyTheLeastSquaresLocations) {
  a1d dose = kDose;
  for (double& d : dose) d += 1e10;
  const TReport& r = ReportOf(dose, kEffect, kGroup);
  const int ls = FindRow(r, "Probit Analysis - Least squares [Normal Distribution]");
  ExpectRelative(r.Number(FindRow(r, "Beta", ls), 1), 0.14294445073747247, 1e-7, "slope");
  ExpectRelative(r.Number(FindRow(r, "LD50", ls), 1) - 1e10, 59.373755720228566, 1e-7, "LD50 - offset");
}

// The standard error of log10 LD50 (and of LD50) is the delta method's, glm's, at any level; only Fieller's
// limits follow the level (at 10 % and 0.1 % the error used to differ: Fieller's g entered it).
TEST_F(ProbitTest, StandardErrorOfLD50DoesNotMoveWithTheLevel) {
  struct Case {
    double Alpha, Lower, Upper;
  };
  const Case cases[] = {{0.10, 3.4034955929953532, 6.0804315836436258},
                        {0.001, 2.3328972537760277, 9.519808580154578}};
  std::vector<double> shownSE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Alpha);
    Alpha = c.Alpha;
    Reports.clear();
    Arrange({1, 2, 4, 8, 16}, {2, 5, 9, 14, 17}, a1d(5, 20));
    DoProbitAnalysis(Context());
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    const int ld50 = FindRow(r, "LD50");
    ExpectRelative(r.Number(ld50 + 2, 3), 0.072837692093786016, 1e-3, "SE of log10 LD50");
    ExpectRelative(r.Number(ld50 + 1, 1), c.Lower, 1e-3, "LCL");
    ExpectRelative(r.Number(ld50 + 1, 3), c.Upper, 1e-3, "UCL");
    // The 50 % row of the percentiles has the same error.
    const int percentiles = FindRow(r, "Percentile") + 1;
    EXPECT_EQ(r.Number(percentiles + 8, 3), r.Number(ld50 + 2, 3));
    shownSE.push_back(r.Number(ld50 + 2, 3));
    shownSE.push_back(r.Number(ld50, 3));
  }
  EXPECT_EQ(shownSE[0], shownSE[2]);
  EXPECT_EQ(shownSE[1], shownSE[3]);
}

// The least-squares line of a cumulative set can put LD16 below 0: the spreads S1 and Sn and the cumulation
// coefficient, ratios of doses, are then "#N/A" (LD16 of -2.64 used to give S1 -0.73 and a coefficient 1.079).
TEST_F(ProbitTest, SpreadOfANegativeDoseIsNA) {
  recProbit positive, negative;
  positive.LD16 = 2, positive.LD50 = 4, positive.LD84 = 8;
  negative.LD16 = -2.64, negative.LD50 = 4, negative.LD84 = 10.64;
  ExpectRelative(static_cast<double>(ProbitSpread(positive)), 2, 1e-15, "S of 2, 4, 8");
  EXPECT_TRUE(std::isnan(static_cast<double>(ProbitSpread(negative))));
  EXPECT_TRUE(std::isnan(static_cast<double>(CumulationCoefficient(positive, negative))));
  EXPECT_TRUE(std::isnan(static_cast<double>(CumulationCoefficient(negative, positive))));
  recProbit zero = positive;
  zero.LD50 = 0;
  EXPECT_TRUE(std::isnan(static_cast<double>(ProbitSpread(zero))));
}

TEST_F(ProbitTest, SkeletonPaths) {
  // The dialog runs the procedure on its context once it closes with OK (a cancelled one never reaches it).
  EXPECT_EQ(ProbitSetup().Run, &DoProbitAnalysis);
  // Only the cumulative doses given: the set is dropped with the information box.
  Arrange(kDose, kEffect, kGroup, {1, 2, 3});
  Rows[4].Reference = "@4";
  DoProbitAnalysis(Context());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.boxes()[0].text, "Data for estimation of the cumulative action are absent.");
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].Charts.size(), 2u);

  // Bad data: the message and no report.
  Reports.clear();
  Boxes.clear();
  Arrange({0, 0, 0}, {1, 2, 3}, {10, 10, 10});
  DoProbitAnalysis(Context());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.boxes()[0].text, "The analysis stopped with an error:\r\nProbit Error : Series.Length < 2");
  EXPECT_EQ(Reports.size(), 0u);
  ASSERT_EQ(spy_->Logged.size(), 1u);
  EXPECT_EQ(spy_->Logged[0].Where, "qnt::DoProbitAnalysis()");
}

// The fits alone, without rows or report: Bliss's data against glm and lm (the values of BlissDataAgainstR), and
// the runs that end before a report.
TEST_F(ProbitTest, AnalysisAloneEqualsR) {
  TProbitInput in;
  in.First = MakeProbitData(kDose, kEffect, kGroup);
  const TProbitAnalysis bliss = ComputeProbitAnalysis(in, 0.05);
  ASSERT_TRUE(bliss.Fitted);
  EXPECT_FALSE(bliss.HasCumulative);
  EXPECT_FALSE(bliss.CumulativeDropped);
  EXPECT_FALSE(bliss.LeastSquaresFault);
  const recProbit& ml = bliss.Finney.First;
  EXPECT_NEAR(static_cast<double>(ml.SlopeB), 19.727928459294670, 1e-4);
  EXPECT_NEAR(static_cast<double>(ml.InterceptA), -29.935248238551452, 1e-4);
  EXPECT_NEAR(static_cast<double>(ml.SlopeSE), 1.487211309481310, 1e-4);
  EXPECT_NEAR(static_cast<double>(ml.LD50), 59.000044353857497, 1e-4);
  EXPECT_NEAR(static_cast<double>(ml.LD50Lower), 57.9581079293371104200, 1e-3);
  EXPECT_NEAR(static_cast<double>(ml.LD50Upper), 60.0058880733277177910, 1e-3);
  EXPECT_NEAR(static_cast<double>(ml.X50), 1.770852338127370, 1e-6);
  ExpectRelative(static_cast<double>(ml.LogLD50SE), 0.0038033139387684319, 1e-3, "SE of log10 LD50");
  const recProbit& ls = bliss.LeastSquares.First;
  ExpectRelative(static_cast<double>(ls.SlopeB), 0.14294445073747247, 7e-09);
  EXPECT_NEAR(static_cast<double>(ls.InterceptA), -3.48714889964893704, 1e-8);
  EXPECT_NEAR(static_cast<double>(ls.LD50), 59.373755720228566, 1e-7);

  struct Case {
    const char* Title;
    a1d Dose, Effect, Group;
    TCumulativeRead Cumulative;
    bool Fitted, Dropped;
  };
  const Case cases[] = {
      {"flat", {1, 2, 4}, {5, 5, 5}, {10, 10, 10}, TCumulativeRead::Absent, false, false},
      {"cumulative set refused", kDose, kEffect, kGroup, TCumulativeRead::Refused, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    TProbitInput run;
    run.First = MakeProbitData(c.Dose, c.Effect, c.Group);
    run.CumulativeRead = c.Cumulative;
    const TProbitAnalysis analysis = ComputeProbitAnalysis(run, 0.05);
    EXPECT_EQ(analysis.Fitted, c.Fitted);
    EXPECT_EQ(analysis.CumulativeDropped, c.Dropped);
    EXPECT_FALSE(analysis.HasCumulative);
  }
}

}  // namespace
}  // namespace numbra::test

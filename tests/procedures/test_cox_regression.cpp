// Procedure 3008 from input rows to the flushed report: coefficients, standard errors, likelihoods and the
// baseline survivor function against R's coxph (Breslow ties) on data sets that R ships, with tied times and
// censoring, and on a hazard rising steeply (p far in the tail); the order of cases at close and tied times; the
// pass cap; the skeleton's paths.
// Expected values: tests/reference/cox_regression.R.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "procedures/cox_regression.h"
#include "procedures/procedure_fixture.h"
#include "procedures/report_rows.h"

namespace numbra::test {
namespace {

// A CSV column with empty cells as missing values.
a1d Column(const TCsv& Csv, std::size_t Col) {
  a1d v;
  for (const std::string& s : Csv.Columns.at(Col)) v.push_back(s.empty() ? kNaN : std::stod(s));
  return v;
}

struct TStep {
  int Index;
  double Time, Survival;
};

struct TCoxCase {
  const char* Name;
  a2d X;
  a1s Names;
  a1d Time, Status;
  int N;
  std::vector<double> Beta, SE;
  double NullLL, FullLL, ChiSquare, P;
  int Steps;
  std::vector<TStep> Checked;
};

// x = 1..40, time (41 - x) 3 + (7 x mod 11), every ninth case censored: a p far in the tail.
struct TSteep {
  a2d X;
  a1d Time, Status;
};
TSteep Steep() {
  TSteep s{{{}}, {}, {}};
  for (int k = 1; k <= 40; ++k) {
    s.X[0].push_back(k);
    s.Time.push_back((41 - k) * 3 + (7 * k) % 11);
    s.Status.push_back(k % 9 != 0 ? 1 : 0);
  }
  return s;
}

std::vector<TCoxCase> Cases() {
  const TCsv lung = ReadCsv("lung.csv");
  const TCsv ovarian = ReadCsv("ovarian.csv");
  return {
      {"lung", {Column(lung, 2), Column(lung, 3), Column(lung, 4)}, {"age", "sex", "ph.ecog"}, Column(lung, 0),
       Column(lung, 1), 227,
       {0.011041136349488499, -0.551889569787597289, 0.462947040590163950},
       {0.0092667701135355496, 0.1677424480210184810, 0.1135740520613010424},
       1489.3856385323218, 1458.9774103535481, 3.0408228178773697e+01, 1.1324237644499274e-06, 138,
       {{0, 5, 0.996039775416989848}, {1, 11, 0.984241916719606369}, {11, 60, 0.931559323128290373},
        {126, 655, 0.156231072365585949}, {137, 883, 0.045808535361057390}}},
      {"ovarian", {Column(ovarian, 2), Column(ovarian, 3)}, {"age", "ecog.ps"}, Column(ovarian, 0),
       Column(ovarian, 1), 26,
       {0.161501220364668380, 0.018661860233281993},
       {0.049922587261013826, 0.599084587762435894},
       69.969880742325117, 55.675323392026499, 1.4294557350298618e+01, 7.8700286027607897e-04, 12,
       {{0, 59, 0.98690927387781491}, {4, 329, 0.88701708243301247}, {11, 638, 0.49790381042216647}}},
      {"ties with censoring", {{0.5, 1.2, -0.3, 2.0, 0.7, -1.1, 0.4, 1.5, -0.8, 0.1}, {3, 1, 4, 1, 5, 9, 2, 6, 5, 3}},
       {"x1", "x2"}, {1, 2, 2, 2, 3, 4, 4, 5, 6, 7}, {1, 1, 1, 0, 1, 0, 1, 1, 0, 1}, 10,
       {0.35610311960863389, -0.16692152832083912},
       {0.49429795272422489, 0.22107719237337692},
       22.393687835993504, 20.756861571267105, 1.63682626472639825, 0.44113111607444166, 6,
       {{0, 1, 0.91658479528801995}, {1, 2, 0.76284802584565459}, {3, 4, 0.46257033250277824},
        {4, 5, 0.28400008776150854}, {5, 7, 0}}},
      {"hazard rising steeply", Steep().X, {"x"}, Steep().Time, Steep().Status, 40,
       {0.9641067819400897}, {0.1665864582959723},
       196.984522760780067, 61.667533262123655, 1.3531698949865643e+02, 2.8144967715436000e-31, 36,
       {{0, 8, 0.99999999340289869}, {17, 64, 0.45144037240224816}, {35, 127, 0}}},
  };
}

// Rows of the report, counted from the title at row 0, for k covariates.
constexpr int kSizeRow = 4, kNullRow = 7, kChiRow = 9, kProbRow = 11, kFirstCoefRow = 15;
int FirstStepRow(int k) { return kFirstCoefRow + k + 3; }

class CoxRegressionTest : public ContextProcedureTest {
 protected:
  // The three input rows: covariates, times, status codes.
  void Arrange(const a2d& X, const a1s& Names, const a1d& Time, const a1d& Status) {
    Rows.clear();
    Options.clear();
    AddNumericRow(X, Names);
    AddNumericRow({Time}, {"time"});
    AddNumericRow({Status}, {"status"});
  }
};

// The fit alone, without rows or report: the figures of R's coxph on every data set of the table.
TEST_F(CoxRegressionTest, FitAloneEqualsR) {
  for (const TCoxCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    a2d x = c.X;
    a1d time = c.Time, status = c.Status;
    ASSERT_EQ(RemoveMissingXYZ(x, time, status), c.N);
    const TCoxFit fit = FitCoxRegression(x, time, status);
    EXPECT_TRUE(fit.Converged);
    EXPECT_NEAR(static_cast<double>(fit.NullLL), c.NullLL, 1e-6);
    EXPECT_NEAR(static_cast<double>(fit.FullLL), c.FullLL, 1e-6);
    EXPECT_NEAR(static_cast<double>(fit.ChiSquare), c.ChiSquare, 1e-6);
    ExpectRelative(static_cast<double>(fit.P), c.P, 1e-6, "p of the chi-square");
    ASSERT_EQ(fit.Beta.size(), c.Beta.size());
    for (std::size_t j = 0; j < c.Beta.size(); ++j) {
      EXPECT_NEAR(fit.Beta[j], c.Beta[j], 1e-6) << j;
      EXPECT_NEAR(fit.SE[j], c.SE[j], 1e-6) << j;
    }
    ASSERT_EQ(static_cast<int>(fit.StepTimes.size()), c.Steps);
    for (const TStep& s : c.Checked) {
      EXPECT_EQ(fit.StepTimes[s.Index], s.Time) << s.Index;
      EXPECT_NEAR(fit.StepSurvival[s.Index], s.Survival, 1e-6) << s.Index;
    }
    EXPECT_EQ(static_cast<int>(fit.Times.size()), c.N);
  }
}

TEST_F(CoxRegressionTest, FitAndSurvivorFunctionEqualR) {
  for (const TCoxCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    Reports.clear();
    Arrange(c.X, c.Names, c.Time, c.Status);
    DoSurvCoxRegression(Context());
    EXPECT_EQ(Boxes.count(), 0u);
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    const int k = static_cast<int>(c.Beta.size());
    EXPECT_EQ(r.Text(0, 0), "Cox Proportional-Hazards Regression");
    EXPECT_EQ(r.Text(2, 1), "time");
    EXPECT_EQ(r.Number(kSizeRow, 1), c.N);
    EXPECT_NEAR(r.Number(kNullRow, 2), c.NullLL, 1e-6);
    EXPECT_NEAR(r.Number(kNullRow + 1, 2), c.FullLL, 1e-6);
    EXPECT_NEAR(r.Number(kChiRow, 1), c.ChiSquare, 1e-6);
    EXPECT_EQ(r.Number(kChiRow + 1, 1), k);
    ExpectRelative(r.Number(kProbRow, 1), c.P, 1e-6, "p of the chi-square");
    for (int j = 0; j < k; ++j) {
      const int row = kFirstCoefRow + j;
      EXPECT_EQ(r.Text(row, 0), c.Names[j]);
      const double b = r.Number(row, 1), se = r.Number(row, 2);
      EXPECT_NEAR(b, c.Beta[j], 1e-6) << j;
      EXPECT_NEAR(se, c.SE[j], 1e-6) << j;
      ExpectRelative(r.Number(row, 3), std::erfc(std::fabs(b / se) / std::sqrt(2.0)), 1e-12, "p of the coefficient");
      EXPECT_NEAR(r.Number(row, 4), b - 1.96 * se, 1e-12);
      EXPECT_NEAR(r.Number(row, 8), std::exp(b + 1.96 * se), 1e-12);
    }
    const int first = FirstStepRow(k);
    EXPECT_EQ(r.Text(first - 1, 0), "Time");
    EXPECT_TRUE(r.Has(first + c.Steps - 1, 1));
    EXPECT_FALSE(r.Has(first + c.Steps, 0));
    for (const TStep& s : c.Checked) {
      EXPECT_EQ(r.Number(first + s.Index, 0), s.Time) << s.Index;
      EXPECT_NEAR(r.Number(first + s.Index, 1), s.Survival, 1e-6) << s.Index;
    }
    ASSERT_EQ(r.Charts.size(), 1u);
    const TBufChartRec& chart = r.Charts[0];
    ASSERT_EQ(chart.Series.size(), 1u);
    EXPECT_EQ(chart.Series[0].Kind, serScatterLines);
    EXPECT_EQ(static_cast<int>(chart.Series[0].X.size()), c.N);
    EXPECT_EQ(chart.Series[0].X.front(), *std::min_element(chart.Series[0].X.begin(), chart.Series[0].X.end()));
    EXPECT_NEAR(chart.Series[0].Y.back(), c.Checked.back().Survival, 1e-6);
  }
}

// Times closer together than 1/1024 keep their order: the fit does not depend on the unit of time.
TEST_F(CoxRegressionTest, CloseTimesKeepTheirOrder) {
  const a2d x = {{0.5, 1.2, -0.3, 2.0, 0.7, -1.1, 0.4, 1.5}};
  const a1d status = {1, 0, 1, 1, 0, 1, 1, 1};
  a1d fine = {1.0005, 1.0, 1.0003, 2.0, 2.0001, 3.0, 3.0004, 4.0};
  a1d coarse = fine;
  for (double& t : coarse) t *= 10000;
  const TCoxFit a = FitCoxRegression(x, fine, status);
  const TCoxFit b = FitCoxRegression(x, coarse, status);
  EXPECT_NEAR(a.Beta[0], b.Beta[0], 1e-12);
  EXPECT_NEAR(a.SE[0], b.SE[0], 1e-12);
  EXPECT_EQ(a.StepTimes.size(), 6u);
}

// A covariate that separates events from censored cases drives the likelihood on without a maximum: the fit
// stops after the pass cap.
TEST_F(CoxRegressionTest, PassesAreCapped) {
  const TCoxFit fit = FitCoxRegression({{1, 2, 3, 4, 5, 6}}, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 0, 0, 0});
  EXPECT_EQ(fit.Passes, kCoxMaxPasses);
}

// Raw bilirubin of pbc's trial cases: full Newton steps overshoot until exp(eta) overflows; halved steps reach
// coxph's maximum.
TEST_F(CoxRegressionTest, HalvedStepsReachRsFitOnPbc) {
  const TCsv pbc = ReadCsv("pbc.csv");
  struct Case {
    std::vector<std::size_t> Columns;
    int N;
    std::vector<double> Beta, SE;
    double FullLL;
  };
  const Case cases[] = {
      {{2}, 312, {0.1488587266423968}, {0.013015306468566556}, 1195.3689930570470},
      {{2, 3, 4}, 310, {0.11408512365359930, 0.34233848066321348, 0.0050348414507556515},
       {0.015360654426463127, 0.068967414944252001, 0.00087377668209771234}, 1137.8766972360413},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Columns.size());
    a2d x;
    a1s names;
    for (std::size_t col : c.Columns) {
      x.push_back(Column(pbc, col));
      names.push_back(pbc.Names[col]);
    }
    a1d time = Column(pbc, 0), status = Column(pbc, 1);
    ASSERT_EQ(RemoveMissingXYZ(x, time, status), c.N);
    const TCoxFit fit = FitCoxRegression(x, time, status);
    EXPECT_TRUE(fit.Converged);
    EXPECT_NEAR(static_cast<double>(fit.FullLL), c.FullLL, 1e-6);
    for (std::size_t j = 0; j < c.Beta.size(); ++j) {
      EXPECT_NEAR(fit.Beta[j], c.Beta[j], 1e-6 * std::fabs(c.Beta[j])) << j;
      EXPECT_NEAR(fit.SE[j], c.SE[j], 1e-5 * c.SE[j]) << j;
    }
    // Through the procedure: the rejected passes leave no floating fault behind.
    Reports.clear();
    Arrange(x, names, time, status);
    DoSurvCoxRegression(Context());
    EXPECT_EQ(Boxes.count(), 0u);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_NEAR(Reports[0].Number(kFirstCoefRow, 1), c.Beta[0], 1e-6 * std::fabs(c.Beta[0]));
  }
}

// A fit that did not converge says so in a red row above the model fit: the pass limit reached while -2LL still
// changes, or a covariate that separates events from censored cases, whose coefficient keeps growing.
TEST_F(CoxRegressionTest, NonConvergenceIsReported) {
  const char* const row = "The partial-likelihood fit did not converge in 10 passes (a coefficient may grow without "
                          "bound): the results are those of the last pass.";
  struct Case {
    const char* Title;
    a2d X;
    a1d Time, Status;
    bool Converged;
  };
  const Case cases[] = {
      {"separation", {{1, 2, 3, 4, 5, 6}}, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 0, 0, 0}, false},
      {"ordinary", {{0.5, 1.2, -0.3, 2.0, 0.7, -1.1}}, {1, 2, 3, 4, 5, 6}, {1, 1, 0, 1, 1, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Reports.clear();
    EXPECT_EQ(FitCoxRegression(c.X, c.Time, c.Status).Converged, c.Converged);
    Arrange(c.X, {"x"}, c.Time, c.Status);
    DoSurvCoxRegression(Context());
    ASSERT_EQ(Reports.size(), 1u);
    const int shift = c.Converged ? 0 : 1;
    if (!c.Converged) {
      EXPECT_EQ(Reports[0].Text(kSizeRow + 2, 0), row);
      const auto& formats = Reports[0].Formats;
      EXPECT_TRUE(std::any_of(formats.begin(), formats.end(), [](const TBufFormatRec& f) {
        return f.Row == kSizeRow + 2 && f.Kind == fkFont && f.Extra == 1 && f.Value == 255;
      }));
    }
    EXPECT_EQ(Reports[0].Text(kNullRow - 1 + shift, 0), "Overall Model Fit");
  }
}

// A separating covariate measured in small units makes the coefficient of the last pass large: a risk ratio or a
// limit beyond the double range is "#N/A" and the report completes, with no floating fault (it used to end after
// the red row with "Floating point overflow").
TEST_F(CoxRegressionTest, RiskRatioBeyondTheDoubleRangeIsNA) {
  const a2d x = {{0.006, 0.005, 0.004, 0.003, 0.002, 0.001}};
  const a1d time = {1, 2, 3, 4, 5, 6}, status = {1, 1, 1, 0, 0, 0};
  const TCoxFit fit = FitCoxRegression(x, time, status);
  ASSERT_FALSE(fit.Converged);
  ASSERT_GT(fit.Beta[0], 710);  // e^Beta overflows a double
  Arrange(x, {"x"}, time, status);
  DoSurvCoxRegression(Context());
  EXPECT_EQ(Boxes.count(), 0u);
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  const int coef = kFirstCoefRow + 1;  // below the red row of the fit that did not converge
  EXPECT_NEAR(r.Number(coef, 1), fit.Beta[0], 1e-12 * fit.Beta[0]);
  EXPECT_TRUE(std::isnan(r.Number(coef, 6)));
  EXPECT_TRUE(std::isnan(r.Number(coef, 8)));
  // A lower limit within the range keeps its value; the survivor function below is written.
  const double lower = fit.Beta[0] - 1.96 * fit.SE[0];
  if (lower < 709) {
    EXPECT_NEAR(r.Number(coef, 7), std::exp(lower), 1e-9 * std::exp(lower));
  }
  EXPECT_GE(RowOf(r, 0, "Baseline Survivor Function (at mean of covariates)"), 0);
}

// Covariates that are collinear, or so nearly that coxph leaves one out as aliased (NA), end with a message that
// names them; a dependence coxph still fits through is fitted as it fits it.
TEST_F(CoxRegressionTest, CollinearCovariatesAreNamed) {
  const TCsv lung = ReadCsv("lung.csv");
  const a1d age = Column(lung, 2), sex = Column(lung, 3);
  a1d twice, nearly, loosely;
  for (std::size_t i = 0; i < age.size(); ++i) {
    const double noise = std::sin(static_cast<double>(i + 1) * 1.7);
    twice.push_back(2 * age[i] + 1);
    nearly.push_back(age[i] + 1e-6 * noise);
    loosely.push_back(age[i] + 1e-3 * noise);
  }
  struct Case {
    const char* Title;
    a2d X;
    a1s Names;
    std::string Named;  // empty: fitted
  };
  const Case cases[] = {
      {"2 age + 1", {age, twice}, {"age", "age2"}, "\"age\", \"age2\""},
      {"age plus noise of 1e-6", {age, sex, nearly}, {"age", "sex", "agen"}, "\"age\", \"agen\""},
      {"age plus noise of 1e-3", {age, sex, loosely}, {"age", "sex", "agem"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Reports.clear();
    Boxes.clear();
    Arrange(c.X, c.Names, Column(lung, 0), Column(lung, 1));
    DoSurvCoxRegression(Context());
    if (c.Named.empty()) {
      EXPECT_EQ(Boxes.count(), 0u);
      ASSERT_EQ(Reports.size(), 1u);
      // coxph: -66.3728696, -0.5207202, 66.3905834.
      const double beta[] = {-66.3728696, -0.5207202, 66.3905834};
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(Reports[0].Number(kFirstCoefRow + j, 1), beta[j], 1e-3) << j;
      continue;
    }
    EXPECT_TRUE(Reports.empty());
    ASSERT_EQ(Boxes.count(), 1u);
    EXPECT_EQ(Boxes.last().text, "Cannot do the analysis: the covariates " + c.Named +
                                     " are collinear (one of them is a linear combination of the others, or nearly "
                                     "so). Leave out one of them.");
    EXPECT_TRUE(spy_->Logged.empty());
  }
}

TEST_F(CoxRegressionTest, SkeletonPaths) {
  // The dialog runs the procedure on its context once it closes with OK (a cancelled one never reaches it).
  EXPECT_EQ(CoxRegressionSetup().Run, &DoSurvCoxRegression);
  const std::string readErr = "Cannot do the analysis. Check the variables and options for analysis.";
  struct Case {
    const char* Title;
    a2d X;
    a1d Time, Status;
    std::string Box;
    bool Flushed;
    std::vector<std::string> Logged;
  };
  const Case cases[] = {
      {"one case left", {{1, kNaN, 3}}, {1, 2, kNaN}, {1, 1, 0}, readErr, false, {}},
      {"status 2", {{1, 2, 3}}, {1, 2, 3}, {1, 2, 0}, readErr, false, {}},
      {"constant covariate", {{1, 1, 1}}, {1, 2, 3}, {1, 1, 0},
       "Cannot do the analysis: the covariate \"x\" has the same value in every case.", false, {}},
      {"no event", {{1, 2, 3}}, {1, 2, 3}, {0, 0, 0},
       "Cannot do the analysis: every case is censored, so there is no event time to fit.", false, {}},
      {"shorter covariate", {{1, 2, 3}}, {1, 2, 3, 4}, {1, 1, 0, 1}, "", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Reports.clear();
    Boxes.clear();
    spy_->Logged.clear();
    Arrange(c.X, {"x"}, c.Time, c.Status);
    DoSurvCoxRegression(Context());
    if (c.Box.empty()) {
      EXPECT_EQ(Boxes.count(), 0u);
    } else {
      ASSERT_EQ(Boxes.count(), 1u);
      EXPECT_EQ(Boxes.boxes()[0].text, c.Box);
    }
    ASSERT_EQ(Reports.size(), c.Flushed ? 1u : 0u);
    if (c.Flushed) {
      EXPECT_EQ(Reports[0].Number(kSizeRow, 1), 3);
    }
    std::vector<std::string> logged;
    for (const auto& l : spy_->Logged) logged.push_back(l.Where);
    EXPECT_EQ(logged, c.Logged);
  }
}

}  // namespace
}  // namespace numbra::test

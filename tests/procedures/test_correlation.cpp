// Procedures 1005 to 1008 against R on mtcars: cor and cor.test, the covariance with divisor n, the Fechner
// agreement, shapiro.test, nortest::lillie.test and D'Agostino's statistics by their formulas; the pairs dropped
// as a whole, constant columns and the reasons shown where a test cannot be computed.
// Expected values: tests/reference/correlation.R and correlation_tail.R.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "procedures/correlation.h"
#include "procedures/procedure_fixture.h"
#include "procedures/report_rows.h"

namespace numbra::test {
namespace {

class CorrelationTest : public ContextProcedureTest {
 protected:
  // One numeric row of the four columns of mtcars.csv (mpg, hp, wt, qsec) with their names.
  void AddMtcars() {
    const TCsv csv = ReadCsv("mtcars.csv");
    AddNumericRow({csv.Numbers(0), csv.Numbers(1), csv.Numbers(2), csv.Numbers(3)}, csv.Names);
  }
  // The histogram options of 1008 at their defaults (1005 to 1007 have none).
  void SetUp() override {
    ContextProcedureTest::SetUp();
    Options = SetupOptions(NormalitySetup1008());
  }
};

struct TPair {
  int J, I;
  double R, StdErr, T, P;
};
const TPair kPairs[] = {
    {1, 0, -0.77616837182658649, 0.11511771635678929, -6.7423885427067933, 1.7878352541210553e-07},
    {2, 0, -0.8676593765172278, 0.09076842445508157, -9.559044146972111, 1.2939587013505163e-10},
    {2, 1, 0.65874788734475909, 0.13736220015210598, 4.7956998840678482, 4.1458274410753386e-05},
    {3, 0, 0.41868403392177828, 0.16580145553633191, 2.5252132592408545, 0.017081988496519603},
    {3, 1, -0.70822338886195335, 0.128895258701124, -5.4945650910569714, 5.7662534558147572e-06},
    {3, 2, -0.17471587871340485, 0.17976599249444658, -0.97190729063397385, 0.33886828413491643}};

TEST_F(CorrelationTest, PearsonMatrixMatchesR) {
  AddMtcars();
  const TReport& r = RunToOneReport(DoBSTCorrelation);
  EXPECT_EQ(r.SheetName, "$CORR");
  EXPECT_EQ(r.Text(0, 0), "Correlation Coefficients Matrix");
  EXPECT_EQ(r.Number(1, 1), 32);
  EXPECT_EQ(r.Text(1, 2), "Critical value (5%)");
  ExpectRelative(r.Number(1, 3), 2.0422724563012378, 1e-10, "tcrit");
  EXPECT_EQ(r.Text(3, 2), "mpg");
  for (const TPair& p : kPairs) {
    const int top = 4 + 5 * p.J;
    ExpectRelative(r.Number(top, p.I + 2), p.R, 1e-10, "r");
    ExpectRelative(r.Number(top + 1, p.I + 2), p.StdErr, 1e-10, "standard error");
    ExpectRelative(r.Number(top + 2, p.I + 2), p.T, 1e-10, "t");
    ExpectRelative(r.Number(top + 3, p.I + 2), p.P, 1e-8, "p");
    EXPECT_EQ(r.Text(top + 4, p.I + 2), std::fabs(p.T) < 2.0422724563012378 ? "accepted" : "rejected");
  }
  EXPECT_EQ(r.Number(4 + 5 * 2, 4), 1);  // the diagonal
  // The pairs from the strongest: wt vs. mpg, hp vs. mpg, qsec vs. hp, wt vs. hp, qsec vs. mpg, qsec vs. wt.
  const int list = RowOf(r, 0, "Variable vs. Variable");
  ASSERT_GE(list, 0);
  const char* order[] = {"wt vs. mpg", "hp vs. mpg", "qsec vs. hp", "wt vs. hp", "qsec vs. mpg", "qsec vs. wt"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.Text(list + 1 + i, 0), order[i]);
}

// A strong pair: p far in the tail, relative to R's cor.test (tests/reference/correlation_tail.R).
TEST_F(CorrelationTest, StrongPairKeepsTheTailOfP) {
  a1d x, y;
  for (int k = 1; k <= 20; ++k) {
    x.push_back(k);
    y.push_back(k + ((7 * k) % 5 - 2) / 2.0);
  }
  AddNumericRow({x, y}, {"x", "y"});
  const TReport& r = RunToOneReport(DoBSTCorrelation);
  ExpectRelative(r.Number(9, 2), 0.99245272230723292, 1e-12, "r");
  ExpectRelative(r.Number(11, 2), 34.336569426778787, 1e-10, "t");
  ExpectRelative(r.Number(12, 2), 7.3424236109659948e-18, 1e-8, "p");
}

// A skewed sample: every normality test's p far in the tail, relative to R (tests/reference/correlation_tail.R).
TEST_F(CorrelationTest, SkewedSampleKeepsTheTailOfP) {
  a1d v;
  for (int k = 1; k <= 80; ++k) v.push_back(std::exp(k / 6.0));
  AddNumericRow({v}, {"v"});
  const TReport& r = RunToOneReport(DoNormalityTests_Pre);
  const int ks = RowOf(r, 0, "Kolmogorov-Smirnov/Lilliefor Test", RowOf(r, 0, "Variable #1 (v)"));
  ASSERT_GE(ks, 0);
  ExpectRelative(r.Number(ks, 1), 0.34284583217412501, 1e-10, "D");
  ExpectRelative(r.Number(ks, 2), 2.6810044556074878e-26, 1e-8, "p(D)");
  ExpectRelative(r.Number(ks + 1, 1), 0.48631503173705504, 1e-6, "W");
  ExpectRelative(r.Number(ks + 1, 2), 2.9449951756976931e-15, 1e-4, "p(W)");
  const double dag[][2] = {{6.9577209961557527, 3.4582121643365866e-12},
                           {5.0055296615859737, 5.5708633212966772e-07},
                           {73.46520865336359, 1.1148915785583382e-16}};
  for (int t = 0; t < 3; ++t) {
    ExpectRelative(r.Number(ks + 2 + t, 1), dag[t][0], 1e-10, "D'Agostino statistic");
    ExpectRelative(r.Number(ks + 2 + t, 2), dag[t][1], 1e-8, "D'Agostino p");
  }
}

TEST_F(CorrelationTest, CovarianceAndFechnerMatchR) {
  AddMtcars();
  DoBSTCovariance(Context());
  DoBSTFechner(Context());
  ASSERT_EQ(Reports.size(), 2u);
  const TReport& c = Reports[0];
  EXPECT_EQ(c.SheetName, "$COVAR");
  EXPECT_EQ(c.Text(0, 1), "mpg");
  EXPECT_EQ(c.Text(2, 0), "hp");
  ExpectRelative(c.Number(1, 1), 35.188974609374995, 1e-10, "var mpg");
  ExpectRelative(c.Number(2, 1), -310.70917968750001, 1e-10, "cov hp mpg");
  ExpectRelative(c.Number(4, 3), -0.2959353124999996, 1e-10, "cov qsec wt");
  ExpectRelative(c.Number(4, 4), 3.0933796874999993, 1e-10, "var qsec");
  EXPECT_FALSE(c.Has(1, 2));  // nothing above the diagonal
  const TReport& f = Reports[1];
  EXPECT_EQ(f.SheetName, "$FECHNER");
  EXPECT_DOUBLE_EQ(f.Number(2, 1), -0.8125);
  EXPECT_DOUBLE_EQ(f.Number(3, 1), -0.875);
  EXPECT_DOUBLE_EQ(f.Number(4, 3), -0.3125);
  EXPECT_EQ(f.Number(3, 3), 1);
}

TEST_F(CorrelationTest, BlanksDropThePairAndConstantColumnsHaveNoCorrelation) {
  // The blank of the first column drops its whole row; the second column's value there is not paired with the
  // first column's next value.
  AddNumericRow({{1, kNaN, 2, 3, 4}, {10, 99, 20, 30, 41}, {5, 5, 5, 5, 5}}, {"a", "b", "c"});
  DoBSTCorrelation(Context());
  DoBSTCovariance(Context());
  DoBSTFechner(Context());
  ASSERT_EQ(Reports.size(), 3u);
  const TReport& r = Reports[0];
  EXPECT_EQ(r.Number(1, 1), 4);
  // cor(c(1, 2, 3, 4), c(10, 20, 30, 41)), and cov() of the same times 3 / 4.
  ExpectRelative(r.Number(4 + 5, 2), 0.99971734111650934, 1e-10, "r a b");
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(std::isnan(r.Number(4 + 10, 2 + i))) << i;  // the constant column
    EXPECT_FALSE(r.Has(4 + 10 + 4, 2 + i)) << i;            // no verdict
  }
  // Only the defined pair is listed.
  const int list = RowOf(r, 0, "Variable vs. Variable");
  EXPECT_EQ(r.Text(list + 1, 0), "b vs. a");
  EXPECT_FALSE(r.Has(list + 2, 0));
  ExpectRelative(Reports[1].Number(2, 1), 12.875, 1e-12, "cov a b");  // divisor 4
  EXPECT_EQ(Reports[1].Number(3, 3), 0);                            // a constant column's variance
  EXPECT_TRUE(std::isnan(Reports[2].Number(3, 1)));
  EXPECT_DOUBLE_EQ(Reports[2].Number(2, 1), 1);
}

// Two cases leave no degree of freedom: t, p and the verdict are "#N/A" for every pair, whether r comes out as
// exactly +-1 or a unit of rounding below (cor.test refuses fewer than three cases). The blank drops its row.
TEST_F(CorrelationTest, TwoCasesGiveNoTestForAnyPair) {
  AddNumericRow({{0.1, 0.7, kNaN}, {0.3, 0.2, 5}, {1e9 + 0.1, 1e9 + 0.3, 2}, {2, 4, 1}}, {"a", "b", "c", "d"});
  const TReport& r = RunToOneReport(DoBSTCorrelation);
  EXPECT_EQ(r.Number(1, 1), 2);
  EXPECT_TRUE(std::isnan(r.Number(1, 3)));  // no critical value
  for (int j = 1; j < 4; ++j)
    for (int i = 0; i < j; ++i) {
      SCOPED_TRACE(std::to_string(j) + " " + std::to_string(i));
      const int top = 4 + 5 * j;
      EXPECT_NEAR(std::fabs(r.Number(top, i + 2)), 1, 1e-15);
      for (int row : {top + 2, top + 3, top + 4}) {
        ASSERT_TRUE(r.Has(row, i + 2)) << row - top;
        EXPECT_TRUE(std::isnan(r.Number(row, i + 2))) << row - top;
      }
    }
  EXPECT_EQ(Boxes.count(), 0u);
}

// A column without any value is named, not passed over (the columns after it would take its place).
TEST_F(CorrelationTest, AColumnWithoutValuesIsNamed) {
  AddNumericRow({{1, 2, 3, 4}, {kNaN, kNaN, kNaN, kNaN}, {10, 20, 30, 41}}, {"a", "empty", "b"});
  DoBSTCorrelation(Context());
  EXPECT_TRUE(Reports.empty());
  EXPECT_EQ(BoxText(), "Cannot do the analysis: the variable \"empty\" (the column from cell B1) holds no number. Pick "
                       "only columns that hold numbers.");
}

TEST_F(CorrelationTest, TooFewColumnsOrValues) {
  for (const a2d& data : {a2d{{1, 2, 3}}, a2d{{1, kNaN, 3}, {kNaN, 2, 4}}}) {
    Rows.clear();
    Boxes.clear();
    AddNumericRow(data);
    DoBSTCorrelation(Context());
    EXPECT_TRUE(Reports.empty());
    ASSERT_EQ(Boxes.count(), 1u);
    EXPECT_EQ(Boxes.last().text, "Cannot do the analysis. Check the variables and options for analysis.");
  }
}

struct TNormality {
  const char* Name;
  double D, PD, W, PW, Z1, P1, Z2, P2, K2, PK;
};
const TNormality kNormality[] = {
    {"mpg", 0.12630244183759076, 0.21711855392193158, 0.94756472647927426, 0.12288135853944325, 1.6350964828355881,
     0.10202882337215979, 0.20148094737880651, 0.84032252575021826, 2.7141350803379716, 0.25741452900583073},
    {"hp", 0.16638542195944239, 0.024484157100947444, 0.93341934019854966, 0.048808238105174061, 1.9090712253703612,
     0.056252904116962599, 0.57250350591474108, 0.56698091136173412, 3.9723132078217622, 0.13722181101523456},
    {"wt", 0.13557585722640753, 0.14116106215144875, 0.94325771908781664, 0.092654988893213219, 1.1616357334965304,
     0.24538346075167916, 0.72863706928574601, 0.46622369689066145, 1.8803095560733429, 0.39056737942784081},
    {"qsec", 0.073191041170540427, 0.93360719996358688, 0.97325094885797692, 0.59351764929516093, 1.0191007834815193,
     0.30815512226185615, 1.1573317860103645, 0.24713683178584267, 2.3779832698025869, 0.30452818488978983}};

TEST_F(CorrelationTest, NormalityTestsMatchR) {
  AddMtcars();
  const TReport& r = RunToOneReport(DoNormalityTests_Pre);
  EXPECT_EQ(r.SheetName, "$qnt.Normality");
  for (int i = 0; i < 4; ++i) {
    const TNormality& e = kNormality[i];
    const int title = RowOf(r, 0, "Variable #" + std::to_string(i + 1) + " (" + e.Name + ")");
    ASSERT_GE(title, 0) << e.Name;
    EXPECT_EQ(r.Number(title + 1, 1), 32);
    const int ks = RowOf(r, 0, "Kolmogorov-Smirnov/Lilliefor Test", title);
    ExpectRelative(r.Number(ks, 1), e.D, 1e-10, std::string(e.Name) + " D");
    ExpectRelative(r.Number(ks, 2), e.PD, 1e-8, std::string(e.Name) + " p(D)");
    EXPECT_NEAR(r.Number(ks + 1, 1), e.W, 1e-6) << e.Name;
    ExpectRelative(r.Number(ks + 1, 2), e.PW, 1e-4, std::string(e.Name) + " p(W)");
    EXPECT_EQ(r.Text(ks + 1, 3), e.PW > 0.05 ? "Accept Normality" : "Reject Normality");
    const double dag[][2] = {{e.Z1, e.P1}, {e.Z2, e.P2}, {e.K2, e.PK}};
    for (int t = 0; t < 3; ++t) {
      ExpectRelative(r.Number(ks + 2 + t, 1), dag[t][0], 1e-10, std::string(e.Name) + " D'Agostino statistic");
      ExpectRelative(r.Number(ks + 2 + t, 2), dag[t][1], 1e-8, std::string(e.Name) + " D'Agostino p");
    }
  }
  EXPECT_EQ(RowOf(r, 0, "D'Agostino Omnibus"), RowOf(r, 0, "Kolmogorov-Smirnov/Lilliefor Test") + 4);
}

// The compute steps alone, on the columns as the read step leaves them: no context, no buffer.
TPairedColumns MtcarsColumns() {
  const TCsv csv = ReadCsv("mtcars.csv");
  return {{csv.Numbers(0), csv.Numbers(1), csv.Numbers(2), csv.Numbers(3)}, csv.Names};
}

TEST(CorrelationCompute, PearsonRecordMatchesR) {
  const TCorrelation c = ComputeCorrelation(MtcarsColumns(), 0.05);
  EXPECT_EQ(c.N, 32);
  EXPECT_EQ(c.Names, (a1s{"mpg", "hp", "wt", "qsec"}));
  ExpectRelative(static_cast<double>(c.TCritical), 2.0422724563012378, 1e-10, "tcrit");
  for (const TPair& p : kPairs) {
    const TCorrelationCell& cell = c.Cells.at(p.J).at(p.I);
    ExpectRelative(static_cast<double>(cell.R), p.R, 1e-10, "r");
    ExpectRelative(std::sqrt(static_cast<double>(cell.Variance)), p.StdErr, 1e-10, "standard error");
    ExpectRelative(static_cast<double>(cell.T), p.T, 1e-10, "t");
    ExpectRelative(static_cast<double>(cell.P), p.P, 1e-8, "p");
  }
  // wt vs. mpg, hp vs. mpg, qsec vs. hp, wt vs. hp, qsec vs. mpg, qsec vs. wt.
  const std::vector<std::pair<std::int32_t, std::int32_t>> strongest = {{2, 0}, {1, 0}, {3, 1},
                                                                        {2, 1}, {3, 0}, {3, 2}};
  EXPECT_EQ(c.Strongest, strongest);
}

TEST(CorrelationCompute, ConstantColumnLeavesItsPairsUndefined) {
  const TPairedColumns columns{{{1, 2, 3, 4}, {10, 20, 30, 41}, {5, 5, 5, 5}}, {"a", "b", "c"}};
  const TCorrelation c = ComputeCorrelation(columns, 0.05);
  ExpectRelative(static_cast<double>(c.Cells[1][0].R), 0.99971734111650934, 1e-10, "r a b");
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(std::isnan(static_cast<double>(c.Cells[2][i].R))) << i;
    EXPECT_TRUE(std::isnan(static_cast<double>(c.Cells[2][i].P))) << i;
  }
  EXPECT_EQ(c.Strongest, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 0}}));
  const TLowerTriangle cov = ComputeCovariance(columns);
  ExpectRelative(static_cast<double>(cov.Matrix[1][0]), 12.875, 1e-12, "cov a b");  // divisor 4
  EXPECT_EQ(cov.Matrix[2][2], 0);                                                   // a constant column's variance
  const TLowerTriangle fechner = ComputeFechner(columns);
  EXPECT_EQ(fechner.Names, (a1s{"a", "b", "c"}));
  EXPECT_DOUBLE_EQ(static_cast<double>(fechner.Matrix[1][0]), 1);
  EXPECT_TRUE(std::isnan(static_cast<double>(fechner.Matrix[2][0])));
}

TEST(CorrelationCompute, CovarianceAndFechnerRecordsMatchR) {
  const TLowerTriangle cov = ComputeCovariance(MtcarsColumns());
  ExpectRelative(static_cast<double>(cov.Matrix[0][0]), 35.188974609374995, 1e-10, "var mpg");
  ExpectRelative(static_cast<double>(cov.Matrix[1][0]), -310.70917968750001, 1e-10, "cov hp mpg");
  ExpectRelative(static_cast<double>(cov.Matrix[3][2]), -0.2959353124999996, 1e-10, "cov qsec wt");
  ExpectRelative(static_cast<double>(cov.Matrix[3][3]), 3.0933796874999993, 1e-10, "var qsec");
  const TLowerTriangle fechner = ComputeFechner(MtcarsColumns());
  EXPECT_DOUBLE_EQ(static_cast<double>(fechner.Matrix[1][0]), -0.8125);
  EXPECT_DOUBLE_EQ(static_cast<double>(fechner.Matrix[2][0]), -0.875);
  EXPECT_DOUBLE_EQ(static_cast<double>(fechner.Matrix[3][2]), -0.3125);
}

TEST(CorrelationCompute, NormalityRecordMatchesR) {
  const TCsv csv = ReadCsv("mtcars.csv");
  for (std::size_t i = 0; i < 4; ++i) {
    const TNormality& e = kNormality[i];
    SCOPED_TRACE(e.Name);
    SData series;
    series.Values = csv.Numbers(i);
    const auto r = ComputeNormality(series, 0.05);
    EXPECT_EQ(r.Series.Count, 32);
    EXPECT_EQ(r.Series.Values.size(), 32u);  // kept for the histogram
    EXPECT_EQ(r.SwilkCode, 0);
    ExpectRelative(static_cast<double>(r.Lilliefors.Statistic), e.D, 1e-10, "D");
    ExpectRelative(static_cast<double>(r.Lilliefors.P), e.PD, 1e-8, "p(D)");
    EXPECT_NEAR(static_cast<double>(r.ShapiroWilk.Statistic), e.W, 1e-6);
    ExpectRelative(static_cast<double>(r.ShapiroWilk.P), e.PW, 1e-4, "p(W)");
    const TNormalityTest* dagostino[] = {&r.Skewness, &r.Kurtosis, &r.Omnibus};
    const double expected[][2] = {{e.Z1, e.P1}, {e.Z2, e.P2}, {e.K2, e.PK}};
    for (int t = 0; t < 3; ++t) {
      ExpectRelative(static_cast<double>(dagostino[t]->Statistic), expected[t][0], 1e-10, "D'Agostino statistic");
      ExpectRelative(static_cast<double>(dagostino[t]->P), expected[t][1], 1e-8, "D'Agostino p");
    }
    for (const TNormalityTest* t : {&r.Lilliefors, &r.ShapiroWilk, &r.Skewness, &r.Kurtosis, &r.Omnibus})
      EXPECT_EQ(t->Why, TNotComputed::No);
  }
}

TEST(CorrelationCompute, NormalitySaysWhyATestIsMissing) {
  struct Case {
    a1d Values;
    TNotComputed Lilliefors, ShapiroWilk, Skewness, Kurtosis, Omnibus;
  };
  const Case cases[] = {
      {{4, 4, 4, 4, 4, 4}, TNotComputed::NoSpread, TNotComputed::NoSpread, TNotComputed::NoSpread,
       TNotComputed::NoSpread, TNotComputed::NoSpread},
      {{1, 2, 7}, TNotComputed::No, TNotComputed::No, TNotComputed::TooFew, TNotComputed::TooFew,
       TNotComputed::TooFew},
      {{1, 2, 4, 8, 9}, TNotComputed::No, TNotComputed::No, TNotComputed::TooFew, TNotComputed::No,
       TNotComputed::TooFew},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Values.size());
    SData series;
    series.Values = c.Values;
    const auto r = ComputeNormality(series, 0.05);
    EXPECT_EQ(r.Lilliefors.Why, c.Lilliefors);
    EXPECT_EQ(r.ShapiroWilk.Why, c.ShapiroWilk);
    EXPECT_EQ(r.Skewness.Why, c.Skewness);
    EXPECT_EQ(r.Kurtosis.Why, c.Kurtosis);
    EXPECT_EQ(r.Omnibus.Why, c.Omnibus);
  }
  // scipy.stats.kurtosistest([1, 2, 4, 8, 9]) (tests/reference/normality_faithful.py).
  SData five;
  five.Values = {1, 2, 4, 8, 9};
  const auto r = ComputeNormality(five, 0.05);
  ExpectRelative(static_cast<double>(r.Kurtosis.Statistic), -1.3896234836021044, 1e-10, "kurtosis z");
  ExpectRelative(static_cast<double>(r.Kurtosis.P), 0.1646432408486751, 1e-8, "kurtosis p");
}

// D takes both sides of each step: on qsec (above) and cyl the distance below the curve is the larger one, and a D
// from the upper steps alone would be 0.0636 and 0.2334.
TEST(LillieforsTest, TiesAndTheStepBelowTheCurve) {
  // lillie.test(mtcars$cyl): D = 0.28241899592478037 with three distinct values.
  a1d cyl = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 6, 6, 6, 6, 6, 6, 6, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
  ExpectRelative(static_cast<double>(LillieforsD(cyl)), 0.28241899592478037, 1e-10, "D");
  ExpectRelative(static_cast<double>(LillieforsP(LillieforsD(cyl), 32)), 5.7957288176141667e-07, 1e-8, "p");
}

TEST_F(CorrelationTest, NormalityOfAPlatykurticSample) {
  // faithful eruptions (b2 = 1.50): the base of the kurtosis cube root is negative and its real cube root is taken,
  // as scipy's kurtosistest and normaltest do (tests/reference/normality_faithful.py). Both p underflow to 0.
  AddNumericRow({ReadCsv("faithful.csv").Numbers(0)}, {"eruptions"});
  const TReport& r = RunToOneReport(DoNormalityTests_Pre);
  const int ks = RowOf(r, 0, "Kolmogorov-Smirnov/Lilliefor Test");
  ASSERT_GE(ks, 0);
  const double expected[3][2] = {
      {2.7686582442119887, 0.0056287643802064614}, {60.955317861594636, 0}, {3723.2162440812813, 0}};
  for (int t = 0; t < 3; ++t) {
    ExpectRelative(r.Number(ks + 2 + t, 1), expected[t][0], 1e-10, "D'Agostino statistic " + std::to_string(t));
    if (expected[t][1] == 0) {
      EXPECT_EQ(r.Number(ks + 2 + t, 2), 0.0) << t;
    } else {
      ExpectRelative(r.Number(ks + 2 + t, 2), expected[t][1], 1e-8, "D'Agostino p " + std::to_string(t));
    }
    EXPECT_EQ(r.Text(ks + 2 + t, 3), "Reject Normality") << t;
  }
}

TEST_F(CorrelationTest, NormalityOfFiveValuesHasItsKurtosisOnly) {
  // The skewness transformation needs 8 values (and the omnibus test with it); the kurtosis test takes 5.
  AddNumericRow({{1, 2, 4, 8, 9}}, {"five"});
  const TReport& r = RunToOneReport(DoNormalityTests_Pre);
  const int ks = RowOf(r, 0, "Kolmogorov-Smirnov/Lilliefor Test");
  ASSERT_GE(ks, 0);
  for (int t : {2, 4}) EXPECT_EQ(r.Text(ks + t, 3), "Not computed: too few values for this test") << t;
  // scipy.stats.kurtosistest([1, 2, 4, 8, 9]) (tests/reference/normality_faithful.py).
  ExpectRelative(r.Number(ks + 3, 1), -1.3896234836021044, 1e-10, "kurtosis z");
  ExpectRelative(r.Number(ks + 3, 2), 0.1646432408486751, 1e-8, "kurtosis p");
  EXPECT_EQ(r.Text(ks + 3, 3), "Accept Normality");
}

TEST_F(CorrelationTest, NormalityOfFourValuesHasNoKurtosisTest) {
  // The kurtosis test takes five values, as scipy.stats.kurtosistest does: 1, 2, 3, 4 had Z2 6.62 and p 3.5e-11
  // ("Reject Normality") from a transformation that is not defined there.
  EXPECT_TRUE(std::isnan(static_cast<double>(DAgostinoKurtosisZ(4, 1.25L, 2.5625L))));
  AddNumericRow({{1, 2, 3, 4}}, {"four"});
  const TReport& r = RunToOneReport(DoNormalityTests_Pre);
  const int ks = RowOf(r, 0, "Kolmogorov-Smirnov/Lilliefor Test");
  ASSERT_GE(ks, 0);
  EXPECT_FALSE(std::isnan(r.Number(ks + 1, 2)));  // Shapiro-Wilk stands
  for (int t : {2, 3, 4}) {
    EXPECT_TRUE(std::isnan(r.Number(ks + t, 1))) << t;
    EXPECT_TRUE(std::isnan(r.Number(ks + t, 2))) << t;
    EXPECT_EQ(r.Text(ks + t, 3), "Not computed: too few values for this test") << t;
  }
}

TEST_F(CorrelationTest, NormalityShowsWhyATestIsNotComputed) {
  AddNumericRow({{4, 4, 4, 4, 4, 4}, {1, 2, 7}}, {"flat", "three"});
  const TReport& r = RunToOneReport(DoNormalityTests_Pre);
  int ks = RowOf(r, 0, "Kolmogorov-Smirnov/Lilliefor Test");
  for (int t = 0; t < 5; ++t) {
    EXPECT_TRUE(std::isnan(r.Number(ks + t, 1))) << t;
    EXPECT_EQ(r.Text(ks + t, 3), "Not computed: all values are equal") << t;
  }
  // Three values: W and D are computed, the D'Agostino tests are not, and none of them claims normality.
  ks = RowOf(r, 0, "Kolmogorov-Smirnov/Lilliefor Test", ks + 1);
  ASSERT_GE(ks, 0);
  EXPECT_FALSE(std::isnan(r.Number(ks, 1)));
  EXPECT_TRUE(std::isnan(r.Number(ks, 2)));  // p needs 5 values
  EXPECT_FALSE(std::isnan(r.Number(ks + 1, 1)));
  for (int t = 2; t < 5; ++t) {
    EXPECT_TRUE(std::isnan(r.Number(ks + t, 2))) << t;
    EXPECT_EQ(r.Text(ks + t, 3), "Not computed: too few values for this test") << t;
  }
}

}  // namespace
}  // namespace numbra::test

// Repeated-measures analysis of variance (2006, 2007, 2008) against R's aov with Error() strata on CO2 (12 plants,
// 7 concentrations), the reliability estimates, the compound-symmetry and Box's M tests by their published
// formulas, non-contiguous codes, degenerate error terms and the refusal of an unbalanced design; each procedure
// runs on a run context, and its compute steps are also tested alone. Expected values:
// tests/reference/anova_repeated.R.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "procedures/anova_repeated.h"
#include "procedures/anova_test_support.h"

namespace numbra::test {
namespace {

class AnovaRepeatedTest : public ContextProcedureTest {
 protected:
  // co2.csv: Type, Treatment, then the seven concentrations. Codes: the code columns to use; Measures: how many.
  void LoadCO2(std::initializer_list<std::size_t> Codes, std::size_t Measures, double Recode1 = 1,
               double Recode2 = 2) {
    const TCsv csv = ReadCsv("co2.csv");
    for (std::size_t c : Codes) {
      a1d codes = csv.Numbers(c);
      for (double& v : codes) v = v == 1 ? Recode1 : Recode2;
      AddNumericRow({codes}, {csv.Names[c]});
    }
    a2d measures;
    a1s names;
    for (std::size_t j = 0; j < Measures; ++j) {
      measures.push_back(csv.Numbers(2 + j));
      names.push_back(csv.Names[2 + j]);
    }
    AddNumericRow(measures, names);
  }
  static void ExpectLine(const TReport& r, int Row, double DF, double SS, double F, double P) {
    EXPECT_EQ(r.Number(Row, 1), DF);
    ExpectNearScaled(r.Number(Row, 2), SS, 1e-10);
    if (std::isnan(F)) return;
    ExpectNearScaled(r.Number(Row, 4), F, 1e-10);
    ExpectRelative(r.Number(Row, 5), P, 1e-12);
  }
};

TEST_F(AnovaRepeatedTest, GroupsByMeasuresMatchesAovStrata) {
  // The group codes 3 and 7 index two groups, exactly as 1 and 2 do.
  for (double second : {2.0, 7.0}) {
    Rows.clear();
    Reports.clear();
    LoadCO2({0}, 7, second == 2 ? 1 : 3, second);
    const TReport& r = RunToOneReport(ANOVA_AxS);
    const int a = FindRow(r, "Between Groups (A)");
    ExpectLine(r, a, 1, 3365.5344047619014, 22.486734487881606, 0.00078969788918275446);
    ExpectLine(r, a + 1, 10, 1496.6754761904767, kNaN, 0);
    ExpectLine(r, a + 4, 6, 4068.77142857142826, 101.3217185899138428, 1.6561320179615694e-29);
    ExpectLine(r, a + 5, 6, 374.42476190476350, 9.3240333168899561, 3.2326421975902337e-07);
    ExpectLine(r, a + 6, 60, 401.56952380952384, kNaN, 0);
    EXPECT_EQ(r.Text(FindRow(r, "Means Report") + 2, 0), second == 2 ? "Type (A) -   1" : "Type (A) -   3");
  }
}

TEST_F(AnovaRepeatedTest, GroupCodesAreLabelledByTheirDecimalText) {
  // A code within the 64-bit integer range keeps all its digits; one beyond it is labelled by its general text.
  struct TCase {
    double Code;
    const char* Label;
  };
  const TCase cases[] = {{-2, "g (A) -  -2"},
                         {1e16, "g (A) - 10000000000000000"},
                         {-0x1p63, "g (A) - -9223372036854775808"},
                         {0x1p63, "g (A) - 9.22337203685478E18"},
                         {1e308, "g (A) - 1E308"},
                         {-1e308, "g (A) - -1E308"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    Rows.clear();
    Reports.clear();
    AddNumericRow({{c.Code, c.Code, 5, 5}}, {"g"});
    AddNumericRow({{1, 2, 4, 7}, {3, 5, 6, 6}}, {"m1", "m2"});
    const TReport& r = RunToOneReport(ANOVA_AxS);
    // The first row under the label is the group's means: subjects 1 and 2.
    const int row = FindRow(r, c.Label);
    ASSERT_GE(row, 0);
    EXPECT_EQ(r.Number(row, 1), 1.5);
    EXPECT_EQ(r.Number(row, 2), 4);
    EXPECT_GE(FindRow(r, "g (A) -   5"), 0);
  }
}

TEST_F(AnovaRepeatedTest, ZeroErrorGivesAMissingFNotANumber) {
  // Subject plus treatment effects and nothing else: the B x subjects error is 0.
  AddNumericRow({{1, 1, 2, 2}}, {"g"});
  AddNumericRow({{1, 2, 3, 4}, {3, 4, 5, 6}, {2, 3, 4, 5}}, {"m1", "m2", "m3"});
  const TReport& r = RunToOneReport(ANOVA_AxS);
  const int b = FindRow(r, "Within Subjects - B Treatments");
  EXPECT_GT(r.Number(b, 2), 0);
  EXPECT_TRUE(std::isnan(r.Number(b, 4)));
  EXPECT_TRUE(std::isnan(r.Number(b, 5)));
  EXPECT_TRUE(spy_->Logged.empty());
}

// Profiles without an error term: each subject is its own level plus the measure's effect, typed as decimals, so
// the within-subject error and every interaction with the measures are 0 in exact arithmetic (fractions:
// tests/reference/anova_repeated_exact.py). They are 0 in the report, not rounding noise, F and p over them are
// "#N/A", and no sum of squares is shown below 0; the other lines are the exact ones.
TEST_F(AnovaRepeatedTest, AnErrorTermZeroToRoundingIsZero) {
  const a2d measures = {{10.2, 20.4, 30.8, 1.0, 15.6, 7.35, 12.7, 3.4},
                        {10.35, 20.55, 30.95, 1.15, 15.75, 7.5, 12.85, 3.55},
                        {11.8, 22.0, 32.4, 2.6, 17.2, 8.95, 14.3, 5.0}};
  const a1d codesP = {1, 1, 1, 1, 2, 2, 2, 2}, codesQ = {1, 1, 2, 2, 1, 1, 2, 2};
  struct TLine {
    const char* Label;
    double SS, F;  // F NaN: "#N/A", over a zero error
  };
  struct TCase {
    const char* Name;
    std::size_t Codes;
    void (*Run)(const TRunContext&);
    std::vector<TLine> Lines;
  };
  const TCase cases[] = {
      {"2006", 1, ANOVA_AxS,
       {{"Between Groups (A)", 204.4584375, 0.6985173773369163},
        {"Between Subjects (within gr.)", 1756.220625, kNaN},
        {"Within Subjects - B Treatments", 12.493333333333334, kNaN},
        {"Within Subjects - A x B Interaction", 0, kNaN},
        {"Within Subjects - B x Subjects within groups", 0, kNaN}}},
      {"2007", 2, ANOVA_ABR,
       {{"P (A) Effects", 204.4584375, 0.475498906580792},
        {"Q (B) Effects", 11.9709375, 0.02784021907629515},
        {"PxQ (AB) Effects", 24.3009375, 0.05651549210405252},
        {"Between Error", 1719.94875, kNaN},
        {"C Replications", 12.493333333333334, kNaN},
        {"P x C (AC) Effects", 0, kNaN},
        {"Q x C (BC) Effects", 0, kNaN},
        {"P xQ x C (ABC) Effects", 0, kNaN},
        {"Error Within", 0, kNaN}}},
      {"2008", 0, ANOVA_Within,
       {{"Subjects", 1960.6790625, kNaN}, {"Treatments", 12.493333333333334, kNaN}, {"Residuals", 0, kNaN}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Rows.clear();
    Reports.clear();
    if (c.Codes >= 1) AddNumericRow({codesP}, {"P"});
    if (c.Codes >= 2) AddNumericRow({codesQ}, {"Q"});
    AddNumericRow(measures, {"m1", "m2", "m3"});
    c.Run(Context());
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    for (const TLine& l : c.Lines) {
      SCOPED_TRACE(l.Label);
      const int row = FindRow(r, l.Label);
      if (l.SS == 0) {
        EXPECT_EQ(r.Number(row, 2), 0);
      } else {
        ExpectRelative(r.Number(row, 2), l.SS, 1e-12);
      }
      if (std::isnan(l.F)) {
        for (int col : {4, 5}) {
          if (r.Has(row, col)) {
            EXPECT_TRUE(std::isnan(r.Number(row, col))) << col;
          }
        }
      } else {
        ExpectRelative(r.Number(row, 4), l.F, 1e-10);
      }
    }
    for (const auto& [at, value] : r.Cells) {
      if (at.second == 2 && (value.IsFloat() || value.IsInteger())) {
        EXPECT_GE(r.Number(at.first, 2), 0) << at.first;
      }
    }
  }
}

TEST_F(AnovaRepeatedTest, SubjectsMissingAValueAreDroppedWhole) {
  AddNumericRow({{1, 1, kNaN, 2, 2, 2}}, {"g"});
  AddNumericRow({{1, 2, 3, 4, 5, 6}, {2, 3, 4, kNaN, 6, 8}}, {"m1", "m2"});
  ANOVA_AxS(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].Number(FindRow(Reports[0], "Between - Total"), 1), 3);  // 4 subjects left
}

TEST_F(AnovaRepeatedTest, WithinSubjectsMatchesAovAndPublishedTests) {
  LoadCO2({}, 7);
  const TReport& r = RunToOneReport(ANOVA_Within);
  const int s = FindRow(r, "Subjects");
  ExpectLine(r, s, 11, 4862.2098809523768, kNaN, 0);
  ExpectLine(r, s + 2, 6, 4068.77142857142826, 57.67630836751362, 2.3938608607073679e-24);
  ExpectLine(r, s + 3, 66, 775.99428571428746, kNaN, 0);
  ExpectNearScaled(r.Number(FindRow(r, "Adjusted total reliability (Cronbach's alpha)"), 1), 0.97340049398956674,
                   1e-10);
  ExpectNearScaled(r.Number(FindRow(r, "Determinant of the variance-covariance matrix"), 1), 1.9858184858283271e+03,
                   1e-9);
  ExpectNearScaled(r.Number(FindRow(r, "Determinant of the homogeneity matrix"), 1), 1.1676926386944966e+09, 1e-9);
  ExpectNearScaled(r.Number(FindRow(r, "Chi-Square"), 1), 1.1115841367894475e+02, 1e-9);
  EXPECT_EQ(r.Number(FindRow(r, "Degrees Of Freedom"), 1), 26);
  ExpectRelative(r.Number(FindRow(r, "Chi-Square") + 2, 1), 1.6746011676946099e-12, 1e-9);
  EXPECT_EQ(Boxes.count(), 0u);
}

TEST_F(AnovaRepeatedTest, WithinSubjectsWithASingularMatrixLeavesTheTestOut) {
  AddNumericRow({{1, 2, 4, 3, 6}, {1, 2, 4, 3, 6}, {2, 2, 5, 1, 3}}, {"a", "b", "c"});
  ANOVA_Within(Context());
  ASSERT_EQ(Reports.size(), 1u);
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_NE(Boxes.last().text.find("Determinant <= zero"), std::string::npos);
  EXPECT_EQ(FindRow(Reports[0], "Chi-Square", false), -1);
}

TEST_F(AnovaRepeatedTest, WithinSubjectsNeedMoreSubjectsThanMeasurementsForTheBoxTest) {
  // The first n plants of CO2 over its 7 concentrations. Up to 7 subjects the sample covariance matrix is singular
  // (rank n - 1): the test is not computed and a note says why. 8 subjects: R's det, chi-square and p
  // (tests/reference/anova_repeated.R).
  struct TCase {
    std::size_t n;
    double detS, chi, df, p;
  };
  const TCase cases[] = {{5, kNaN, kNaN, kNaN, kNaN},
                         {7, kNaN, kNaN, kNaN, kNaN},
                         {8, 519.86252272709476, 34.099706970805137, 26, 0.13253221201450277}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.n);
    Rows.clear();
    Reports.clear();
    const TCsv csv = ReadCsv("co2.csv");
    a2d measures;
    for (std::size_t j = 0; j < 7; ++j) {
      measures.push_back(csv.Numbers(2 + j));
      measures.back().resize(c.n);
    }
    AddNumericRow(measures, a1s(csv.Names.begin() + 2, csv.Names.end()));
    const std::size_t boxes = Boxes.count();
    const TReport& r = RunToOneReport(ANOVA_Within);
    EXPECT_EQ(Boxes.count(), boxes);
    ExpectNearScaled(r.Number(FindRow(r, "Determinant of the variance-covariance matrix"), 1), c.detS, 1e-9);
    const int chi = FindRow(r, "Chi-Square");
    ExpectNearScaled(r.Number(chi, 1), c.chi, 1e-9);
    ExpectNearScaled(r.Number(chi + 1, 1), c.df, 0);
    ExpectRelative(r.Number(chi + 2, 1), c.p, 1e-9);
    const std::string note = "Not computed: the test needs more subjects than measurements (" +
                             std::to_string(c.n) + " subjects, 7 measurements).";
    EXPECT_EQ(FindRow(r, note, false) == chi + 3, c.n <= 7);
    EXPECT_FALSE(r.Has(chi + (c.n <= 7 ? 4 : 3), 0));
  }
}

TEST_F(AnovaRepeatedTest, TwoTreatmentsMatchAovStrata) {
  LoadCO2({0, 1}, 7);
  const TReport& r = RunToOneReport(ANOVA_ABR);
  const int a = FindRow(r, "Type (A) Effects");
  ExpectLine(r, a, 1, 3365.53440476190144, 95.1954857849025302, 1.0197820188846582e-05);
  ExpectLine(r, a + 1, 1, 988.11440476190410, 27.9492108710218154, 7.4018410507730803e-04);
  ExpectLine(r, a + 2, 1, 225.72964285714281, 6.3848531684698342, 3.5430082195096205e-02);
  ExpectLine(r, a + 3, 8, 282.83142857142968, kNaN, 0);
  const int c = FindRow(r, "C Replications");
  ExpectLine(r, c, 6, 4068.77142857142826, 172.5622538624660081, 9.7553781212094049e-31);
  ExpectLine(r, c + 1, 6, 374.42476190476350, 15.8798747854186377, 5.9757109541205697e-10);
  ExpectLine(r, c + 2, 6, 100.98142857142921, 4.2827627991518016, 1.5570979443622808e-03);
  ExpectLine(r, c + 3, 6, 111.95952380952333, 4.7483590831061129, 7.1706978963814369e-04);
  ExpectLine(r, c + 4, 48, 188.62857142857132, kNaN, 0);
  EXPECT_EQ(r.Text(c + 3, 0), "Type xTreatment x C (ABC) Effects");
}

TEST_F(AnovaRepeatedTest, TwoTreatmentsCovarianceTestsArePublishedOnes) {
  LoadCO2({0, 1}, 2);
  const TReport& r = RunToOneReport(ANOVA_ABR);
  const int same = FindRow(r, "Same population sample covariances test");
  ExpectNearScaled(r.Number(same + 1, 1), 11.10337077500291691, 1e-9);
  EXPECT_EQ(r.Number(same + 2, 1), 9);
  ExpectRelative(r.Number(same + 3, 1), 0.26868991965426536, 1e-9);
  ExpectNearScaled(r.Number(same + 4, 1), 28.06899305555554491, 1e-9);
  const int eq = FindRow(r, "Equal variances and equal covariances test");
  ExpectNearScaled(r.Number(eq + 1, 1), 0.75102242769183036, 1e-9);
  EXPECT_EQ(r.Number(eq + 2, 1), 1);
  ExpectRelative(r.Number(eq + 3, 1), 0.38615271706900023, 1e-9);
  // Group determinants, the first one's below the table of its matrix.
  ExpectNearScaled(r.Number(FindRow(r, "Matrix Determinant"), 1), 1.45603333333333373, 1e-9);
}

// Both covariance tests of 2007 in other units: every measure times 1e-8, 1e-12, 1e8 or 1e12 leaves the
// chi-squares, their degrees of freedom and p (and the table's F and p) as they are, to 1e-9, and scales each
// determinant by the factor's 2k-th power and each sum of squares by its square; the singularity of a matrix is
// judged against its diagonal, not by a fixed threshold in the data's units.
TEST_F(AnovaRepeatedTest, TwoTreatmentsCovarianceTestsAreTheSameInAnyUnits) {
  auto run = [&](double factor) {
    Rows.clear();
    Reports.clear();
    const TCsv csv = ReadCsv("co2.csv");
    AddNumericRow({csv.Numbers(0)}, {csv.Names[0]});
    AddNumericRow({csv.Numbers(1)}, {csv.Names[1]});
    a2d measures;
    for (std::size_t j = 0; j < 2; ++j) {
      measures.push_back(csv.Numbers(2 + j));
      for (double& v : measures.back()) v *= factor;
    }
    AddNumericRow(measures, {csv.Names[2], csv.Names[3]});
    ANOVA_ABR(Context());
    EXPECT_EQ(Reports.size(), 1u);
    return Reports.empty() ? TReport{} : Reports[0];
  };
  const TReport unit = run(1);
  for (double factor : {1e-8, 1e-12, 1e8, 1e12}) {
    SCOPED_TRACE(factor);
    const TReport r = run(factor);
    for (const char* title :
         {"Same population sample covariances test", "Equal variances and equal covariances test"}) {
      const int u = FindRow(unit, title), t = FindRow(r, title);
      for (int i = 1; i <= 3; ++i) ExpectRelative(r.Number(t + i, 1), unit.Number(u + i, 1), 1e-9, title);
    }
    // Every figure of the report is a location (c), a variance or covariance (c^2), a determinant (c^4) or free of
    // the units (c^0); a missing figure stays missing.
    ASSERT_EQ(r.Cells.size(), unit.Cells.size());
    for (const auto& [at, value] : unit.Cells) {
      if (!value.IsFloat() && !value.IsInteger()) continue;
      const double u = unit.Number(at.first, at.second), v = r.Number(at.first, at.second);
      if (std::isnan(u) || u == 0) {
        EXPECT_TRUE(std::isnan(u) ? std::isnan(v) : v == 0) << at.first << "," << at.second;
        continue;
      }
      constexpr int kPowers[] = {0, 1, 2, 4};
      const bool scaled = std::any_of(std::begin(kPowers), std::end(kPowers), [&](int power) {
        return std::fabs(v - u * std::pow(factor, power)) <= 1e-9 * std::fabs(u * std::pow(factor, power));
      });
      EXPECT_TRUE(scaled) << at.first << "," << at.second << ": " << u << " -> " << v;
    }
    // The published values of the unit run (TwoTreatmentsCovarianceTestsArePublishedOnes).
    ExpectRelative(r.Number(FindRow(r, "Same population sample covariances test") + 1, 1), 11.10337077500291691, 1e-9);
    ExpectRelative(r.Number(FindRow(r, "Equal variances and equal covariances test") + 1, 1), 0.75102242769183036,
                   1e-9);
    const int detU = FindRow(unit, "Matrix Determinant"), detR = FindRow(r, "Matrix Determinant");
    ExpectRelative(r.Number(detR, 1), unit.Number(detU, 1) * std::pow(factor, 4), 1e-9, "determinant");
    const int a = FindRow(r, "Type (A) Effects"), au = FindRow(unit, "Type (A) Effects");
    for (int line = 0; line < 4; ++line) {
      ExpectRelative(r.Number(a + line, 2), unit.Number(au + line, 2) * factor * factor, 1e-9, "SS");
      if (line < 3)
        for (int col : {4, 5}) ExpectRelative(r.Number(a + line, col), unit.Number(au + line, col), 1e-9, "F, p");
    }
  }
}

// The compound-symmetry test of 2007 needs at least as many error degrees of freedom as measures: six groups of
// two CO2 plants (6 error degrees of freedom) over 6 concentrations give R's test (tests/reference/anova_repeated.R);
// over all 7 the pooled matrix has rank 6, its determinant is rounding noise, and the test is "#N/A" with a note.
TEST_F(AnovaRepeatedTest, TwoTreatmentsCompoundTestNeedsErrorDegreesOfFreedom) {
  struct TCase {
    std::size_t k;
    double chi, df, p;
  };
  const TCase cases[] = {{6, 57.996898886520846, 19, 7.9915451915212367e-06}, {7, kNaN, kNaN, kNaN}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.k);
    Rows.clear();
    Reports.clear();
    const TCsv csv = ReadCsv("co2.csv");
    AddNumericRow({csv.Numbers(0)}, {"Type"});
    AddNumericRow({{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}}, {"Block"});
    a2d measures;
    for (std::size_t j = 0; j < c.k; ++j) measures.push_back(csv.Numbers(2 + j));
    AddNumericRow(measures, a1s(csv.Names.begin() + 2, csv.Names.begin() + 2 + static_cast<std::ptrdiff_t>(c.k)));
    const TReport& r = RunToOneReport(ANOVA_ABR);
    const int eq = FindRow(r, "Equal variances and equal covariances test");
    ExpectRelative(r.Number(eq + 1, 1), c.chi, 1e-9, "chi-square");
    ExpectRelative(r.Number(eq + 2, 1), c.df, 0, "df");
    ExpectRelative(r.Number(eq + 3, 1), c.p, 1e-9, "p");
    const std::string note =
        "Not computed: the test needs as many error degrees of freedom as measurements (6 degrees of freedom, 7 "
        "measurements).";
    EXPECT_EQ(FindRow(r, note, false) == eq + 4, c.k == 7);
    // Box's M: every group matrix of two plants is singular; chi-square, df and p are "#N/A" (df was 0).
    const int same = FindRow(r, "Same population sample covariances test");
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(std::isnan(r.Number(same + i, 1))) << i;
  }
}

TEST_F(AnovaRepeatedTest, TwoTreatmentsRefuseUnequalGroups) {
  AddNumericRow({{1, 1, 1, 2, 2, 2, 2}}, {"A"});
  AddNumericRow({{1, 2, 1, 2, 1, 2, 1}}, {"B"});
  AddNumericRow({{1, 2, 3, 4, 5, 6, 7}, {2, 3, 4, 5, 6, 7, 9}}, {"m1", "m2"});
  ANOVA_ABR(Context());
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_NE(Boxes.last().text.find("same number of subjects"), std::string::npos);
}

// CO2 as the subjects the reader hands to the compute steps: the code columns Codes and the first Measures
// concentrations.
TSubjects CO2Subjects(std::initializer_list<std::size_t> Codes, std::size_t Measures) {
  const TCsv csv = ReadCsv("co2.csv");
  TSubjects s;
  for (std::size_t c : Codes) {
    s.Codes.push_back(csv.Numbers(c));
    s.CodeNames.push_back(csv.Names[c]);
  }
  for (std::size_t j = 0; j < Measures; ++j) {
    s.Measures.push_back(csv.Numbers(2 + j));
    s.MeasureNames.push_back(csv.Names[2 + j]);
  }
  return s;
}

TEST(AnovaRepeatedCompute, StepsAloneMatchAovStrata) {
  // No rows, options, buffer or global: the result records of the subjects alone.
  const TSubjects one = CO2Subjects({0}, 7), none = CO2Subjects({}, 7), two = CO2Subjects({0, 1}, 7);
  const TAxS axs = ComputeAxS(one);
  const TWithin within = ComputeWithin(none);
  const TABR abr = ComputeABR(two, ABRDesign(two));
  struct TCase {
    const char* Name;
    const TAnovaLine& Line;
    double DF, SS, F, P;
  };
  const TCase cases[] = {
      {"2006 groups", axs.A, 1, 3365.5344047619014, 22.486734487881606, 0.00078969788918275446},
      {"2006 B", axs.B, 6, 4068.77142857142826, 101.3217185899138428, 1.6561320179615694e-29},
      {"2006 AB", axs.AB, 6, 374.42476190476350, 9.3240333168899561, 3.2326421975902337e-07},
      {"2008 treatments", within.Treatments, 6, 4068.77142857142826, 57.67630836751362, 2.3938608607073679e-24},
      {"2007 A", abr.A, 1, 3365.53440476190144, 95.1954857849025302, 1.0197820188846582e-05},
      {"2007 C", abr.C, 6, 4068.77142857142826, 172.5622538624660081, 9.7553781212094049e-31},
      {"2007 ABC", abr.ABC, 6, 111.95952380952333, 4.7483590831061129, 7.1706978963814369e-04},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(*c.Line.DF, c.DF);
    ExpectRelative(*c.Line.SS, c.SS, 1e-10);
    ExpectRelative(*c.Line.F, c.F, 1e-10);
    ExpectRelative(*c.Line.P, c.P, 1e-8);
  }
  ExpectRelative(within.Test.ChiSquare, 1.1115841367894475e+02, 1e-9);
  ExpectRelative(within.Test.P_Value, 1.6746011676946099e-12, 1e-8);
  EXPECT_EQ(axs.GroupLabels[0], "Type (A) -   1");
}

TEST(AnovaRepeatedCompute, TwoTreatmentsCovarianceTestsAlone) {
  const TSubjects two = CO2Subjects({0, 1}, 2);
  const TABRDesign design = ABRDesign(two);
  EXPECT_EQ(design.n, 3u);
  const TABRCovariance t = ComputeABR(two, design).Covariance;
  ExpectRelative(t.BoxChi, 11.10337077500291691, 1e-9);
  EXPECT_EQ(t.BoxDF, 9);
  ExpectRelative(t.BoxP, 0.26868991965426536, 1e-9);
  ExpectRelative(t.DetPooled, 28.06899305555554491, 1e-9);
  ExpectRelative(t.Compound.ChiSquare, 0.75102242769183036, 1e-9);
  ExpectRelative(t.Compound.P_Value, 0.38615271706900023, 1e-9);
  ExpectRelative(t.GroupDets[0], 1.45603333333333373, 1e-9);
}

}  // namespace
}  // namespace numbra::test

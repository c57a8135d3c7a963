// Two- and three-way analysis of variance (2004, 2005) against R's aov on warpbreaks and npk: sums of squares,
// F and p for fixed factors, the expected-mean-square ratios of random factors, the randomized block design, the
// comparisons that follow a significant effect, and the read and degenerate paths; unbalanced designs against
// car::Anova type III. Expected values: tests/reference/anova_factorial.R and anova_type3.R.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "procedures/anova_factorial.h"
#include "procedures/anova_test_support.h"
#include "procedures/nps_test_support.h"

namespace numbra::test {
namespace {

class AnovaFactorialTest : public ContextProcedureTest {
 protected:
  void LoadDesign(const std::string& File, std::initializer_list<bool> Fixed) {
    AddCsvColumnsAsRows(File);
    std::size_t f = 1;
    for (bool fixed : Fixed) Rows[f++].FixedFactor = fixed;
  }
  // The response Y of a 3 x 2 x 2 design with two cases per cell (a, b, c in data order), every factor fixed or
  // every one random.
  void AddThreeByTwoByTwo(a1d Y, bool Fixed) {
    AddNumericRow({std::move(Y)}, {"y"});
    AddNumericRow({{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3}}, {"a"});
    AddNumericRow({{1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2}}, {"b"});
    AddNumericRow({{1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2}}, {"c"});
    for (int f = 1; f <= 3; ++f) Rows[f].FixedFactor = Fixed;
  }
  void SetNoInteraction(bool On) {
    Options.assign(1, TAdvOptValue{});
    Options[kAnovaOptNoInteraction].Value = On;
  }
};

TEST_F(AnovaFactorialTest, TwoWayFixedMatchesAov) {
  LoadDesign("warpbreaks.csv", {true, true});
  SetNoInteraction(false);
  const TReport& r = RunToOneReport(DoANOVATwoWay);
  const int a = FindRow(r, "Factor #1 (wool)");
  const double ss[] = {450.66666666666691, 2034.25925925925799, 1002.77777777777624, 5745.11111111111313};
  const double df[] = {1, 2, 2, 48};
  const double f[] = {3.7652883611186332, 8.4980466483580166, 4.1890689668510346};
  const double p[] = {0.05821297595955979287, 0.00069262093671344511, 0.02104419072786319067};
  const double crit[] = {4.0426521285666510, 3.1907273359284964, 3.1907273359284964};
  const double omega[] = {0.035389113928186222, 0.191914326772239990, 0.081624995482988391};
  for (int e = 0; e < 4; ++e) {
    ExpectNearScaled(r.Number(a + e, 1), ss[e], 1e-10);
    EXPECT_EQ(r.Number(a + e, 2), df[e]);
    if (e == 3) break;
    ExpectNearScaled(r.Number(a + e, 4), f[e], 1e-10);
    ExpectRelative(r.Number(a + e, 5), p[e], 1e-10);
    ExpectNearScaled(r.Number(a + e, 6), crit[e], 1e-9);
    ExpectNearScaled(r.Number(a + e, 7), omega[e], 1e-10);
  }
  EXPECT_EQ(r.Text(a + 2, 0), "Factor #1 + #2 (wool x tension)");
  EXPECT_EQ(r.Text(a + 3, 0), "Within Groups");
  ExpectNearScaled(r.Number(FindRow(r, "Omega squared for combined effect"), 1), omega[0] + omega[1] + omega[2], 1e-10);

  // Tension (3 levels, significant, fixed) is compared on the error of the table; wool (2 levels) is not.
  const int tension = FindRow(r, "Comparisons among groups (Factor 2 - tension)");
  EXPECT_EQ(FindRow(r, "Comparisons among groups (Factor 1 - wool)", false), -1);
  const int hsd = FindRow(r, "Tukey HSD Test for Differences Between Means", true, tension) + 1;
  const double tukey[] = {0.02285539840212258422, 0.00055953922179385884, 0.40494419624975097616};
  for (int k = 0; k < 3; ++k) ExpectRelative(r.Number(hsd + 1 + k, 3), tukey[k], 2e-4);
  const int lsd = FindRow(r, "Fisher LSD", true, tension) + 1;
  ExpectRelative(r.Number(lsd + 1, 3), 0.0085521421442937302, 1e-9);
  // The interaction is significant: tension within wool 1, on the cell means (ptukey with 3 means, 9 per cell).
  // The section heading names the factor compared (tension), then the one held fixed (wool).
  const int section = FindRow(r, "Comparisons among groups of Factor 2 (tension) within each Factor 1 (wool) level");
  const int within = FindRow(r, "Factor 1 (wool) group '1' comparisons");
  EXPECT_EQ(within, FindRow(r, "Comparisons among groups of Factor 2 (tension) within each Factor 1 (wool) level",
                            true, section) + 2);
  EXPECT_GT(FindRow(r, "Comparisons among groups of Factor 1 (wool) within each Factor 2 (tension) level"), within);
  const int cellHsd = FindRow(r, "Tukey HSD Test for Differences Between Means", true, within) + 1;
  ExpectNearScaled(r.Number(cellHsd + 1, 1), 44.555555555555557 - 24, 1e-10);
  ExpectRelative(r.Number(cellHsd + 1, 3), 0.00065727445920993333, 2e-4);
  EXPECT_GE(FindRow(r, "Factor 2 (tension) group '3' comparisons"), 0);
}

TEST_F(AnovaFactorialTest, RandomFactorsTakeTheInteractionAsTheirError) {
  LoadDesign("warpbreaks.csv", {true, false});
  const TReport& r = RunToOneReport(DoANOVATwoWay);
  const int a = FindRow(r, "Factor #1 (wool)");
  EXPECT_EQ(r.Text(4 + 1, 2), "Random");
  ExpectNearScaled(r.Number(a, 4), 0.89883656509695475, 1e-10);  // fixed wool over MS(AB)
  ExpectRelative(r.Number(a, 5), 0.44316246749001931, 1e-10);
  ExpectNearScaled(r.Number(a + 1, 4), 8.4980466483580166, 1e-10);  // random tension over MSE
  ExpectNearScaled(r.Number(a + 2, 4), 4.1890689668510346, 1e-10);
  // A random factor: no interaction sections.
  EXPECT_EQ(FindRow(r, "Factor 1 (wool) group '1' comparisons", false), -1);

  Rows.clear();
  Reports.clear();
  LoadDesign("warpbreaks.csv", {false, false});
  DoANOVATwoWay(Context());
  ASSERT_EQ(Reports.size(), 1u);
  const int b = FindRow(Reports[0], "Factor #1 (wool)");
  ExpectNearScaled(Reports[0].Number(b + 1, 4), 2.02862419205909683, 1e-10);
  ExpectRelative(Reports[0].Number(b + 1, 5), 0.33018292682926809, 1e-10);
  EXPECT_EQ(FindRow(Reports[0], "Comparisons among groups (Factor 2 - tension)", false), -1);
}

TEST_F(AnovaFactorialTest, AFixedFactorOverARandomOneIsComparedOnItsOwnErrorTerm) {
  // a fixed (3 levels), b random: a's F test and its comparisons use MS(AB) = 0.4239 on 4 df, not MSE.
  LoadDesign("random_3x3.csv", {true, false});
  const TReport& r = RunToOneReport(DoANOVATwoWay);
  const int among = FindRow(r, "Comparisons among groups (Factor 1 - a)");
  const int lsd = FindRow(r, "Fisher LSD", true, among) + 1;
  EXPECT_EQ(r.Text(lsd + 1, 0), "1 vs 2");
  ExpectNearScaled(r.Number(lsd + 1, 1), -3.51111111111110929528, 1e-10);
  ExpectRelative(r.Number(lsd + 1, 3), 0.00033315527089737047, 1e-12);
  const int hsd = FindRow(r, "Tukey HSD Test for Differences Between Means", true, among) + 1;
  ExpectRelative(r.Number(hsd + 1, 3), 0.00074228260360761423, 1e-9);  // the double integral; ptukey is 1.5e-4 high
  const int keuls = FindRow(r, "Neuman-Keuls Test for Contrasts on Ordered Means", true, among) + 1;
  EXPECT_EQ(r.Number(keuls + 1, 4), 4);  // the error df of the comparisons
}

TEST_F(AnovaFactorialTest, BonferroniComparisonsUseTheErrorTermOfTheEffect) {
  // t = |d| / sqrt((1/ni + 1/nj) MS) and p on that term's df, as R computes them (tests/reference/anova_factorial.R):
  // warpbreaks' tension and tension within wool 1 on MSE (48 df); random_3x3's fixed a over MS(AB) (4 df);
  // random_2x4x4's random b over MS(BC) (9 df). The levels' own variances gave other figures.
  struct TCase {
    const char* file;
    std::vector<bool> fixed;
    const char* block;  // the heading above the table
    const char* pair;
    double t, p;
  };
  const std::vector<TCase> cases = {
      {"warpbreaks.csv", {true, true}, "Comparisons among groups (Factor 2 - tension)", "1 vs 2", 2.7421591521725022,
       0.0085521421442937302},
      {"warpbreaks.csv", {true, true}, "Comparisons among groups (Factor 2 - tension)", "1 vs 3", 4.0370676406984058,
       0.00019384562189929359},
      {"warpbreaks.csv", {true, true}, "Comparisons among groups (Factor 2 - tension)", "2 vs 3", 1.2949084885259039,
       0.20154598749878888},
      {"warpbreaks.csv", {true, true}, "Factor 1 (wool) group '1' comparisons", "1 vs 2", 3.9857208482764133,
       0.00022807961686278994},
      {"random_3x3.csv", {true, false}, "Comparisons among groups (Factor 1 - a)", "1 vs 2", 11.439968105244741,
       0.00033315527089737047},
      {"random_2x4x4.csv", {true, false, false}, "Comparisons among groups (Factor 2 - b)", "1 vs 2",
       2.4556988522194354, 0.036414689126722626},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.block + " " + c.pair);
    Rows.clear();
    Reports.clear();
    LoadDesign(c.file, {});
    for (std::size_t f = 0; f < c.fixed.size(); ++f) Rows[f + 1].FixedFactor = c.fixed[f];
    SetNoInteraction(false);
    const TReport& r = RunToOneReport(c.fixed.size() == 2 ? DoANOVATwoWay : DoANOVAThreeWay);
    const int table = FindRow(r, "Bonferroni Test for Differences Between Means", true, FindRow(r, c.block));
    const int row = FindRow(r, c.pair, true, table);
    ExpectNearScaled(r.Number(row, 2), c.t, 1e-10);
    ExpectRelative(r.Number(row, 3), c.p, 1e-9);
  }
}

TEST_F(AnovaFactorialTest, QuasiFTestsTakeSatterthwaiteDegreesOfFreedom) {
  // a fixed (2 levels), b and c random (4 levels): a over MS(AB) + MS(AC) - MS(ABC), whose degrees of freedom by
  // subtraction were 3 + 3 - 9 = -3 (no test); Satterthwaite's are 1.7726.
  LoadDesign("random_2x4x4.csv", {true, false, false});
  const TReport& r = RunToOneReport(DoANOVAThreeWay);
  const int a = FindRow(r, "Factor #1 (a)");
  ExpectNearScaled(r.Number(a, 4), 53.148040033360288703, 1e-10);
  ExpectRelative(r.Number(a, 5), 0.025156655118243706, 1e-10);
  ExpectNearScaled(r.Number(a, 6), 23.788889323508929152, 1e-9);
}

TEST_F(AnovaFactorialTest, RandomizedBlockDesignPoolsTheError) {
  LoadDesign("warpbreaks.csv", {true, true});
  SetNoInteraction(true);
  const TReport& r = RunToOneReport(DoANOVATwoWay);
  const int a = FindRow(r, "Factor #1 (wool)");
  ExpectNearScaled(r.Number(a, 4), 3.3393160000658666, 1e-10);
  ExpectRelative(r.Number(a, 5), 0.073613668980604202, 1e-10);
  ExpectNearScaled(r.Number(a + 1, 4), 7.5366506945930931, 1e-10);
  EXPECT_EQ(r.Text(a + 2, 0), "Within Groups");
  ExpectRelative(r.Number(a + 2, 1), 6747.88888888888778, 1e-10);
  EXPECT_EQ(r.Number(a + 2, 2), 50);
  EXPECT_FALSE(r.Has(a, 7));
}

TEST_F(AnovaFactorialTest, AFailedReadShowsOneMessage) {
  AddNumericRow({{1, 2, 3}}, {"y"});
  AddNumericRow({{1}}, {"a"});
  AddNumericRow({{1, 2, 3}}, {"b"});
  DoANOVATwoWay(Context());
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_NE(Boxes.last().text.find("Cannot do the analysis"), std::string::npos);
}

TEST_F(AnovaFactorialTest, UnbalancedDesignsTakeTypeIIISumsOfSquares) {
  // car::Anova(type = 3) with sum-to-zero contrasts (tests/reference/anova_type3.R). Rows: SS, F, p of A, B, AB
  // and the error SS; no interaction: A, B and the pooled error. Random b: A over AB.
  struct TCase {
    const char* file;
    bool noInteraction, fixedB;
    std::vector<double> ss, f, p;
  };
  const std::vector<TCase> cases = {
      {"toothgrowth_unbalanced.csv", false, true,
       {190.2118644067798, 2066.2910344827565, 95.001685823754769, 679.42666666666673},
       {13.718009335222161, 74.510072725279443, 3.4257432286270655},
       {0.0005393798183492821, 1.3817334419422728e-15, 0.040499804404324199}},
      {"toothgrowth_unbalanced.csv", true, true, {194.18223230490025, 2067.999848567777, 774.42835249042139},
       {12.787876135607268, 68.094092847834574}, {0.00077449422271765685, 3.9805162317623943e-15}},
      {"design_8448.csv", false, true, {32.669999999999966, 0.083333333333335702, 0.053333333333334565, 43.659999999999975},
       {14.965643609711398, 0.038173766987327412, 0.024431210871889413},
       {0.0009565344340216823, 0.8470659217645693, 0.87735970911639394}},
      {"design_8448.csv", false, false, {32.669999999999966}, {612.56249999998522}, {0.025708027753602706}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.noInteraction ? " additive" : "") + (c.fixedB ? "" : " random b"));
    Rows.clear();
    Reports.clear();
    LoadDesign(c.file, {true, c.fixedB});
    SetNoInteraction(c.noInteraction);
    const TReport& r = RunToOneReport(DoANOVATwoWay);
    EXPECT_TRUE(spy_->Logged.empty());
    const int a = FindRow(r, "Factor #1 (" + std::string(c.file[0] == 't' ? "supp" : "a") + ")");
    for (std::size_t e = 0; e < c.ss.size(); ++e)
      ExpectNearScaled(r.Number(a + static_cast<int>(e), 1), c.ss[e], 1e-10);
    for (std::size_t e = 0; e < c.f.size(); ++e) {
      ExpectNearScaled(r.Number(a + static_cast<int>(e), 4), c.f[e], 1e-10);
      ExpectRelative(r.Number(a + static_cast<int>(e), 5), c.p[e], 1e-9);
    }
    EXPECT_GE(FindRow(r, "Type III sums of squares (unbalanced design: each effect adjusted for all the others)"), a);
  }
  // Balanced data keep the marginal arithmetic and have no such row.
  Rows.clear();
  Reports.clear();
  LoadDesign("warpbreaks.csv", {true, true});
  DoANOVATwoWay(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(FindRow(Reports[0], "Type III sums of squares (unbalanced design: each effect adjusted for all the others)",
                    false),
            -1);
}

TEST_F(AnovaFactorialTest, TypeIIISumsOfSquaresIgnoreALargeOffset) {
  // The unbalanced designs above with the response 10 y rounded (whole numbers, so offset + response is exact) and
  // shifted by 1e9 or 1e12: the sums of squares, F and p of the unshifted design (car::Anova type III,
  // tests/reference/anova_type3.R). Effects in table order; the last sum of squares is the error's.
  struct TCase {
    const char* file;
    int factors;
    bool noInteraction;
    std::vector<double> ss, f, p;
  };
  const std::vector<TCase> cases = {
      {"toothgrowth_unbalanced.csv", 2, false,
       {19021.186440677979, 206629.10344827588, 9500.1685823754815, 67942.666666666686},
       {13.71800933522216, 74.510072725279514, 3.4257432286270664},
       {0.00053937981834928264, 1.3817334419422533e-15, 0.040499804404324179}},
      {"toothgrowth_unbalanced.csv", 2, true, {19418.223230490024, 206799.98485677803, 77442.835249042168},
       {12.787876135607263, 68.094092847834659}, {0.00077449422271765847, 3.9805162317623091e-15}},
      {"npk_unbalanced.csv", 3, false,
       {22028.222222222219, 1783.1428571428623, 4656.7936507936538, 142.50793650793639, 6173.9999999999927,
        528.28571428571013, 613.36507936508133, 32402.666666666672},
       {8.837756837571666, 0.71539967316035336, 1.8683128176791259, 0.057174404614944434, 2.4770183523989764,
        0.21194904593390146, 0.24608301883834838},
       {0.010787844123976546, 0.41295509972951538, 0.1948416348416297, 0.81474730043558197, 0.13953438903377124,
        0.65285013462854713, 0.62812784774152763}},
  };
  for (const TCase& c : cases) {
    for (double offset : {1e9, 1e12}) {
      SCOPED_TRACE(std::string(c.file) + (c.noInteraction ? " additive" : "") + " offset " + std::to_string(offset));
      Rows.clear();
      Reports.clear();
      const TCsv csv = ReadCsv(c.file);
      a1d y = csv.Numbers(0);
      for (double& v : y) v = offset + std::round(10 * v);
      AddNumericRow({y}, {"y"});
      for (int f = 1; f <= c.factors; ++f) {
        AddNumericRow({csv.Numbers(static_cast<std::size_t>(f))}, {csv.Names[static_cast<std::size_t>(f)]});
        Rows[static_cast<std::size_t>(f)].FixedFactor = true;
      }
      SetNoInteraction(c.noInteraction);
      const TReport& r = RunToOneReport(c.factors == 2 ? DoANOVATwoWay : DoANOVAThreeWay);
      const int a = FindRow(r, "Factor #1 (" + csv.Names[1] + ")");
      for (std::size_t e = 0; e < c.ss.size(); ++e)
        ExpectNearScaled(r.Number(a + static_cast<int>(e), 1), c.ss[e], 1e-10);
      for (std::size_t e = 0; e < c.f.size(); ++e) {
        ExpectNearScaled(r.Number(a + static_cast<int>(e), 4), c.f[e], 1e-10);
        ExpectRelative(r.Number(a + static_cast<int>(e), 5), c.p[e], 1e-9);
      }
    }
  }
}

TEST_F(AnovaFactorialTest, ConstantDataOrASingleLevelEndWithAMessage) {
  struct TCase {
    a1d y, a;
    bool threeWay;
  };
  const std::vector<TCase> cases = {{{3, 3, 3, 3, 3, 3, 3, 3}, {1, 1, 2, 2, 1, 1, 2, 2}, false},
                                    {{1, 2, 4, 7, 2, 5, 3, 9}, {1, 1, 1, 1, 1, 1, 1, 1}, false},
                                    {{3, 3, 3, 3, 3, 3, 3, 3}, {1, 1, 2, 2, 1, 1, 2, 2}, true}};
  for (const TCase& c : cases) {
    Rows.clear();
    AddNumericRow({c.y}, {"y"});
    AddNumericRow({c.a}, {"a"});
    AddNumericRow({{1, 2, 1, 2, 1, 2, 1, 2}}, {"b"});
    if (c.threeWay) {
      AddNumericRow({{1, 1, 1, 1, 2, 2, 2, 2}}, {"c"});
      DoANOVAThreeWay(Context());
    } else {
      DoANOVATwoWay(Context());
    }
    EXPECT_TRUE(Reports.empty());
    EXPECT_TRUE(spy_->Logged.empty());
    EXPECT_EQ(Boxes.last().text, "Cannot do the analysis. Check the data.");
  }
  EXPECT_EQ(Boxes.count(), cases.size());
}

TEST_F(AnovaFactorialTest, AnEmptyCellIsRefusedByName) {
  // Factor a has three levels; the cell (3, 2) is empty.
  AddNumericRow({{1, 2, 9, 3, 11, 12, 14, 20, 21, 22, 20}}, {"y"});
  AddNumericRow({{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3}}, {"a"});
  AddNumericRow({{1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 1}}, {"b"});
  Rows[1].FixedFactor = Rows[2].FixedFactor = true;
  DoANOVATwoWay(Context());
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().text, "Cannot do the analysis: no value for the combination a = 3, b = 2. Check the data.");

  Rows.clear();
  AddNumericRow({{3, 5, 4, 8, 6, 9, 7}}, {"y"});
  AddNumericRow({{1, 1, 1, 1, 2, 2, 2}}, {"a"});
  AddNumericRow({{1, 1, 2, 2, 1, 1, 2}}, {"b"});
  AddNumericRow({{1, 2, 1, 2, 1, 2, 1}}, {"c"});
  DoANOVAThreeWay(Context());
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 2u);
  EXPECT_EQ(Boxes.last().text,
            "Cannot do the analysis: no value for the combination a = 2, b = 2, c = 2. Check the data.");
}

TEST_F(AnovaFactorialTest, UnbalancedThreeWayTakesTypeIIISumsOfSquares) {
  LoadDesign("npk_unbalanced.csv", {true, true, true});
  const TReport& r = RunToOneReport(DoANOVAThreeWay);
  const int a = FindRow(r, "Factor #1 (N)");
  const double ss[] = {220.2822222222224, 17.83142857142866, 46.567936507936565, 1.4250793650793412,
                       61.739999999999895, 5.2828571428570967, 6.1336507936508156, 324.02666666666693};
  const double f[] = {8.8377568375716677, 0.71539967316035424, 1.8683128176791257, 0.057174404614943483,
                      2.4770183523989733, 0.21194904593390113, 0.24608301883834829};
  const double p[] = {0.010787844123976525, 0.41295509972951505, 0.19484163484162972, 0.81474730043558352,
                      0.13953438903377144, 0.65285013462854746, 0.62812784774152775};
  for (int e = 0; e < 8; ++e) {
    ExpectNearScaled(r.Number(a + e, 1), ss[e], 1e-10);
    if (e == 7) break;
    ExpectNearScaled(r.Number(a + e, 4), f[e], 1e-10);
    ExpectRelative(r.Number(a + e, 5), p[e], 1e-9);
  }
  EXPECT_EQ(r.Number(a + 7, 2), 13);
  EXPECT_GE(FindRow(r, "Type III sums of squares (unbalanced design: each effect adjusted for all the others)"), a);
}

TEST_F(AnovaFactorialTest, ThreeWayFixedMatchesAov) {
  LoadDesign("npk.csv", {true, true, true});
  const TReport& r = RunToOneReport(DoANOVAThreeWay);
  const int a = FindRow(r, "Factor #1 (N)");
  const double ss[] = {189.28166666666660944, 8.40166666666665840, 95.20166666666651167, 21.28166666666669471,
                       33.13500000000005485,  0.48166666666666597, 37.00166666666655857, 491.58000000000004093};
  const double f[] = {6.160760540841095256, 0.273458372323256704, 3.098634335543887008, 0.692678031381803727,
                      1.078481630660321544, 0.015677339734461643, 1.204334323338347446};
  const double p[] = {0.024542109414274885, 0.608187501010218678, 0.097457680310153422, 0.417504736737996929,
                      0.314477857657634752, 0.901917664764328997, 0.288698985559183607};
  for (int e = 0; e < 8; ++e) {
    ExpectNearScaled(r.Number(a + e, 1), ss[e], 1e-10);
    if (e == 7) break;
    ExpectNearScaled(r.Number(a + e, 4), f[e], 1e-10);
    ExpectRelative(r.Number(a + e, 5), p[e], 1e-10);
  }
  EXPECT_EQ(r.Text(a + 6, 0), "Factor #1 + #2 + #3 (N x P x K)");
  EXPECT_EQ(r.Number(a + 7, 2), 16);
  // Omega squared: negative values show as 0; the combined value sums the values before that.
  const double omega[] = {0.1747986805774701113, 0, 0.0710822581215636573, 0, 0.0026582294180145581, 0,
                          0.0069209508624889877};
  for (int e = 0; e < 7; ++e) ExpectNearScaled(r.Number(a + e, 7), omega[e], 1e-10);
  ExpectNearScaled(r.Number(a + 9, 1), 0.1871026952985579139, 1e-10);
}

TEST_F(AnovaFactorialTest, ThreeWayRandomFactorsUseTheirExpectedMeanSquares) {
  LoadDesign("npk.csv", {true, false, false});
  const TReport& r = RunToOneReport(DoANOVAThreeWay);
  const int a = FindRow(r, "Factor #1 (N)");
  // N over NP + NK - NPK, with Satterthwaite's 0.1039 denominator degrees of freedom (1 + 1 - 1 before).
  ExpectNearScaled(r.Number(a, 4), 10.868886974830005, 1e-10);
  ExpectRelative(r.Number(a, 5), 0.73370800183997797, 1e-9);
  ExpectNearScaled(r.Number(a + 1, 4), 17.44290657439447045, 1e-10);  // P over PK
  ExpectRelative(r.Number(a + 1, 5), 0.14961342327568561, 1e-9);
  ExpectNearScaled(r.Number(a + 3, 4), 0.57515427233007765, 1e-10);   // NP over NPK
  ExpectNearScaled(r.Number(a + 5, 4), 0.015677339734461643, 1e-10);  // PK over the error
}

TEST_F(AnovaFactorialTest, ThreeWayWithoutErrorDegreesOfFreedom) {
  // One case per cell: no error df, the error mean square is missing and so is every test over it.
  AddNumericRow({{3, 5, 4, 8, 6, 9, 7, 12}}, {"y"});
  AddNumericRow({{1, 1, 1, 1, 2, 2, 2, 2}}, {"a"});
  AddNumericRow({{1, 1, 2, 2, 1, 1, 2, 2}}, {"b"});
  AddNumericRow({{1, 2, 1, 2, 1, 2, 1, 2}}, {"c"});
  for (int f = 1; f <= 3; ++f) Rows[f].FixedFactor = true;
  const TReport& r = RunToOneReport(DoANOVAThreeWay);
  EXPECT_TRUE(spy_->Logged.empty());
  const int a = FindRow(r, "Factor #1 (a)");
  ExpectNearScaled(r.Number(a, 1), 2 * 4 * std::pow((9 + 6 + 7 + 12) / 4.0 - 6.75, 2), 1e-10);
  EXPECT_TRUE(std::isnan(r.Number(a, 4)));
  EXPECT_TRUE(std::isnan(r.Number(a + 7, 3)));
  EXPECT_EQ(FindRow(r, "Comparisons among groups (Factor 1 - a)", false), -1);
}

// Three random factors whose composite error for factor 1, MS(AB) + MS(AC) - MS(ABC), nearly cancels
// (tests/reference/anova_satterthwaite.py): Satterthwaite's 0.0059 degrees of freedom put the critical F beyond
// the double range, so it is "#N/A"; F and p are R's pf, and the run completes without a message.
TEST_F(AnovaFactorialTest, ACriticalValueBeyondTheDoubleRangeIsMissing) {
  AddThreeByTwoByTwo({111.09, 110.49, 105.61, 104.81, 103.61, 102.81, 101.29, 100.29, 100.82, 100.02, 102.08,
                      101.08, 102.08, 101.08, 97.02, 95.82, 98.29, 97.29, 96.81, 95.61, 92.81, 91.61, 94.49, 93.09},
                     false);
  DoANOVAThreeWay(Context());
  EXPECT_EQ(Boxes.count(), 0u);
  EXPECT_TRUE(spy_->Logged.empty());
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  const int a = FindRow(r, "Factor #1 (a)");
  ExpectRelative(r.Number(a, 1), 400, 1e-12, "SS");
  ExpectRelative(r.Number(a, 4), 195.77133907595928, 1e-9, "F");
  ExpectRelative(r.Number(a, 5), 0.96765974050357839, 1e-9, "p");
  EXPECT_TRUE(std::isnan(r.Number(a, 6)));  // the critical F
}

TEST_F(AnovaFactorialTest, ThreeWaySignificantACRunsOnlyItsBlocks) {
  // A x C interaction and an A effect, nothing in A x B or B x C (R: p(AC) = 5e-13, p(AB) = p(BC) = 1).
  AddThreeByTwoByTwo({5.33, 4.78, -0.89, -1.44, 5.275, 4.835, -0.945, -1.385, 5.36, 4.76, 5.12, 4.52, 5.3, 4.82,
                      5.06, 4.58, 5.39, 4.74, 13.13, 12.48, 5.325, 4.805, 13.065, 12.545},
                     true);
  const TReport& r = RunToOneReport(DoANOVAThreeWay);
  EXPECT_GE(FindRow(r, "Comparisons among groups (Factor 1 - a)"), 0);
  EXPECT_GE(FindRow(r, "Comparisons among groups of Factor 1 (a) within each Factor 3 (c) level"), 0);
  const int second = FindRow(r, "Factor 3 (c) group '2' comparisons");
  EXPECT_EQ(FindRow(r, "Comparisons among groups of Factor 1 (a) within each Factor 2 (b) level", false), -1);
  EXPECT_EQ(FindRow(r, "Comparisons among groups of Factor 2 (b) within each Factor 3 (c) level", false), -1);
  // Within c = 2 the A margin means are -1.165, 4.82 and 12.805 (over b).
  const int lsd = FindRow(r, "Fisher LSD", true, second) + 1;
  ExpectNearScaled(r.Number(lsd + 1, 1), -1.165 - 4.82, 1e-10);
  ExpectNearScaled(r.Number(lsd + 3, 1), 4.82 - 12.805, 1e-10);
}

// A design file as the compute steps take it: the response, then the factors, each fixed or random.
TFactorialDesign DesignOf(const std::string& File, const std::vector<bool>& Fixed) {
  const TCsv csv = ReadCsv(File);
  std::vector<a1d> factors;
  for (std::size_t f = 1; f < csv.Names.size(); ++f) factors.push_back(csv.Numbers(f));
  return FactorialDesign(csv.Numbers(0), factors, csv.Names, Fixed);
}

// The compute steps alone on warpbreaks and npk, against the figures the report tests above check: no rows,
// buffer or global.
TEST(AnovaFactorialCompute, TwoAndThreeWayEqualAovAlone) {
  const TTwoWay two = ComputeTwoWay(DesignOf("warpbreaks.csv", {true, true}), false, 0.05);
  EXPECT_FALSE(two.TypeIII);
  const TAnovaLine* lines[] = {&two.LineA, &two.LineB, &two.LineAB};
  const double ss[] = {450.66666666666691, 2034.25925925925799, 1002.77777777777624};
  const double f[] = {3.7652883611186332, 8.4980466483580166, 4.1890689668510346};
  const double p[] = {0.05821297595955979287, 0.00069262093671344511, 0.02104419072786319067};
  const double crit[] = {4.0426521285666510, 3.1907273359284964, 3.1907273359284964};
  const double omega[] = {0.035389113928186222, 0.191914326772239990, 0.081624995482988391};
  for (int e = 0; e < 3; ++e) {
    SCOPED_TRACE("two-way effect " + std::to_string(e));
    ExpectNearScaled(*lines[e]->SS, ss[e], 1e-10, "SS");
    ExpectNearScaled(*lines[e]->F, f[e], 1e-10, "F");
    ExpectRelative(*lines[e]->P, p[e], 1e-10, "p");
    ExpectNearScaled(*lines[e]->FCrit, crit[e], 1e-9, "critical F");
    ExpectNearScaled(*lines[e]->Omega, omega[e], 1e-10, "omega squared");
  }
  ExpectNearScaled(*two.LineError.SS, 5745.11111111111313, 1e-10, "error SS");
  EXPECT_EQ(two.Error.DF, 48);
  ExpectNearScaled(two.OmegaCombined, omega[0] + omega[1] + omega[2], 1e-10, "combined omega squared");
  // Random tension: wool is tested over the interaction.
  const TTwoWay random = ComputeTwoWay(DesignOf("warpbreaks.csv", {true, false}), false, 0.05);
  ExpectNearScaled(*random.LineA.F, 0.89883656509695475, 1e-10, "F of wool over MS(AB)");
  EXPECT_EQ(random.FactorError[0].DF, 2);

  const TThreeWay three = ComputeThreeWay(DesignOf("npk.csv", {true, true, true}), 0.05);
  const double ss3[] = {189.28166666666660944, 8.40166666666665840, 95.20166666666651167, 21.28166666666669471,
                        33.13500000000005485,  0.48166666666666597, 37.00166666666655857};
  const double p3[] = {0.024542109414274885, 0.608187501010218678, 0.097457680310153422, 0.417504736737996929,
                       0.314477857657634752, 0.901917664764328997, 0.288698985559183607};
  for (std::size_t e = 0; e < 7; ++e) {
    SCOPED_TRACE("three-way effect " + std::to_string(e));
    ExpectNearScaled(*three.Lines[e].SS, ss3[e], 1e-10, "SS");
    ExpectRelative(*three.Lines[e].P, p3[e], 1e-10, "p");
  }
  ExpectNearScaled(*three.LineError.SS, 491.58000000000004093, 1e-10, "error SS");
  EXPECT_EQ(three.Error.DF, 16);
  ExpectNearScaled(three.OmegaCombined, 0.1871026952985579139, 1e-10, "combined omega squared");
}

TEST(ThreeWayErrorTerms, AllRandomMainEffectsUseTheCompositeTerm) {
  const std::array<Extended, 8> ms = {10, 20, 30, 4, 5, 6, 2, 1};
  const std::array<Extended, 8> df = {1, 2, 3, 2, 3, 6, 6, 30};
  const auto e = ThreeWayErrorTerms({false, false, false}, ms, df);
  EXPECT_DOUBLE_EQ(static_cast<double>(e[0].MS), 4 + 5 - 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(e[1].MS), 4 + 6 - 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(e[2].MS), 5 + 6 - 2);
  // Satterthwaite: 7^2 / (4^2 / 2 + 5^2 / 3 + 2^2 / 6).
  EXPECT_DOUBLE_EQ(static_cast<double>(e[0].DF), 49.0 / 17);
  for (int i = 3; i < 6; ++i) EXPECT_DOUBLE_EQ(static_cast<double>(e[i].MS), 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(e[6].MS), 1);
  const auto one = ThreeWayErrorTerms({true, true, false}, ms, df);  // C random
  EXPECT_DOUBLE_EQ(static_cast<double>(one[0].MS), 5);  // A over AC
  EXPECT_DOUBLE_EQ(static_cast<double>(one[1].MS), 6);  // B over BC
  EXPECT_DOUBLE_EQ(static_cast<double>(one[2].MS), 1);  // C over the error
  EXPECT_DOUBLE_EQ(static_cast<double>(one[3].MS), 2);  // AB over ABC
  EXPECT_DOUBLE_EQ(static_cast<double>(one[4].MS), 1);
}

// An error while the report or the comparisons are written is reported under the analysis' second stage, the
// part written before it flushed.
TEST_F(AnovaFactorialTest, AFailureInTheReportIsReportedUnderTheSecondStage) {
  LoadDesign("warpbreaks.csv", {true, true});
  ExpectTitleFailureReported(*spy_, Reports, Boxes, [&] { DoANOVATwoWay(Context()); }, "qnt::DoANOVATwoWay()::2");
  Rows.clear();
  LoadDesign("npk.csv", {true, true, true});
  ExpectTitleFailureReported(*spy_, Reports, Boxes, [&] { DoANOVAThreeWay(Context()); },
                             "qnt::DoANOVAThreeWay()::2");
}

}  // namespace
}  // namespace numbra::test

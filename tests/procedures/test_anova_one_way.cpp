// One-way analysis of variance (2001, 2002, 2003) and the post-hoc comparisons, against R on PlantGrowth
// (balanced) and chickwts (unbalanced), and F on large-offset data against exact rational arithmetic. Expected
// values: tests/reference/anova_one_way.R, anova_one_way_tail.R and anova_offset.py.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "procedures/anova_one_way.h"
#include "procedures/anova_test_support.h"
#include "procedures/nps_test_support.h"
#include "procedures/post_hoc.h"

namespace numbra::test {
namespace {

// Tests for the one-way analysis of variance procedures. The short form (DoANOVAOneWay) is tested,
// and so is the full form in both of its inputs: one row holding a column per group (Pre1), or a
// value row plus a code row (Pre2). Each fixture test loads rows, runs one procedure and finds
// report cells by locating a heading with FindRow and then stepping a fixed number of rows and
// columns from it. Tests that run several cases clear Rows and Reports first, so RunToOneReport
// sees only that case's output. The last tests call ComputeOneWay, VarianceTests,
// FisherLSDComparisons, ComputeOneWayShort and MeanRanks directly, with no fixture.
class AnovaOneWayTest : public ContextProcedureTest {};

// PlantGrowth has three groups of 10 values, so dfB = 2 and dfW = 27. In the full form the Between
// Groups row holds df, SS, MS, F, p and critical F in columns 1 to 6.
TEST_F(AnovaOneWayTest, FullFormMatchesRBalanced) {
  AddCsvAsOneRow("plantgrowth.csv");
  const TReport& r = RunToOneReport(DoANOVAOneWayFullGr_Pre1);
  const int between = FindRow(r, "Between Groups");
  ExpectNearScaled(r.Number(between, 1), 2, 1e-10);
  ExpectNearScaled(r.Number(between, 2), 3.766339999999998689, 1e-10);
  // MS = SS / df: 3.76634 / 2 = 1.88317.
  ExpectNearScaled(r.Number(between, 3), 1.883169999999999344, 1e-10);
  // F = MSB / MSW = 1.88317 / 0.388596 = 4.846, where MSW = 10.49209 / 27 is the within row
  // checked below.
  ExpectNearScaled(r.Number(between, 4), 4.846087862380135114, 1e-10);
  ExpectRelative(r.Number(between, 5), 0.015909958325622937, 1e-8);
  ExpectNearScaled(r.Number(between, 6), 3.3541308285291973, 1e-9);
  ExpectNearScaled(r.Number(between + 1, 2), 10.492089999999997474, 1e-10);
  ExpectRelative(r.Number(between + 1, 3), 0.388595925925925845, 1e-10);
  // The Bartlett row carries the chi-square in column 1 and its p in column 5.
  const int bartlett = FindRow(r, "Bartlett Chi-square");
  ExpectNearScaled(r.Number(bartlett, 1), 2.87857378723609347, 1e-10);
  ExpectRelative(r.Number(bartlett, 5), 0.23709677363455817, 1e-8);
  // Groups are named by their columns; the post-hoc rows are labelled by the codes.
  EXPECT_EQ(r.Text(FindRow(r, "ctrl"), 1 - 1), "ctrl");

  // Tukey HSD (R's TukeyHSD), Fisher LSD (pairwise.t.test, pooled), Bonferroni (two-sample t), Scheffe.
  const int hsd = FindRow(r, "Tukey HSD Test for Differences Between Means") + 1;
  // Tukey p comes from the studentized range, so it is held to a relative 2e-4. The t-based LSD
  // and Bonferroni p are held to 1e-9.
  const double tukey[] = {0.390871144202124654, 0.197995991299708241, 0.012006423979452729};
  const double lsd[] = {0.194387880054301077, 0.087681675062683317, 0.0044592359382054575};
  const double bonf[] = {0.2490231659730055, 0.046851384911573923, 0.0075184261182198462};
  const int fisher = FindRow(r, "Fisher LSD") + 1;
  // The Bonferroni heading is followed by the adjusted-level row and then the column header, so
  // the header sits two rows down. The others sit one row down.
  const int bonferroni = FindRow(r, "Bonferroni Test for Differences Between Means") + 2;
  // Every pair shares one Scheffe critical value, sqrt(dfB × critical F) = sqrt(2 × 3.35413) =
  // 2.5900.
  const int scheffe = FindRow(r, "Scheffe contrasts among pairs of means") + 1;
  const char* labels[] = {"1 vs 2", "1 vs 3", "2 vs 3"};
  // Each base index is a header row, so pair p is at base + 1 + p.
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(r.Text(hsd + 1 + p, 0), labels[p]);
    ExpectRelative(r.Number(hsd + 1 + p, 3), tukey[p], 2e-4);
    ExpectRelative(r.Number(fisher + 1 + p, 3), lsd[p], 1e-9);
    ExpectRelative(r.Number(bonferroni + 1 + p, 3), bonf[p], 1e-9);
    ExpectNearScaled(r.Number(scheffe + 1 + p, 3), 2.5900312077383152, 1e-9);
    // The verdicts compare with alpha itself (LSD too, not alpha / 2).
    EXPECT_EQ(r.Text(fisher + 1 + p, 4), lsd[p] <= 0.05 ? "Significant" : "Not significant");
    // Bonferroni divides alpha by the 3 pairs. With a limit of 0.0167, 0.0469 is not significant
    // and 0.0075 is.
    EXPECT_EQ(r.Text(bonferroni + 1 + p, 4), bonf[p] <= 0.05 / 3 ? "Significant" : "Not significant");
  }
  // The adjusted level sits in column 1 of the row just above the Bonferroni header.
  ExpectNearScaled(r.Number(bonferroni - 1, 1), 0.05 / 3, 1e-10);
  // Newman-Keuls: the means rank trt1 < ctrl < trt2, so the pairs span 2, 2 and 3 means (R's ptukey).
  const int keuls = FindRow(r, "Neuman-Keuls Test for Contrasts on Ordered Means") + 1;
  // Pairs that span two means give the LSD p of the same pairs, and the pair that spans all three
  // gives the Tukey HSD p.
  const double keulsP[] = {0.194387880054298523, 0.087681675062682318, 0.012006423979452729};
  const int steps[] = {2, 2, 3};
  for (int p = 0; p < 3; ++p) {
    // Column 3 holds the number of means a pair spans, and column 5 holds its p.
    EXPECT_EQ(r.Number(keuls + 1 + p, 3), steps[p]);
    ExpectRelative(r.Number(keuls + 1 + p, 5), keulsP[p], 2e-4);
  }
}

// Each post-hoc table needs a verdict column whose header reads "Difference significant?", and
// each of the three pair rows must give one of the two verdict words.
TEST_F(AnovaOneWayTest, EveryPostHocTableSaysWhetherTheDifferenceIsSignificant) {
  AddCsvAsOneRow("plantgrowth.csv");
  const TReport& r = RunToOneReport(DoANOVAOneWayFullGr_Pre1);
  struct TTable {
    const char* heading;
    // The header offset and verdict column differ between tables. Bonferroni's header is two rows
    // down, and the two ordered-mean tables put the verdict in column 6.
    int header;   // rows below the heading
    int verdict;  // column
  };
  const TTable tables[] = {{"Scheffe contrasts among pairs of means", 1, 4},
                           {"Tukey HSD Test for Differences Between Means", 1, 4},
                           {"Tukey B Test for Contrasts on Ordered Means", 1, 6},
                           {"Tukey-Kramer Test for Differences Between Means", 1, 4},
                           {"Neuman-Keuls Test for Contrasts on Ordered Means", 1, 6},
                           {"Bonferroni Test for Differences Between Means", 2, 4},
                           {"Fisher LSD", 1, 4}};
  for (const TTable& t : tables) {
    SCOPED_TRACE(t.heading);
    // SCOPED_TRACE labels any failure with the table heading.
    const int header = FindRow(r, t.heading) + t.header;
    EXPECT_EQ(r.Text(header, t.verdict), "Difference significant?");
    for (int pair = 1; pair <= 3; ++pair) {
      const std::string verdict = r.Text(header + pair, t.verdict);
      EXPECT_TRUE(verdict == "Significant" || verdict == "Not significant") << verdict;
    }
  }
}

// The 1 vs 4 p is near 1e-6 and must keep a relative accuracy of 1e-8 in both range-based tables,
// not only an absolute one.
TEST_F(AnovaOneWayTest, RangeTestsKeepSmallProbabilities) {
  // InsectSprays, sprays 1 and 4: the double integral gives 1.44202e-6 (the former integration 1.31e-4).
  AddCsvColumnsAsRows("insectsprays.csv");
  const TReport& r = RunToOneReport(DoANOVAOneWayFullGr_Pre2);
  for (const char* table :
       {"Tukey HSD Test for Differences Between Means", "Tukey-Kramer Test for Differences Between Means"}) {
    // FindRow starts at the table's heading, so the "1 vs 4" row of that table is the one taken,
    // not the same label in an earlier table.
    const int pair = FindRow(r, "1 vs 4", true, FindRow(r, table));
    ExpectNearScaled(r.Number(pair, 1), 9.5833333333333321, 1e-10);
    ExpectRelative(r.Number(pair, 3), 1.4420216337308128e-06, 1e-8);
  }
}

// chickwts has six feeds of unequal size, so dfB = 5.
TEST_F(AnovaOneWayTest, FullFormMatchesRUnbalanced) {
  AddCsvColumnsAsRows("chickwts.csv");
  const TReport& r = RunToOneReport(DoANOVAOneWayFullGr_Pre2);
  const int between = FindRow(r, "Between Groups");
  EXPECT_EQ(r.Number(between, 1), 5);
  ExpectNearScaled(r.Number(between, 2), 2.3112916210292038e+05, 1e-10);
  ExpectNearScaled(r.Number(between + 1, 2), 1.9555602099567090e+05, 1e-10);
  ExpectNearScaled(r.Number(between, 4), 1.5364799774712539e+01, 1e-10);
  // The p is about 6e-10, so it is checked relative to its own size.
  ExpectRelative(r.Number(between, 5), 5.9364198534713305e-10, 1e-12);
  const int bartlett = FindRow(r, "Bartlett Chi-square");
  ExpectNearScaled(r.Number(bartlett, 1), 3.25968908443215621, 1e-10);
  ExpectRelative(r.Number(bartlett, 5), 0.66001868981224288, 1e-8);
  // Unequal sizes: Scheffe, Tukey-Kramer, Bonferroni and LSD only.
  EXPECT_EQ(FindRow(r, "Tukey HSD Test for Differences Between Means", false), -1);
  // FindRow with false returns -1 for a heading that is absent, here for both equal-size range
  // tables.
  EXPECT_EQ(FindRow(r, "Neuman-Keuls Test for Contrasts on Ordered Means", false), -1);
  // In this report each base is the first pair row itself, so a pair's offset adds to it directly.
  const int kramer = FindRow(r, "Tukey-Kramer Test for Differences Between Means") + 2;
  const int fisher = FindRow(r, "Fisher LSD") + 2;
  const int bonferroni = FindRow(r, "Bonferroni Test for Differences Between Means") + 3;
  // Pairs (1,2), (1,4), (2,6), (5,6): R's TukeyHSD, pairwise.t.test and t.test(var.equal = TRUE).
  struct TPair { int Offset; double Kramer, Lsd, Bonf; };
  // Offsets count pairs in order (1,2), (1,3) … (5,6). For example, (2,6) follows the five pairs
  // of group 1 and then (2,3), (2,4), (2,5), which gives offset 8. (5,6) is the last of 15, at
  // offset 14.
  const TPair pairs[] = {{0, 3.0701967967949884e-08, 2.0679966114870324e-09, 8.2545410169531635e-07},
                         {2, 3.3245841597300263e-01, 4.5566719806970316e-02, 0.098416803674127556},
                         {8, 1.2198866694568267e-08, 8.2037771315937876e-10, 2.3743507676837167e-08},
                         {14, 3.8845212072347035e-03, 0.00029804376928683563, 0.00046409115837402198}};
  for (const TPair& p : pairs) {
    ExpectRelative(r.Number(kramer + p.Offset, 3), p.Kramer, 2e-4);
    ExpectRelative(r.Number(fisher + p.Offset, 3), p.Lsd, 1e-9);
    ExpectRelative(r.Number(bonferroni + p.Offset, 3), p.Bonf, 1e-9);
  }
  // The Scheffe critical value is the same sqrt(dfB × critical F) as in the balanced case, here
  // with dfB = 5.
  ExpectNearScaled(r.Number(FindRow(r, "Scheffe contrasts among pairs of means") + 2, 3), 3.4322207256543029, 1e-9);
  // LSD p = 0.046 for (1, 4) is significant at 0.05 (the limit is alpha, not alpha / 2).
  EXPECT_EQ(r.Text(fisher + 2, 4), "Significant");
}

// The short form writes its rows at fixed positions rather than under headings, so cells are read
// by absolute row.
TEST_F(AnovaOneWayTest, ShortFormMatchesR) {
  AddCsvAsOneRow("plantgrowth.csv");
  const TReport& r = RunToOneReport(DoANOVAOneWay);
  // Rows from the title row: groups from row 4, the ANOVA lines at k + 7, k + 8 and k + 10 (k = 3).
  EXPECT_EQ(r.Text(4, 0), "ctrl");
  // Column 2 of a group row is the group's sum, which matches M.Sum(0) in the compute test.
  ExpectNearScaled(r.Number(4, 2), 50.32, 1e-10);
  ExpectNearScaled(r.Number(10, 1), 3.766339999999998689, 1e-10);
  // In the short form SS is in column 1 and df in column 2, the reverse of the full form.
  EXPECT_EQ(r.Number(10, 2), 2);
  ExpectNearScaled(r.Number(10, 4), 4.846087862380135114, 1e-10);
  ExpectRelative(r.Number(10, 5), 0.015909958325622937, 1e-8);
  ExpectNearScaled(r.Number(11, 1), 10.492089999999997474, 1e-10);
  // Row 13 holds total df, N − 1 = 29.
  EXPECT_EQ(r.Number(13, 2), 29);
}

// With two groups, k = 2 and the Between row is at k + 7 = 9. The groups differ, so SSB > 0, but
// zero within spread leaves F and p as NaN.
TEST_F(AnovaOneWayTest, ShortFormWithoutSpreadWritesMissingF) {
  AddNumericRow({{2, 2, 2}, {5, 5}}, {"a", "b"});
  DoANOVAOneWay(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_GT(Reports[0].Number(9, 1), 0);
  EXPECT_TRUE(std::isnan(Reports[0].Number(9, 4)));
  EXPECT_TRUE(std::isnan(Reports[0].Number(9, 5)));
}

// A first column of one value gives no report and exactly one message box.
TEST_F(AnovaOneWayTest, ShortFormRefusesAFirstColumnOfOneValue) {
  AddNumericRow({{1}, {2, 3, 4}}, {"a", "b"});
  DoANOVAOneWay(Context());
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_NE(Boxes.last().text.find("Cannot do the analysis"), std::string::npos);
}

// Groups far apart: p far in the upper tail of F, and the post-hoc p of groups 1 and 3 (Fisher LSD on the pooled
// error, Bonferroni's two-sample t, Tukey's HSD by the double integral), relative to R
// (tests/reference/anova_one_way_tail.R).
TEST_F(AnovaOneWayTest, GroupsFarApartKeepTheTailOfP) {
  // Group g holds 1..Reps shifted by Shift × g. For Shift 10 and Reps 8, each group's within SS is
  // 42, so MSW = 126 / 21 = 6. The means 4.5, 14.5 and 24.5 give SSB = 8 × 200 = 1600 and MSB =
  // 800, so F = 800 / 6 = 133.33.
  struct TCase { double Shift; int Reps; double F, P, Lsd13, Bonf13, Hsd13; };
  const TCase cases[] = {{10, 8, 133.33333333333334, 1.1613481013384984e-12, 2.0682801755001731e-13,
                          1.6458254017394032e-10, 6.1069765418542653e-13},
                         {20, 10, 436.36363636363637, 2.7727701319110445e-21, 4.2786396638614772e-22,
                          1.0519887321782995e-16, 1.2765934706246535e-21},
                         {40, 12, 1476.9230769230769, 5.1816481989760902e-33, 7.1801807561532035e-34,
                          6.0842371802167474e-25, 2.1497575844285438e-33}};
  for (const TCase& c : cases) {
    // Both forms must give the same F and p. Only the full form writes post-hoc tables, so the
    // short form skips the pair checks.
    for (int form = 0; form < 2; ++form) {
      SCOPED_TRACE(std::to_string(c.Reps) + (form == 0 ? " short form" : " full form"));
      // Clearing rows and reports keeps each run's input and output separate.
      Rows.clear();
      Reports.clear();
      a2d cols(3);
      for (int g = 0; g < 3; ++g)
        for (int k = 1; k <= c.Reps; ++k) cols[g].push_back(k + c.Shift * g);
      AddNumericRow(cols);
      const TReport& r = RunToOneReport(form == 0 ? DoANOVAOneWay : DoANOVAOneWayFullGr_Pre1);
      const int row = FindRow(r, "Between Groups");
      ExpectRelative(r.Number(row, 4), c.F, 1e-12, "F");
      // The p values reach 1e-33, and a relative check fails if the tail collapses to 0 or loses
      // its leading digits.
      ExpectRelative(r.Number(row, 5), c.P, 1e-9, "p");
      if (form == 0) continue;
      const int fisher = FindRow(r, "Fisher LSD") + 1;
      const int bonferroni = FindRow(r, "Bonferroni Test for Differences Between Means") + 2;
      // The second pair row is 1 vs 3, the pair whose means lie furthest apart.
      EXPECT_EQ(r.Text(fisher + 2, 0), "1 vs 3");
      ExpectRelative(r.Number(fisher + 2, 3), c.Lsd13, 1e-9, "LSD p of 1 vs 3");
      ExpectRelative(r.Number(bonferroni + 2, 3), c.Bonf13, 1e-9, "Bonferroni p of 1 vs 3");
      const int hsd = FindRow(r, "Tukey HSD Test for Differences Between Means") + 1;
      EXPECT_EQ(r.Text(hsd + 2, 0), "1 vs 3");
      ExpectRelative(r.Number(hsd + 2, 3), c.Hsd13, 1e-8, "HSD p of 1 vs 3");
    }
  }
}

// offset + deviations that share 12 or 13 leading digits: F to 10 digits (tests/reference/anova_offset.py).
TEST_F(AnovaOneWayTest, LargeOffsetsKeepTenDigitsInF) {
  // Values are Offset plus small multiples of Step, so they share 12 or 13 leading digits and F
  // depends only on the trailing digits.
  struct TCase { double Offset, Step; int Groups, Reps; double F; };
  const TCase cases[] = {{1e12, 1e-3, 3, 40, 4.711390228030743},
                         {1e13, 1e-2, 4, 25, 4.583177751375991},
                         {123456789012.5, 1e-4, 5, 60, 15.044123128742612}};
  for (const TCase& c : cases) {
    for (int form = 0; form < 2; ++form) {
      Rows.clear();
      Reports.clear();
      a2d cols(static_cast<std::size_t>(c.Groups));
      for (int g = 0; g < c.Groups; ++g)
        for (int k = 0; k < c.Reps; ++k) {
          // The deviation index (g × 7 + k × 3) mod 11 lies in 0..10. For example, g = 1 and k = 2
          // give 13 mod 11 = 2, and the Step × g shift below then makes the value Offset + 3 ×
          // Step.
          const double a = c.Offset + c.Step * ((g * 7 + k * 3) % 11);
          cols[g].push_back(a + c.Step * g);
        }
      AddNumericRow(cols);
      const TReport& r = RunToOneReport(form == 0 ? DoANOVAOneWay : DoANOVAOneWayFullGr_Pre1);
      const int row = FindRow(r, "Between Groups");
      // Both forms must match the exact-arithmetic F to a scaled 1e-10.
      ExpectNearScaled(r.Number(row, 4), c.F, 1e-10);
    }
  }
}

// The codes are 1, 10 and 2. Groups are listed in the text order of their codes ("1", "10", "2"),
// while pair comparisons follow numeric order.
TEST_F(AnovaOneWayTest, GroupsFollowTheTextOrderOfTheirCodes) {
  AddNumericRow({{1, 2, 3, 10, 11, 12, 20, 21, 23, 0.6}}, {"y"});
  AddNumericRow({{1, 1, 1, 10, 10, 10, 2, 2, 2, 1.4}}, {"f"});
  const TReport& r = RunToOneReport(DoANOVAOneWayFullGr_Pre2);
  const int first = FindRow(r, "#1");
  EXPECT_EQ(r.Number(first, 1), 4);  // 1.4 and 0.6 round to 1
  EXPECT_EQ(r.Text(first + 1, 0), "#2");
  // Column 3 is the group mean. Code 10 has y 10, 11, 12 and mean 11.
  ExpectRelative(r.Number(first + 1, 3), 11, 1e-10);  // code "10" comes second
  // Code 2 has y 20, 21, 23, so its mean is 64 / 3.
  ExpectNearScaled(r.Number(first + 2, 3), 64.0 / 3, 1e-10);
  // The comparisons run in the numeric order of the codes: 1 vs 2, 1 vs 10, 2 vs 10.
  const int scheffe = FindRow(r, "Scheffe contrasts among pairs of means") + 1;
  EXPECT_EQ(r.Text(scheffe + 1, 0), "1 vs 2");
  EXPECT_EQ(r.Text(scheffe + 2, 0), "1 vs 10");
  EXPECT_EQ(r.Text(scheffe + 3, 0), "2 vs 10");
  // The difference is the first group's mean minus the second's, 64/3 − 11 = 10.333.
  ExpectNearScaled(r.Number(scheffe + 3, 1), 64.0 / 3 - 11, 1e-10);
}

// A pair is dropped when either side is blank or absent. Here that means index 2 (y blank), index
// 3 (f blank) and index 7 (y has only 7 values). The pairs left are y 1, 2, 5, 6, 7 with codes 1,
// 1, 2, 2, 2.
TEST_F(AnovaOneWayTest, PairedBlanksAreDroppedTogether) {
  AddNumericRow({{1, 2, kNaN, 4, 5, 6, 7}}, {"y"});
  AddNumericRow({{1, 1, 1, kNaN, 2, 2, 2, 3}}, {"f"});
  const TReport& r = RunToOneReport(DoANOVAOneWayFullGr_Pre2);
  EXPECT_EQ(r.Number(FindRow(r, "Total"), 1), 5);
  // The group with code 2 keeps y 5, 6, 7, giving mean 6.
  ExpectNearScaled(r.Number(FindRow(r, "#2"), 3), 6, 1e-10);
}

// Eleven column groups get codes 1..11, which sort as text into 1, 10, 11, 2, …, while each group
// keeps its column's name.
TEST_F(AnovaOneWayTest, ColumnGroupsKeepTheirNamesInCodeTextOrder) {
  a2d cols;
  a1s names;
  for (int c = 1; c <= 11; ++c) {
    // Column c holds c, c + 0.5 and c + 1, so its mean is c + 0.5.
    cols.push_back({static_cast<double>(c), c + 0.5, c + 1.0});
    names.push_back("col" + std::to_string(c));
  }
  AddNumericRow(cols, names);
  const TReport& r = RunToOneReport(DoANOVAOneWayFullGr_Pre1);
  const int first = FindRow(r, "col1");
  EXPECT_EQ(r.Text(first + 1, 0), "col10");  // codes 1, 10, 11, 2, ...
  EXPECT_EQ(r.Text(first + 2, 0), "col11");
  EXPECT_EQ(r.Text(first + 3, 0), "col2");
  ExpectRelative(r.Number(first + 1, 3), 10.5, 1e-10);
}

// The means are 2 and 5 around a grand mean of 3.5, so SSB = 3 × (2.25 + 2.25) = 13.5. SSW is 0.
TEST_F(AnovaOneWayTest, FullFormWithoutSpreadWithinGroupsHasNoFTest) {
  // No variation within the groups: F and its probability are missing values, not a floating fault.
  AddNumericRow({{2, 2, 2}, {5, 5, 5}}, {"a", "b"});
  DoANOVAOneWayFullGr_Pre1(Context());
  ASSERT_EQ(Reports.size(), 1u);
  // The zero division must not reach the error log.
  EXPECT_TRUE(spy_->Logged.empty());
  const TReport& r = Reports[0];
  const int between = FindRow(r, "Between Groups");
  ExpectNearScaled(r.Number(between, 2), 13.5, 1e-10);
  EXPECT_TRUE(std::isnan(r.Number(between, 4)));
  EXPECT_TRUE(std::isnan(r.Number(between, 5)));
}

// Both cases give no report, no logged error and the same message box text. One case has all y
// equal, and the other has every code equal, so there is one group.
TEST_F(AnovaOneWayTest, ConstantDataOrASingleGroupEndWithAMessage) {
  struct TCase {
    a1d y, f;
  };
  const std::vector<TCase> cases = {{{3, 3, 3, 3, 3, 3}, {1, 1, 2, 2, 3, 3}}, {{1, 2, 4, 7}, {1, 1, 1, 1}}};
  for (const TCase& c : cases) {
    Rows.clear();
    AddNumericRow({c.y}, {"y"});
    AddNumericRow({c.f}, {"f"});
    DoANOVAOneWayFullGr_Pre2(Context());
    EXPECT_TRUE(Reports.empty());
    EXPECT_TRUE(spy_->Logged.empty());
    EXPECT_EQ(Boxes.last().text, "Cannot do the analysis. Check the data.");
  }
  // One box per case, and Boxes is not cleared between them.
  EXPECT_EQ(Boxes.count(), 2u);
}

// Group b has one value and no variance, so Bartlett uses a, c and d. Column 3 shows df = 3 − 1 =
// 2.
TEST_F(AnovaOneWayTest, BartlettLeavesOutGroupsOfOneValue) {
  // R's bartlett.test of the three groups with a variance (tests/reference/anova_one_way.R).
  AddNumericRow({{1, 2, 4}, {5}, {7, 9, 8, 12}, {3, 3.5}}, {"a", "b", "c", "d"});
  DoANOVAOneWayFullGr_Pre1(Context());
  ASSERT_EQ(Reports.size(), 1u);
  const int row = FindRow(Reports[0], "Bartlett Chi-square");
  ExpectNearScaled(Reports[0].Number(row, 1), 2.0452969077057759, 1e-12);
  EXPECT_EQ(Reports[0].Number(row, 3), 2);
  ExpectRelative(Reports[0].Number(row, 5), 0.3596411846606703, 1e-12);
  // One group with a variance: no test.
  Rows.clear();
  Reports.clear();
  // Only group a has more than one value, which leaves Bartlett with no groups to compare and
  // every cell NaN.
  AddNumericRow({{1, 2, 4}, {5}, {7}}, {"a", "b", "c"});
  DoANOVAOneWayFullGr_Pre1(Context());
  ASSERT_EQ(Reports.size(), 1u);
  const int none = FindRow(Reports[0], "Bartlett Chi-square");
  EXPECT_TRUE(std::isnan(Reports[0].Number(none, 1)));
  EXPECT_TRUE(std::isnan(Reports[0].Number(none, 3)));
  EXPECT_TRUE(std::isnan(Reports[0].Number(none, 5)));
}

// Groups b and c hold one value each. Their mean difference is 5 − 7 = −2, but they have no
// variance for a two-sample t statistic.
TEST_F(AnovaOneWayTest, BonferroniPairOfSingleValuesHasNoStatisticAndNoVerdict) {
  AddNumericRow({{1, 2, 3}, {5}, {7}}, {"a", "b", "c"});
  const TReport& r = RunToOneReport(DoANOVAOneWayFullGr_Pre1);
  const int pair = FindRow(r, "2 vs 3", true, FindRow(r, "Bonferroni Test for Differences Between Means"));
  ExpectNearScaled(r.Number(pair, 1), -2, 1e-10);
  EXPECT_TRUE(std::isnan(r.Number(pair, 2)));
  EXPECT_TRUE(std::isnan(r.Number(pair, 3)));
  // Has is false for the verdict cell, so no verdict is written rather than an empty one.
  EXPECT_FALSE(r.Has(pair, 4));
  // A group of one value has no variance and takes no part in the variance tests.
  EXPECT_TRUE(std::isnan(r.Number(FindRow(r, "b"), 4)));
  // Only group a has a variance, so the largest and smallest variances are the same and Fmax = 1.
  ExpectNearScaled(r.Number(FindRow(r, "Hartley Fmax"), 1), 1, 1e-10);
}

// The compute steps alone on PlantGrowth (each column a group, coded 1 to 3 for the full form), against the
// figures the report tests above check: no rows, buffer or global.
TEST(AnovaOneWayCompute, FullAndShortFormsEqualRAlone) {
  // Row 0 of data holds the values and row 1 holds each value's group code, 1 to 3, which is the
  // input the full form's compute step takes.
  const TCsv pg = ReadCsv("plantgrowth.csv");
  const a2d columns = {pg.Numbers(0), pg.Numbers(1), pg.Numbers(2)};
  a2d data(2);
  for (std::size_t g = 0; g < columns.size(); ++g)
    for (double v : columns[g]) {
      data[0].push_back(v);
      data[1].push_back(static_cast<double>(g + 1));
    }
  const TOneWayResult full = ComputeOneWay(data, 0.05);
  // Codes come back as text in the order of the groups.
  EXPECT_EQ(full.Codes, (a1s{"1", "2", "3"}));
  EXPECT_EQ(full.N, 30);
  EXPECT_EQ(full.dfB, 2);
  EXPECT_EQ(full.dfW, 27);
  ExpectNearScaled(full.SSB, 3.766339999999998689, 1e-10, "SSB");
  ExpectNearScaled(full.SSW, 10.492089999999997474, 1e-10, "SSW");
  ExpectRelative(full.MSW, 0.388595925925925845, 1e-10, "MSW");
  ExpectNearScaled(full.F, 4.846087862380135114, 1e-10, "F");
  ExpectRelative(full.P, 0.015909958325622937, 1e-8, "p");
  ExpectNearScaled(full.FCrit, 3.3541308285291973, 1e-9, "critical F");
  // VarianceTests works from the counts and variances already in the one-way result.
  const TVarianceTests variances = VarianceTests(full);
  EXPECT_TRUE(variances.EqualSizes);
  ExpectNearScaled(variances.Bartlett, 2.87857378723609347, 1e-10, "Bartlett");
  ExpectRelative(variances.BartlettP, 0.23709677363455817, 1e-8, "Bartlett p");
  // The level is the caller's: 1 % gives R's qf(0.99, 2, 27), and nothing else moves.
  const TOneWayResult strict = ComputeOneWay(data, 0.01);
  ExpectNearScaled(strict.FCrit, 5.4881177684207003, 1e-9, "critical F at 1 %");
  EXPECT_EQ(strict.P, full.P);
  // A comparison table alone, on the analysis' error term: Fisher LSD (pairwise.t.test, pooled).
  const TPairTable lsd =
      FisherLSDComparisons(0.05, {full.Codes, full.Counts, full.Means, full.Variances}, {full.MSW, full.dfW});
  const double lsdP[] = {0.194387880054301077, 0.087681675062683317, 0.0044592359382054575};
  ASSERT_EQ(lsd.Rows.size(), 3u);
  for (std::size_t pair = 0; pair < 3; ++pair) {
    // Cells[1] of a pair row holds its p.
    ExpectRelative(static_cast<double>(*lsd.Rows[pair].Cells[1]), lsdP[pair], 1e-9, "LSD p");
    EXPECT_EQ(lsd.Rows[pair].Significant, lsdP[pair] <= 0.05);
  }

  // The short form takes the group columns directly, with no code row.
  const TOneWayShort brief = ComputeOneWayShort(columns, 0.05);
  ExpectNearScaled(brief.M.Sum(0), 50.32, 1e-10, "sum of ctrl");
  ExpectNearScaled(brief.SSB, 3.766339999999998689, 1e-10, "short SSB");
  ExpectNearScaled(brief.SSW, 10.492089999999997474, 1e-10, "short SSW");
  ExpectNearScaled(brief.F, 4.846087862380135114, 1e-10, "short F");
  ExpectRelative(brief.P, 0.015909958325622937, 1e-8, "short p");
  ExpectNearScaled(brief.FCrit, 3.3541308285291973, 1e-9, "short critical F");
}

TEST(PostHocRanks, StepsCountTheMeansSpannedInTheirOrder) {
  // Group c has count 0 and a NaN mean.
  const TPostHocGroups g{{"a", "b", "c", "d"}, {3, 3, 0, 3}, {5, 1, kNaN, 3}, {}};
  const std::vector<std::size_t> rank = MeanRanks(g);
  // The ranks put c first at 0, then b (mean 1), d (3) and a (5), which is the ascending order of
  // the means with the empty group ahead of them.
  EXPECT_EQ(rank, (std::vector<std::size_t>{3, 1, 0, 2}));
}

// An error while the full form's report or its comparisons are written is reported under its second stage, the
// part written before it flushed; the first block title is the report's, the second the comparisons'.
TEST_F(AnovaOneWayTest, AFailureInTheFullReportIsReportedUnderTheSecondStage) {
  // The spy throws on the given block title. Title 1 is the report's and title 2 is the
  // comparisons'.
  for (int title : {1, 2}) {
    SCOPED_TRACE(title);
    Rows.clear();
    AddNumericRow({{4.2, 5.1, 3.9}, {6.3, 5.8, 7.0, 6.1}}, {"a", "b"});
    spy_->Logged.clear();
    spy_->Titles = 0;
    spy_->FailOnTitle = title;
    const std::size_t reports = Reports.size();
    DoANOVAOneWayFullGr_Pre1(Context());
    // Resetting FailOnTitle keeps later runs in the fixture from failing.
    spy_->FailOnTitle = 0;
    ASSERT_EQ(spy_->Logged.size(), 1u);
    EXPECT_EQ(spy_->Logged[0].Where, "qnt::DoANOVAOneWayFullGr()::2");
    ASSERT_EQ(Reports.size(), reports + 1);
    // The ANOVA lines appear only when the failure comes at the comparisons, after the report
    // block was written. In both cases one report is still added.
    EXPECT_EQ(FindRow(Reports.back(), "Between Groups", false) >= 0, title == 2);
  }
  Rows.clear();
  AddNumericRow({{4.2, 5.1, 3.9, 6.3, 5.8, 7.0, 6.1}}, {"y"});
  AddNumericRow({{1, 1, 1, 2, 2, 2, 2}}, {"g"});
  // The coded form must log its failure under the same second-stage label.
  ExpectTitleFailureReported(*spy_, Reports, Boxes, [&] { DoANOVAOneWayFullGr_Pre2(Context()); },
                             "qnt::DoANOVAOneWayFullGr()::2");
}

}  // namespace
}  // namespace numbra::test

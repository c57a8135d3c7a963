/*
 * Exercises the data-preparation helpers from frame/globals.h: the missing-value removers that
 * compact a matrix of variables (one a2d row per variable) and companion vectors in place and
 * return the number of observations kept, the callback-driven index-range sort, cell-reference
 * parsing, resizing of the advanced-option list and the version text builder. Each test builds its
 * own input and checks both the returned count and the containers after compaction. The version
 * test also sets the shared TempFolder global and reads the run log, so it relies on process-wide
 * state.
 */
#include "frame/globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "frame/utils.h"
#include "frame/test_support.h"

namespace numbra {
namespace {

// Quiet NaN marks a missing observation in the inputs below; where a NaN must survive the tests
// use std::isnan, since NaN never compares equal to itself.
const double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(RemoveMissing, DropsAnObservationMissingInAnyVariable) {
  // Observation 1 is missing in variable 1 and observation 3 in variable 2, so of five
  // observations those at indices 0, 2 and 4 survive in every variable.
  a2d x = {{1, 2, 3, 4, 5}, {10, NaN, 30, 40, 50}, {100, 200, 300, NaN, 500}};
  EXPECT_EQ(RemoveMissing(x), 3);
  EXPECT_EQ(x, (a2d{{1, 3, 5}, {10, 30, 50}, {100, 300, 500}}));
}

TEST(RemoveMissing, WithoutNaNKeepsEverythingAndCutsToTheShortestVariable) {
  a2d full = {{1, 2, 3}, {4, 5, 6}};
  EXPECT_EQ(RemoveMissing(full), 3);
  EXPECT_EQ(full, (a2d{{1, 2, 3}, {4, 5, 6}}));
  // A shorter second variable: nothing is read past its end, the first one is cut to match.
  a2d ragged = {{1, 2, 3, 4}, {5, NaN}};
  // The common length is min(4, 2) = 2, and observation 1 is NaN in the second variable, so only
  // observation 0 is kept and the count is 1.
  EXPECT_EQ(RemoveMissing(ragged), 1);
  EXPECT_EQ(ragged, (a2d{{1}, {5}}));
  // An empty matrix has no variables and yields a count of zero.
  a2d none;
  EXPECT_EQ(RemoveMissing(none), 0);
}

TEST(RemoveMissingInVars, OtherVariablesLoseTheSameObservationsInsteadOfBecomingZeros) {
  a2d x = {{1, NaN, 3, 4}, {5, 6, 7, NaN}, {NaN, 10, 11, 12}, {13, 14, 15, 16}};
  // Mask 0b0011 checks only variables 0 and 1: variable 0 is missing at observation 1 and variable
  // 1 at observation 3, so observations 0 and 2 remain and the count is 2.
  EXPECT_EQ(RemoveMissingInVars(x, 0b0011), 2);
  // All four variables stay in the matrix, and the unchecked variables 2 and 3 are compacted by
  // the same observation indices.
  ASSERT_EQ(x.size(), 4u);
  EXPECT_EQ(x[0], (a1d{1, 3}));
  EXPECT_EQ(x[1], (a1d{5, 7}));
  EXPECT_TRUE(std::isnan(x[2][0]));  // variable 2 is not checked: its NaN stays
  // Variable 2 kept observations 0 and 2, so its second entry is the original 11.
  EXPECT_EQ(x[2][1], 11);
  EXPECT_EQ(x[3], (a1d{13, 15}));
}

TEST(RemoveMissingInVars, NoChosenVariableLeavesTheMatrixAlone) {
  a2d x = {{1, NaN}, {2, 3}, {4, 5}, {6, 7}};
  const a2d before = x;
  // Bit 5 names no existing variable among the four, so nothing is checked, every row keeps its
  // values and the return is 0.
  EXPECT_EQ(RemoveMissingInVars(x, 1u << 5), 0);
  ASSERT_EQ(x.size(), before.size());
  EXPECT_TRUE(std::isnan(x[0][1]));
  EXPECT_EQ(x[1], before[1]);
}

TEST(RemoveMissingInVars, ShortVariablesAreNotReadPastTheirEnd) {
  // The chosen variable 0 is longer than chosen variable 1; the unchosen variable 2 is the shortest.
  a2d x = {{1, 2, 3, 4}, {5, NaN, 7}, {8}};
  // The chosen variables share a length of 3, and observation 1 is NaN in variable 1, leaving
  // observations 0 and 2; variable 2 holds a single value and keeps only observation 0.
  EXPECT_EQ(RemoveMissingInVars(x, 0b011), 2);
  EXPECT_EQ(x[0], (a1d{1, 3}));
  EXPECT_EQ(x[1], (a1d{5, 7}));
  EXPECT_EQ(x[2], (a1d{8}));
}

TEST(RemoveMissingXY, CompactsMatrixAndVectorsTogether) {
  a2d x = {{1, 2, 3, 4}};
  a1d y = {NaN, 20, 30, 40};
  // Observation 0 is missing in y, so three observations remain in both x's single variable and y.
  EXPECT_EQ(RemoveMissingXY(x, y), 3);
  EXPECT_EQ(x[0], (a1d{2, 3, 4}));
  EXPECT_EQ(y, (a1d{20, 30, 40}));

  a2d x3 = {{1, 2, 3, 4}, {5, 6, NaN, 8}};
  a1d time = {1, 2, 3, 4};
  a1d status = {1, NaN, 0, 1, 1};  // one longer: the extra observation is dropped
  // x3 is missing at observation 2 and status at observation 1, so of the common length 4 only
  // observations 0 and 3 survive in all three containers.
  EXPECT_EQ(RemoveMissingXYZ(x3, time, status), 2);
  EXPECT_EQ(x3, (a2d{{1, 4}, {5, 8}}));
  EXPECT_EQ(time, (a1d{1, 4}));
  EXPECT_EQ(status, (a1d{1, 1}));
}

TEST(RemoveMissingPairs, DropsAPairMissingOnEitherSideAndCutsToTheShorter) {
  a1d a = {1, NaN, 3, 4, 5};
  a1d b = {10, 20, NaN, 40};
  // The common length is min(5, 4) = 4; pair 1 is missing in a and pair 2 in b, so pairs 0 and 3
  // remain.
  EXPECT_EQ(RemoveMissingPairs(a, b), 2);
  EXPECT_EQ(a, (a1d{1, 4}));
  EXPECT_EQ(b, (a1d{10, 40}));
}

TEST(SortIndexRange, SortsThroughTheCallbacks) {
  std::vector<int> v = {5, 3, 9, 1, 5, 7, 2, 8, 0, 6, 4, 5};
  int exchanges = 0;
  // The comparison callback returns a negative, zero or positive value for indices i and j, the
  // exchange callback swaps the elements, and both bounds are inclusive.
  SortIndexRange([&](int i, int j) { return v[i] < v[j] ? -1 : (v[i] > v[j] ? 1 : 0); },
                 [&](int i, int j) { std::swap(v[i], v[j]); ++exchanges; }, 0, static_cast<int>(v.size()) - 1);
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  EXPECT_GT(exchanges, 0);
  // Only a sub-range: the outside stays untouched.
  std::vector<int> w = {9, 4, 3, 2, 0};
  // The inclusive bounds 1 and 3 sort only the values 4, 3 and 2 into 2, 3 and 4.
  SortIndexRange([&](int i, int j) { return w[i] - w[j]; }, [&](int i, int j) { std::swap(w[i], w[j]); }, 1, 3);
  EXPECT_EQ(w, (std::vector<int>{9, 2, 3, 4, 0}));
}

TEST(SortIndexRange, SortsEveryShapeOfSmallSequence) {
  // Many short sequences with few distinct values (runs of equal keys, sorted and reversed input) are where a
  // quicksort that tracks its pivot by position goes wrong.
  std::mt19937 random(12345);
  for (int trial = 0; trial < 2000; ++trial) {
    // Lengths cycle from 0 to 23, so the empty range (hi = -1) and the single-element range are
    // covered too.
    const int n = trial % 24;
    std::vector<int> v(static_cast<std::size_t>(n));
    // Values fall in 0..trial % 5, which makes every key equal whenever trial % 5 is 0.
    for (auto& x : v) x = static_cast<int>(random() % (1 + trial % 5));
    if (trial % 7 == 0) std::sort(v.begin(), v.end());
    if (trial % 11 == 0) std::sort(v.rbegin(), v.rend());
    std::vector<int> expected = v;
    std::sort(expected.begin(), expected.end());
    // The callbacks index through at(), so any index outside the vector throws rather than reading
    // past its end.
    SortIndexRange([&](int i, int j) { return (v.at(i) > v.at(j)) - (v.at(i) < v.at(j)); },
                   [&](int i, int j) { std::swap(v.at(i), v.at(j)); }, 0, n - 1);
    ASSERT_EQ(v, expected) << "trial " << trial;
  }
}

TEST(SortIndexRange, EmptyOrSingleRangesExchangeNothing) {
  // A one-element range (3..3) and a range with hi below lo (4..2) must never reach the exchange
  // callback.
  for (auto [lo, hi] : {std::pair{3, 3}, std::pair{4, 2}}) {
    int exchanges = 0;
    SortIndexRange([](int, int) { return 0; }, [&](int, int) { ++exchanges; }, lo, hi);
    EXPECT_EQ(exchanges, 0) << lo << ".." << hi;
  }
}

TEST(ParseCellRef, ReadsColumnAndRow) {
  struct Case {
    const char* ref;
    int x, y;
  };
  // Letters form a base-26 column with A = 0 (AA = 26, XFD = 16383), in either case; the row is
  // one-based in the text and zero-based in the point, and only the part before a colon is read.
  for (const Case& c : {Case{"B3", 1, 2}, Case{"aa10:ab12", 26, 9}, Case{"XFD1", 16383, 0}, Case{"A1", 0, 0},
                        Case{"Z1048576", 25, 1048575}}) {
    TCellPoint p;
    ParseCellRef(c.ref, p);
    EXPECT_EQ(p, (TCellPoint{c.x, c.y})) << c.ref;
  }
}

TEST(ParseCellRef, RejectsReferencesWithoutLettersOrRow) {
  // A dollar sign, a zero or negative row, missing letters or row, trailing characters and an
  // over-long row all raise EParseCellRef with the same message.
  for (const char* ref : {"$A$1", "A0", "12", "", "A", "A-1", "B3x", "A99999999999"}) {
    TCellPoint p;
    try {
      ParseCellRef(ref, p);
      ADD_FAILURE() << "accepted " << ref;
    } catch (const EParseCellRef& e) {
      EXPECT_STREQ(e.what(), "Unknown identifier!") << ref;
    }
  }
}

TEST(SetAdvOptCount, KeepsEntriesResetsKindsAndWidth) {
  AdvOptValues.assign(5, TAdvOptValue{"opt", TVariant{std::int32_t{7}}, TVariant{}, 1});
  AdvOptValueWidth = 340;
  // Shrinking to 3 keeps each entry's caption and value but sets Kind to 0 and resets the shared
  // width from 340 to 80.
  SetAdvOptCount(3);
  ASSERT_EQ(AdvOptValues.size(), 3u);
  for (const auto& opt : AdvOptValues) {
    EXPECT_EQ(opt.Kind, 0);
    EXPECT_EQ(opt.Caption, "opt");
    EXPECT_EQ(VarType(opt.Value), varInteger);
  }
  EXPECT_EQ(AdvOptValueWidth, 80);
  SetAdvOptCount(0);
  EXPECT_TRUE(AdvOptValues.empty());
}

TEST(VersionText, JoinsThreePartsAndKeepsTheBuild) {
  std::string text;
  // The first three fields make up the text, and the fourth is stored in the global BuildText.
  VersionTextOf(TFileVersion{5, 8, 0, 0}, text);
  EXPECT_EQ(text, "5.8.0");
  EXPECT_EQ(BuildText, "0");
  VersionTextOf(TFileVersion{7, 1, 2, 345}, text);
  EXPECT_EQ(text, "7.1.2");
  EXPECT_EQ(BuildText, "345");
  // Without a version block: an empty text, the build number stays as it was, the reason goes to the run log.
  TempDir dir;
  // TempFolder is pointed at a fresh directory before the run log is used.
  TempFolder = dir.path + "/";
  VersionTextOf(std::nullopt, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(BuildText, "345");
  ASSERT_TRUE(HasRunLog());
  // The missing version block adds exactly one log entry.
  EXPECT_EQ(RunLog().size(), 1u);
  SaveRunLog();
  // GetVersionText reports the library's own version, 7.0.0, whatever text was built before.
  GetVersionText(text);
  EXPECT_EQ(text, "7.0.0");
}

}  // namespace
}  // namespace numbra

// Descriptive statistics, sorting, median, mode, means and rounding to a power of ten.
// Expected values: tests/reference/series_stats.R (R 4) and tests/reference/series_stats_offset.py (exact
// rational arithmetic). The routines work in long double, so agreement is to about 1e-13 relative.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numeric/float_faults.h"
#include "numeric/series_stats.h"

namespace numbra {
namespace {

// Pairs a field name, resolved through Field, with the value R or the rational script gives for
// it; ExpectFields walks a table of these.
struct FieldValue {
  const char* name;
  double expected;
};

// Resolves a field name to a pointer to an SData member by linear search and reads that member
// from the given series. An unknown name records a non-fatal gtest failure and returns 0, so a
// misspelt name in a table fails the test instead of crashing it.
Extended Field(const SData& s, const std::string& name) {
  // Static, so the table of member pointers is built once, on the first call, and shared by every
  // test.
  static const std::vector<std::pair<std::string, Extended SData::*>> kFields = {
      {"Mean", &SData::Mean},         {"Variance", &SData::Variance},
      {"StdDev", &SData::StdDev},     {"StdErr", &SData::StdErr},
      {"Sum", &SData::Sum},           {"SumSquares", &SData::SumSquares},
      {"SumSqDev", &SData::SumSqDev}, {"MeanAbsDev", &SData::MeanAbsDev},
      {"M2", &SData::M2},             {"M3", &SData::M3},
      {"M4", &SData::M4},             {"Skewness", &SData::Skewness},
      {"Kurtosis", &SData::Kurtosis}, {"SkewnessG1", &SData::SkewnessG1},
      {"KurtosisG2", &SData::KurtosisG2}, {"SkewnessStdErr", &SData::SkewnessStdErr},
      {"KurtosisStdErr", &SData::KurtosisStdErr}, {"GeometricMean", &SData::GeometricMean},
      {"HarmonicMean", &SData::HarmonicMean}, {"CoefVariation", &SData::CoefVariation},
      {"Median", &SData::Median},     {"MedianStdErr", &SData::MedianStdErr},
      {"LCL", &SData::LCL},           {"UCL", &SData::UCL},
      {"Q1", &SData::Q1},             {"Q3", &SData::Q3},
      {"MedianAbsDev", &SData::MedianAbsDev}, {"SumStdErr", &SData::SumStdErr},
      {"Min", &SData::Min},           {"Max", &SData::Max},
      {"Range", &SData::Range},       {"Mode", &SData::Mode}};
  // Names in the table are distinct, so at most one entry matches.
  for (const auto& [key, member] : kFields)
    if (key == name) return s.*member;
  // ADD_FAILURE does not stop the test; the returned 0 then usually fails the caller's own
  // comparison as well.
  ADD_FAILURE() << "no field " << name;
  return 0;
}

// The allowed error is relTol times |expected|, so an expected value of exactly 0 demands an exact
// match. For Mean 4.46 at 1e-13 the window is about 4.46e-13. The Extended result is cut to double
// first, so precision beyond a double is not checked here.
void ExpectFields(const SData& s, const std::vector<FieldValue>& table, double relTol) {
  for (const auto& [name, expected] : table) {
    const Extended got = Field(s, name);
    EXPECT_NEAR(static_cast<double>(got), expected, relTol * std::fabs(expected)) << name;
  }
}

// Builds an SData whose only set member is Values; the vector is taken by value and moved in, and
// every other field keeps its default.
SData Series(a1d values) {
  SData s;
  s.Values = std::move(values);
  return s;
}

// R: describe(c(2.5, 3.1, 4.7, 1.2, 8.9, 3.1, 5.5, 6.0, 2.2, 7.4))
const std::vector<FieldValue> kSampleA = {
    {"Mean", 4.46}, {"Variance", 6.1271111111111116}, {"StdDev", 2.4753002062600631},
    {"StdErr", 0.78275865444663784}, {"Sum", 44.600000000000001}, {"SumSquares", 254.06000000000003},
    {"SumSqDev", 55.144000000000005}, {"MeanAbsDev", 2.04}, {"M2", 5.5144000000000002},
    {"M3", 5.8981920000000043}, {"M4", 63.076889920000006}, {"Skewness", 0.45548230265168521},
    {"Kurtosis", 2.0743103810460068}, {"SkewnessG1", 0.5401355663540538}, {"KurtosisG2", -0.67220129065080936},
    {"SkewnessStdErr", 0.5793654595023211}, {"KurtosisStdErr", 0.75472657696403034},
    {"GeometricMean", 3.8119753597788866}, {"HarmonicMean", 3.1829034088221451},
    {"CoefVariation", 0.55500004624665089}, {"Median", 3.9000000000000004}, {"MedianStdErr", 0.98104248772402958},
    {"LCL", 2.6892769031012533}, {"UCL", 6.2307230968987461}, {"Q1", 2.6499999999999999},
    {"Q3", 5.875}, {"MedianAbsDev", 1.6499999999999999}, {"SumStdErr", 7.8275865444663779},
    {"Min", 1.2}, {"Max", 8.9}, {"Range", 7.7}, {"Mode", 3.1}};

// R: describe(c(0.5, 0.8, 1.1, 1.1, 1.9, 2.4, 3.3, 4.0, 6.5, 12.25, 20)), a right-skewed sample of odd length
const std::vector<FieldValue> kSkewed = {
    {"Mean", 4.8954545454545455}, {"Variance", 36.826227272727273}, {"StdDev", 6.0684616891537901},
    {"M2", 33.478388429752066}, {"M3", 321.62137584522924}, {"M4", 5107.2279935514998},
    {"Skewness", 1.6603440477103744}, {"Kurtosis", 4.5567600274569315}, {"SkewnessG1", 1.9348705869392056},
    {"KurtosisG2", 3.427933379094886}, {"SkewnessStdErr", 0.56694670951384085},
    {"KurtosisStdErr", 0.76764947357873847}, {"GeometricMean", 2.6559748696609975},
    {"HarmonicMean", 1.6059159879473026}, {"CoefVariation", 1.2396114871066237}, {"Median", 2.4},
    {"MedianStdErr", 2.2932014646006857}, {"LCL", 0.81860650985118788}, {"UCL", 8.9723025810579031},
    {"Q1", 1.1}, {"Q3", 5.25}, {"MedianAbsDev", 1.6}, {"Mode", 1.1}};

// Full mode 3 at the 5 % level, on an even-length sample with one tie (3.1, hence the Mode) and on
// the odd-length skewed sample.
TEST(CalcDescriptiveStats, FullModeMatchesR) {
  SData a = Series({2.5, 3.1, 4.7, 1.2, 8.9, 3.1, 5.5, 6.0, 2.2, 7.4});
  CalcDescriptiveStats(a, 3, 0.05L);
  ExpectFields(a, kSampleA, 1e-13);
  // Count is the number of values given.
  EXPECT_EQ(a.Count, 10);
  SData b = Series({0.5, 0.8, 1.1, 1.1, 1.9, 2.4, 3.3, 4.0, 6.5, 12.25, 20});
  CalcDescriptiveStats(b, 3, 0.05L);
  ExpectFields(b, kSkewed, 1e-13);
}

// Worked case: for 1..8 the median is 4.5, the absolute deviations sort to 0.5, 0.5, 1.5, 1.5,
// 2.5, 2.5, 3.5, 3.5, and their median is 2. Exact equality works because every expected value is
// a short binary fraction.
TEST(CalcDescriptiveStats, MedianAbsDevMatchesR) {
  // R: median(abs(x - median(x))); in order, out of order, ties at the median, all equal, lopsided.
  const std::vector<std::pair<a1d, double>> cases = {
      {{1, 2, 3, 4, 5, 6, 7, 8}, 2},
      {{9, 7, 7, 7, 2, 1, 0.5}, 2},
      {{5, 5, 5, 5}, 0},
      {{1, 100, 101, 102, 103, 104}, 1.5},
      {{-3.5, 0.25, 0.25, 0.25, 8, 8.5, -1000, 2000, 0.25}, 3.75}};
  // Series gets a copy, so values stays as given for the order check below.
  for (const auto& [values, expected] : cases) {
    SData s = Series(values);
    CalcDescriptiveStats(s, 3, 0.05L);
    EXPECT_EQ(static_cast<double>(s.MedianAbsDev), expected) << values.size();
    EXPECT_EQ(s.Values, values);  // the series itself is left in its order
  }
}

// Checks the per-value vectors and that both stay in input order. With mean 3, the last value 6
// gives deviation 3 - 6 = -3 and squared deviation 9; small integers make exact equality safe.
TEST(CalcDescriptiveStats, DeviationVectorsAndInputOrder) {
  const a1d values = {3, 1, 2, 6};
  SData s = Series(values);
  CalcDescriptiveStats(s, 3, 0.05L);
  EXPECT_EQ(s.Values, values);  // not reordered by the sorts
  const a1d deviations = {0, 2, 1, -3};  // Mean (3) minus each value
  EXPECT_EQ(s.Deviations, deviations);
  const a1d squared = {0, 4, 1, 9};
  EXPECT_EQ(s.SquaredDeviations, squared);
}

// At 1 % the limits (about 1.916 to 7.004) lie outside the 5 % ones of kSampleA (about 2.689 to
// 6.231), as a wider interval should.
TEST(CalcDescriptiveStats, ConfidenceLimitsFollowTheGivenLevel) {
  // R: qt(0.995, 9) for the 1 % level
  SData a = Series({2.5, 3.1, 4.7, 1.2, 8.9, 3.1, 5.5, 6.0, 2.2, 7.4});
  CalcDescriptiveStats(a, 2, 0.01);
  ExpectFields(a, {{"LCL", 1.9161631042904874}, {"UCL", 7.0038368957095125}}, 1e-12);
}

// The expected variance is a little below 0.06, the variance of 0.1 through 0.8, because each 1e9
// + k/10 is rounded to a double first; doubles near 1e9 are about 1.2e-7 apart.
TEST(CalcDescriptiveStats, LargeOffsetKeepsItsDigits) {
  // Exact rational moments of 1e9 + k/10, k = 1..8 (series_stats_offset.py); raw power sums lose all of them.
  a1d values;
  for (int k = 1; k <= 8; ++k) values.push_back(1e9 + k / 10.0);
  SData s = Series(values);
  CalcDescriptiveStats(s, 1, 0.05L);
  ExpectFields(s,
               {{"Mean", 1000000000.45}, {"Variance", 0.059999996253423858}, {"SumSqDev", 0.41999997377396703},
                {"M2", 0.052499996721745879}, {"M4", 0.0048562485888605502}, {"Kurtosis", 1.7619044699636983}},
               1e-13);
  // For symmetric exact data M3 and Skewness would be 0, so these tiny values come only from that
  // input rounding and are held to the looser 1e-10.
  ExpectFields(s, {{"M3", 4.4703498236485861e-10}, {"Skewness", 3.7162300895391741e-08}}, 1e-10);
  // Mode 0 must keep the digits of the variance too, checked here to an absolute 1e-15.
  SData quick = Series(values);
  CalcDescriptiveStats(quick, 0, 0.05L);
  EXPECT_NEAR(static_cast<double>(quick.Variance), 0.059999996253423858, 1e-15);
}

// Every mode must give Mean and Variance. Mode 1 adds the moments and Sum, mode 2 adds the Median,
// and mode 3 adds Q1 and MedianAbsDev. A field counts as computed when it no longer holds the
// sentinel.
TEST(CalcDescriptiveStats, ModesComputeOnlyTheirFields) {
  const double kUntouched = -12345;
  struct Case {
    StatsMode mode;
    bool moments, median, quartiles;
  };
  // StatsMode is built from the integer literals 0 to 3 in each Case.
  for (const Case c : {Case{0, false, false, false}, Case{1, true, false, false}, Case{2, true, true, false},
                       Case{3, true, true, true}}) {
    SData s = Series({1, 2, 4, 8, 16});
    // The chained assignment seeds all five watched fields with the sentinel before the call.
    s.M2 = s.Median = s.Q1 = s.MedianAbsDev = s.Sum = kUntouched;
    CalcDescriptiveStats(s, c.mode, 0.05L);
    // Worked values: the mean is 31 / 5 = 6.2. The deviations -5.2, -4.2, -2.2, 1.8 and 9.8 square
    // to a sum of 148.8, and 148.8 / 4 = 37.2.
    EXPECT_NEAR(static_cast<double>(s.Mean), 6.2, 1e-15) << int(c.mode);
    EXPECT_NEAR(static_cast<double>(s.Variance), 37.2, 1e-13) << int(c.mode);  // R: var(c(1,2,4,8,16))
    EXPECT_EQ(s.M2 != kUntouched, c.moments) << int(c.mode);
    EXPECT_EQ(s.Sum != kUntouched, c.moments) << int(c.mode);
    EXPECT_EQ(s.Median != kUntouched, c.median) << int(c.mode);
    EXPECT_EQ(s.Q1 != kUntouched, c.quartiles) << int(c.mode);
    EXPECT_EQ(s.MedianAbsDev != kUntouched, c.quartiles) << int(c.mode);
  }
}

// With one value the location statistics equal that value and MedianAbsDev is 0. Everything listed
// below, including Mode, must be NaN rather than 0 or an exception.
TEST(CalcDescriptiveStats, SingleValue) {
  SData s = Series({7.5});
  CalcDescriptiveStats(s, 3, 0.05L);
  EXPECT_EQ(s.Count, 1);
  EXPECT_EQ(s.Mean, 7.5);
  EXPECT_EQ(s.Median, 7.5);
  EXPECT_EQ(s.Q1, 7.5);
  EXPECT_EQ(s.Q3, 7.5);
  EXPECT_EQ(s.MedianAbsDev, 0);
  for (const char* name : {"Variance", "StdDev", "StdErr", "SumStdErr", "M2", "M3", "M4", "Skewness", "Kurtosis",
                           "LCL", "UCL", "Mode", "SkewnessG1", "KurtosisG2", "SkewnessStdErr", "KurtosisStdErr"})
    EXPECT_TRUE(std::isnan(Field(s, name))) << name;
}

TEST(CalcDescriptiveStats, AllValuesEqual) {
  for (double v : {0.1, 3.0, -2.7}) {
    // Mean and Mode must equal v exactly and Variance must be exactly 0. The higher moments and
    // shape statistics must be NaN, not 0.
    SData s = Series(a1d(5000, v));  // long enough that a plain sum / n would not give v back
    CalcDescriptiveStats(s, 3, 0.05L);
    EXPECT_EQ(s.Variance, 0) << v;
    EXPECT_EQ(s.Mean, static_cast<Extended>(v)) << v;
    EXPECT_EQ(s.Mode, static_cast<Extended>(v)) << v;
    for (const char* name : {"M2", "M3", "M4", "Skewness", "Kurtosis", "SkewnessG1", "KurtosisG2"})
      EXPECT_TRUE(std::isnan(Field(s, name))) << name << " " << v;
  }
}

// Each case names one field and whether it must be NaN. For example, G1 is defined at three values
// but G2 and its error need four. SkewnessStdErr is defined at two values while G1 is not. A tie
// between two modes gives NaN, and a NaN input spreads to Mean and Variance.
TEST(CalcDescriptiveStats, UndefinedStatisticsAreNaN) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    a1d values;
    const char* field;
    bool nan;
  };
  const std::vector<Case> cases = {
      {{-1, 1}, "CoefVariation", true},  // mean 0
      {{1, 2, 4}, "SkewnessG1", false},   {{1, 2, 4}, "KurtosisG2", true},
      {{1, 2, 4}, "KurtosisStdErr", true}, {{1, 2, 4, 7}, "KurtosisG2", false},
      {{1, 2}, "SkewnessStdErr", false},  {{1, 2}, "SkewnessG1", true},
      {{-1, 4}, "GeometricMean", true},   {{0, 3}, "HarmonicMean", true},
      {{1, 2, 2, 3, 3}, "Mode", true},
      {{1, kNaN, 1}, "Mean", true},       {{1, kNaN, 1}, "Variance", true},  // a missing value is not skipped
  };
  for (const auto& c : cases) {
    SData s = Series(c.values);
    CalcDescriptiveStats(s, 3, 0.05L);
    EXPECT_EQ(std::isnan(Field(s, c.field)), c.nan) << c.field << " of " << c.values.size() << " values";
  }
  // The quick mode 0 path must propagate a NaN input too.
  SData quick = Series({1, kNaN, 1});
  CalcDescriptiveStats(quick, 0, 0.05L);
  EXPECT_TRUE(std::isnan(quick.Variance));
}

// An empty series throws EMathError in every mode. A single value throws only in mode 0, since
// mode 3 accepts it in SingleValue.
TEST(CalcDescriptiveStats, ErrorsForMissingData) {
  for (StatsMode mode : {0, 1, 2, 3}) {
    SData empty;
    EXPECT_THROW(CalcDescriptiveStats(empty, mode, 0.05L), EMathError) << int(mode);
  }
  SData one = Series({4});
  EXPECT_THROW(CalcDescriptiveStats(one, 0, 0.05L), EMathError);
}

// Inside a FloatFaultScope, CheckFloatFaults must not throw after the call. Any fault raised by
// the moments of four equal values must therefore be cleared by the routine.
TEST(CalcDescriptiveStats, LeavesNoFloatFaultBehind) {
  FloatFaultScope scope;
  SData s = Series(a1d(4, 2.0));  // its moments fault and are caught
  CalcDescriptiveStats(s, 3, 0.05L);
  EXPECT_NO_THROW(CheckFloatFaults());
}

// Type 7 puts a quartile at 1 + p (n - 1) in the sorted values. For {9, 5}, Q1 sits at 1.25,
// giving 5 + 0.25 * 4 = 6. In the last case, n = 5 puts both quartiles on whole positions 2 and 4,
// so -1e20 does not disturb them.
TEST(Quartiles, InterpolateAtTheBoxPlotsPositions) {
  // R: quantile(x, c(.25, .75)) (type 7, series_stats.R): symmetric, inside the data for every length, and the
  // same Q1 and Q3 as the box plot's routine gives on the sorted values.
  struct Case {
    a1d values;
    double q1, q3, median;
  };
  const std::vector<Case> cases = {{{5}, 5, 5, 5},
                                   {{9, 5}, 6, 8, 7},
                                   {{10, 1, 4}, 2.5, 7, 4},
                                   {{4, 3, 2, 1}, 1.75, 3.25, 2.5},
                                   {{8, 7, 6, 5, 4, 3, 2, 1}, 2.75, 6.25, 4.5},
                                   {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 3.25, 7.75, 5.5},
                                   {{3, -1e20, 2, 1, 4}, 1, 3, 2}};  // whole positions are exact
  for (const auto& c : cases) {
    SData s = Series(c.values);
    CalcDescriptiveStats(s, 3, 0.05L);
    EXPECT_DOUBLE_EQ(static_cast<double>(s.Q1), c.q1) << c.values.size();
    EXPECT_DOUBLE_EQ(static_cast<double>(s.Q3), c.q3) << c.values.size();
    EXPECT_DOUBLE_EQ(static_cast<double>(s.Median), c.median) << c.values.size();
    // EXPECT_EQ here needs bit-equal results, so CalcDescriptiveStats must reach its quartiles by
    // the same arithmetic as InterpolateQuantile.
    a1d sorted = c.values;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(s.Q1, InterpolateQuantile(sorted, 0.25L)) << c.values.size();
    EXPECT_EQ(s.Q3, InterpolateQuantile(sorted, 0.75L)) << c.values.size();
  }
}

// Both formulas depend on n alone, so the values only need to exist. Worked at n = 4: sqrt(6 * 2 /
// (5 * 7)) = sqrt(12 / 35) = 0.5855, and sqrt(192 / 1575) = 0.3491.
TEST(CalcDescriptiveStats, ShapeErrorsAreTheExactOnesUnderNormality) {
  // R (series_stats.R): sqrt(6(n - 2) / ((n + 1)(n + 3))) and sqrt(24n(n - 2)(n - 3) / ((n + 1)^2 (n + 3)(n + 5))),
  // the standard deviations of the Skewness and Kurtosis shown; a simulation at n = 8 agrees (0.6045, 0.7070).
  struct Case {
    int n;
    double skewness, kurtosis;
  };
  for (const Case& c : {Case{4, 0.58554004376911994, 0.34914862437758781},
                        Case{8, 0.60302268915552726, 0.70518118046392675},
                        Case{100, 0.23774388965875851, 0.45474704972984253}}) {
    a1d values;
    // k * k % 7 is integer arithmetic, and the 0.5 * k term is added in double.
    for (int k = 0; k < c.n; ++k) values.push_back(k * k % 7 + 0.5 * k);
    SData s = Series(values);
    CalcDescriptiveStats(s, 2, 0.05L);
    EXPECT_NEAR(static_cast<double>(s.SkewnessStdErr), c.skewness, 1e-15 * c.skewness) << c.n;
    EXPECT_NEAR(static_cast<double>(s.KurtosisStdErr), c.kurtosis, 1e-15 * c.kurtosis) << c.n;
  }
}

// QuickSort takes inclusive bounds. For n > 3 the first and last elements lie outside the range
// and must stay where they are. The fixed seed keeps the data repeatable, and its 101 quarter-step
// values force many ties.
TEST(QuickSort, SortsTheRangeOnly) {
  std::mt19937_64 rng(42);
  std::uniform_int_distribution<int> pick(-50, 50);  // many ties
  for (std::size_t n : {2u, 3u, 17u, 1000u, 4099u}) {
    a1d a(n);
    for (double& x : a) x = pick(rng) / 4.0;
    a1d expected = a;
    const std::int32_t lo = n > 3 ? 1 : 0;
    // hi is inclusive, so std::sort gets the end iterator hi + 1.
    const std::int32_t hi = static_cast<std::int32_t>(n) - (n > 3 ? 2 : 1);
    std::sort(expected.begin() + lo, expected.begin() + hi + 1);
    QuickSort(a, lo, hi);
    EXPECT_EQ(a, expected) << n;
  }
}

// Covers long sorted, reverse-sorted and constant inputs. A range with lo equal to hi or lo above
// hi must change nothing, and hi equal to the size must throw std::out_of_range.
TEST(QuickSort, OrderedAndConstantInputsAndEmptyRanges) {
  a1d up(100000), down(100000), flat(100000, 1.5);
  for (int i = 0; i < 100000; ++i) {
    up[i] = i;
    down[i] = -i;
  }
  a1d sortedDown = down;
  std::sort(sortedDown.begin(), sortedDown.end());
  a1d sortedUp = up;
  QuickSort(up, 0, 99999);
  QuickSort(down, 0, 99999);
  QuickSort(flat, 0, 99999);
  EXPECT_EQ(up, sortedUp);
  EXPECT_EQ(down, sortedDown);
  EXPECT_EQ(flat, a1d(100000, 1.5));
  a1d small = {3, 2, 1};
  QuickSort(small, 1, 1);
  QuickSort(small, 2, 0);
  EXPECT_EQ(small, (a1d{3, 2, 1}));
  EXPECT_THROW(QuickSort(small, 0, 3), std::out_of_range);
}

// Wherever the NaNs end up, none may be lost or duplicated, and sorting must raise no float fault.
TEST(QuickSort, NaNEndsAndStaysInBounds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const a1d& input : {a1d{nan, 3, 1, nan, 2}, a1d{2, nan, nan, nan}, a1d(9, nan)}) {
    a1d a = input;
    FloatFaultScope scope;
    QuickSort(a, 0, static_cast<std::int32_t>(a.size()) - 1);
    EXPECT_NO_THROW(CheckFloatFaults());  // unordered comparisons raise nothing
    const auto nans = std::count_if(a.begin(), a.end(), [](double x) { return std::isnan(x); });
    EXPECT_EQ(nans, std::count_if(input.begin(), input.end(), [](double x) { return std::isnan(x); }));
  }
}

// A mode is found only when one value occurs strictly more often than every other, in any input
// order; in the last case 2 occurs four times against 9's three. On no mode, including an empty or
// single-value input, mode is overwritten with NaN, replacing the seeded 99.
TEST(FindMode, Runs) {
  struct Case {
    a1d values;
    bool found;
    double mode;
  };
  const std::vector<Case> cases = {
      {{1, 2, 2, 3, 3}, false, 0},  {{1, 2, 2, 3, 3, 3}, true, 3}, {{3, 3, 1, 2, 2, 2, 1}, true, 2},
      {{4, 1, 2}, false, 0},         {{6}, false, 0},               {{}, false, 0},
      {{5, 5, 1, 1, 9, 9, 9, 2, 2, 2, 2}, true, 2}};
  for (const auto& c : cases) {
    Extended mode = 99;
    EXPECT_EQ(FindMode(c.values, mode), c.found) << c.values.size();
    if (c.found)
      EXPECT_EQ(mode, c.mode);
    else
      EXPECT_TRUE(std::isnan(mode));
  }
}

TEST(Means, GeometricAndHarmonic) {
  // R: exp(mean(log(x))), 1 / mean(1 / x)
  EXPECT_NEAR(static_cast<double>(GeometricMean({1, 4, 16})), 4, 1e-15);
  EXPECT_NEAR(static_cast<double>(HarmonicMean({1, 4, 16})), 2.2857142857142856, 1e-15);
  EXPECT_NEAR(static_cast<double>(GeometricMean({0.5, 2, 7.25})), 1.9354383203138983, 1e-15);
  EXPECT_NEAR(static_cast<double>(HarmonicMean({0.5, 2, 7.25})), 1.1372549019607843, 1e-15);
  // A negative, a zero or no value at all gives no geometric mean.
  for (const a1d& bad : {a1d{-1, 4}, a1d{0, 0}, a1d{}}) EXPECT_TRUE(std::isnan(GeometricMean(bad)));
  // Not every value positive: no harmonic mean, as no geometric one ({-1, 3, 6} would give -6, {-1, 2} -4,
  // both outside the data's range).
  for (const a1d& bad : {a1d{0, 0}, a1d{2, 0}, a1d{-2, 2}, a1d{}, a1d{-1, 3, 6}, a1d{-1, 2}, a1d{-3, -5}})
    EXPECT_TRUE(std::isnan(HarmonicMean(bad)));
}

// The sum of nothing is 0, but the mean of nothing is NaN.
TEST(SumOfAndArithmeticMean, AccumulateInExtendedAndMeanOfNothingIsNaN) {
  EXPECT_EQ(SumOf({1.5, 2.5, -1}), 3);
  EXPECT_EQ(SumOf({}), 0);
  EXPECT_EQ(ArithmeticMean({1, 2, 6}), 3);
  // 1e16 + 1 + 1 keeps its ones in Extended, which a double sum loses.
  EXPECT_EQ(SumOf({1e16, 1, 1}) - 1e16L, 2);
  EXPECT_TRUE(std::isnan(ArithmeticMean({})));
}

TEST(Median, OddEvenAndEmpty) {
  EXPECT_EQ(Median({3, 1, 2}), 2);
  EXPECT_EQ(Median({4, 1, 3, 2}), 2.5);
  // An empty input throws here, unlike ArithmeticMean, which returns NaN.
  EXPECT_THROW(Median({}), EMathError);
}

// digit is the power of ten to round to: 123 at digit 1 gives 130 and 120, and 7 at digit 3 gives
// 1000 and 0. Ceiling goes toward plus infinity, so -2.5 ceils to -2. Doubles near 1e20 are 16384
// apart, so 1e20 + 65536 is already whole and must come back unchanged, as must 4.2e12 at digit
// -3.
TEST(RoundToDigit, Table) {
  struct Case {
    int digit;
    double x, ceil, floor;
  };
  const std::vector<Case> cases = {
      {1, 123, 130, 120},          {-1, 0.37, 0.4, 0.3},       {-1, 0.3, 0.3, 0.3},
      {-2, 1.005, 1.01, 1.0},      {0, -2.5, -2, -3},          {2, -1234, -1200, -1300},
      {0, 1e20 + 65536, 1e20 + 65536, 1e20 + 65536},  // no 32-bit overflow
      {-3, 4.2e12, 4.2e12, 4.2e12}, {3, 7, 1000, 0},           {0, 0, 0, 0}};
  for (const auto& c : cases) {
    // The digit is narrowed to std::int8_t, the type both routines take; EXPECT_DOUBLE_EQ allows a
    // few ulps.
    EXPECT_DOUBLE_EQ(static_cast<double>(CeilToDigit(static_cast<std::int8_t>(c.digit), c.x)), c.ceil)
        << c.digit << " " << c.x;
    EXPECT_DOUBLE_EQ(static_cast<double>(FloorToDigit(static_cast<std::int8_t>(c.digit), c.x)), c.floor)
        << c.digit << " " << c.x;
  }
}

}  // namespace
}  // namespace numbra

// The Shapiro-Wilk W test against R's shapiro.test (tests/reference/shapiro_wilk.R).
//
// The coefficients come from the 7-digit normal quantile AS 241 (PPND7) where R uses a full-precision quantile, so
// W agrees with R to 1e-7 and the p-value to 1e-5 of its value (seen: 4e-8 and 4e-6 at worst).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "numeric/float_faults.h"
#include "numeric/normal.h"
#include "numeric/shapiro_wilk.h"
#include "numeric_test_support.h"

namespace numbra {
namespace {

double Frac(double v) { return v - std::floor(v); }

// The deterministic samples of the reference script.
a1d Normalish(int n) {
  const double primes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
  a1d x(static_cast<std::size_t>(n), 0.0);
  for (double p : primes) {
    const double a = std::sqrt(p);
    for (int i = 1; i <= n; ++i) x[i - 1] += Frac(i * a);
  }
  for (double& v : x) v -= 6;
  return x;
}
a1d Skewed(int n) {
  a1d x = Normalish(n);
  for (double& v : x) v = std::exp(v);
  return x;
}
// exp(k x) of the normal-looking sample: skewed beyond any p that AS 66 resolves when k = 4 and n = 4000.
a1d VerySkewed(int n, double k) {
  a1d x = Normalish(n);
  for (double& v : x) v = std::exp(k * v);
  return x;
}
a1d Uniform(int n) {
  a1d x;
  for (int i = 1; i <= n; ++i) x.push_back(Frac(i * 0.6180339887498949));
  return x;
}

// Sorted values from index 1, as swilk takes them.
a1d OneBased(a1d values) {
  std::sort(values.begin(), values.end());
  values.insert(values.begin(), 0.0);
  return values;
}

struct Result {
  std::int32_t fault;
  double w, pw;
};

Result RunSwilk(const a1d& values, std::int32_t n1 = -1) {
  const a1d x = OneBased(values);
  const std::int32_t n = static_cast<std::int32_t>(values.size());
  bool init = false;
  a1d a;
  Result r{};
  r.w = 0;
  r.fault = swilk(init, n, n1 < 0 ? n : n1, n / 2, x, a, r.w, r.pw);
  return r;
}

struct Case {
  const char* name;
  a1d values;
  double w, pw;
};

TEST(ShapiroWilk, MatchesR) {
  const Case cases[] = {
      {"n3_even", {1, 2, 3}, 1, 0.99999999999999334},
      {"n3", {1, 2, 4}, 0.96428571428571419, 0.6368868450289632},
      {"n3_skew", {0, 0.01, 1}, 0.75749924250075762, 0.01662256202891893},
      {"n4", {2.1, 3.5, 3.9, 8.2}, 0.87253278570454718, 0.30772365719184869},
      {"n5", {1, 1.5, 2, 2.2, 9}, 0.6872698468229228, 0.0070145156198689624},
      {"n6", {4.2, 4.4, 5.1, 5.3, 5.9, 7.0}, 0.94441961944742792, 0.69497151420382319},
      {"n7", {10, 11, 11, 12, 14, 17, 25}, 0.80203790540766129, 0.042908094337444323},
      {"n8", {-3, -1.2, -0.5, 0, 0.4, 1.1, 1.9, 3.3}, 0.99620011535436215, 0.99980766531419241},
      {"n9", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.972288425940804, 0.9135609536701057},
      {"n10", {0.2, 0.9, 1.4, 1.5, 1.9, 2.2, 2.3, 2.8, 3.9, 6.5}, 0.88426775343793496, 0.14602083327392976},
      {"n10_spike", {0, 0, 0, 0, 0, 0, 0, 0, 0.001, 1}, 0.36622117493057638, 1.0170945127909509e-07},
      {"n11", {5.1, 4.9, 5.6, 5.8, 6.0, 6.2, 5.5, 5.3, 7.9, 4.4, 5.0}, 0.88327257073661003, 0.11446844454783778},
      {"normalish12", Normalish(12), 0.91161731925449663, 0.22376876887911915},
      {"skewed12", Skewed(12), 0.61432791477284587, 0.00014160502858496604},
      {"uniform12", Uniform(12), 0.96802391837616797, 0.8890389753393606},
      {"normalish20", Normalish(20), 0.9725783790020569, 0.80812763835308798},
      {"skewed20", Skewed(20), 0.60341264419876817, 3.1950094932491839e-06},
      {"uniform20", Uniform(20), 0.96044976415783923, 0.5528734921952082},
      {"normalish50", Normalish(50), 0.98765356281452266, 0.87683929026801422},
      {"skewed50", Skewed(50), 0.75079789149995169, 7.6461287295340888e-08},
      {"uniform50", Uniform(50), 0.95264280943833579, 0.04384839495108088},
      {"normalish100", Normalish(100), 0.99447699590411798, 0.95924550243241624},
      {"skewed100", Skewed(100), 0.53385877132503889, 2.79942713830796e-16},
      {"uniform100", Uniform(100), 0.95395569927377077, 0.0015259283594978197},
      {"normalish1000", Normalish(1000), 0.99795535805303459, 0.26444332760600209},
      {"skewed1000", Skewed(1000), 0.65468066419744564, 7.5534313872006231e-41},
      {"uniform1000", Uniform(1000), 0.95476878489209038, 5.2896583179213152e-17},
      {"normalish5000", Normalish(5000), 0.99954313977474163, 0.28776649953578864},
      {"skewed5000", Skewed(5000), 0.65449516662155971, 2.3181316725584598e-72},
      {"uniform5000", Uniform(5000), 0.95489891716938724, 9.3634584236173364e-37},
      // p below 1e-77, where the normal tail AS 66 is cut to 0 (the p was 0).
      {"veryskewed4000", VerySkewed(4000, 4), 0.079417268253006101, 4.6231465928208539e-88},
  };
  for (const Case& c : cases) {
    const Result r = RunSwilk(c.values);
    EXPECT_EQ(r.fault, kSwilkOk) << c.name;
    EXPECT_NEAR(r.w, c.w, 1e-7) << c.name;
    ExpectRelative(r.pw, c.pw, 1e-5, c.name);
  }
}

TEST(ShapiroWilk, FaultCodes) {
  const a1d five = {1, 2, 3, 4, 5};
  const a1d thirty = Normalish(30);
  struct Row {
    const char* name;
    a1d values;
    std::int32_t n, n1, n2, fault;
  };
  const Row rows[] = {
      {"two values", {1, 2}, 2, 2, 1, kSwilkTooFew},
      {"all equal", {4, 4, 4, 4}, 4, 4, 2, kSwilkZeroRange},
      {"too few coefficients", five, 5, 5, 1, kSwilkFewCoeffs},
      {"N1 below 3", thirty, 30, 2, 15, kSwilkTooFew},
      {"N1 above N", five, 5, 6, 2, kSwilkBadCensor},
      {"censored small sample", five, 5, 4, 2, kSwilkBadCensor},
      {"over 80 % censored", thirty, 30, 5, 15, kSwilkTooCensored},
  };
  for (const Row& row : rows) {
    a1d x = OneBased(row.values);
    x.resize(std::max<std::size_t>(x.size(), static_cast<std::size_t>(row.n1) + 1), x.back());
    bool init = false;
    a1d a;
    double w = 0, pw = 0;
    EXPECT_EQ(swilk(init, row.n, row.n1, row.n2, x, a, w, pw), row.fault) << row.name;
  }
}

TEST(ShapiroWilk, OverFiveThousandStillComputes) {
  const Result r = RunSwilk(Uniform(5001));
  EXPECT_EQ(r.fault, kSwilkTooLarge);
  EXPECT_NEAR(r.w, 0.95489891716938724, 1e-4);  // next to the 5000-value sample of R
  EXPECT_LT(r.pw, 1e-30);
}

TEST(ShapiroWilk, OutOfOrderRaises) {
  const a1d x = {0, 1, 2, 1.5, 3, 4};
  bool init = false;
  a1d a;
  double w = 0, pw = 0;
  try {
    swilk(init, 5, 5, 2, x, a, w, pw);
    ADD_FAILURE() << "unsorted values accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "swilk : x[3]s out of order");
  }
}

TEST(ShapiroWilk, NaNValuesAreFaultsNotFloatingFaults) {
  // Compared without raising the invalid flag: a NaN at either end leaves no range, one inside breaks the order.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  FloatFaultScope scope;
  bool init = false;
  a1d a;
  double w = 0, pw = 0;
  EXPECT_EQ(swilk(init, 5, 5, 2, a1d{0, 1, 2, 3, 4, nan}, a, w, pw), kSwilkZeroRange);
  EXPECT_EQ(swilk(init, 5, 5, 2, a1d{0, nan, 2, 3, 4, 5}, a, w, pw), kSwilkZeroRange);
  try {
    swilk(init, 5, 5, 2, a1d{0, 1, 2, nan, 4, 5}, a, w, pw);
    ADD_FAILURE() << "a NaN inside the sample accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "swilk : x[3]s out of order");
  }
  w = nan;  // asks for W like any value that is not negative
  EXPECT_EQ(swilk(init, 5, 5, 2, a1d{0, 1, 2, 3, 4, 6}, a, w, pw), kSwilkOk);
  EXPECT_GT(w, 0.8);
  EXPECT_NO_THROW(CheckFloatFaults());
}

TEST(ShapiroWilk, ShortArraysRaiseInsteadOfReadingPastTheEnd) {
  bool init = false;
  a1d a;
  double w = 0, pw = 0;
  EXPECT_THROW(swilk(init, 5, 5, 2, a1d{0, 1, 2, 3}, a, w, pw), std::invalid_argument);
  init = true;  // claims coefficients that the empty array does not hold
  a.clear();
  EXPECT_THROW(swilk(init, 5, 5, 2, a1d{0, 1, 2, 3, 4, 5}, a, w, pw), std::invalid_argument);
}

TEST(ShapiroWilk, CoefficientsAreReusedAndGivenWOnlyNeedsItsPValue) {
  const a1d x = OneBased(Skewed(40));
  bool init = false;
  a1d a;
  double w = 0, pw = 0;
  ASSERT_EQ(swilk(init, 40, 40, 20, x, a, w, pw), kSwilkOk);
  EXPECT_TRUE(init);
  ASSERT_EQ(a.size(), 21u);
  const a1d coefficients = a;
  // A second sample of the same size with the coefficients kept.
  const a1d y = OneBased(Normalish(40));
  double w2 = 0, pw2 = 0;
  ASSERT_EQ(swilk(init, 40, 40, 20, y, a, w2, pw2), kSwilkOk);
  EXPECT_EQ(a, coefficients);
  bool fresh = false;
  a1d b;
  double w3 = 0, pw3 = 0;
  ASSERT_EQ(swilk(fresh, 40, 40, 20, y, b, w3, pw3), kSwilkOk);
  EXPECT_EQ(w2, w3);
  EXPECT_EQ(pw2, pw3);
  // A negative W on entry asks for the p-value of the W value -W alone.
  double given = -w, pGiven = 0;
  ASSERT_EQ(swilk(init, 40, 40, 20, a1d{}, a, given, pGiven), kSwilkOk);
  EXPECT_NEAR(given, w, 1e-15);
  ExpectRelative(pGiven, pw, 1e-12, "p of the given W");
}

TEST(ShapiroWilk, PerfectFitGivesOneWithoutAFloatingFault) {
  // Values equal to the coefficients themselves correlate perfectly with them.
  for (std::int32_t n : {4, 7, 12, 30}) {
    bool init = false;
    a1d a;
    double w = 0, pw = 0;
    a1d x(static_cast<std::size_t>(n) + 1, 0.0);
    swilk(init, n, n, n / 2, OneBased(Uniform(n)), a, w, pw);  // fills the coefficients
    for (std::int32_t i = 1; i <= n / 2; ++i) {
      x[i] = -a[i];
      x[n + 1 - i] = a[i];
    }
    FloatFaultScope scope;
    w = 0;
    ASSERT_EQ(swilk(init, n, n, n / 2, x, a, w, pw), kSwilkOk) << n;
    EXPECT_NO_THROW(CheckFloatFaults()) << n;
    EXPECT_NEAR(w, 1.0, 1e-12) << n;
    EXPECT_GT(pw, 0.5) << n;
  }
}

TEST(ShapiroWilk, CensoredSampleUsesTheUncensoredValues) {
  // The 30 smallest of 40 values; the censoring adjustment lowers the p-value's normal deviate.
  const a1d x = OneBased(Normalish(40));
  bool init = false;
  a1d a;
  double w = 0, pw = 0;
  ASSERT_EQ(swilk(init, 40, 30, 20, x, a, w, pw), kSwilkOk);
  EXPECT_GT(w, 0.9);
  EXPECT_LE(w, 1.0);
  EXPECT_GT(pw, 0.0);
  EXPECT_LT(pw, 1.0);
}

TEST(ShapiroWilk, CensoredSamplesMatchSciPy) {
  // The N1 smallest of N values against the single-precision AS R94 that SciPy carries
  // (tests/reference/shapiro_wilk_censored.py). That routine works in single precision, so W is held to 1e-6 and
  // the p-value to 5e-5 of its value (seen: 2e-8 and 1e-5); a fault in the censoring adjustment moves the p-value
  // by far more.
  struct Row {
    std::int32_t n, n1;
    bool skewed;
    double w, pw;
  };
  const Row rows[] = {
      {40, 30, false, 0.9653292894363403, 0.43272215127944946},
      {40, 30, true, 0.851714551448822, 0.000786172691732645},
      {100, 25, false, 0.9729433059692383, 0.8469758629798889},
      {60, 45, true, 0.8397868871688843, 3.2921241654548794e-05},
  };
  for (const Row& row : rows) {
    const Result r = RunSwilk(row.skewed ? Skewed(row.n) : Normalish(row.n), row.n1);
    EXPECT_EQ(r.fault, kSwilkOk) << row.n << " " << row.n1;
    EXPECT_NEAR(r.w, row.w, 1e-6) << row.n << " " << row.n1;
    ExpectRelative(r.pw, row.pw, 5e-5, std::to_string(row.n) + " " + std::to_string(row.n1));
  }
}

TEST(NormalQuantileAS241, MatchesQnormToSevenDigits) {
  // Expected values: qnorm in tests/reference/shapiro_wilk.R.
  const double rows[][2] = {
      {1e-300, -37.047096299361201},   {9.9999999999999995e-21, -9.2623400897984052},
      {1e-10, -6.3613409024040557},    {1.0000000000000001e-05, -4.2648907939228256},
      {0.001, -3.0902323061678132},    {0.02, -2.0537489106318225},
      {0.074899999999999994, -1.4402382675279632}, {0.074999999999999997, -1.4395314709384557},
      {0.29999999999999999, -0.52440051270804067}, {0.5, 0},
      {0.69999999999999996, 0.52440051270804067},  {0.92500000000000004, 1.4395314709384559},
      {0.97499999999999998, 1.9599639845400536},   {0.99999899999999997, 4.7534243088170891},
  };
  for (const auto& row : rows) EXPECT_NEAR(NormalQuantileAS241(row[0]), row[1], 2e-7 * std::fabs(row[1]) + 1e-12) << row[0];
  EXPECT_EQ(NormalQuantileAS241(0.0), 0.0);
  EXPECT_EQ(NormalQuantileAS241(1.0), 0.0);
}

}  // namespace
}  // namespace numbra

// The studentized range by integration of its double integral, against R's integrate on the same integral and
// the closed form for two means (tests/reference/studentized_range.R), over 2 to 100 means and 1 to infinite
// degrees of freedom, from the body of the distribution to tails of 1e-19. R's ptukey is off by up to 1e-3
// relative at 2 df and in the far tail on several of these rows (the reference prints it beside each), so the
// rows are the integral itself. The routine promises 1e-9 relative; the cases hold it to that.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/studentized_range.h"
#include "numeric_test_support.h"

namespace numbra {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct TCase {
  double a, df, r, want;
};

std::string Name(const TCase& c) {
  return "(" + std::to_string(c.a) + ", " + std::to_string(c.df) + ", " + std::to_string(c.r) + ")";
}

TEST(StudentizedRangeIntegral, UpperTailMatchesTheDirectIntegration) {
  // q, df, r, P(Q > q)
  const std::vector<TCase> cases = {
      {0.5, 1, 2, 0.78365310406121458},     {3, 10, 2, 0.05989032442555936},
      {10, 1, 2, 0.089438521950315514},     {40, 5, 2, 1.0346178755700637e-06},
      {5, 100, 2, 0.00061827372521410906},  {12, 30, 2, 1.8101656264978897e-09},
      {3, kInf, 2, 0.033894853524689295},   {1, 1, 3, 0.80316141840368993},
      {3.5, 2, 3, 0.22947152069398294},     {4, 120, 3, 0.015045337861303472},
      {6, 1000, 3, 7.1603134864567836e-05}, {2, kInf, 3, 0.33349932504015001},
      {3, 10, 5, 0.28298654797562806},      {8, 3, 5, 0.04204294640617337},
      {20, 1, 5, 0.092491629098726505},     {30, 30, 4, 7.6894886599086568e-19},
      {3, 1, 10, 0.67855274126883869},      {7, 5, 10, 0.049851061288995295},
      {4.5, 20, 10, 0.10129791395371544},   {9, 60, 10, 1.306448490553964e-06},
      {5, kInf, 10, 0.014857437887783704},  {12, 10, 6, 7.4662700869439699e-05},
      {5, 60, 20, 0.07853608560868508},     {12, 2, 20, 0.094968783439570228},
      {20, 3, 50, 0.015882582349038509},    {6, 500, 50, 0.022150784757177567},
      {3, 20, 100, 0.9977918054912297},     {8, 1, 100, 0.46808974086218758},
      {15, 10, 100, 0.00047746078922861066}, {6.5, kInf, 100, 0.015211262782642086},
  };
  for (const TCase& c : cases) {
    const double got = static_cast<double>(StudentizedRangeUpper(c.a, TDf(c.df), c.r));
    ExpectRelative(got, c.want, 1e-9, Name(c));
    // The entry point of the distribution routines gives the same tail, and its complement the lower one.
    EXPECT_EQ(StudentizedRangeP(c.a, TDf(c.df), c.r), StudentizedRangeUpper(c.a, TDf(c.df), c.r)) << Name(c);
    std::int32_t fault = 1;
    EXPECT_NEAR(static_cast<double>(PrTRng(c.a, TDf(c.df), c.r, fault)), 1 - c.want, 1e-12) << Name(c);
    EXPECT_EQ(fault, 0);
  }
}

TEST(StudentizedRangeIntegral, EdgesOfTheDomain) {
  EXPECT_EQ(StudentizedRangeUpper(0, TDf(10), 3), 1.0L);
  EXPECT_EQ(StudentizedRangeUpper(-2, TDf(10), 3), 1.0L);
  EXPECT_EQ(NormalRangeUpper(0, 5), 1.0L);
  // Far beyond the double range the tail is 0, without a floating fault.
  EXPECT_EQ(StudentizedRangeP(1e4, TDf(kInf), 3), 0.0L);
  EXPECT_GE(StudentizedRangeP(1e4, TDf(30), 3), 0.0L);
  // Degrees of freedom on both sides of the former cut-offs give a smooth tail: the step across 120 (or 25000)
  // is the step just before it, within 2 %.
  for (double df : {120.0, 25000.0}) {
    const auto p = [](double d) { return static_cast<double>(StudentizedRangeUpper(4, TDf(d), 5)); };
    const double across = p(df - 0.5) - p(df + 0.5), before = p(df - 1.5) - p(df - 0.5);
    EXPECT_GT(across, 0) << df;
    EXPECT_NEAR(across / before, 1, 0.02) << df;
  }
}

TEST(StudentizedRangeIntegral, CriticalValueIsTheRootOfTheTail) {
  // alpha, df, r, q with P(Q > q) = alpha (R's uniroot on the integral).
  const std::vector<TCase> cases = {
      {0.05, 10, 3, 3.8767767500131836},   {0.01, 20, 5, 5.2932525192392292},
      {0.05, 60, 10, 4.6463239632663402},  {0.001, 30, 4, 6.0329518757110661},
      {0.05, 1000, 20, 5.0253470110822951}, {0.1, 5, 50, 8.118174065917227},
      {0.05, 1, 2, 17.969287064187526},     {0.01, kInf, 100, 6.6355419074414854},
  };
  for (const TCase& c : cases)
    EXPECT_NEAR(static_cast<double>(StudentizedRangeCritical(c.a, TDf(c.df), c.r)), c.want, 1e-9 * c.want) << Name(c);
}

TEST(StudentizedRangeIntegral, MeanCriticalLevelIsWhereTheMeanCriticalValueIsQ) {
  // q, df, r, k: at the level found, the critical values of k and of r means average to q. The p of these rows
  // against R: tests/procedures/test_constant_tables.cpp.
  struct TLevelCase {
    double q, df, r, k;
  };
  const TLevelCase cases[] = {{1.88, 27, 2, 3}, {3.47, 20, 2, 4}, {5.03, 20, 3, 4}, {12, 10, 2, 6},
                              {4, kInf, 3, 10}, {30, 5, 2, 3},   {0.3, 2, 2, 5}};
  for (const TLevelCase& c : cases) {
    const std::string name = std::to_string(c.q) + ", " + std::to_string(c.df) + ", " + std::to_string(c.r) +
                             ", " + std::to_string(c.k);
    const Extended p = StudentizedRangeMeanCriticalLevel(c.q, TDf(c.df), c.r, c.k);
    // Between the tails of r and of k means at q.
    EXPECT_GE(p, StudentizedRangeUpper(c.q, TDf(c.df), c.r)) << name;
    EXPECT_LE(p, StudentizedRangeUpper(c.q, TDf(c.df), c.k)) << name;
    const Extended mean = (StudentizedRangeCritical(p, TDf(c.df), c.k) + StudentizedRangeCritical(p, TDf(c.df), c.r)) / 2;
    EXPECT_NEAR(static_cast<double>(mean), c.q, 1e-9 * c.q) << name;
  }
  // All k means: the range's own tail; q <= 0: 1.
  EXPECT_EQ(StudentizedRangeMeanCriticalLevel(4.2, TDf(15), 5, 5), StudentizedRangeUpper(4.2, TDf(15), 5));
  EXPECT_EQ(StudentizedRangeMeanCriticalLevel(0, TDf(15), 2, 5), 1.0L);
}

}  // namespace
}  // namespace numbra

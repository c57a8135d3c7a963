// Distribution functions against R (tests/reference/distributions.R). Each table states the accuracy its
// algorithm promises: the beta and gamma routines converge to double resolution (relative 1e-13 or better in the
// body), the normal quantile of Odeh and Evans is good to 1.5e-8 and the studentized-range integration to 2e-4.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "numeric/chi_square.h"
#include "numeric/distributions.h"
#include "numeric/f_distribution.h"
#include "numeric/float_faults.h"
#include "numeric/normal.h"
#include "numeric/t_distribution.h"
#include "numeric_test_support.h"

namespace numbra {
namespace {

using test::ExpectAbsolute;

struct Case1 {
  double x, want;
};
struct Case2 {
  double a, b, want;
};
struct Case3 {
  double a, b, c, want;
};

// The 13 points run from -8 to 9 and are held to relative 1e-15, so the tail of 6.2e-16 at -8 must
// keep its leading digits instead of losing them to the rounding of 1 minus a probability near 1;
// at 9 the expected value is exactly 1 in double.
TEST(NormalDistribution, LowerTailThroughIncompleteGamma) {
  // Q(1/2, x^2/2)/2 beyond |x|, computed directly: relative accuracy on both sides.
  const std::vector<Case1> cases = {
      {-8, 6.2209605742717849e-16},  {-5, 2.8665157187919391e-07}, {-3, 0.0013498980316300946},
      {-1.96, 0.024997895148220428}, {-0.5, 0.30853753872598694},  {0, 0.5},
      {0.3, 0.61791142218895267},    {1, 0.84134474606854293},     {1.96, 0.97500210485177963},
      {2.5, 0.99379033467422384},    {4, 0.99996832875816688},     {6, 0.9999999990134123},
      {9, 1},
  };
  // The label carries x so that a failing row names itself; std::to_string prints six decimals, so
  // -1.96 shows as -1.960000.
  for (const auto& c : cases)
    ExpectRelative(static_cast<double>(NormalProbability(c.x, TTail::Lower)), c.want, 1e-15, "NormalProbability(Lower, " + std::to_string(c.x) + ")");
  // At 0 both tails must be exactly one half, compared with EXPECT_EQ instead of a tolerance, so
  // any rounding at the symmetric midpoint shows.
  EXPECT_EQ(NormalProbability(0, TTail::Lower), 0.5L);
  EXPECT_EQ(NormalProbability(0, TTail::Upper), 0.5L);
}

// Two routines with two different tolerances: the two-sided tail to relative 1e-14, and the Odeh
// and Evans quantile to absolute 1.5e-8, the accuracy the file's opening comment gives for it.
TEST(NormalDistribution, TwoSidedTailAndQuantileApproximation) {
  const std::vector<Case1> twoTail = {
      {0, 1}, {0.5, 0.61707507745197387}, {1, 0.31731050786291409}, {1.96, 0.049995790296440856},
      {-1.96, 0.049995790296440856}, {3, 0.0026997960632601892}, {5, 5.7330314375838782e-07},
  };
  // The two-sided tail is even in x: 1.96 and -1.96 carry the same expected value, so a routine
  // that used x without its magnitude would fail the negative row.
  for (const auto& c : twoTail)
    ExpectRelative(static_cast<double>(NormalTwoSidedTail(c.x)), c.want, 1e-14, "NormalTwoSidedTail(" + std::to_string(c.x) + ")");
  EXPECT_EQ(NormalTwoSidedTail(1e300), 0.0L);  // far beyond the extended range: 0 without an overflow fault

  // The probabilities span 1e-10 to 0.999999. The check is absolute, because the expected quantile
  // at 0.5 is 0 and a relative bound there would allow nothing.
  const std::vector<Case1> quantile = {
      {1e-10, -6.3613409024040557}, {1e-05, -4.2648907939228256}, {0.001, -3.0902323061678132},
      {0.025, -1.9599639845400538}, {0.2, -0.84162123357291418},  {0.5, 0},
      {0.7, 0.52440051270804067},   {0.975, 1.9599639845400536},  {0.999999, 4.7534243088170891},
  };
  // With a tolerance of 1.5e-8, the rows at 0.025 and 0.975 accept both ±1.95996398454005,
  // although the two expected values differ in their last digits.
  for (const auto& c : quantile) ExpectAbsolute(static_cast<double>(NormalQuantileOdehEvans(c.x)), c.want, 1.5e-8, "NormalQuantileOdehEvans(" + std::to_string(c.x) + ")");
  // Exactly 0 at the median, with no tolerance.
  EXPECT_EQ(NormalQuantileOdehEvans(0.5), 0.0L);
  // The approximation must be exactly antisymmetric: p = 0.2 and p = 0.8 give opposite values bit
  // for bit, not merely within 1.5e-8.
  EXPECT_EQ(NormalQuantileOdehEvans(0.2), -NormalQuantileOdehEvans(0.8));
}

// Hastings' approximations of probit (Abramowitz and Stegun 26.2.23 and 26.2.17) within their published errors.
TEST(NormalDistribution, HastingsApproximations) {
  // The three probabilities lie in both tails and at the centre. They are checked to 4.5e-4
  // absolute, the error bound published for this rational approximation.
  const std::vector<Case1> quantile = {{0.01, -2.3263478740408408}, {0.3, -0.52440051270804067}, {0.975, 1.9599639845400536}};
  for (const auto& c : quantile)
    ExpectAbsolute(static_cast<double>(NormalQuantileAS26_2_23(c.x)), c.want, 4.5e-4, "NormalQuantileAS26_2_23(" + std::to_string(c.x) + ")");
  // The approximation gives exactly 0 at p = 0.5.
  EXPECT_EQ(NormalQuantileAS26_2_23(0.5), 0.0L);
  // The argument 1.959964 lies just below the 0.975 quantile, so the expected value exceeds 0.975
  // by about 9e-10.
  const std::vector<Case1> cdf = {{-2, 0.022750131948179212}, {0.5, 0.69146246127401301}, {1.959964, 0.97500000090355754}};
  // The published error, 7.5e-8 absolute, is 3.3e-6 of the smallest probability here.
  for (const auto& c : cdf)
    ExpectRelative(static_cast<double>(NormalCdfAS26_2_17(c.x)), c.want, 3.4e-6, "NormalCdfAS26_2_17(" + std::to_string(c.x) + ")");
  // Exactly one half at 0, compared without tolerance.
  EXPECT_EQ(NormalCdfAS26_2_17(0), 0.5L);
}

// The t routines take their degrees of freedom wrapped in TDf. The tables include fractional
// values (2.5, 3.5), so the routines do not round degrees of freedom to integers.
TEST(StudentT, CdfAndQuantile) {
  const std::vector<Case2> cdf = {
      {-40, 3, 1.719034039457927e-05},      {-3, 1, 0.10241638234956672},   {-1.5, 3.5, 0.10890909350767256},
      {-0.2, 10, 0.42274459569017275},      {0.7, 25, 0.75480473160693506}, {2, 10, 0.96330598261462974},
      {2, 200, 0.97657340690646444},        {5, 4, 0.99625478305936266},    {12, 30, 0.999999999999721},
  };
  // The lower tail runs from 1.7e-5 at t = -40 with 3 df up to 1 - 2.8e-13 at t = 12 with 30 df,
  // all within relative 1e-13.
  for (const auto& c : cdf) ExpectRelative(static_cast<double>(TProbability(c.a, TDf(c.b), TTail::Lower)), c.want, 1e-13, "TProbability(Lower, " + std::to_string(c.a) + ", " + std::to_string(c.b) + ")");

  // The last row, p = 1e-12 with 1 df, expects a quantile of about -3.18e11. A quantile that large
  // must still match to relative 1e-12.
  const std::vector<Case2> quantile = {
      {1e-06, 5, -24.771029720515955},  {0.01, 1, -31.820515953773956},  {0.1, 2.5, -1.7302509288071759},
      {0.3, 12, -0.53861766820191626},  {0.6, 40, 0.25503868634581406},  {0.9, 7, 1.4149239276505086},
      {0.975, 10, 2.2281388519862739},  {0.995, 3, 5.8409093097333544},  {0.9999, 60, 3.9620893647059741},
      {1e-12, 1, -318309886183.79071},
  };
  // Each label names both the probability and the degrees of freedom, since one probability can
  // appear with several df across the rows.
  for (const auto& c : quantile)
    ExpectRelative(static_cast<double>(TQuantile(c.a, TDf(c.b))), c.want, 1e-12, "TQuantile(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")");

  // From the upper tail: a tail far below 1 keeps its digits (TQuantile(1 - 1e-18) cannot hold 1 - 1e-18).
  const std::vector<Case2> upper = {
      {1e-300, 9, 5.1494410746007835e+33}, {1e-18, 9, 238.99876576592359},   {1e-06, 2.5, 220.17342917823751},
      {0.025, 10, 2.2281388519862744},     {0.3, 1, 0.72654252800536101},    {0.5, 4, 0},
      {0.8, 12, -0.87260929158813794},     {1e-300, 1, 3.183098861837907e+299},
  };
  // The rows at 1e-300 expect quantiles up to 3.2e299 with 1 df. These can only be reached from
  // the upper tail, because 1 - 1e-300 is 1 in any floating type.
  for (const auto& c : upper)
    ExpectRelative(static_cast<double>(TUpperQuantile(c.a, TDf(c.b))), c.want, 1e-12,
               "TUpperQuantile(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")");

  // The two-sided p-value of |t| and the exact midpoints.
  ExpectRelative(static_cast<double>(TTwoTailP(2, TDf(10))), 0.073388034770740393, 1e-12, "TTwoTailP(2, 10)");
  // For each df, including a fractional 2.5 and a very large 1e6, the midpoint must be exact: a
  // lower tail of 0.5 at t = 0 and a quantile of 0 at p = 0.5.
  for (double df : {1.0, 2.5, 30.0, 1e6}) {
    EXPECT_EQ(TProbability(0, TDf(df), TTail::Lower), 0.5L);
    EXPECT_EQ(TQuantile(0.5, TDf(df)), 0.0L);
  }
}

TEST(StudentT, CriticalValueAtTheGivenLevel) {
  // TCritical(df, level) must equal bit for bit the quantile at 1 - level / 2, with the halving
  // done in Extended. At level 0.05 this is the 0.975 quantile, so the next line's expected value
  // equals the 0.975 row of the quantile table above.
  EXPECT_EQ(TCritical(TDf(10), 0.05), TQuantile(1 - static_cast<Extended>(0.05) / 2, TDf(10)));
  ExpectRelative(static_cast<double>(TCritical(TDf(10), 0.05)), 2.2281388519862739, 1e-12, "TCritical(10, 0.05)");
  // The level is given as a long double literal here, and the expected value is the 0.995 quantile
  // at 10 df.
  ExpectRelative(static_cast<double>(TCritical(TDf(10), 0.01L)), 3.16927267261695, 1e-12, "TCritical(10, 0.01)");
}

// Each F table lists its arguments as (F or p, denominator df, numerator df), which is not the
// order in which the calls pass them.
TEST(FDistribution, CdfAndQuantile) {
  // Arguments in the order of the routines: (F or p, dfDen, dfNum).
  const std::vector<Case3> cdf = {
      {0.01, 5, 3, 0.0015555134525659553}, {0.3, 12, 1, 0.40607590789223486}, {1, 10, 10, 0.5},
      {2.5, 20, 3, 0.91115624806231077},   {4, 7, 2.5, 0.93607196034137929}, {10, 30, 8, 0.99999884254472027},
      {50, 2, 6, 0.98026373305922743},
  };
  // c.c goes to TNumeratorDf and c.b to TDenominatorDf. For example, the row {2.5, 20, 3, ...} is
  // F = 2.5 with 3 numerator and 20 denominator degrees of freedom.
  for (const auto& c : cdf) ExpectRelative(static_cast<double>(FProbability(c.a, TNumeratorDf(c.c), TDenominatorDf(c.b), TTail::Lower)), c.want, 1e-13, "FProbability(Lower, " + std::to_string(c.a) + ")");
  // With equal degrees of freedom, F and 1/F have the same distribution, so the median is 1 and
  // the lower tail there is exactly one half. This point is held to 1e-15, tighter than the
  // table's 1e-13.
  ExpectRelative(static_cast<double>(FProbability(1, TNumeratorDf(10), TDenominatorDf(10), TTail::Lower)), 0.5, 1e-15, "FProbability(1, 10, 10, Lower)");

  // The row {0.5, 10, 10, 1} is the same median seen from the quantile side. The row at 0.999999
  // with 1 and 1 df expects 4.05e11, testing a very large quantile.
  const std::vector<Case3> quantile = {
      {0.001, 8, 4, 0.020409750740213006}, {0.05, 15, 2, 0.051469095068803483}, {0.5, 10, 10, 1},
      {0.9, 40, 5, 1.9968197697938379},    {0.95, 20, 3, 3.0983912121407795},   {0.99, 6, 1, 13.745022533304169},
      {0.999999, 1, 1, 405284734545.37579},
  };
  for (const auto& c : quantile) ExpectRelative(static_cast<double>(FQuantile(c.a, TNumeratorDf(c.c), TDenominatorDf(c.b))), c.want, 1e-12, "FQuantile(" + std::to_string(c.a) + ")");
}

// Chi-square is tested through its own wrapper, then gamma is tested both with arguments passed
// directly and through a prepared TGammaDist.
TEST(GammaDistribution, ChiSquareGammaCdfAndQuantile) {
  const std::vector<Case2> chi = {
      {0.001, 1, 0.025227120630039609}, {0.5, 2, 0.22119921692859512},   {3.84, 1, 0.94995647875129474},
      {10, 15, 0.18026008049639852},    {60, 80, 0.046253037645842036},  {100, 80, 0.93542963107886701},
      {150, 3, 1},
  };
  // The row {150, 3, 1} has a lower tail within 1e-16 of 1, so in double it must round to exactly
  // 1.
  for (const auto& c : chi) ExpectRelative(static_cast<double>(ChiSquareProbability(c.a, TDf(c.b), TTail::Lower)), c.want, 1e-13, "ChiSquareProbability(Lower, " + std::to_string(c.a) + ")");
  // Exactly 0 at x = 0.
  EXPECT_EQ(ChiSquareProbability(0, TDf(4), TTail::Lower), 0.0L);

  // (x, Scale as a rate, Shape) and (p, Scale, Shape).
  const std::vector<Case3> cdf = {
      {0.2, 1, 0.3, 0.65750672426972179}, {1, 2, 2, 0.59399415029016189},     {2.5, 0.5, 4.5, 0.019116508597186575},
      {7, 1.5, 10, 0.60286740064918942},  {40, 0.1, 2, 0.90842180555632912},
  };
  // a is x, b is the rate and c is the shape, following the comment above the table.
  for (const auto& c : cdf) ExpectRelative(static_cast<double>(GammaCDFAt(c.a, c.b, c.c)), c.want, 1e-13, "GammaCDFAt(" + std::to_string(c.a) + ")");
  const std::vector<Case3> quantile = {
      {0.001, 1, 0.3, 6.9726990967833327e-11}, {0.3, 2, 2, 0.54867460535174584}, {0.5, 0.5, 4.5, 8.3428326922529532},
      {0.9, 1.5, 10, 9.4706601947685449},      {0.999, 0.1, 2, 92.334134764515838},
  };
  // The first quantile, 7e-11 at shape 0.3, lies deep in a tail where the density is unbounded. It
  // is still held to relative 1e-12.
  for (const auto& c : quantile)
    ExpectRelative(static_cast<double>(GammaQuantileAt(c.a, c.b, c.c)), c.want, 1e-12, "GammaQuantileAt(" + std::to_string(c.a) + ")");
  // InitGammaDist takes the shape first and the scale second, the reverse of GammaCDFAt's last two
  // arguments. The next line's exact equality at x = 2.5 requires exactly this order.
  const TGammaDist g = InitGammaDist(4.5, 0.5);
  EXPECT_EQ(GammaCDF(g, 2.5), GammaCDFAt(2.5, 0.5, 4.5));
  // The quantile at probability 0 is exactly 0.
  EXPECT_EQ(GammaQuantile(g, 0), 0.0L);
}

// Beta routines take A and B first, then a probability or point together with its complement. This
// lets a caller pass a complement that carries more digits than 1 - p.
TEST(BetaDistribution, CdfQuantileAndBounds) {
  // (x or p, A, B)
  const std::vector<Case3> cdf = {
      {0.001, 0.5, 0.5, 0.020135041633377489}, {0.1, 2, 5, 0.11426500000000002},   {0.35, 3, 3, 0.23516937499999999},
      {0.5, 5, 5, 0.5},                        {0.8, 0.7, 4, 0.99916466279688554},  {0.97, 30, 2, 0.76191343023199964},
      {0.5, 200, 180, 0.15212954940791309},
  };
  // Here the complement is formed in double as 1 - c.a, which is exact enough for these moderate
  // points.
  for (const auto& c : cdf)
    ExpectRelative(static_cast<double>(BetaLowerPair(c.b, c.c, c.a, 1 - c.a)), c.want, 1e-13, "BetaLowerPair(" + std::to_string(c.a) + ")");
  const std::vector<Case3> quantile = {
      {0.001, 0.5, 0.5, 2.4673990709169446e-06}, {0.1, 2, 5, 0.092595258913128753}, {0.35, 3, 3, 0.41857167905068693},
      {0.5, 5, 5, 0.5},                          {0.8, 0.7, 4, 0.25781668069320729}, {0.97, 30, 2, 0.99126571176458522},
      {0.5, 200, 180, 0.52636200600585847},
  };
  for (const auto& c : quantile) {
    // The returned point holds the quantile X and its complement Y.
    const TBetaPoint point = BetaQuantilePair(c.b, c.c, c.a, 1 - c.a);
    ExpectRelative(static_cast<double>(point.X), c.want, 1e-12, "BetaQuantilePair(" + std::to_string(c.a) + ").X");
    // The sum is rounded to double before the check, so a relative bound of 1e-18 (below double's
    // 2.2e-16 epsilon) in effect requires X + Y to round to exactly 1.
    ExpectRelative(static_cast<double>(point.X + point.Y), 1, 1e-18, "X + Y");
  }

  // A quantile near 1 is found through its complement and a small one by itself, each to its relative precision,
  // below double range too (tests/reference/beta_quantile.py): (P, Q, A, B, the smaller of x and 1 - x).
  struct TailCase {
    // The fields are long double, so Q = 1e-300 and an expected value of 2.8e-601 can be written.
    // The latter lies below double's range and would be lost in a double field.
    long double p, q, a, b, want;
  };
  // P and Q are given separately. In the second row P is 1, so only Q = 1e-300 says how far out
  // the quantile lies.
  const std::vector<TailCase> tails = {
      {1 - 1e-20L, 1e-20L, 30, 2, 4.637388957809568e-12L},
      {1, 1e-300L, 3, 0.5L, 2.8444444444444444e-601L},
      {0.75L, 0.25L, 0.05L, 0.05L, 8.8328450523457089e-7L},
      {1e-30L, 1, 2, 5, 2.5819888974716121e-16L},
  };
  for (const auto& c : tails) {
    // The min picks whichever of X or Y is the small one, so each row is compared at its own
    // relative precision, even when the quantile is near 1 and only Y holds its digits.
    const TBetaPoint point = BetaQuantilePair(c.a, c.b, c.p, c.q);
    // Near 0 the quantile goes as P^(1/A): its condition 1/A (20 at A = 0.05) scales the beta's rounding.
    ExpectRelative(std::min(point.X, point.Y), c.want, 1e-14, "quantile at Q " + std::to_string(double(c.q)));
  }

  // The ends of the range must be exact: P = 0 gives X = 0.
  EXPECT_EQ(BetaQuantilePair(2, 3, 0, 1).X, 0.0L);
  // P = 1 gives X = 1.
  EXPECT_EQ(BetaQuantilePair(2, 3, 1, 0).X, 1.0L);
  // P = 1 also gives a complement of exactly 0.
  EXPECT_EQ(BetaQuantilePair(2, 3, 1, 0).Y, 0.0L);
}

// LnGamma is checked from 1e-5, where it is close to -ln x, out to 1e10, where it grows as x ln x.
TEST(LogGamma, StirlingSeries) {
  const std::vector<Case1> cases = {
      {1e-05, 11.512919692895826}, {0.1, 2.252712651734206},   {0.5, 0.57236494292470008},
      {1.5, -0.12078223763524518}, {3, 0.69314718055994529},   {6.5, 5.6625620598571418},
      {7, 6.5792512120101012},     {10, 12.801827480081469},   {100, 359.1342053695754},
      {100000, 1051287.7089736569}, {1e10, 220258509288.81058},
  };
  // The tolerance is relative 2e-15, about ten double epsilons.
  for (const auto& c : cases) ExpectRelative(static_cast<double>(LnGamma(c.x)), c.want, 2e-15, "LnGamma(" + std::to_string(c.x) + ")");
  // Γ(1) = Γ(2) = 1, so the logarithm must be exactly 0 at both points, with no tolerance.
  EXPECT_EQ(LnGamma(1), 0.0L);
  EXPECT_EQ(LnGamma(2), 0.0L);
  // The first three Stirling series coefficients are 1/12, -1/360 and 1/1260. Their signs
  // alternate.
  EXPECT_DOUBLE_EQ(static_cast<double>(StirlingCoefficients[0]), 1.0 / 12);
  EXPECT_DOUBLE_EQ(static_cast<double>(StirlingCoefficients[1]), -1.0 / 360);
  EXPECT_DOUBLE_EQ(static_cast<double>(StirlingCoefficients[2]), 1.0 / 1260);
}

TEST(StudentizedRange, UpperTailAgainstR) {
  // (q, df, r): the integration of Lund and Lund on its coarse grid is good to about 2e-4 (1.5e-4 seen here),
  // at every finite number of degrees of freedom.
  const std::vector<Case3> cases = {
      {0.5, 10, 2, 0.73101381067540516},  {2, 5, 3, 0.40236242679060208},   {3.5, 20, 4, 0.094958450548556672},
      {3.5, 20, 10, 0.33707096526242997}, {4.2, 3, 3, 0.11538113620063661}, {5, 2, 5, 0.20663453046615776},
      {6, 60, 20, 0.010335057719874197},  {1.8, 500, 2, 0.20368329388863349}, {3, 1000, 6, 0.27700157338400166},
  };
  // A relative 2e-3 allows 2.1e-5 at the smallest tail here (0.0103) and 1.5e-3 at the largest
  // (0.731).
  for (const auto& c : cases)
    ExpectRelative(static_cast<double>(StudentizedRangeP(c.a, TDf(c.b), c.c)), c.want, 2e-3,
               "StudentizedRangeP(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ", " + std::to_string(c.c) + ")");
  // At q at or below 0, the upper tail is exactly 1.
  EXPECT_EQ(StudentizedRangeP(-1, TDf(10), 3), 1.0L);
  // At q = 0 itself the tail is also exactly 1, with no rounding below it.
  EXPECT_EQ(StudentizedRangeP(0, TDf(10), 3), 1.0L);
  // The one-degree-of-freedom constant: a proper, decreasing tail.
  const long double p1 = StudentizedRangeP(3, TDf(1), 3), p2 = StudentizedRangeP(10, TDf(1), 3);
  // With 1 df, no tabled value is expected. The test only asks that the tail fall as q grows from
  // 3 to 10 and stay strictly between 0 and 1.
  EXPECT_GT(p1, p2);
  EXPECT_GT(p2, 0.0L);
  EXPECT_LT(p1, 1.0L);
}

TEST(StudentizedRange, CriticalValuesAboveOneHundredTwentyDegreesOfFreedom) {
  // (q, df, r) with q = R's qtukey(0.95, r, df): the upper tail is 0.05 on both sides of 120 df and far beyond
  // (above 25000 df the infinite-df limit holds, as in R); taking every df above 120 as infinite gave 0.046 at
  // df 121 and r 3.
  const std::vector<Case3> cases = {
      {3.3561383966868901, 120, 3, 0.049999999954501884},   {3.3557906518653748, 121, 3, 0.049999999953927454},
      {4.5588265232036758, 121, 10, 0.049999998628698861},  {2.7886823832416043, 200, 2, 0.049999999984912891},
      {5.0801223682304109, 200, 20, 0.049999999993543431},  {3.3194448991600747, 1000, 3, 0.049999999837145204},
      {4.4843024456033715, 1000, 10, 0.049999980892842077}, {2.7721431757376176, 10000, 2, 0.04999999997385296},
      {3.8583599051277826, 10000, 5, 0.049999998438406079}, {5.0130539711115158, 10000, 20, 0.049999999826580543},
      {3.6333985753406211, 25000, 4, 0.049999999359160996}, {4.0300920866426972, 30000, 6, 0.049999996664190527},
  };
  // Every expected value is within 2e-7 of 0.05, because each q is R's 0.95 quantile. A relative
  // 2e-3 therefore allows 1e-4 either side of 0.05 across the whole df range.
  for (const auto& c : cases)
    ExpectRelative(static_cast<double>(StudentizedRangeP(c.a, TDf(c.b), c.c)), c.want, 2e-3,
               "StudentizedRangeP(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ", " + std::to_string(c.c) + ")");
  // No step between 120 and 121 degrees of freedom: at q = 4 the tail falls by R's 1.75e-5 (r = 3) and 9.76e-5
  // (r = 10), where the infinite-df limit fell by 0.002 and 0.012.
  for (auto [r, drop] : {std::pair{3.0, 1.748125e-05}, std::pair{10.0, 9.756974e-05}})
    EXPECT_NEAR(static_cast<double>(StudentizedRangeP(4, TDf(120), r) - StudentizedRangeP(4, TDf(121), r)), drop, 1e-5) << r;
}

// StudentizedRangeP raises EMathError on arguments it rejects, while PrTRng reports the same kind
// of failure through an integer out-parameter instead.
TEST(StudentizedRange, FaultFlagRaisesWithTheArguments) {
  struct Bad {
    double q, df, r;
    const char* message;
  };
  // The message shows Q, then MSdf (the df argument), then Mean (the r argument), each to two
  // decimals. The source's "\\t" is a backslash followed by a t, not a tab. The rejected cases are
  // r = 1, and df = 0.5 with r = 4.
  const std::vector<Bad> cases = {
      {3, 10, 1, "Student Q calculation failed.\\tQ=3.00;MSdf=10.00;Mean=1.00"},
      {2.5, 0.5, 4, "Student Q calculation failed.\\tQ=2.50;MSdf=0.50;Mean=4.00"},
  };
  // A call that returns normally reaches ADD_FAILURE. A call that throws is checked for its exact
  // text.
  for (const auto& c : cases) {
    try {
      StudentizedRangeP(c.q, TDf(c.df), c.r);
      ADD_FAILURE() << "no error for r = " << c.r << ", df = " << c.df;
    } catch (const EMathError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // Starts from 0 so the first call must set the flag itself.
  std::int32_t ifault = 0;
  // With r = 1.5, PrTRng returns 0 and sets ifault to 1 instead of raising.
  EXPECT_EQ(PrTRng(3, TDf(10), 1.5, ifault), 0.0L);
  EXPECT_EQ(ifault, 1);
  // The next call, with r = 3, must reset ifault to 0, because it still holds 1 from the call
  // before.
  EXPECT_GT(PrTRng(3, TDf(10), 3, ifault), 0.0L);
  EXPECT_EQ(ifault, 0);
}

// Hill's normal tail is checked for accuracy, for exact complementarity of its two tails, and for
// saturation far out. The test also covers the small PowerOf helper.
TEST(NormalTailAndPower, HillsNormalTailAndThePowerHelper) {
  const std::vector<Case1> upper = {{-2, 0.97724986805182079}, {0.5, 0.30853753872598694}, {3, 0.0013498980316300946}};
  // Hill's normal integral is good to about 1e-9 absolute near the centre (3e-9 of the tail at 0.5), 1e-9
  // relative in the tails.
  for (const auto& c : upper) ExpectRelative(static_cast<double>(NormalTailAS66(c.x, TTail::Upper)), c.want, 4e-9, "NormalTailAS66(" + std::to_string(c.x) + ")");
  // The lower tail at the same point carries the complementary value, 1 - 0.30853753872598694.
  ExpectRelative(static_cast<double>(NormalTailAS66(0.5, TTail::Lower)), 0.69146246127401301, 2e-9, "NormalTailAS66(0.5, lower)");
  // At x = 10 the tail is 7.6e-24 and must still be good to relative 1e-9.
  ExpectRelative(static_cast<double>(NormalTailAS66(10, TTail::Upper)), 7.6198530241605269e-24, 1e-9, "NormalTailAS66(10)");
  // The upper and lower tails at -1.7 must add up to exactly 1.
  EXPECT_EQ(NormalTailAS66(-1.7, TTail::Upper) + NormalTailAS66(-1.7, TTail::Lower), 1.0L);
  // Far out the tails saturate: the upper tail is exactly 0 at 20.
  EXPECT_EQ(NormalTailAS66(20, TTail::Upper), 0.0L);
  // The lower tail is exactly 1 at 8.
  EXPECT_EQ(NormalTailAS66(8, TTail::Lower), 1.0L);

  // The three rows fit the second argument raised to the first: 5^0 = 1, 9^0.5 = 3 and 4^-2 =
  // 1/16.
  EXPECT_EQ(PowerOf(0, 5), 1.0L);
  ExpectRelative(static_cast<double>(PowerOf(0.5, 9)), 3, 1e-15, "PowerOf(0.5, 9)");
  ExpectRelative(static_cast<double>(PowerOf(-2, 4)), 1.0 / 16, 1e-15, "PowerOf(-2, 4)");
}

// The first row of each table puts x or p at 0 and expects 0.
TEST(Weibull, CdfAndQuantile) {
  // (Shape, Scale, x or p)
  const std::vector<Case3> cdf = {{1.5, 2, 0, 0}, {0.8, 1, 0.5, 0.43692879100444287}, {2, 3, 2, 0.35881961157004538},
                                  {3, 7, 10, 0.94582045796635517}};
  // The label names only the routine, so a failure here is found by its row values rather than its
  // arguments.
  for (const auto& c : cdf) ExpectRelative(static_cast<double>(WeibullCDF(c.a, c.b, c.c)), c.want, 1e-14, "WeibullCDF");
  const std::vector<Case3> quantile = {{1.5, 2, 0, 0}, {0.8, 1, 0.1, 0.060027099575218151}, {2, 3, 0.5, 2.497663833473093},
                                       {3, 7, 0.99, 11.646084444400344}};
  for (const auto& c : quantile) ExpectRelative(static_cast<double>(WeibullQuantile(c.a, c.b, c.c)), c.want, 1e-14, "WeibullQuantile");
}

// Each call must raise EMathError whose text equals one of the shared messages: a zero divide for
// a logarithm of 0, or an invalid operation for a negative argument.
TEST(DistributionFaults, LogarithmsOfZeroAndBelowRaise) {
  struct Fault {
    std::function<long double()> call;
    const char* message;
    const char* what;
  };
  // The quantiles raise at the probability endpoints 0 and 1, where the quantile is infinite. The
  // Weibull CDF raises at x < 0, while x = 0 gives 0 in the Weibull tables above.
  const std::vector<Fault> cases = {
      {[] { return LnGamma(0); }, kZeroDivideMessage, "LnGamma(0)"},
      {[] { return LnGamma(-1.5); }, kInvalidOpMessage, "LnGamma(-1.5)"},
      {[] { return NormalQuantileOdehEvans(0); }, kZeroDivideMessage, "NormalQuantileOdehEvans(0)"},
      {[] { return NormalQuantileOdehEvans(1); }, kZeroDivideMessage, "NormalQuantileOdehEvans(1)"},
      {[] { return FQuantile(1, TNumeratorDf(3), TDenominatorDf(10)); }, kZeroDivideMessage, "FQuantile(1)"},
      {[] { return TQuantile(1, TDf(10)); }, kZeroDivideMessage, "TQuantile(1)"},
      {[] { return WeibullCDF(1.5, 2, -1); }, kInvalidOpMessage, "WeibullCDF at x < 0"},
  };
  // ExpectEachRaises, from the support header, calls each case once. It fails on a call that
  // returns, and otherwise compares the caught message with the case's message.
  ExpectEachRaises<EMathError>(cases);
}

// If a NaN argument makes an iterative routine loop forever, the test never finishes, so finishing
// is part of what is checked.
TEST(DistributionFaults, NaNArgumentsGiveNaNWithoutHanging) {
  // A quiet NaN formed in double and widened to long double stays NaN.
  const long double nan = std::numeric_limits<double>::quiet_NaN();
  // Each call puts NaN into exactly one argument: the statistic, a probability, a df or a shape.
  // The lambdas capture nan by reference.
  const std::vector<std::function<long double()>> calls = {
      [&] { return NormalProbability(nan, TTail::Lower); },          [&] { return NormalQuantileOdehEvans(nan); },
      [&] { return TProbability(nan, TDf(5), TTail::Lower); },            [&] { return TProbability(1, TDf(nan), TTail::Lower); },
      [&] { return TTwoTailP(nan, TDf(5)); },       [&] { return FProbability(nan, TNumeratorDf(3), TDenominatorDf(5), TTail::Lower); },
      [&] { return FQuantile(0.5, TNumeratorDf(3), TDenominatorDf(nan)); },  [&] { return ChiSquareProbability(nan, TDf(3), TTail::Lower); },
      [&] { return StudentizedRangeP(nan, TDf(10), 3); }, [&] { return LnGamma(nan); },
      [&] { return GammaQuantileAt(0.5, 1, nan); },  [&] { return BetaQuantilePair(nan, 2, 0.5, 0.5).X; },
  };
  // The index names the failing call in the order listed above.
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_TRUE(std::isnan(calls[i]())) << "call " << i;
}

TEST(DistributionFaults, ScopeLeavesNoFlagsBehind) {
  // A clean evaluation inside an outer scope must not report a fault afterwards.
  FloatFaultScope scope;
  // The F tail at 3 with 4 and 12 df, and a studentized-range tail, are ordinary points that must
  // leave no fault flag set.
  EXPECT_GT(FProbability(3, TNumeratorDf(4), TDenominatorDf(12), TTail::Lower), 0.9L);
  EXPECT_GT(StudentizedRangeP(2, TDf(10), 3), 0.0L);
  EXPECT_NO_THROW(CheckFloatFaults());
}

// Upper tails against R's lower.tail = FALSE (tests/reference/upper_tails.R): statistics whose tails run from 0.3
// down to 1e-300 must keep ten significant digits, where 1 - CDF keeps none below 1e-16. The two-sided forms of
// the normal and t are twice the upper tail at |x|; the F and chi-square wrappers of the procedures must agree.
enum UpperTailKind { knormal, kt, kchisq, kf };
// df1 is the t or chi-square df, or the F numerator df. df2 is used only as the F denominator df.
// The normal rows put 0 in both.
struct UpperTailCase {
  UpperTailKind kind;
  double df1, df2, x, want;
};

// The relative 1e-10 applies at every magnitude from 0.3 down to 1e-300. A tail formed as 1 - CDF
// would fail every row below 1e-16.
TEST(UpperTails, KeepTenDigitsDownTo1e300) {
  const std::vector<UpperTailCase> cases = {
      {knormal, 0, 0, 0.52440050000000005, 0.30000000441849195},
      {knormal, 0, 0, 3.0902319999999999, 0.001000001030895095},
      {knormal, 0, 0, 6.3613410000000004, 9.9999936449561876e-11},
      {knormal, 0, 0, 8.4937930000000001, 1.0000019292421594e-17},
      {knormal, 0, 0, 10.420450000000001, 1.0000231411070393e-25},
      {knormal, 0, 0, 14.933339999999999, 9.999630232123512e-51},
      {knormal, 0, 0, 21.27345, 1.0000759235645563e-100},
      {knormal, 0, 0, 30.205590000000001, 1.000126392734053e-200},
      {knormal, 0, 0, 37.0471, 9.9986281173720922e-301},
      {knormal, 0, 0, -1.5, 0.93319279873114191},
      {knormal, 0, 0, -0.20000000000000001, 0.57925970943910299},
      {kt, 1, 0, 0.72654249999999998, 0.30000000583453973},
      {kt, 1, 0, 318.30880000000002, 0.0010000001224763307},
      {kt, 1, 0, 3183099000, 9.9999995659510011e-11},
      {kt, 1, 0, 31830990000000000, 9.9999995659509998e-18},
      {kt, 1, 0, 3.1830989999999999e+24, 9.9999995659510003e-26},
      {kt, 1, 0, 3.183099e+49, 9.9999995659510014e-51},
      {kt, 1, 0, 3.1830990000000003e+99, 9.9999995659512448e-101},
      {kt, 1, 0, 3.1830990000000013e+199, 9.9999995659508499e-201},
      {kt, 1, 0, 3.1830990000000019e+299, 9.999999565950171e-301},
      {kt, 3, 0, 0.58438970000000001, 0.30000000812937883},
      {kt, 3, 0, 10.21453, 0.001000000531866332},
      {kt, 3, 0, 2225.7689999999998, 1.0000003837096215e-10},
      {kt, 3, 0, 479527.59999999998, 9.9999982510550849e-18},
      {kt, 3, 0, 222577000, 9.9999976253942638e-26},
      {kt, 3, 0, 47952760000000000, 9.9999982512115151e-51},
      {kt, 3, 0, 2.22577e+33, 9.9999976253942534e-101},
      {kt, 3, 0, 4.7952759999999994e+66, 9.9999982512110327e-201},
      {kt, 3, 0, 1.0331110000000002e+100, 9.9999952389825026e-301},
      {kt, 10, 0, 0.54152800000000001, 0.3000000128634967},
      {kt, 10, 0, 4.1436999999999999, 0.0010000007876319985},
      {kt, 10, 0, 25.466010000000001, 9.9999923397567977e-11},
      {kt, 10, 0, 128.49510000000001, 9.9999933566605685e-18},
      {kt, 10, 0, 810.96860000000004, 9.9999984389828758e-26},
      {kt, 10, 0, 256452.60000000001, 9.9999890338259172e-51},
      {kt, 10, 0, 25645260000, 9.9999890407946961e-101},
      {kt, 10, 0, 2.564526e+20, 9.9999890407951528e-201},
      {kt, 10, 0, 2.5645260000000002e+30, 9.9999890407944751e-301},
      {kt, 50, 0, 0.52776049999999997, 0.29999998370634251},
      {kt, 50, 0, 3.261409, 0.001000000161928019},
      {kt, 50, 0, 7.9482439999999999, 9.9999910073671966e-11},
      {kt, 50, 0, 12.820360000000001, 9.9998795169033542e-18},
      {kt, 50, 0, 19.915099999999999, 9.9999735581273706e-26},
      {kt, 50, 0, 66.384600000000006, 9.999997716097139e-51},
      {kt, 50, 0, 667.49220000000003, 9.999980513513988e-101},
      {kt, 50, 0, 66752.889999999999, 1.0000001963680352e-200},
      {kt, 50, 0, 6675289, 1.000000471469862e-300},
      {kt, 1000, 0, 0.52456769999999997, 0.30000000254020476},
      {kt, 1000, 0, 3.0984020000000001, 0.0010000005478334076},
      {kt, 1000, 0, 6.4278760000000004, 1.0000017881320829e-10},
      {kt, 1000, 0, 8.6515439999999995, 1.0000010735370813e-17},
      {kt, 1000, 0, 10.71264, 9.9995724468499111e-26},
      {kt, 1000, 0, 15.810219999999999, 1.0000149229353127e-50},
      {kt, 1000, 0, 23.930620000000001, 9.9995561090612261e-101},
      {kt, 1000, 0, 38.617190000000001, 1.0000690775305547e-200},
      {kt, 1000, 0, 54.29139, 9.9998009334121017e-301},
      {kt, 4, 0, -2.5, 0.96661672759400596},
      {kt, 4, 0, -0.29999999999999999, 0.61043928586127016},
      {kchisq, 1, 0, 1.0741940000000001, 0.30000003843657397},
      {kchisq, 1, 0, 10.82757, 0.00099999793180403462},
      {kchisq, 1, 0, 41.821460000000002, 9.9999814078695753e-11},
      {kchisq, 1, 0, 73.512519999999995, 9.9999849568947685e-18},
      {kchisq, 1, 0, 109.9598, 9.9998236132284164e-26},
      {kchisq, 1, 0, 224.38470000000001, 1.0000242664232217e-50},
      {kchisq, 1, 0, 453.94310000000002, 9.9999109996109497e-101},
      {kchisq, 1, 0, 913.7627, 1.0000003933694063e-200},
      {kchisq, 1, 0, 1373.873, 9.9981549420404416e-301},
      {kchisq, 2, 0, 2.4079459999999999, 0.29999994129778657},
      {kchisq, 2, 0, 13.81551, 0.0010000002789821761},
      {kchisq, 2, 0, 46.051699999999997, 1.0000009299408908e-10},
      {kchisq, 2, 0, 78.287890000000004, 1.000001580900024e-17},
      {kchisq, 2, 0, 115.1293, 9.9997732510822108e-26},
      {kchisq, 2, 0, 230.2585, 1.0000046497130951e-50},
      {kchisq, 2, 0, 460.517, 1.0000092994478101e-100},
      {kchisq, 2, 0, 921.03399999999999, 1.0000185989820998e-200},
      {kchisq, 2, 0, 1381.5509999999999, 1.0000278986028985e-300},
      {kchisq, 5, 0, 6.0644299999999998, 0.29999999848296915},
      {kchisq, 5, 0, 20.51501, 0.00099999811476588645},
      {kchisq, 5, 0, 55.562399999999997, 9.9999929770932416e-11},
      {kchisq, 5, 0, 89.177880000000002, 1.0000005678441551e-17},
      {kchisq, 5, 0, 127.0615, 9.9999683142932499e-26},
      {kchisq, 5, 0, 244.12729999999999, 9.9999902575896117e-51},
      {kchisq, 5, 0, 476.37939999999998, 1.0000184160340893e-100},
      {kchisq, 5, 0, 938.92579999999998, 1.0000130769333427e-200},
      {kchisq, 5, 0, 1400.6410000000001, 9.9979329098761683e-301},
      {kchisq, 30, 0, 33.530230000000003, 0.30000012179052876},
      {kchisq, 30, 0, 59.703060000000001, 0.0010000011957891942},
      {kchisq, 30, 0, 107.9259, 9.9999182399906487e-11},
      {kchisq, 30, 0, 149.0206, 1.0000013865062113e-17},
      {kchisq, 30, 0, 193.00409999999999, 9.9999770974410346e-26},
      {kchisq, 30, 0, 322.36779999999999, 1.0000032184256988e-50},
      {kchisq, 30, 0, 568.42759999999998, 9.9998594980483418e-101},
      {kchisq, 30, 0, 1045.973, 1.0001568797312493e-200},
      {kchisq, 30, 0, 1516.8810000000001, 1.0001138707997835e-300},
      {kchisq, 200, 0, 209.9854, 0.30000025840109906},
      {kchisq, 200, 0, 267.54050000000001, 0.0010000038661495164},
      {kchisq, 200, 0, 354.601, 1.000002109945118e-10},
      {kchisq, 200, 0, 420.01209999999998, 9.9999344812543842e-18},
      {kchisq, 200, 0, 485.2004, 9.9998924454014373e-26},
      {kchisq, 200, 0, 661.31150000000002, 1.0000063475066483e-50},
      {kchisq, 200, 0, 966.43910000000005, 9.9998426412701567e-101},
      {kchisq, 200, 0, 1515.9079999999999, 1.0002021212652685e-200},
      {kchisq, 200, 0, 2034.6210000000001, 9.9993577278900359e-301},
      {kf, 1, 10, 1.1947760000000001, 0.29999999086110046},
      {kf, 1, 10, 21.0396, 0.00099999920971749479},
      {kf, 1, 10, 746.31269999999995, 1.0000001903161585e-10},
      {kf, 1, 10, 18967.509999999998, 9.9999957204878732e-18},
      {kf, 1, 10, 755465.90000000002, 9.9999978314359353e-26},
      {kf, 1, 10, 75547500000, 1.0000002237317367e-50},
      {kf, 1, 10, 7.5547500000000003e+20, 1.0000002243384349e-100},
      {kf, 1, 10, 7.5547500000000007e+40, 1.0000002243383954e-200},
      {kf, 1, 10, 7.5547500000000002e+60, 1.0000002243383844e-300},
      {kf, 3, 20, 1.3062290000000001, 0.30000013853730917},
      {kf, 3, 20, 8.0983800000000006, 0.00099999986051350258},
      {kf, 3, 20, 69.002219999999994, 1.0000006275799587e-10},
      {kf, 3, 20, 373.85719999999998, 9.9999969803013057e-18},
      {kf, 3, 20, 2395.9009999999998, 1.0000013822697048e-25},
      {kf, 3, 20, 759847.69999999995, 9.9999994073208217e-51},
      {kf, 3, 20, 75985470000, 9.9999954103136668e-101},
      {kf, 3, 20, 7.5985469999999995e+20, 9.999995419486418e-201},
      {kf, 3, 20, 7.5985469999999995e+30, 9.9999954194857394e-301},
      {kf, 10, 5, 1.659467, 0.30000000951638606},
      {kf, 10, 5, 26.91657, 0.00099999978484607583},
      {kf, 10, 5, 17663.709999999999, 9.9999931424248744e-11},
      {kf, 10, 5, 11145720, 9.999998790487894e-18},
      {kf, 10, 5, 17664780000, 9.9999951817629881e-26},
      {kf, 10, 5, 1.766478e+20, 9.9999951832790887e-51},
      {kf, 10, 5, 1.7664780000000002e+40, 9.9999951832791763e-101},
      {kf, 10, 5, 1.7664780000000002e+80, 9.9999951832793487e-201},
      {kf, 10, 5, 1.7664780000000004e+120, 9.9999951832786708e-301},
      {kf, 50, 200, 1.11225, 0.30000048567065618},
      {kf, 50, 200, 1.902234, 0.00099999918573080433},
      {kf, 50, 200, 3.5721229999999999, 9.9999968280173206e-11},
      {kf, 50, 200, 5.2991409999999997, 1.0000008418662465e-17},
      {kf, 50, 200, 7.5468700000000002, 1.0000005850164271e-25},
      {kf, 50, 200, 17.634319999999999, 9.9998527179154601e-51},
      {kf, 50, 200, 66.829589999999996, 9.9999328188958045e-101},
      {kf, 50, 200, 713.19029999999998, 9.9999674418855151e-201},
      {kf, 50, 200, 7176.4899999999998, 9.9999323241063205e-301},
      {kf, 2, 2, 2.3333330000000001, 0.30000003000000297},
      {kf, 2, 2, 999, 0.0010000000000000002},
      {kf, 2, 2, 10000000000, 9.999999999000014e-11},
      {kf, 2, 2, 1e+17, 9.9999999999999899e-18},
      {kf, 2, 2, 1.0000000000000001e+25, 9.9999999999999728e-26},
      {kf, 2, 2, 1.0000000000000001e+50, 9.9999999999999443e-51},
      {kf, 2, 2, 1.0000000000000002e+100, 9.9999999999998898e-101},
      {kf, 2, 2, 1.0000000000000005e+200, 9.9999999999997794e-201},
      {kf, 2, 2, 1.0000000000000005e+300, 1.0000000000000237e-300},
  };
  for (const auto& c : cases) {
    // The kind prints as its enum value (knormal 0, kt 1, kchisq 2, kf 3), since an unscoped enum
    // converts to int for std::to_string.
    const std::string what = "kind " + std::to_string(c.kind) + " df " + std::to_string(c.df1) + "," +
                             std::to_string(c.df2) + " x " + std::to_string(c.x);
    switch (c.kind) {
      case knormal:
        ExpectRelative(static_cast<double>(NormalProbability(c.x, TTail::Upper)), c.want, 1e-10, what);
        // Only for positive x: the two-sided tail at -x must be twice the upper tail at x, which
        // also checks that a negative argument is folded to its magnitude. For negative x the
        // upper tail exceeds one half, so doubling it would not give a two-sided tail.
        if (c.x > 0) ExpectRelative(static_cast<double>(NormalTwoSidedTail(-c.x)), 2 * c.want, 1e-10, what + " two-sided");
        break;
      case kt:
        ExpectRelative(static_cast<double>(TProbability(c.x, TDf(c.df1), TTail::Upper)), c.want, 1e-10, what);
        // The same fold for t: the two-sided tail at -x with df1 degrees of freedom must be twice
        // the upper tail at x.
        if (c.x > 0) ExpectRelative(static_cast<double>(TTwoTailP(-c.x, TDf(c.df1))), 2 * c.want, 1e-10, what + " two-sided");
        break;
      case kchisq:
        // Chi-square and F have no two-sided form, so only the upper tail is checked.
        ExpectRelative(static_cast<double>(ChiSquareProbability(c.x, TDf(c.df1), TTail::Upper)), c.want, 1e-10, what);
        break;
      case kf:
        // df1 is the numerator and df2 the denominator. For example, the row {kf, 1, 10, 21.0396,
        // ...} is F = 21.04 with 1 and 10 df.
        ExpectRelative(static_cast<double>(FProbability(c.x, TNumeratorDf(c.df1), TDenominatorDf(c.df2), TTail::Upper)), c.want, 1e-10, what);
        break;
    }
  }
}

// Probit's tabled quantiles: the table itself, and the linear rules above df 24.
TEST(TabledQuantiles, ProbitTablesAndTheirRulesBeyond) {
  // At df 0 the table gives 0.
  EXPECT_EQ(ChiSquareQuantile95Table(0), 0);
  // At df 6 the result is exactly the tabled 12.59, compared as the Extended value of that double
  // literal.
  EXPECT_EQ(ChiSquareQuantile95Table(6), static_cast<Extended>(12.59));
  // The expected value at df 30 is built as 5 * 1.2 + 37.65 = 43.65.
  EXPECT_NEAR(static_cast<double>(ChiSquareQuantile95Table(30)), 5 * 1.2 + 37.65, 1e-12);
  // The expected value at df 30 is built as 2.683 / 29 + 1.952, about 2.0445, which is held to
  // 1e-12.
  EXPECT_NEAR(static_cast<double>(TQuantile975Table(30)), 2.683 / 29 + 1.952, 1e-12);
  // Within the stated distance of the quantiles (qt, qchisq in tests/reference/distributions.R).
  EXPECT_NEAR(static_cast<double>(TQuantile975Table(10)), 2.2281388519862739, 4.5e-4);
  // The tolerance of 0.04 reflects the table's two decimals at df 12, where R's quantile is
  // 21.026.
  EXPECT_NEAR(static_cast<double>(ChiSquareQuantile95Table(12)), 21.026069817483062, 0.04);
}

// Lower tails far out (tests/reference/distributions.R): each is computed directly, not as 1 minus the upper.
TEST(LowerTails, KeepTenDigitsFarOut) {
  // At t = -1e5 with 3 df the lower tail is 1.1e-15, below what 1 minus an upper tail could
  // resolve.
  const std::vector<Case2> t = {{-100000, 3, 1.1026577904466253e-15}, {-1e+20, 2.5, 7.1933971908317281e-51}};
  for (const auto& c : t) ExpectRelative(static_cast<double>(TProbability(c.a, TDf(c.b), TTail::Lower)), c.want, 1e-10, "t " + std::to_string(c.a));
  // Same argument order as the F tables above: c is the numerator df and b the denominator df.
  const std::vector<Case3> f = {{1e-20, 5, 3, 1.5779953767974529e-30}, {1e-100, 7, 4, 2.5714285714285619e-200}};
  for (const auto& c : f) ExpectRelative(static_cast<double>(FProbability(c.a, TNumeratorDf(c.c), TDenominatorDf(c.b), TTail::Lower)), c.want, 1e-10, "F " + std::to_string(c.a));
  // Near 0 the chi-square lower tail with 4 df goes as x² / 8, so at 1e-30 it is 1.25e-61. With 1
  // df it goes as sqrt(2x / π), so at 1e-200 it is 7.98e-101.
  const std::vector<Case2> chi = {{1e-30, 4, 1.2500000000000003e-61}, {1e-200, 1, 7.9788456080286527e-101}};
  for (const auto& c : chi)
    ExpectRelative(static_cast<double>(ChiSquareProbability(c.a, TDf(c.b), TTail::Lower)), c.want, 1e-10, "chi-square " + std::to_string(c.a));
}

// Outside the domain of the degrees of freedom the routines give NaN instead of a fault.
TEST(Tails, DegreesOfFreedomOutsideTheDomainGiveNaN) {
  // Infinite df is tested alongside 0 and -2 as outside the domain.
  const long double inf = std::numeric_limits<long double>::infinity();
  // Both tails are tested, because each tail is computed directly rather than derived from the
  // other.
  for (const TTail tail : {TTail::Lower, TTail::Upper}) {
    for (const long double df : {0.0L, -2.0L, inf}) {
      EXPECT_TRUE(std::isnan(TProbability(1, TDf(df), tail)));
      // A bad denominator df must give NaN with a valid numerator df.
      EXPECT_TRUE(std::isnan(FProbability(1, TNumeratorDf(3), TDenominatorDf(df), tail)));
      // The reverse case: a bad numerator df must give NaN with a valid denominator df.
      EXPECT_TRUE(std::isnan(FProbability(1, TNumeratorDf(df), TDenominatorDf(3), tail)));
      EXPECT_TRUE(std::isnan(ChiSquareProbability(1, TDf(df), tail)));
    }
  }
}

TEST(UpperTails, EndsOfTheRange) {
  // At 0 the two-sided tail covers the whole line, so it is exactly 1.
  EXPECT_EQ(NormalTwoSidedTail(0), 1.0L);
  EXPECT_EQ(TTwoTailP(0, TDf(7)), 1.0L);
  // The upper tail at 0 is exactly 1 for chi-square and F, since neither puts mass below 0.
  EXPECT_EQ(ChiSquareProbability(0, TDf(3), TTail::Upper), 1.0L);
  EXPECT_EQ(FProbability(0, TNumeratorDf(3), TDenominatorDf(10), TTail::Upper), 1.0L);
  // At +infinity every upper tail is exactly 0, with no overflow or NaN from the infinite
  // argument.
  EXPECT_EQ(NormalProbability(std::numeric_limits<long double>::infinity(), TTail::Upper), 0.0L);
  EXPECT_EQ(TTwoTailP(std::numeric_limits<long double>::infinity(), TDf(3)), 0.0L);
  EXPECT_EQ(FProbability(std::numeric_limits<long double>::infinity(), TNumeratorDf(3), TDenominatorDf(10), TTail::Upper), 0.0L);
  EXPECT_EQ(ChiSquareProbability(std::numeric_limits<long double>::infinity(), TDf(3), TTail::Upper), 0.0L);
  // A quiet NaN widened from double to long double.
  const long double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(TProbability(nan, TDf(3), TTail::Upper)));
  // A NaN degree of freedom gives NaN in the upper tail, as a NaN statistic does.
  EXPECT_TRUE(std::isnan(FProbability(2, TNumeratorDf(3), TDenominatorDf(nan), TTail::Upper)));
  EXPECT_TRUE(std::isnan(ChiSquareProbability(2, TDf(nan), TTail::Upper)));
  EXPECT_TRUE(std::isnan(NormalProbability(nan, TTail::Upper)));
}

}  // namespace
}  // namespace numbra

// Distribution functions against R (tests/reference/distributions.R). Each table states the accuracy its
// algorithm promises: the beta and gamma routines converge to double resolution (relative 1e-13 or better in the
// body), the normal quantile of Odeh and Evans is good to 1.5e-8, the six-term two-tail form to 3e-7 and the
// studentized-range integration to 2e-4.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/float_faults.h"
#include "numeric/reliability.h"
#include "numeric_test_support.h"

namespace numbra {
namespace {

// |got - want| <= abs + rel |want|
void ExpectNear(long double got, double want, double rel, double abs, const std::string& what) {
  const double tolerance = abs + rel * std::fabs(want);
  EXPECT_LE(std::fabs(static_cast<double>(got) - want), tolerance)
      << what << ": got " << static_cast<double>(got) << ", want " << want;
}

struct Case1 {
  double x, want;
};
struct Case2 {
  double a, b, want;
};
struct Case3 {
  double a, b, c, want;
};

TEST(NormalDistribution, CdfThroughIncompleteGamma) {
  // 0.5 -/+ P(1/2, x^2/2)/2: absolute accuracy, so the far lower tail only to 1e-16.
  const std::vector<Case1> cases = {
      {-8, 6.2209605742717849e-16},  {-5, 2.8665157187919391e-07}, {-3, 0.0013498980316300946},
      {-1.96, 0.024997895148220428}, {-0.5, 0.30853753872598694},  {0, 0.5},
      {0.3, 0.61791142218895267},    {1, 0.84134474606854293},     {1.96, 0.97500210485177963},
      {2.5, 0.99379033467422384},    {4, 0.99996832875816688},     {6, 0.9999999990134123},
      {9, 1},
  };
  for (const auto& c : cases) ExpectNear(NormalCDF(c.x), c.want, 1e-15, 1e-16, "NormalCDF(" + std::to_string(c.x) + ")");
  EXPECT_EQ(NormalCDF(0), 0.5L);
}

TEST(NormalDistribution, TwoTailAndQuantileApproximations) {
  const std::vector<Case1> twoTail = {
      {0, 1}, {0.5, 0.61707507745197387}, {1, 0.31731050786291409}, {1.96, 0.049995790296440856},
      {-1.96, 0.049995790296440856}, {3, 0.0026997960632601892}, {5, 5.7330314375838782e-07},
  };
  for (const auto& c : twoTail) ExpectNear(NormalTwoTailP(c.x), c.want, 0, 3e-7, "NormalTwoTailP(" + std::to_string(c.x) + ")");
  EXPECT_EQ(NormalTwoTailP(1e300), 0.0L);  // beyond the extended range of the power: no overflow fault

  const std::vector<Case1> quantile = {
      {1e-10, -6.3613409024040557}, {1e-05, -4.2648907939228256}, {0.001, -3.0902323061678132},
      {0.025, -1.9599639845400538}, {0.2, -0.84162123357291418},  {0.5, 0},
      {0.7, 0.52440051270804067},   {0.975, 1.9599639845400536},  {0.999999, 4.7534243088170891},
  };
  for (const auto& c : quantile) ExpectNear(NormalQuantile(c.x), c.want, 0, 1.5e-8, "NormalQuantile(" + std::to_string(c.x) + ")");
  EXPECT_EQ(NormalQuantile(0.5), 0.0L);
  EXPECT_EQ(NormalQuantile(0.2), -NormalQuantile(0.8));
}

TEST(StudentT, CdfAndQuantile) {
  const std::vector<Case2> cdf = {
      {-40, 3, 1.719034039457927e-05},      {-3, 1, 0.10241638234956672},   {-1.5, 3.5, 0.10890909350767256},
      {-0.2, 10, 0.42274459569017275},      {0.7, 25, 0.75480473160693506}, {2, 10, 0.96330598261462974},
      {2, 200, 0.97657340690646444},        {5, 4, 0.99625478305936266},    {12, 30, 0.999999999999721},
  };
  for (const auto& c : cdf) ExpectNear(TCDF(c.a, c.b), c.want, 1e-13, 0, "TCDF(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")");

  const std::vector<Case2> quantile = {
      {1e-06, 5, -24.771029720515955},  {0.01, 1, -31.820515953773956},  {0.1, 2.5, -1.7302509288071759},
      {0.3, 12, -0.53861766820191626},  {0.6, 40, 0.25503868634581406},  {0.9, 7, 1.4149239276505086},
      {0.975, 10, 2.2281388519862739},  {0.995, 3, 5.8409093097333544},  {0.9999, 60, 3.9620893647059741},
  };
  for (const auto& c : quantile)
    ExpectNear(TQuantile(c.a, c.b), c.want, 1e-12, 0, "TQuantile(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")");

  // The two-sided p-value of |t| and the exact midpoints.
  ExpectNear(TTwoTailP(2, 10), 0.073388034770740393, 1e-12, 0, "TTwoTailP(2, 10)");
  for (double df : {1.0, 2.5, 30.0, 1e6}) {
    EXPECT_EQ(TCDF(0, df), 0.5L);
    EXPECT_EQ(TQuantile(0.5, df), 0.0L);
  }
}

TEST(StudentT, CriticalValueReadsTheGlobalLevelAtMinusOne) {
  const std::int32_t saved = ReliabilityLevel;
  ReliabilityLevel = 1;  // 5 %
  EXPECT_EQ(TCritical(10, -1), TQuantile(1 - 0.05L / 2, 10));
  ExpectNear(TCritical(10, -1), 2.2281388519862739, 1e-12, 0, "TCritical(10, -1)");
  EXPECT_EQ(TCritical(10, -1.00000005L), TCritical(10, -1));  // within the 1e-7 tolerance
  ExpectNear(TCritical(10, 0.01L), 3.16927267261695, 1e-12, 0, "TCritical(10, 0.01)");
  ReliabilityLevel = 3;  // 1 %
  ExpectNear(TCritical(10, -1), 3.16927267261695, 1e-12, 0, "TCritical(10, -1) at 1 %");
  ReliabilityLevel = saved;
}

TEST(FDistribution, CdfAndQuantile) {
  // Arguments in the order of the routines: (F or p, dfDen, dfNum).
  const std::vector<Case3> cdf = {
      {0.01, 5, 3, 0.0015555134525659553}, {0.3, 12, 1, 0.40607590789223486}, {1, 10, 10, 0.5},
      {2.5, 20, 3, 0.91115624806231077},   {4, 7, 2.5, 0.93607196034137929}, {10, 30, 8, 0.99999884254472027},
      {50, 2, 6, 0.98026373305922743},
  };
  for (const auto& c : cdf) ExpectNear(FDistCDF(c.a, c.b, c.c), c.want, 1e-13, 0, "FDistCDF(" + std::to_string(c.a) + ")");
  ExpectNear(FDistCDF(1, 10, 10), 0.5, 1e-15, 0, "FDistCDF(1, 10, 10)");

  const std::vector<Case3> quantile = {
      {0.001, 8, 4, 0.020409750740213006}, {0.05, 15, 2, 0.051469095068803483}, {0.5, 10, 10, 1},
      {0.9, 40, 5, 1.9968197697938379},    {0.95, 20, 3, 3.0983912121407795},   {0.99, 6, 1, 13.745022533304169},
  };
  for (const auto& c : quantile) ExpectNear(FQuantile(c.a, c.b, c.c), c.want, 1e-12, 0, "FQuantile(" + std::to_string(c.a) + ")");
}

TEST(GammaDistribution, ChiSquareGammaCdfAndQuantile) {
  const std::vector<Case2> chi = {
      {0.001, 1, 0.025227120630039609}, {0.5, 2, 0.22119921692859512},   {3.84, 1, 0.94995647875129474},
      {10, 15, 0.18026008049639852},    {60, 80, 0.046253037645842036},  {100, 80, 0.93542963107886701},
      {150, 3, 1},
  };
  for (const auto& c : chi) ExpectNear(ChiSquareCDF(c.a, c.b), c.want, 1e-13, 0, "ChiSquareCDF(" + std::to_string(c.a) + ")");
  EXPECT_EQ(ChiSquareCDF(0, 4), 0.0L);

  // (x, Scale as a rate, Shape) and (p, Scale, Shape).
  const std::vector<Case3> cdf = {
      {0.2, 1, 0.3, 0.65750672426972179}, {1, 2, 2, 0.59399415029016189},     {2.5, 0.5, 4.5, 0.019116508597186575},
      {7, 1.5, 10, 0.60286740064918942},  {40, 0.1, 2, 0.90842180555632912},
  };
  for (const auto& c : cdf) ExpectNear(GammaCDFAt(c.a, c.b, c.c), c.want, 1e-13, 0, "GammaCDFAt(" + std::to_string(c.a) + ")");
  const std::vector<Case3> quantile = {
      {0.001, 1, 0.3, 6.9726990967833327e-11}, {0.3, 2, 2, 0.54867460535174584}, {0.5, 0.5, 4.5, 8.3428326922529532},
      {0.9, 1.5, 10, 9.4706601947685449},      {0.999, 0.1, 2, 92.334134764515838},
  };
  for (const auto& c : quantile)
    ExpectNear(GammaQuantileAt(c.a, c.b, c.c), c.want, 1e-12, 0, "GammaQuantileAt(" + std::to_string(c.a) + ")");
  const TGammaDist g = InitGammaDist(4.5, 0.5);
  EXPECT_EQ(GammaCDF(g, 2.5), GammaCDFAt(2.5, 0.5, 4.5));
  EXPECT_EQ(GammaQuantile(g, 0), 0.0L);
}

TEST(BetaDistribution, CdfQuantileAndBounds) {
  // (x or p, A, B)
  const std::vector<Case3> cdf = {
      {0.001, 0.5, 0.5, 0.020135041633377489}, {0.1, 2, 5, 0.11426500000000002},   {0.35, 3, 3, 0.23516937499999999},
      {0.5, 5, 5, 0.5},                        {0.8, 0.7, 4, 0.99916466279688554},  {0.97, 30, 2, 0.76191343023199964},
      {0.5, 200, 180, 0.15212954940791309},
  };
  for (const auto& c : cdf)
    ExpectNear(BetaCDF(InitBetaDist(c.b, c.c), c.a), c.want, 1e-13, 0, "BetaCDF(" + std::to_string(c.a) + ")");
  const std::vector<Case3> quantile = {
      {0.001, 0.5, 0.5, 2.4673990709169446e-06}, {0.1, 2, 5, 0.092595258913128753}, {0.35, 3, 3, 0.41857167905068693},
      {0.5, 5, 5, 0.5},                          {0.8, 0.7, 4, 0.25781668069320729}, {0.97, 30, 2, 0.99126571176458522},
      {0.5, 200, 180, 0.52636200600585847},
  };
  for (const auto& c : quantile)
    ExpectNear(BetaQuantile(InitBetaDist(c.b, c.c), c.a), c.want, 1e-12, 0, "BetaQuantile(" + std::to_string(c.a) + ")");

  const TBetaDist d = InitBetaDist(2, 3);
  ExpectNear(d.LnBeta, std::log(1.0 / 12), 1e-15, 0, "LnBeta(2, 3)");
  EXPECT_EQ(BetaCDF(d, -0.1), 0.0L);
  EXPECT_EQ(BetaCDF(d, 0), 0.0L);
  EXPECT_EQ(BetaCDF(d, 1), 1.0L);
  EXPECT_EQ(BetaCDF(d, 1.2), 1.0L);
  EXPECT_EQ(BetaQuantile(d, 0), 0.0L);
  EXPECT_EQ(BetaQuantile(d, 1), 1.0L);
}

TEST(LogGamma, StirlingSeries) {
  const std::vector<Case1> cases = {
      {1e-05, 11.512919692895826}, {0.1, 2.252712651734206},   {0.5, 0.57236494292470008},
      {1.5, -0.12078223763524518}, {3, 0.69314718055994529},   {6.5, 5.6625620598571418},
      {7, 6.5792512120101012},     {10, 12.801827480081469},   {100, 359.1342053695754},
      {100000, 1051287.7089736569}, {1e10, 220258509288.81058},
  };
  for (const auto& c : cases) ExpectNear(LnGamma(c.x), c.want, 2e-15, 1e-16, "LnGamma(" + std::to_string(c.x) + ")");
  EXPECT_EQ(LnGamma(1), 0.0L);
  EXPECT_EQ(LnGamma(2), 0.0L);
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
  for (const auto& c : cases)
    ExpectNear(StudentizedRangeP(c.a, c.b, c.c), c.want, 0, 2e-4,
               "StudentizedRangeP(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ", " + std::to_string(c.c) + ")");
  EXPECT_EQ(StudentizedRangeP(-1, 10, 3), 1.0L);
  EXPECT_EQ(StudentizedRangeP(0, 10, 3), 1.0L);
  // The one-degree-of-freedom constant: a proper, decreasing tail.
  const long double p1 = StudentizedRangeP(3, 1, 3), p2 = StudentizedRangeP(10, 1, 3);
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
  for (const auto& c : cases)
    ExpectNear(StudentizedRangeP(c.a, c.b, c.c), c.want, 0, 2e-4,
               "StudentizedRangeP(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ", " + std::to_string(c.c) + ")");
  // No step between 120 and 121 degrees of freedom: at q = 4 the tail falls by R's 1.75e-5 (r = 3) and 9.76e-5
  // (r = 10), where the infinite-df limit fell by 0.002 and 0.012.
  for (auto [r, drop] : {std::pair{3.0, 1.748125e-05}, std::pair{10.0, 9.756974e-05}})
    EXPECT_NEAR(static_cast<double>(StudentizedRangeP(4, 120, r) - StudentizedRangeP(4, 121, r)), drop, 1e-5) << r;
}

TEST(StudentizedRange, FaultFlagRaisesWithTheArguments) {
  struct Bad {
    double q, df, r;
    const char* message;
  };
  const std::vector<Bad> cases = {
      {3, 10, 1, "Student Q calculation failed.\\tQ=3.00;MSdf=10.00;Mean=1.00"},
      {2.5, 0.5, 4, "Student Q calculation failed.\\tQ=2.50;MSdf=0.50;Mean=4.00"},
  };
  for (const auto& c : cases) {
    try {
      StudentizedRangeP(c.q, c.df, c.r);
      ADD_FAILURE() << "no error for r = " << c.r << ", df = " << c.df;
    } catch (const EMathError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  std::int32_t ifault = 0;
  EXPECT_EQ(PrTRng(3, 10, 1.5, ifault), 0.0L);
  EXPECT_EQ(ifault, 1);
  EXPECT_GT(PrTRng(3, 10, 3, ifault), 0.0L);
  EXPECT_EQ(ifault, 0);
}

TEST(NormalTailAndPower, HelpersOfTheStudentizedRange) {
  const std::vector<Case1> upper = {{-2, 0.97724986805182079}, {0.5, 0.30853753872598694}, {3, 0.0013498980316300946}};
  // Hill's normal integral is good to about 1e-9 absolute near the centre, 1e-9 relative in the tails.
  for (const auto& c : upper) ExpectNear(AlNorm(c.x, true), c.want, 1e-9, 1e-9, "AlNorm(" + std::to_string(c.x) + ")");
  ExpectNear(AlNorm(0.5, false), 0.69146246127401301, 0, 1e-9, "AlNorm(0.5, lower)");
  ExpectNear(AlNorm(10, true), 7.6198530241605269e-24, 1e-9, 0, "AlNorm(10)");
  EXPECT_EQ(AlNorm(-1.7, true) + AlNorm(-1.7, false), 1.0L);
  EXPECT_EQ(AlNorm(20, true), 0.0L);
  EXPECT_EQ(AlNorm(8, false), 1.0L);

  EXPECT_EQ(PowerOf(0, 5), 1.0L);
  ExpectNear(PowerOf(0.5, 9), 3, 1e-15, 0, "PowerOf(0.5, 9)");
  ExpectNear(PowerOf(-2, 4), 1.0 / 16, 1e-15, 0, "PowerOf(-2, 4)");
}

TEST(Weibull, CdfAndQuantile) {
  // (Shape, Scale, x or p)
  const std::vector<Case3> cdf = {{1.5, 2, 0, 0}, {0.8, 1, 0.5, 0.43692879100444287}, {2, 3, 2, 0.35881961157004538},
                                  {3, 7, 10, 0.94582045796635517}};
  for (const auto& c : cdf) ExpectNear(WeibullCDF(c.a, c.b, c.c), c.want, 1e-14, 0, "WeibullCDF");
  const std::vector<Case3> quantile = {{1.5, 2, 0, 0}, {0.8, 1, 0.1, 0.060027099575218151}, {2, 3, 0.5, 2.497663833473093},
                                       {3, 7, 0.99, 11.646084444400344}};
  for (const auto& c : quantile) ExpectNear(WeibullQuantile(c.a, c.b, c.c), c.want, 1e-14, 0, "WeibullQuantile");
}

TEST(DistributionFaults, LogarithmsOfZeroAndBelowRaise) {
  struct Fault {
    std::function<long double()> call;
    const char* message;
    const char* what;
  };
  const std::vector<Fault> cases = {
      {[] { return LnGamma(0); }, kZeroDivideMessage, "LnGamma(0)"},
      {[] { return LnGamma(-1.5); }, kInvalidOpMessage, "LnGamma(-1.5)"},
      {[] { return NormalQuantile(0); }, kZeroDivideMessage, "NormalQuantile(0)"},
      {[] { return NormalQuantile(1); }, kZeroDivideMessage, "NormalQuantile(1)"},
      {[] { return FQuantile(1, 10, 3); }, kZeroDivideMessage, "FQuantile(1)"},
      {[] { return TQuantile(1, 10); }, kZeroDivideMessage, "TQuantile(1)"},
      {[] { return WeibullCDF(1.5, 2, -1); }, kInvalidOpMessage, "WeibullCDF at x < 0"},
  };
  ExpectEachRaises<EMathError>(cases);
}

TEST(DistributionFaults, NaNArgumentsGiveNaNWithoutHanging) {
  const long double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::function<long double()>> calls = {
      [&] { return NormalCDF(nan); },          [&] { return NormalQuantile(nan); },
      [&] { return TCDF(nan, 5); },            [&] { return TCDF(1, nan); },
      [&] { return TTwoTailP(nan, 5); },       [&] { return FDistCDF(nan, 5, 3); },
      [&] { return FQuantile(0.5, nan, 3); },  [&] { return ChiSquareCDF(nan, 3); },
      [&] { return StudentizedRangeP(nan, 10, 3); }, [&] { return LnGamma(nan); },
      [&] { return GammaQuantileAt(0.5, 1, nan); },  [&] { return BetaQuantile(InitBetaDist(nan, 2), 0.5); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_TRUE(std::isnan(calls[i]())) << "call " << i;
}

TEST(DistributionFaults, ScopeLeavesNoFlagsBehind) {
  // A clean evaluation inside an outer scope must not report a fault afterwards.
  FloatFaultScope scope;
  EXPECT_GT(FDistCDF(3, 12, 4), 0.9L);
  EXPECT_GT(StudentizedRangeP(2, 10, 3), 0.0L);
  EXPECT_NO_THROW(CheckFloatFaults());
}

}  // namespace
}  // namespace numbra

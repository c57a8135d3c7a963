// Special functions against R (tests/reference/distributions.R): the gamma function, its logarithm and the
// inverse normal to about 1e-15 relative (a few units in the last place), the incomplete beta integral and its
// inverse to 1e-13 for moderate parameters (1e-11 near a, b = 1000), the inverse binomial to 1e-13.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "numeric/float_faults.h"
#include "numeric/math_functions.h"
#include "numeric_test_support.h"

namespace numbra {
namespace {

void ExpectRel(double got, double want, double rel, const std::string& what) {
  EXPECT_LE(std::fabs(got - want), rel * std::fabs(want) + std::numeric_limits<double>::denorm_min())
      << what << ": got " << got << ", want " << want;
}

struct Case1 {
  double x, want;
};
struct Case3 {
  double a, b, x, want, rel;
};

TEST(SpecialGamma, GammaFnAndSign) {
  // (x, want, relative tolerance): the rational form on [2, 3) holds 5e-15; Stirling's formula beyond |x| = 33
  // loses a little more through the large powers (about 1.2e-14 seen here).
  struct Case {
    double x, want, rel;
  };
  const std::vector<Case> cases = {
      {5, 24, 5e-15},
      {0.5, 1.7724538509055161, 5e-15},
      {1e-10, 9999999999.4227829, 5e-15},
      {-2.5, -0.9453087204829419, 5e-15},
      {2, 1, 5e-15},
      {10.3, 716430.68906237779, 5e-15},
      {33.5, 1.5058569756266872e+36, 2e-14},
      {40.5, 1.2860502482549963e+47, 2e-14},
      {150, 3.8089226376305589e+260, 2e-14},
      {170.5, 5.5620924145600654e+305, 2e-14},
      {-35.5, 5.0848001980288686e-41, 2e-14},
      {-0.5, -3.5449077018110322, 5e-15},
  };
  for (const auto& c : cases) {
    const double g = GammaFn(c.x);
    ExpectRel(g, c.want, c.rel, "GammaFn(" + std::to_string(c.x) + ")");
    EXPECT_EQ(std::signbit(g), std::signbit(c.want)) << c.x;
  }
  EXPECT_EQ(GammaFn(5), 24.0);
  EXPECT_LT(GammaFn(-36.5), 0.0);
  EXPECT_GT(GammaFn(-37.5), 0.0);
}

TEST(SpecialGamma, LnGamOfTheMagnitude) {
  const std::vector<Case1> cases = {
      {0.5, 0.57236494292470008},   {1e-300, 690.77552789821368},  {2.5, 0.28468287047291918},
      {12.9, 19.735015850713008},   {13, 19.987214495661885},      {500, 2605.1158503617339},
      {3000, 21016.018485477893},   {1e9, 19723265827.503716},     {-0.5, 1.2655121234846454},
      {-2.5, -0.056243716497674033}, {-40.5, -111.02964715732847},
  };
  for (const auto& c : cases) ExpectRel(LnGam(c.x), c.want, 5e-15, "LnGam(" + std::to_string(c.x) + ")");
  EXPECT_EQ(LnGam(1), 0.0);
  EXPECT_EQ(LnGam(2), 0.0);
  // The reflection branch gives ln |Gamma| on both sides of a pole: Gamma(-40.5) < 0 < Gamma(-41.5).
  ExpectRel(LnGam(-41.5), -114.75534058456513, 5e-15, "LnGam(-41.5)");
  EXPECT_EQ(LnGam(3e305), std::numeric_limits<double>::max());
}

TEST(SpecialBeta, IncbetSeriesAndFractions) {
  // (a, b, x, want, relative tolerance): the power series, both continued fractions, the exchanged
  // arguments and the logarithmic scaling at large a + b.
  const std::vector<Case3> cases = {
      {2, 3, 0.4, 0.52480000000000004, 1e-14},
      {0.5, 0.5, 0.99, 0.9362314391414801, 1e-14},
      {5, 1, 0.7, 0.16806999999999991, 1e-14},
      {50, 60, 0.45, 0.46423529143060377, 1e-13},
      {0.2, 0.3, 0.2, 0.47976220835464345, 1e-14},
      {3, 200, 0.01, 0.32876182896161055, 1e-13},
      {20, 0.5, 0.999, 0.84241618601636148, 1e-14},
      {1000, 1100, 0.48, 0.63687473488058166, 1e-11},
      {1, 1, 0.3, 0.3, 1e-15},
  };
  for (const auto& c : cases) ExpectRel(incbet(c.a, c.b, c.x), c.want, c.rel, "incbet(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")");
  EXPECT_EQ(incbet(2, 3, 0), 0.0);
  EXPECT_EQ(incbet(2, 3, 1), 1.0);
}

TEST(SpecialBeta, IncbiInvertsIncbet) {
  const std::vector<Case3> cases = {
      {2, 3, 0.4, 0.32916650337840786, 1e-13},
      {0.5, 0.5, 0.99, 0.9997532801828658, 1e-13},
      {5, 1, 0.7, 0.93114991509483769, 1e-13},
      {50, 60, 0.45, 0.44829451313092389, 1e-13},
      {0.2, 0.3, 0.2, 0.0028553458582891164, 1e-12},
      {3, 200, 0.01, 0.0021670473361488814, 1e-13},
      {20, 0.5, 1e-08, 0.4357724714416617, 1e-13},
      {1000, 1100, 0.5, 0.47618291617389807, 1e-11},
      {1, 1, 0.3, 0.3, 1e-14},
  };
  for (const auto& c : cases) ExpectRel(incbi(c.a, c.b, c.x), c.want, c.rel, "incbi(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")");
  EXPECT_EQ(incbi(2, 3, 0), 0.0);
  EXPECT_EQ(incbi(2, 3, -0.5), 0.0);
  EXPECT_EQ(incbi(2, 3, 1), 1.0);
}

TEST(SpecialNormal, NdtriAllThreeRanges) {
  const std::vector<Case1> cases = {
      {0.975, 1.9599639845400536},  {0.025, -1.9599639845400538}, {0.2, -0.84162123357291418},
      {0.9, 1.2815515655446008},    {1e-10, -6.3613409024040557}, {1e-20, -9.2623400897984052},
      {1e-300, -37.047096299361201}, {0.999999, 4.7534243088170891},
  };
  for (const auto& c : cases) ExpectRel(ndtri(c.x), c.want, 5e-15, "ndtri(" + std::to_string(c.x) + ")");
  EXPECT_EQ(ndtri(0.5), 0.0);
}

TEST(SpecialBinomial, BdtriAndTheSmallArgumentForms) {
  struct Case {
    std::int32_t k, n;
    double y, want;
  };
  const std::vector<Case> cases = {
      {0, 10, 0.5, 0.066967008463192534}, {0, 5, 0.9, 0.020851637639023216},  {3, 20, 0.05, 0.3436638043142819},
      {7, 30, 0.9, 0.16197721076418883},  {1, 2, 0.3, 0.83666002653407512},    {50, 100, 0.5, 0.50498330061544749},
  };
  for (const auto& c : cases) ExpectRel(bdtri(c.k, c.n, c.y), c.want, 1e-13, "bdtri(" + std::to_string(c.k) + ", " + std::to_string(c.n) + ")");
  EXPECT_DOUBLE_EQ(bdtri(0, 10, 0.5), 1 - std::pow(0.5, 0.1));

  const std::vector<Case1> log1p = {{1e-10, 9.9999999995000007e-11}, {-0.2, -0.22314355131420976},
                                    {0.3, 0.26236426446749106},      {2, 1.0986122886681096},
                                    {-0.9, -2.3025850929940459}};
  for (const auto& c : log1p) ExpectRel(LogOnePlus(c.x), c.want, 4e-16, "LogOnePlus(" + std::to_string(c.x) + ")");
  const std::vector<Case1> expm1 = {{1e-10, 1.00000000005e-10}, {-0.3, -0.25918177931828212},
                                    {0.45, 0.56831218549016882}, {2, 6.3890560989306504},
                                    {-5, -0.99326205300091452}};
  for (const auto& c : expm1) ExpectRel(ExpMinusOne(c.x), c.want, 4e-16, "ExpMinusOne(" + std::to_string(c.x) + ")");
}

TEST(SpecialErrors, KindsAndMessages) {
  struct Fault {
    std::function<double()> call;
    std::string message;
    const char* what;
  };
  const std::vector<Fault> cases = {
      {[] { return GammaFn(0); }, "Функция gamma в точке сингулярности (разрыв)", "GammaFn(0)"},
      {[] { return GammaFn(-3); }, "Функция gamma в точке сингулярности (разрыв)", "GammaFn(-3)"},
      {[] { return GammaFn(-40); }, "gamma - переполнение (overflow)", "GammaFn(-40)"},
      {[] { return LnGam(0); }, "Функция LnGam в точке сингулярности (разрыв)", "LnGam(0)"},
      {[] { return LnGam(-2); }, "Функция LnGam в точке сингулярности (разрыв)", "LnGam(-2)"},
      {[] { return LnGam(-40); }, "Функция LnGam в точке сингулярности (разрыв)", "LnGam(-40)"},
      {[] { return ndtri(0); }, "Аргумент ndtri вне области определения", "ndtri(0)"},
      {[] { return ndtri(1); }, "Аргумент ndtri вне области определения", "ndtri(1)"},
      {[] { return incbet(0, 3, 0.5); }, "Аргумент incbet вне области определения", "incbet(0, 3, 0.5)"},
      {[] { return incbet(2, -1, 0.5); }, "Аргумент incbet вне области определения", "incbet(2, -1, 0.5)"},
      {[] { return incbet(2, 3, 1.5); }, "Аргумент incbet вне области определения", "incbet(2, 3, 1.5)"},
      {[] { return bdtri(10, 10, 0.5); }, "Аргумент bdtri вне области определения", "bdtri(10, 10, 0.5)"},
      {[] { return bdtri(-1, 10, 0.5); }, "Аргумент bdtri вне области определения", "bdtri(-1, 10, 0.5)"},
      {[] { return bdtri(2, 10, 1.1); }, "Аргумент bdtri вне области определения", "bdtri(2, 10, 1.1)"},
      // The root lies below the smallest double (R's qbeta gives 0): the halving reaches 0.
      {[] { return incbi(0.5, 0.5, 1e-200); }, "incbi - антипереполнение (underflow) ", "incbi(0.5, 0.5, 1e-200)"},
  };
  ExpectEachRaises<EFuncLib>(cases);

  struct KindText {
    std::uint8_t kind;
    const char* text;
  };
  const std::vector<KindText> kinds = {
      {0, "Аргумент incbi вне области определения"},
      {1, "Функция incbi в точке сингулярности (разрыв)"},
      {2, "incbi - переполнение (overflow)"},
      {3, "incbi - антипереполнение (underflow) "},
      {4, "incbi - потеря точности вычислений"},
      {5, "incbi - потеря точности вычислений"},
      {6, ""},
      {200, ""},
  };
  for (const auto& k : kinds) {
    try {
      RaiseFuncLibError(k.kind, "incbi");
      ADD_FAILURE() << "kind " << int(k.kind) << " raised nothing";
    } catch (const EFuncLib& e) {
      EXPECT_EQ(std::string(e.what()), k.text) << "kind " << int(k.kind);
    }
  }
}

TEST(SpecialErrors, UncheckedOverflowIsAMathError) {
  // Gamma beyond 171.6 overflows outside the module's own checks: the floating fault surfaces.
  try {
    GammaFn(200);
    ADD_FAILURE() << "GammaFn(200) raised nothing";
  } catch (const EMathError& e) {
    EXPECT_EQ(std::string(e.what()), kOverflowMessage);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(incbet(2, 3, nan)));
  EXPECT_TRUE(std::isnan(incbi(nan, 3, 0.5)));
  EXPECT_TRUE(std::isnan(bdtri(2, 10, nan)));
  EXPECT_TRUE(std::isnan(ndtri(nan)));
}

}  // namespace
}  // namespace numbra

// The quantiles of the sample sizes against R (tests/reference/distributions.R): the inverse normal to about
// 1e-15 relative (a few units in the last place), the inverse binomial to 1e-13; their errors and messages.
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


struct Case1 {
  double x, want;
};
// The probabilities cover the centre near 0.5, moderate tails on both sides and extreme tails down
// to 1e-300; the 5e-15 relative tolerance allows only a few units in the last place.
TEST(SpecialNormal, NdtriAllThreeRanges) {
  const std::vector<Case1> cases = {
      {0.975, 1.9599639845400536},  {0.025, -1.9599639845400538}, {0.2, -0.84162123357291418},
      {0.9, 1.2815515655446008},    {1e-10, -6.3613409024040557}, {1e-20, -9.2623400897984052},
      {1e-300, -37.047096299361201}, {0.999999, 4.7534243088170891},
  };
  for (const auto& c : cases) ExpectRelative(ndtri(c.x), c.want, 5e-15, "ndtri(" + std::to_string(c.x) + ")");
  // The median is compared exactly, because a relative tolerance has no scale when the expected
  // value is zero.
  EXPECT_EQ(ndtri(0.5), 0.0);
}

TEST(SpecialBinomial, BdtriAndTheSmallArgumentForms) {
  struct Case {
    std::int32_t k, n;
    double y, want;
  };
  const std::vector<Case> cases = {
      {0, 10, 0.5, 0.066967008463192534}, {0, 5, 0.9, 0.020851637639023216},  {3, 20, 0.05, 0.3436638043142819},
      {7, 30, 0.9, 0.16197721076418883},  {1, 2, 0.3, 0.83666002653407534},    {50, 100, 0.5, 0.50498330061544749},
      {2, 50, 1e-200, 0.99994125130739553},
  };
  for (const auto& c : cases) ExpectRelative(bdtri(c.k, c.n, c.y), c.want, 1e-13, "bdtri(" + std::to_string(c.k) + ", " + std::to_string(c.n) + ")");
  // For k = 0 the binomial sum is (1 - p)^n, so solving (1 - p)^10 = 0.5 gives p = 1 - 0.5^(1/10)
  // ≈ 0.06697, the same value as the first table row.
  EXPECT_DOUBLE_EQ(bdtri(0, 10, 0.5), 1 - std::pow(0.5, 0.1));

}

TEST(SpecialErrors, KindsAndMessages) {
  struct Fault {
    std::function<double()> call;
    std::string message;
    const char* what;
  };
  // Each call must throw EFuncLib with exactly the text shown: ndtri at 0 and 1, and bdtri with k
  // equal to n, a negative k, or y above 1.
  const std::vector<Fault> cases = {
      {[] { return ndtri(0); }, "Аргумент ndtri вне области определения", "ndtri(0)"},
      {[] { return ndtri(1); }, "Аргумент ndtri вне области определения", "ndtri(1)"},
      {[] { return bdtri(10, 10, 0.5); }, "Аргумент bdtri вне области определения", "bdtri(10, 10, 0.5)"},
      {[] { return bdtri(-1, 10, 0.5); }, "Аргумент bdtri вне области определения", "bdtri(-1, 10, 0.5)"},
      {[] { return bdtri(2, 10, 1.1); }, "Аргумент bdtri вне области определения", "bdtri(2, 10, 1.1)"},
  };
  ExpectEachRaises<EFuncLib>(cases);

  struct KindText {
    std::uint8_t kind;
    const char* text;
  };
  // Codes 0 to 5 have fixed texts with the function name inserted, and codes 4 and 5 share one
  // text. The trailing space after code 3 is part of the expected text. Codes 6 and 200 must still
  // throw, but with an empty message.
  const std::vector<KindText> kinds = {
      {0, "Аргумент bdtri вне области определения"},
      {1, "Функция bdtri в точке сингулярности (разрыв)"},
      {2, "bdtri - переполнение (overflow)"},
      {3, "bdtri - антипереполнение (underflow) "},
      {4, "bdtri - потеря точности вычислений"},
      {5, "bdtri - потеря точности вычислений"},
      {6, ""},
      {200, ""},
  };
  for (const auto& k : kinds) {
    try {
      RaiseFuncLibError(k.kind, "bdtri");
      // Returning normally counts as a failure for every code, the unknown ones included.
      ADD_FAILURE() << "kind " << int(k.kind) << " raised nothing";
    } catch (const EFuncLib& e) {
      EXPECT_EQ(std::string(e.what()), k.text) << "kind " << int(k.kind);
    }
  }
}

// A NaN argument must come back as NaN rather than raise the domain error.
TEST(SpecialErrors, NaNArgumentsGiveNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(bdtri(2, 10, nan)));
  EXPECT_TRUE(std::isnan(ndtri(nan)));
}

}  // namespace
}  // namespace numbra

/*
 * Wraps the studentized range, power and Weibull routines in one pattern: a NaN argument returns
 * NaN before any arithmetic, and the computation itself runs inside FaultChecked
 * (numeric/float_faults.h). StudentizedRangeP raises on df < 1 or r < 2, while PrTRng reports that
 * case through ifault and returns 0.
 */
#include "numeric/distributions.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "numeric/arrays.h"
#include "numeric/distribution_detail.h"
#include "numeric/double_ops.h"
#include "numeric/float_faults.h"
#include "numeric/studentized_range.h"

namespace numbra {

namespace {

using namespace detail;
using namespace double_ops;

// A zero exponent returns 1 before the base is looked at, so 0^0 is 1. A negative exponent
// recurses once on -e, so 0^-2 becomes 1 / 0. A negative base is an invalid operation because
// exp(e ln b) needs ln b.
Extended PowerOfRaw(Extended e, Extended b) {
  if (e == 0) return 1;
  if (e < 0) return 1 / PowerOfRaw(-e, b);
  if (b == 0) return 0;
  if (b < 0) throw EMathError(kInvalidOpMessage);
  return std::exp(e * std::log(b));
}

// The value is narrowed to double and written with two decimals; for example, 2.5 gives "2.50".
std::string FormatFixed2(Extended x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(x));
  return buffer;
}

}  // namespace

Extended StudentizedRangeP(Extended q, TDf Df, Extended r) {
  const Extended df = Df.Value;
  if (AnyNaN(q, df, r)) return kNaN;
  if (df < 1 || r < 2) {
    // The two characters backslash and t separate the text from the arguments, as the message has them.
    throw EMathError("Student Q calculation failed.\\tQ=" + FormatFixed2(q) + ";MSdf=" + FormatFixed2(df) +
                     ";Mean=" + FormatFixed2(r));
  }
  return FaultChecked([&] { return StudentizedRangeUpper(q, Df, r); });
}

Extended PrTRng(Extended q, TDf Df, Extended r, std::int32_t& ifault) {
  const Extended df = Df.Value;
  ifault = 0;
  if (AnyNaN(q, df, r)) return kNaN;
  if (df < 1 || r < 2) {
    ifault = 1;
    return 0;
  }
  return FaultChecked([&] { return StudentizedRangeLower(q, Df, r); });
}

Extended PowerOf(Extended e, Extended b) {
  if (AnyNaN(e, b)) return kNaN;
  return FaultChecked([&] { return PowerOfRaw(e, b); });
}

Extended WeibullCDF(Extended Shape, Extended Scale, Extended x) {
  if (AnyNaN(Shape, Scale, x)) return kNaN;
  // Divide raises when Scale is 0, as an invalid operation when x is also 0. For example, Shape 1,
  // Scale 2 and x 2 give 1 - exp(-1), about 0.632.
  return FaultChecked([&] { return 1 - static_cast<Extended>(DExp(-DPower(Divide(x, Scale), Shape))); });
}

Extended WeibullQuantile(Extended Shape, Extended Scale, Extended p) {
  if (AnyNaN(Shape, Scale, p)) return kNaN;
  return FaultChecked([&]() -> Extended {
    if (p == 0) return 0;
    // At p = 1, DLn(0) raises a division by zero.
    return Scale * DPower(-DLn(1 - p), Divide(1, Shape));
  });
}

}  // namespace numbra

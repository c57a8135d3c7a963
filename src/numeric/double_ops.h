#pragma once
// The elementary functions of the distribution routines, which return doubles as those routines prescribe. The
// logarithm of zero is a division by zero and that of a negative number, like the root of one, an invalid
// operation (EMathError with the matching message); a division by zero likewise.
#include <cmath>

#include "numeric/arrays.h"
#include "numeric/float_faults.h"

namespace numbra::double_ops {

inline double DAbs(Extended x) { return static_cast<double>(std::fabs(x)); }

inline double DLn(Extended x) {
  if (x == 0) throw EMathError(kZeroDivideMessage);
  if (x < 0) throw EMathError(kInvalidOpMessage);
  return static_cast<double>(std::log(x));
}

inline double DExp(Extended x) { return static_cast<double>(std::exp(x)); }

inline double DSqrt(Extended x) {
  if (x < 0) throw EMathError(kInvalidOpMessage);
  return static_cast<double>(std::sqrt(x));
}

inline double DPower(Extended base, Extended exponent) { return static_cast<double>(std::pow(base, exponent)); }

inline Extended Divide(Extended a, Extended b) {
  if (b == 0) throw EMathError(a == 0 ? kInvalidOpMessage : kZeroDivideMessage);
  return a / b;
}

}  // namespace numbra::double_ops

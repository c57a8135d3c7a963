#pragma once
// How the tests compare a computed figure with an expected one. A p-value, a tail or any other small figure is
// compared relatively: an absolute tolerance would pass a tail that is wrong by orders of magnitude. A failure is
// reported at the caller's line. The comparisons are quiet (std::islessequal), so a NaN raises no floating-point
// flag that a later computation would take for its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <source_location>
#include <string_view>

namespace numbra::test {

// |Actual - Expected| <= RelTol * |Expected|. Only where Expected is exactly 0 is the bound absolute:
// |Actual| <= RelTol. NaN expects NaN and an infinity expects the same infinity.
inline void ExpectRelative(double Actual, double Expected, double RelTol, std::string_view What = {},
                           std::source_location Where = std::source_location::current()) {
  if (std::isnan(Expected) || std::isinf(Expected)) {
    const bool same = std::isnan(Expected) ? std::isnan(Actual) : Actual == Expected;
    if (!same)
      ADD_FAILURE_AT(Where.file_name(), Where.line()) << What << ": got " << Actual << ", expected " << Expected;
    return;
  }
  const double error = std::fabs(Actual - Expected);
  const double bound = Expected == 0 ? RelTol : RelTol * std::fabs(Expected);
  if (std::islessequal(error, bound)) return;
  ADD_FAILURE_AT(Where.file_name(), Where.line())
      << What << (What.empty() ? "" : ": ") << "got " << std::setprecision(17) << Actual << ", expected " << Expected
      << "; relative error " << std::setprecision(3) << (Expected == 0 ? error : error / std::fabs(Expected)) << " > "
      << RelTol << (Expected == 0 ? " (absolute, the expected figure being 0)" : "");
}

// |Actual - Expected| <= Tol * max(1, |Expected|): relative above 1 and ABSOLUTE below it, so only for figures
// that are not small (means, sums of squares, statistics of order 1 or more), never for a p-value.
// NaN expects NaN.
inline void ExpectNearScaled(double Actual, double Expected, double Tol, std::string_view What = {},
                             std::source_location Where = std::source_location::current()) {
  if (std::isnan(Expected)) {
    if (!std::isnan(Actual))
      ADD_FAILURE_AT(Where.file_name(), Where.line()) << What << ": got " << Actual << ", expected NaN";
    return;
  }
  const double bound = Tol * std::max(1.0, std::fabs(Expected));
  if (std::islessequal(std::fabs(Actual - Expected), bound)) return;
  ADD_FAILURE_AT(Where.file_name(), Where.line())
      << What << (What.empty() ? "" : ": ") << "got " << std::setprecision(17) << Actual << ", expected " << Expected
      << "; difference " << std::setprecision(3) << std::fabs(Actual - Expected) << " > " << bound << " (" << Tol
      << " times max(1, |expected|))";
}

// |Actual - Expected| <= Tol: for figures whose error is absolute by nature (a correlation near 0, a level read
// from a bisection of given width), never for a p-value. NaN expects NaN.
inline void ExpectAbsolute(double Actual, double Expected, double Tol, std::string_view What = {},
                           std::source_location Where = std::source_location::current()) {
  if (std::isnan(Expected) && std::isnan(Actual)) return;
  if (std::islessequal(std::fabs(Actual - Expected), Tol)) return;
  ADD_FAILURE_AT(Where.file_name(), Where.line())
      << What << (What.empty() ? "" : ": ") << "got " << std::setprecision(17) << Actual << ", expected " << Expected
      << "; difference " << std::setprecision(3) << std::fabs(Actual - Expected) << " > " << Tol;
}

}  // namespace numbra::test

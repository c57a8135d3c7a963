#pragma once
// Finding rows of a flushed report by their texts, and comparing numbers to a relative or a scaled tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "procedures/procedure_fixture.h"

namespace numbra::test {

// The first row from From on whose cell in column Col is the text Text; -1 when there is none.
inline int RowOf(const TReport& R, int Col, const std::string& Text, int From = 0) {
  for (const auto& [pos, value] : R.Cells)
    if (pos.first >= From && pos.second == Col && value.IsText() && value.AsText() == Text) return pos.first;
  return -1;
}

// Expected within Rel relative to its size (absolutely within Rel when Expected is 0); NaN expects NaN.
inline void ExpectNear(double Actual, double Expected, double Rel, const std::string& What) {
  if (std::isnan(Expected)) {
    EXPECT_TRUE(std::isnan(Actual)) << What << ": " << Actual;
    return;
  }
  EXPECT_NEAR(Actual, Expected, Rel * std::max(1e-300, std::fabs(Expected) > 0 ? std::fabs(Expected) : 1.0))
      << What;
}

// The relative error |Actual - Expected| / max(|Expected|, 1e-300) at most Rel (so an expected 0 wants 0); NaN
// expects NaN.
inline void ExpectRelativeError(double Actual, double Expected, double Rel, const std::string& What) {
  if (std::isnan(Expected)) {
    EXPECT_TRUE(std::isnan(Actual)) << What << ": " << Actual;
    return;
  }
  const double scale = std::max(std::fabs(Expected), 1e-300);
  EXPECT_LE(std::fabs(Actual - Expected) / scale, Rel) << What << ": " << Actual << " vs " << Expected;
}

// Expected within Tol times max(1, |Expected|): relative for large values, absolute near zero; NaN expects NaN.
inline void ExpectNearScaled(double Actual, double Expected, double Tol, const std::string& What = {}) {
  if (std::isnan(Expected)) {
    EXPECT_TRUE(std::isnan(Actual)) << What << ": " << Actual;
    return;
  }
  EXPECT_NEAR(Actual, Expected, Tol * std::max(1.0, std::fabs(Expected))) << What;
}

}  // namespace numbra::test

#pragma once
// Small helpers of the analysis-of-variance tests: finding a report row by the text in its first cell and
// comparing numbers with a relative or an absolute tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "procedures/procedure_fixture.h"
#include "procedures/report_rows.h"

namespace numbra::test {

// The first absolute row at or below From whose column Col holds exactly Text; -1 (and a test failure when
// Required) when there is none.
inline int FindRow(const TReport& r, const std::string& Text, bool Required = true, int From = 0, int Col = 0) {
  const int row = RowOf(r, Col, Text, From);
  if (row < 0 && Required) ADD_FAILURE() << "no row with '" << Text << "'";
  return row;
}

inline void ExpectRel(double Actual, double Expected, double Tol = 1e-10) { ExpectNearScaled(Actual, Expected, Tol); }

inline void ExpectAbs(double Actual, double Expected, double Tol) {
  EXPECT_NEAR(Actual, Expected, Tol) << "expected " << Expected;
}

}  // namespace numbra::test

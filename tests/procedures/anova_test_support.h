#pragma once
// Small helpers of the analysis-of-variance tests: finding a report row by the text in its first cell (the
// comparisons of figures come from test_compare.h).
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

}  // namespace numbra::test

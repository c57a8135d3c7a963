#pragma once
// Finding rows of a flushed report by their texts; the comparisons of figures come from test_compare.h.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "procedures/procedure_fixture.h"
#include "test_compare.h"

namespace numbra::test {

// The first row from From on whose cell in column Col is the text Text; -1 when there is none.
inline int RowOf(const TReport& R, int Col, const std::string& Text, int From = 0) {
  for (const auto& [pos, value] : R.Cells)
    if (pos.first >= From && pos.second == Col && value.IsText() && value.AsText() == Text) return pos.first;
  return -1;
}

}  // namespace numbra::test

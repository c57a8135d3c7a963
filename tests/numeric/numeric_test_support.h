#pragma once
// Shared helpers of the numeric tests: series built from plain values, tables of calls that must raise, and the
// comparisons of test_compare.h.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "numeric/sdata.h"
#include "test_compare.h"

namespace numbra {

using test::ExpectRelative;

// A series holding only its values and their count.
inline SData Sample(const a1d& values) {
  SData s;
  s.Values = values;
  s.Count = static_cast<std::int32_t>(values.size());
  return s;
}

// Each case's `call` must raise E with exactly the case's `message`; `what` names the case in a failure.
template <class E, class Case>
void ExpectEachRaises(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << " raised nothing";
    } catch (const E& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
}

}  // namespace numbra

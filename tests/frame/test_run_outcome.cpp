// The text of a run's error: a floating fault of a run whose input is too large to square is named by the input.
#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <stdexcept>

#include "frame/globals.h"
#include "frame/run_outcome.h"
#include "numeric/float_faults.h"

namespace numbra {
namespace {

std::vector<recSelSource> RowsOf(const std::vector<a2d>& numbers) {
  std::vector<recSelSource> rows(numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) rows[i].Numbers = numbers[i];
  return rows;
}

TEST(RunOutcome, InputsTooLargeToSquareAreNamedByTheirRowAndSize) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<a2d> rows;
    std::string says;
  } cases[] = {
      {{{{1e308, 1.7e308, -0.5e308}}}, "the values of input row 1 are too large to compute with: up to 1.7e308"},
      {{{{1, 2}}, {{3}, {nan, -2.5e200}}}, "the values of input row 2 are too large to compute with: up to 2.5e200"},
      // up to the square root of the largest double (1.34e154) a value can be squared
      {{{{1.3e154, -1e150, 7}}}, ""},
      {{{}}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TooLargeInputsText(RowsOf(c.rows)), c.says);
}

TEST(RunOutcome, OnlyAFloatingFaultOfSuchInputIsNamedSo) {
  const std::vector<recSelSource> saved = SelSources;
  SelSources = RowsOf({{{0.5e308, 1.5e308}}});
  const EMathError overflow(kOverflowMessage), invalid(kInvalidOpMessage), own("the matrix is singular");
  const std::runtime_error other(kOverflowMessage);
  const std::bad_alloc memory;
  EXPECT_EQ(RunErrorText(&overflow), "the values of input row 1 are too large to compute with: up to 1.5e308");
  EXPECT_EQ(RunErrorText(&invalid), "the values of input row 1 are too large to compute with: up to 1.5e308");
  EXPECT_EQ(RunErrorText(&own), "the matrix is singular");
  EXPECT_EQ(RunErrorText(&other), kOverflowMessage);
  EXPECT_EQ(RunErrorText(&memory), "not enough memory for the analysis");
  SelSources = RowsOf({{{1, 2, 3}}});
  EXPECT_EQ(RunErrorText(&overflow), kOverflowMessage);  // ordinary input: the fault is not the input's
  SelSources = saved;
}

}  // namespace
}  // namespace numbra

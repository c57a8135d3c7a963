#pragma once
// Shared checks of the nonparametric procedure tests (and of the cross tabulation): tolerances, NaN cells,
// a report that fails part-way, and the data sets of R that are small enough to stand in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "procedures/procedure_fixture.h"
#include "procedures/report_rows.h"

namespace numbra::test {

// Relative tolerances (test_compare.h ExpectRelative) of statistics and of p-values.
inline constexpr double kStatTol = 1e-10;
inline constexpr double kProbTol = 1e-8;

inline bool IsNaNCell(const TReport& R, int Row, int Col) {
  return R.Has(Row, Col) && R.At(Row, Col).IsFloat() && std::isnan(R.At(Row, Col).AsFloat());
}

// Runs Procedure with its first block title failing: the error is logged once under Where and shown in the error
// box, and the report begun before it is still flushed.
inline void ExpectTitleFailureReported(TSpyOutBuf& Spy, const std::vector<TReport>& Reports,
                                       const platform::RecordingMessageBoxes& Boxes,
                                       const std::function<void()>& Procedure, const std::string& Where) {
  SCOPED_TRACE(Where);
  const std::size_t reports = Reports.size(), boxes = Boxes.count();
  Spy.Logged.clear();
  Spy.Titles = 0;
  Spy.FailOnTitle = 1;
  Procedure();
  Spy.FailOnTitle = 0;
  ASSERT_EQ(Spy.Logged.size(), 1u);
  EXPECT_EQ(Spy.Logged[0].Where, Where);
  EXPECT_EQ(Spy.Logged[0].Message, "injected failure");
  ASSERT_EQ(Boxes.count(), boxes + 1);
  EXPECT_EQ(Boxes.last().text, "The analysis stopped with an error:\r\ninjected failure");
  EXPECT_EQ(Reports.size(), reports + 1);
}

// R's sleep$extra (the two groups, paired by patient) and anscombe$y1, y2.
inline const a1d kSleep1 = {0.7, -1.6, -0.2, -1.2, -0.1, 3.4, 3.7, 0.8, 0.0, 2.0};
inline const a1d kSleep2 = {1.9, 0.8, 1.1, 0.1, -0.1, 4.4, 5.5, 1.6, 4.6, 3.4};
inline const a1d kAnscombeY1 = {8.04, 6.95, 7.58, 8.81, 8.33, 9.96, 7.24, 4.26, 10.84, 4.82, 5.68};
inline const a1d kAnscombeY2 = {9.14, 8.14, 8.74, 8.77, 9.26, 8.10, 6.13, 3.10, 9.13, 7.26, 4.74};

}  // namespace numbra::test

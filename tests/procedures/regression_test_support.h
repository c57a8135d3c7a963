#pragma once
// Helpers of the regression tests: rows found by their first cell (figures compared by test_compare.h),
// the data sets as input rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "procedures/procedure_fixture.h"
#include "procedures/report_rows.h"

namespace numbra::test {

// The first row at or after From whose column Col holds Text; -1 when there is none.
inline int RowWith(const TReport& r, const std::string& Text, int From = 0, int Col = 0) {
  return RowOf(r, Col, Text, From);
}

// The cell as a number; NaN is written as the text of "N_A".
inline double NumberOrNaN(const TReport& r, int Row, int Col) {
  const TCellValue& v = r.At(Row, Col);
  if (v.IsText()) return std::nan("");
  return r.Number(Row, Col);
}

// Columns of a CSV data set.
inline a2d Columns(const TCsv& Csv, const std::vector<std::size_t>& Cols) {
  a2d out;
  for (std::size_t c : Cols) out.push_back(Csv.Numbers(c));
  return out;
}
inline a1s NamesOf(const TCsv& Csv, const std::vector<std::size_t>& Cols) {
  a1s out;
  for (std::size_t c : Cols) out.push_back(Csv.Names[c]);
  return out;
}

// Options as the Advanced Options dialog leaves them.
inline std::vector<TAdvOptValue> OptionValues(const std::vector<TVariant>& Values) {
  std::vector<TAdvOptValue> options(Values.size());
  for (std::size_t i = 0; i < Values.size(); ++i) options[i].Value = Values[i];
  return options;
}

}  // namespace numbra::test

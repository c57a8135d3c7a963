#pragma once
// Every column of a picked range keeps its place: a column that holds no value is found here, so that its
// procedure names it (a row of "#N/A", or a message) rather than letting the columns after it move up.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace numbra {

inline constexpr std::size_t kNoEmptyColumn = static_cast<std::size_t>(-1);

// The position of the first column of Columns without any value (IsMissing true for every cell, or no cell), or
// kNoEmptyColumn, also when no column holds a value (a range without any number is no column to name: its
// procedure shows the read error).
template <class Column, class IsMissingFn>
std::size_t FirstEmptyColumn(const std::vector<Column>& Columns, IsMissingFn IsMissing) {
  const auto empty = [&](const Column& c) { return std::all_of(c.begin(), c.end(), IsMissing); };
  if (std::all_of(Columns.begin(), Columns.end(), empty)) return kNoEmptyColumn;
  for (std::size_t k = 0; k < Columns.size(); ++k)
    if (empty(Columns[k])) return k;
  return kNoEmptyColumn;
}

}  // namespace numbra

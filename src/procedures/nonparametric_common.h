#pragma once
// What the nonparametric procedures share: the name of a series, the cases of matched columns kept whole, and
// the normal and chi-square tail probabilities that turn a failed evaluation into NaN instead of an error.
#include <cstddef>
#include <string>

#include "numeric/arrays.h"
#include "procedures/safe_stats.h"

namespace numbra {

// A series' name: its label when labels are read and the label is not empty (and is not the reference text the
// reader gives for an unnamed row), else "Variable #<Index + 1>".
std::string NPSSeriesName(const std::string& Label, std::size_t Index, const std::string& Reference = {});

// Matched columns: every column is cut to the shortest, so nothing is read past a column's end, and a case that
// is missing (NaN) in any column is dropped from all of them.
void KeepCompleteCases(a2d& Columns);

// The number of values that are not missing.
std::size_t CountPresent(const a1d& Values);

}  // namespace numbra

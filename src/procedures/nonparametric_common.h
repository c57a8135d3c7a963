#pragma once
// What the nonparametric procedures share: the name of a series and the count of values present. Matched columns
// are kept whole by RemoveMissing (frame/globals.h), the NaN-safe tail probabilities are in safe_stats.h.
#include <cstddef>
#include <string>

#include "numeric/arrays.h"
#include "procedures/safe_stats.h"

namespace numbra {

// A series' name: its label when labels are read and the label is not empty (and is not the reference text the
// reader gives for an unnamed row), else "Variable #<Index + 1>".
std::string NPSSeriesName(const std::string& Label, std::size_t Index, const std::string& Reference = {});

// The number of values that are not missing.
std::size_t CountPresent(const a1d& Values);

}  // namespace numbra

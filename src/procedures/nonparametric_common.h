#pragma once
// What the nonparametric procedures share: the count of values present. Series names are NumberedSeriesName of
// input_rows.h, matched columns are kept whole by RemoveMissing (frame/globals.h), the NaN-safe tail probabilities
// are in safe_stats.h.
#include <cstddef>
#include <string>

#include "numeric/arrays.h"
#include "procedures/safe_stats.h"

namespace numbra {

// The number of values that are not missing.
std::size_t CountPresent(const a1d& Values);

}  // namespace numbra

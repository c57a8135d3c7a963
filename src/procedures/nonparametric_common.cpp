/*
 * Counts the entries of a series that are not NaN; an empty or all-NaN series gives 0.
 */
#include "procedures/nonparametric_common.h"

#include <algorithm>
#include <cmath>

namespace numbra {

std::size_t CountPresent(const a1d& Values) {
  return static_cast<std::size_t>(std::count_if(Values.begin(), Values.end(), [](double v) { return !std::isnan(v); }));
}

}  // namespace numbra

#pragma once
// The dynamic array types every subsystem passes around, named by rank and element, and the quiet NaN that
// marks an undefined value in them.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace numbra {

using Extended = long double;  // the 80-bit extended real of statistics and intermediate sums

using a1d = std::vector<double>;
using a1i = std::vector<std::int32_t>;
using a1s = std::vector<std::string>;
using a1bool = std::vector<bool>;
using a2d = std::vector<a1d>;  // a data matrix is indexed [variable][observation]
using a2i = std::vector<a1i>;
using a2s = std::vector<a1s>;
using a3d = std::vector<a2d>;
using a3i = std::vector<a2i>;

// The undefined value: a statistic that cannot be computed, shown as "#N/A" in a report. A double, so that it
// widens exactly where an Extended is expected and never widens a double expression.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace numbra

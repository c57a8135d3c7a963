#pragma once
// The dynamic array types every subsystem passes around, named by rank and element.
#include <cstdint>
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

}  // namespace numbra

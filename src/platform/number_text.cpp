#include "platform/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace numbra::platform {
namespace {

// The powers of ten a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kExactMantissa = std::uint64_t{1} << 53;

// Digits with at most one point, up to 19 of them and 22 after the point, whose digits as an integer a double
// holds exactly: the integer divided by a power of ten that a double holds exactly is then correctly rounded by
// the one division. False (nothing set) for any other text.
bool ParseShortDecimal(const char* p, const char* end, double& value) {
  const bool negative = p != end && *p == '-';
  p += negative;
  std::uint64_t mantissa = 0;
  int digits = 0, decimals = -1;
  for (; p != end; ++p) {
    if (*p >= '0' && *p <= '9') {
      if (++digits > 19) return false;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
      decimals += decimals >= 0;
    } else if (*p == '.' && decimals < 0) {
      decimals = 0;
    } else {
      return false;
    }
  }
  if (digits == 0 || mantissa > kExactMantissa || decimals > 22) return false;
  const double v = static_cast<double>(mantissa) / kExactPowers[decimals < 0 ? 0 : decimals];
  value = negative ? -v : v;
  return true;
}

}  // namespace

bool ParseDecimalNumber(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* b = text.data();
  const char* e = b + text.size();
  if (*b == '+') ++b;
  if (b == e || !((*b >= '0' && *b <= '9') || *b == '.' || *b == '-')) return false;
  if (ParseShortDecimal(b, e, value)) return true;
  double v = 0;
  const auto r = std::from_chars(b, e, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace numbra::platform

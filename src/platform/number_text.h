#pragma once
// A number as a cell's text holds it: the one conversion of decimal text to a double that the readers share.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace numbra::platform {

// A strict decimal number: optional sign, digits, point, exponent, nothing else (no blanks, no "inf" or "nan"),
// converted with correct rounding; false for anything else and for a value beyond the double range.
bool ParseDecimalNumber(std::string_view text, double& value);

// The eight bytes of text from p on as one word, the first byte its lowest: for scanning a text a word at a time.
inline std::uint64_t TextWord(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

}  // namespace numbra::platform

#include "platform/number_text.h"

#include <bit>
#include <charconv>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace numbra::platform {
namespace {

// The powers of ten a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kExactMantissa = std::uint64_t{1} << 53;

constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
constexpr std::uint64_t kEachByte = 0x0101010101010101;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// How many of a word's bytes, from the first, are digits. A byte below '0' borrows from the bytes after it and
// one above '9' may carry into them, so only the first flagged byte is sure: it is the one counted to.
int LeadingDigits(std::uint64_t w) {
  const std::uint64_t flagged = ((w + 0x46 * kEachByte) | (w - 0x30 * kEachByte)) & (0x80 * kEachByte);
  return flagged ? std::countr_zero(flagged) / 8 : 8;
}

// The value of a word's first n digits (1 to 8): the digits moved to the word's end behind zeros, then summed in
// pairs, the pairs in fours and the fours into one.
std::uint64_t LeadingValue(std::uint64_t w, int n) {
  w = (w - 0x30 * kEachByte) << (8 * (8 - n));  // the bytes after the n digits fall off the end
  w = w * 10 + (w >> 8);
  constexpr std::uint64_t kPairs = 0x000000FF000000FF;
  return (((w & kPairs) * 0x000F424000000064) + (((w >> 16) & kPairs) * 0x0000271000000001)) >> 32;
}

// The digits from p on, appended to `mantissa` (which wraps, unnoticed, past 19 digits); returns where they end.
// A word at a time while eight bytes of the text (from `begin` to `end`) cover them: the last word of a text may
// start before p, its bytes before p then counted as zeros in front of the digits. Inline, with the mantissa in a
// register: the conversion of a cell's number is the reader's most frequent work.
[[gnu::always_inline]] inline const char* ReadDigits(const char* begin, const char* p, const char* end,
                                                     std::uint64_t& mantissa) {
  std::uint64_t m = mantissa;
  while (p != end && end - begin >= 8) {
    std::uint64_t w;
    int skip = 0;  // bytes of the word before p
    if (end - p >= 8) {
      w = TextWord(p);
    } else {
      skip = 8 - static_cast<int>(end - p);
      const std::uint64_t before = (std::uint64_t{1} << (8 * skip)) - 1;
      w = (TextWord(end - 8) & ~before) | (0x30 * kEachByte & before);
    }
    const int n = LeadingDigits(w);
    if (n > skip) {
      m = m * kPowers[n - skip] + LeadingValue(w, n);
      p += n - skip;
    }
    if (n < 8 || skip) break;
  }
  if (end - begin < 8)  // a short text, byte by byte
    for (; p != end && IsDigit(*p); ++p) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
  mantissa = m;
  return p;
}

// Digits with at most one point, up to 19 of them and 22 after the point, whose digits as an integer a double
// holds exactly: the integer divided by a power of ten that a double holds exactly is then correctly rounded by
// the one division. False (nothing set) for any other text.
bool ParseShortDecimal(const char* p, const char* end, double& value) {
  const char* const begin = p;
  const bool negative = p != end && *p == '-';
  p += negative;
  std::uint64_t mantissa = 0;
  const char* const whole = ReadDigits(begin, p, end, mantissa);
  std::ptrdiff_t digits = whole - p, decimals = -1;
  p = whole;
  if (p != end && *p == '.') {
    const char* const fraction = ReadDigits(begin, ++p, end, mantissa);
    decimals = fraction - p;
    digits += decimals;
    p = fraction;
  }
  if (p != end || digits == 0 || digits > 19 || mantissa > kExactMantissa || decimals > 22) return false;
  const double v = static_cast<double>(mantissa) / kExactPowers[decimals < 0 ? 0 : decimals];
  // The sign set as a bit, not chosen by a branch: signs at random would mislead the branch predictor.
  value = std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) | std::uint64_t{negative} << 63);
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

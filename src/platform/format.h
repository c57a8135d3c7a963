#pragma once
// Formatting of texts by patterns: a directive per argument, with index, width and precision (syntax below).
// Patterns come from catalogue files, so they are treated as untrusted: the output is built here and no pattern
// ever reaches printf.
//
// Pattern syntax: "%" [index ":"] ["-"] [width] ["." precision] type, where index, width and precision are digits
// or "*" (taken from the next argument, which must be an integer). Types:
//   d  integer (precision: minimum digits)        u  unsigned integer        x  hexadecimal, upper-case
//   e  scientific, precision = significant digits (15), exponent of 3 digits: "1.50000000000000E+000"
//   f  fixed, precision = decimals (2)            n  fixed with thousands separators (2)
//   g  general, precision = significant digits (15), as FloatToStr
//   m  money: currency string, thousands separators, CurrencyDecimals unless a precision is given
//   s  string (precision: maximum characters)
// "%%" is a percent sign. Width pads with blanks on the left, or on the right after "-". Widths and precisions are
// capped (widths at 4096, float precisions at 18). An index sets the argument for this and the following
// placeholders. A missing argument, an argument of the wrong kind, an unknown type letter or an unterminated
// placeholder raise EConvertError "Format '<pattern>' invalid or incompatible with argument".
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/locale.h"

namespace numbra::platform {

class FormatArg {
 public:
  enum class Kind { Integer, Unsigned, Floating, String };

  FormatArg(int v) : value_(static_cast<std::int64_t>(v)) {}
  FormatArg(long v) : value_(static_cast<std::int64_t>(v)) {}
  FormatArg(long long v) : value_(static_cast<std::int64_t>(v)) {}
  FormatArg(unsigned v) : value_(static_cast<std::uint64_t>(v)) {}
  FormatArg(unsigned long v) : value_(static_cast<std::uint64_t>(v)) {}
  FormatArg(unsigned long long v) : value_(static_cast<std::uint64_t>(v)) {}
  FormatArg(float v) : value_(static_cast<long double>(v)) {}
  FormatArg(double v) : value_(static_cast<long double>(v)) {}
  FormatArg(long double v) : value_(v) {}
  FormatArg(char c) : value_(std::string(1, c)) {}
  FormatArg(const char* s) : value_(std::string(s ? s : "")) {}
  FormatArg(std::string s) : value_(std::move(s)) {}
  FormatArg(std::string_view s) : value_(std::string(s)) {}
  FormatArg(bool) = delete;  // a flag has no placeholder; pass a text or a number
  FormatArg(const void*) = delete;

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  std::int64_t integer() const { return std::get<0>(value_); }
  std::uint64_t unsignedValue() const { return std::get<1>(value_); }
  long double floating() const { return std::get<2>(value_); }
  const std::string& string() const { return std::get<3>(value_); }

 private:
  std::variant<std::int64_t, std::uint64_t, long double, std::string> value_;
};

using FormatArgs = std::vector<FormatArg>;

std::string Format(std::string_view pattern, const FormatArgs& args);

// Convenience: Format("%s has %d rows", name, n).
template <typename... Args>
  requires(!(sizeof...(Args) == 1 && (std::is_same_v<std::decay_t<Args>, FormatArgs> && ...)))
std::string Format(std::string_view pattern, const Args&... args) {
  return Format(pattern, FormatArgs{FormatArg(args)...});
}

}  // namespace numbra::platform

/*
 * Builds text from a pattern and a list of FormatArg by walking the pattern once. Each directive
 * parses an optional index, the left flag, width, precision and a type letter, takes an argument,
 * converts it by type and pads it. Float types go through the Decimal helpers with the separators
 * of CurrentFormatSettings. The argument cursor is shared by all directives: an index moves it,
 * and the directives after it continue from there. Any error throws the one EConvertError built by
 * the invalid lambda.
 */
#include "platform/format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/decimal_digits.h"

namespace numbra::platform {
namespace {

constexpr int kMaxWidth = 4096;
constexpr int kMaxFloatPrecision = 18;

// Inserts a separator every three digits from the right: "1234567" gets one at 4 and then at 1,
// giving "1,234,567". It expects digits only, so the sign is added after grouping.
void Group(std::string& digits, char sep) {
  for (int pos = static_cast<int>(digits.size()) - 3; pos > 0; pos -= 3)
    digits.insert(digits.begin() + pos, sep);
}

// Fixed notation with `places` decimals; numbers of 10^18 and more fall back to scientific notation.
std::string Fixed(long double v, int places, bool thousands) {
  const FormatSettings& fs = CurrentFormatSettings();
  Decimal d = ToDecimal(v);
  if (d.exp > 18) {
    RoundDigits(d, 15);
    return RenderGeneral(d, 15, fs.DecimalSeparator);
  }
  // Keeping exp + places significant digits rounds at the last wanted decimal: 1.25 (exp 1) with 1
  // place keeps 2 digits, "125" becomes "13", rendered "1.3".
  RoundDigits(d, d.exp + places);
  std::string intPart = IntegerDigits(d);
  if (thousands) Group(intPart, fs.ThousandSeparator);
  // The sign is shown only if a nonzero digit survives rounding, so -0.001 with 2 places gives
  // "0.00".
  std::string out = d.negative && !d.digits.empty() ? "-" : "";
  out += intPart;
  if (places > 0) {
    out += fs.DecimalSeparator;
    out += FractionDigits(d, places);
  }
  return out;
}

std::string Scientific(long double v, int precision) {
  const FormatSettings& fs = CurrentFormatSettings();
  Decimal d = ToDecimal(v);
  RoundDigits(d, precision);
  std::string digits = d.digits.empty() ? "0" : d.digits;
  // Pads the digits with zeros up to the precision; zero itself renders as "0.00…E+000".
  digits.resize(static_cast<std::size_t>(precision), '0');
  int e = d.digits.empty() ? 0 : d.exp - 1;
  std::string out = d.negative && !d.digits.empty() ? "-" : "";
  out += digits[0];
  if (precision > 1) {
    out += fs.DecimalSeparator;
    out += digits.substr(1);
  }
  out += 'E';
  out += e < 0 ? '-' : '+';
  std::string ex = std::to_string(e < 0 ? -e : e);
  while (ex.size() < 3) ex.insert(ex.begin(), '0');
  return out + ex;
}

std::string Money(long double v, int places) {
  const FormatSettings& fs = CurrentFormatSettings();
  std::string body = Fixed(std::fabs(v), places, true);
  const std::string& cur = fs.CurrencyString;
  // The sign is judged after rounding as in Fixed, so a negative value that rounds to zero takes
  // the positive form.
  Decimal d = ToDecimal(v);
  RoundDigits(d, d.exp + places);
  if (!(d.negative && !d.digits.empty())) {
    // Codes not listed use the default case: the currency string before the number, or parentheses
    // when negative.
    switch (fs.CurrencyFormat) {
      case 1: return body + cur;
      case 2: return cur + " " + body;
      case 3: return body + " " + cur;
      default: return cur + body;
    }
  }
  switch (fs.NegCurrFormat) {
    case 1: return "-" + cur + body;
    case 2: return cur + "-" + body;
    case 3: return cur + body + "-";
    case 5: return "-" + body + cur;
    case 8: return "-" + body + " " + cur;
    case 9: return "-" + cur + " " + body;
    default: return "(" + cur + body + ")";
  }
}

std::string NonFinite(long double v) {
  if (std::isnan(v)) return "NAN";
  return std::signbit(v) ? "-INF" : "INF";
}

}  // namespace

std::string Format(std::string_view pattern, const FormatArgs& args) {
  // Returns the exception rather than throwing it, so each caller writes throw invalid().
  auto invalid = [&]() -> EConvertError {
    return EConvertError("Format '" + std::string(pattern) + "' invalid or incompatible with argument");
  };
  std::string out;
  std::size_t next = 0;  // the next argument
  std::size_t i = 0;
  const std::size_t n = pattern.size();

  auto takeArg = [&]() -> const FormatArg& {
    if (next >= args.size()) throw invalid();
    return args[next++];
  };
  // Digits (capped) or "*" from the arguments; -1 when neither is there.
  auto number = [&](bool& star) -> long long {
    star = false;
    if (i < n && pattern[i] == '*') {
      ++i;
      star = true;
      const FormatArg& a = takeArg();
      if (a.kind() != FormatArg::Kind::Integer) throw invalid();
      // A "*" value is clamped to plus or minus 1000000 before the later caps.
      return std::clamp<std::int64_t>(a.integer(), -1000000, 1000000);
    }
    if (i >= n || pattern[i] < '0' || pattern[i] > '9') return -1;
    long long v = 0;
    while (i < n && pattern[i] >= '0' && pattern[i] <= '9') {
      // Accumulation stops once the value reaches 1000000, so it stays below 10^7 while every
      // digit is still consumed.
      if (v < 1000000) v = v * 10 + (pattern[i] - '0');
      ++i;
    }
    return v;
  };

  while (i < n) {
    char c = pattern[i];
    if (c != '%') {
      out.push_back(c);
      ++i;
      continue;
    }
    ++i;
    if (i >= n) throw invalid();
    if (pattern[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    bool star = false;
    // [index ":"]: digits or "*" followed by a colon
    {
      // Looks ahead without moving i: only digits or "*" followed by a colon make an index;
      // otherwise the same characters are read again as the width.
      std::size_t j = i;
      if (j < n && pattern[j] == '*')
        ++j;
      else
        while (j < n && pattern[j] >= '0' && pattern[j] <= '9') ++j;
      if (j > i && j < n && pattern[j] == ':') {
        long long index = number(star);
        if (index < 0 || index >= static_cast<long long>(args.size())) throw invalid();
        next = static_cast<std::size_t>(index);
        i = j + 1;
      }
    }
    bool left = false;
    if (i < n && pattern[i] == '-') {
      left = true;
      ++i;
    }
    long long width = number(star);
    // A negative width taken from "*" means left alignment with its magnitude.
    if (width < 0 && star) {
      left = true;
      width = -width;
    }
    long long precision = -1;
    if (i < n && pattern[i] == '.') {
      ++i;
      precision = number(star);
      // A "." with no digits means precision 0; a negative value from "*" means no precision.
      if (precision < 0) precision = star ? -1 : 0;
    }
    if (width > kMaxWidth) width = kMaxWidth;
    if (precision > kMaxWidth) precision = kMaxWidth;
    if (i >= n) throw invalid();
    // The type letter is lower-cased, so "%D" acts as "%d".
    const char type = static_cast<char>(pattern[i] >= 'A' && pattern[i] <= 'Z' ? pattern[i] - 'A' + 'a' : pattern[i]);
    ++i;
    const FormatArg& arg = takeArg();
    std::string text;
    const bool isInt = arg.kind() == FormatArg::Kind::Integer || arg.kind() == FormatArg::Kind::Unsigned;
    auto floatPrecision = [&](int dflt) {
      long long p = precision < 0 ? dflt : precision;
      return static_cast<int>(p > kMaxFloatPrecision ? kMaxFloatPrecision : p);
    };
    switch (type) {
      case 'd':
      case 'u':
      case 'x': {
        if (!isInt) throw invalid();
        bool negative = false;
        std::uint64_t magnitude;
        if (arg.kind() == FormatArg::Kind::Unsigned) {
          magnitude = arg.unsignedValue();
        } else {
          std::int64_t v = arg.integer();
          if (type == 'd') {
            negative = v < 0;
            magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
          } else if (v >= INT32_MIN && v <= INT32_MAX) {
            // For u and x a signed value in 32-bit range shows its 32-bit pattern: -1 with x gives
            // the hex of 0xFFFFFFFF.
            magnitude = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));  // as a 32-bit value
          } else {
            magnitude = static_cast<std::uint64_t>(v);
          }
        }
        std::string digits = type == 'x' ? IntToHex(magnitude, 1) : std::to_string(magnitude);
        // Zeros go in before the sign, so "%.3d" of -5 gives "-005".
        if (precision >= 0)
          while (static_cast<long long>(digits.size()) < precision) digits.insert(digits.begin(), '0');
        text = (negative ? "-" : "") + digits;
        break;
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        if (arg.kind() != FormatArg::Kind::Floating) throw invalid();
        long double v = arg.floating();
        if (!std::isfinite(v)) {
          text = NonFinite(v);
        } else if (type == 'e') {
          // e and g need at least one significant digit, so ".0" gives one.
          text = Scientific(v, std::max(1, floatPrecision(15)));
        } else if (type == 'f') {
          text = Fixed(v, floatPrecision(2), false);
        } else if (type == 'n') {
          text = Fixed(v, floatPrecision(2), true);
        } else if (type == 'g') {
          text = FloatToStrGeneral(v, std::max(1, floatPrecision(15)));
        } else {
          text = Money(v, floatPrecision(CurrentFormatSettings().CurrencyDecimals));
        }
        break;
      }
      case 's': {
        if (arg.kind() != FormatArg::Kind::String) throw invalid();
        text = arg.string();
        // The precision cuts the string to that many bytes.
        if (precision >= 0 && static_cast<long long>(text.size()) > precision)
          text.resize(static_cast<std::size_t>(precision));
        break;
      }
      default:
        throw invalid();
    }
    // Width counts bytes of the converted text and pads with blanks; text already wider is left as
    // it is.
    if (width > static_cast<long long>(text.size())) {
      std::string pad(static_cast<std::size_t>(width) - text.size(), ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

}  // namespace numbra::platform

/*
 * Converts between text and numbers under one process-wide FormatSettings, which each call reads
 * again for its separators and AM/PM strings. Float parsing first passes the text through a strict
 * syntax check that rewrites the locale's decimal separator as "." and then converts it under the
 * C locale, so the process locale never matters. Integer parsing is a hand-written digit loop that
 * checks for overflow before each step. Number output goes through a Decimal digit form.
 * FormatFloat splits a picture into sections, parses the chosen one into a Picture and renders it,
 * and FormatTime scans the format in runs of the same letter.
 */
#include "platform/locale.h"

#include <locale.h>

#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "platform/decimal_digits.h"
#include "platform/text.h"

namespace numbra::platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only space and tab count as blanks, so a newline or carriage return at either end makes the
// float syntax check fail.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the strict syntax and returns the text with "." as the decimal point, or false.
bool NormaliseFloatText(std::string_view s, std::string& out) {
  s = TrimBlanks(s);
  // Since the separator comes from the current settings, with ',' set "1,5" is accepted as 1.5
  // while "1.5" is rejected.
  const char dec = CurrentFormatSettings().DecimalSeparator;
  std::size_t i = 0;
  out.clear();
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.push_back(s[i++]);
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) {
    out.push_back(s[i++]);
    ++digits;
  }
  if (i < s.size() && s[i] == dec) {
    out.push_back('.');
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      out.push_back(s[i++]);
      ++digits;
    }
  }
  // Integer and fraction digits are counted together, so ".5" and "5." pass while ".", "+" and ""
  // fail before any exponent is looked at.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    out.push_back('e');
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.push_back(s[i++]);
    std::size_t expDigits = 0;
    while (i < s.size() && IsDigit(s[i])) {
      out.push_back(s[i++]);
      ++expDigits;
    }
    // An exponent mark needs a digit after it, so "1e" and "1e+" are refused rather than read as
    // 1.
    if (expDigits == 0) return false;
  }
  // Any character still left over, such as a second separator, a thousands separator or a trailing
  // letter, makes the whole text fail.
  return i == s.size();
}

locale_t CLocale() {
  // Created once on first use and shared by every later call; the C locale makes strtold_l read
  // "." whatever locale the process has set.
  static locale_t loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

// Parses decimal or "$"/"0x" hexadecimal integers; `bits` is 32 or 64.
bool ParseInteger(std::string_view s, int bits, std::int64_t& value) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix with nothing after it ("-", "$", "0x") fails here instead of giving 0.
  if (i >= s.size()) return false;
  // A decimal limit one above the signed maximum lets "-2147483648" through; the matching positive
  // value is turned away after the loop.
  const std::uint64_t limit =
      hex ? (bits == 32 ? 0xFFFFFFFFull : ~0ull) : (bits == 32 ? 0x80000000ull : 0x8000000000000000ull);
  std::uint64_t v = 0;
  for (; i < s.size(); ++i) {
    int d;
    char c = s[i];
    if (IsDigit(c))
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    const std::uint64_t base = hex ? 16 : 10;
    // This tests v*base+d <= limit without overflowing: for 32-bit decimal with v=214748364, d=8
    // gives (2147483648-8)/10=214748364, which is accepted, while d=9 gives 214748363 and is
    // refused.
    if (v > (limit - static_cast<std::uint64_t>(d)) / base) return false;
    v = v * base + static_cast<std::uint64_t>(d);
  }
  if (hex) {
    // All bits may be used; the pattern is read as two's complement.
    std::int64_t r = bits == 32 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v)) : static_cast<std::int64_t>(v);
    value = neg ? -r : r;
    // Negating can leave the 32-bit range: "-$80000000" gives r=-2147483648 and then 2147483648,
    // which is refused.
    if (bits == 32 && (value > INT32_MAX || value < INT32_MIN)) return false;
    return true;
  }
  if (!neg && v == limit) return false;  // one beyond the largest positive value
  // The negation is done in unsigned arithmetic, so v=2^63 with a minus sign yields the smallest
  // int64 without signed overflow.
  value = neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
  return true;
}

}  // namespace

// Function-local statics are built on first call; the default copy is const and separate from the
// current one.
const FormatSettings& DefaultFormatSettings() {
  static const FormatSettings settings;
  return settings;
}

// The one mutable instance for the process; a change here is seen by every conversion and
// formatting call that follows.
FormatSettings& CurrentFormatSettings() {
  static FormatSettings settings;
  return settings;
}

std::uint32_t SystemDefaultLCID() { return LOCALE_EN_US; }

bool TryStrToFloat(std::string_view s, long double& value) {
  std::string text;
  if (!NormaliseFloatText(s, text)) return false;
  errno = 0;
  // A text beyond the range is refused here, not a fault of the arithmetic: the conversion's overflow flag would
  // otherwise be taken by the next checked computation for its own.
  std::fexcept_t flags;
  std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
  long double v = ::strtold_l(text.c_str(), nullptr, CLocale());
  std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
  if (std::isinf(v)) return false;  // beyond the range; an underflow gives 0 or a tiny value
  value = v;
  return true;
}

bool TryStrToFloat(std::string_view s, double& value) {
  // Converted to double at once (correctly rounded), not through long double, whose second rounding can move
  // the last digit.
  std::string text;
  if (!NormaliseFloatText(s, text)) return false;
  // The text is never empty here because the syntax check required a digit. std::from_chars takes
  // a leading '-' but not '+', so a plus sign is stepped over.
  const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
  double v = 0;
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v);
  // from_chars reports both overflow and underflow this way, so the text is parsed again as long
  // double to tell a tiny value, which is kept, from one beyond DBL_MAX, which is refused.
  if (ec == std::errc::result_out_of_range) {
    // An underflow gives 0 or a tiny value, as the long double form does; beyond the range is no number.
    long double wide;
    if (!TryStrToFloat(s, wide) || std::fabs(wide) > static_cast<long double>(DBL_MAX)) return false;
    value = static_cast<double>(wide);
    return true;
  }
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

long double StrToFloat(std::string_view s) {
  long double v;
  if (!TryStrToFloat(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
  return v;
}

bool TryStrToInt(std::string_view s, std::int32_t& value) {
  std::int64_t v;
  if (!ParseInteger(s, 32, v)) return false;
  // The narrowing is exact because a 32-bit parse has already checked the value against the int32
  // range.
  value = static_cast<std::int32_t>(v);
  return true;
}

std::int32_t StrToInt(std::string_view s) {
  std::int32_t v;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
  return v;
}

bool TryStrToInt64(std::string_view s, std::int64_t& value) { return ParseInteger(s, 64, value); }

std::int64_t StrToInt64(std::string_view s) {
  std::int64_t v;
  if (!TryStrToInt64(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
  return v;
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

// Digits come out least significant first and are pushed on the front, so 0 still gives "0".
// IntToHex(255, 4) builds "FF" and then pads it to "00FF"; a width at or below zero adds no
// padding and one above 64 is cut to 64.
std::string IntToHex(std::uint64_t value, int digits) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), hex[value & 15]);
    value >>= 4;
  } while (value != 0);
  if (digits > 64) digits = 64;
  while (static_cast<int>(out.size()) < digits) out.insert(out.begin(), '0');
  return out;
}

std::string FloatToStrGeneral(long double value, int precision) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return std::signbit(value) ? "-INF" : "INF";
  // Precision is clamped to 1..18, so 0 acts as 1 and 30 as 18.
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  Decimal d = ToDecimal(value);
  RoundDigits(d, precision);
  return RenderGeneral(d, precision, CurrentFormatSettings().DecimalSeparator);
}

std::string FloatToStr(long double value) { return FloatToStrGeneral(value, 15); }

namespace {

// The result of parsing one picture section: prefix holds literals met before the first
// placeholder and suffix those after it.
struct Picture {
  std::string prefix, suffix;
  int intPlaces = 0;  // 0 and # before the decimal point
  int intZeros = 0;   // 0 before the decimal point
  bool thousands = false;
  // The position of the last '0' after the point, which sets how many fraction digits survive zero
  // trimming: "0.0#0#" gives fracPlaces 4 and fracZeros 3.
  int fracZeros = 0;  // 0 after the decimal point, up to the last one
  int fracPlaces = 0;
  bool exponent = false;
  bool expPlus = false;
  int expDigits = 0;
};

// A single left-to-right pass. An unterminated quote takes the rest of the section as a literal.
// Once an exponent has been read, every later character, '0' and '#' included, goes to the suffix.
Picture ParsePicture(std::string_view s) {
  Picture p;
  bool seenPlace = false, afterPoint = false, done = false;
  std::string pendingLiteral;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"' || c == '\'') {
      std::size_t close = s.find(c, i + 1);
      std::string_view lit = s.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
      (seenPlace ? p.suffix : p.prefix) += lit;
      i = close == std::string_view::npos ? s.size() : close;
      continue;
    }
    if (!done && (c == '0' || c == '#')) {
      seenPlace = true;
      if (afterPoint) {
        ++p.fracPlaces;
        if (c == '0') p.fracZeros = p.fracPlaces;
      } else {
        ++p.intPlaces;
        // This adds one for each '0' wherever it stands in the integer part, so "#0#0" pads the
        // integer digits to at least two.
        if (c == '0' || p.intZeros > 0) p.intZeros += c == '0' ? 1 : 0;
      }
      continue;
    }
    if (!done && c == '.' && !afterPoint) {
      seenPlace = true;
      afterPoint = true;
      continue;
    }
    // A ',' after the point does not set thousands grouping; it falls through and becomes a
    // literal.
    if (!done && c == ',' && !afterPoint) {
      p.thousands = true;
      continue;
    }
    // "E" or "e" counts as an exponent only after a placeholder and only with a sign straight
    // after it; otherwise it is copied as text.
    if (!done && seenPlace && (c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      p.exponent = true;
      p.expPlus = s[i + 1] == '+';
      i += 2;
      while (i < s.size() && s[i] == '0') {
        ++p.expDigits;
        ++i;
      }
      // Steps back one so that the for loop's increment lands on the first character after the
      // exponent zeros.
      --i;
      done = true;
      continue;
    }
    (seenPlace ? p.suffix : p.prefix) += c;
  }
  return p;
}

// Separators are inserted from the right every three digits and never at position 0: "1234567"
// becomes "1,234,567".
void Group(std::string& digits, char sep) {
  for (int pos = static_cast<int>(digits.size()) - 3; pos > 0; pos -= 3)
    digits.insert(digits.begin() + pos, sep);
}

std::string RenderPicture(const Picture& p, long double value, bool withSign) {
  const FormatSettings& fs = CurrentFormatSettings();
  Decimal d = ToDecimal(value);
  std::string body;
  if (p.exponent) {
    // At least one integer digit is kept even for a picture such as ".00E+00"; positions past the
    // available digits are filled with '0'.
    const int nInt = std::max(1, p.intPlaces);
    RoundDigits(d, nInt + p.fracPlaces);
    // A value with no digits gets exponent 0, so zero shows as "0E+00" under a "0E+00" picture.
    int exp = d.digits.empty() ? 0 : d.exp - nInt;
    std::string intPart, frac;
    for (int k = 0; k < nInt; ++k) intPart += k < static_cast<int>(d.digits.size()) ? d.digits[k] : '0';
    for (int k = 0; k < p.fracPlaces; ++k) {
      std::size_t idx = static_cast<std::size_t>(nInt + k);
      frac += idx < d.digits.size() ? d.digits[idx] : '0';
    }
    while (static_cast<int>(frac.size()) > p.fracZeros && !frac.empty() && frac.back() == '0') frac.pop_back();
    body = intPart;
    if (!frac.empty()) body += fs.DecimalSeparator + frac;
    std::string e = std::to_string(exp < 0 ? -exp : exp);
    while (static_cast<int>(e.size()) < p.expDigits) e.insert(e.begin(), '0');
    body += 'E';
    if (exp < 0)
      body += '-';
    else if (p.expPlus)
      body += '+';
    body += e;
  } else {
    RoundDigits(d, d.exp + p.fracPlaces);
    std::string intPart = IntegerDigits(d);
    // A lone "0" is dropped so that "#.##" shows 0.5 as ".5"; the padding below puts it back for
    // "0.##", which gives "0.5".
    if (intPart == "0") intPart.clear();
    while (static_cast<int>(intPart.size()) < p.intZeros) intPart.insert(intPart.begin(), '0');
    if (p.thousands) Group(intPart, fs.ThousandSeparator);
    std::string frac = FractionDigits(d, p.fracPlaces);
    while (static_cast<int>(frac.size()) > p.fracZeros && !frac.empty() && frac.back() == '0') frac.pop_back();
    body = intPart;
    if (!frac.empty()) body += fs.DecimalSeparator + frac;
    if (body.empty()) body = p.intPlaces > 0 || p.fracPlaces > 0 ? "" : "";
  }
  // The minus sign is written before the prefix, and only in the first section; a decimal with no
  // digits left gets no sign.
  std::string sign = withSign && d.negative && !d.digits.empty() ? "-" : "";
  return sign + p.prefix + body + p.suffix;
}

}  // namespace

// Negative and zero sections render the magnitude with no sign: "0.00;(0.00)" shows -1.5 as
// "(1.50)" and 0 as "0.00". An empty negative or zero section falls back to the first section.
std::string FormatFloat(std::string_view picture, long double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return std::signbit(value) ? "-INF" : "INF";
  std::vector<std::string_view> sections;
  std::size_t start = 0;
  char quote = 0;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    char c = picture[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';' && sections.size() < 2) {
      sections.push_back(picture.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(picture.substr(start));
  if (sections.size() == 1 && sections[0].empty()) return FloatToStr(value);
  if (value == 0 && sections.size() == 3 && !sections[2].empty()) return RenderPicture(ParsePicture(sections[2]), 0, false);
  if (value < 0 && sections.size() >= 2 && !sections[1].empty())
    return RenderPicture(ParsePicture(sections[1]), -value, false);
  return RenderPicture(ParsePicture(sections[0]), value, true);
}

// The 12-hour choice is made over the whole format before output, so a trailing AMPM also changes
// an earlier h: "h:mm AMPM" at 13:05 gives "1:05 PM".
std::string FormatTime(std::string_view format, int hour, int minute, int second, int millisecond) {
  const FormatSettings& fs = CurrentFormatSettings();
  auto has = [&](std::string_view token) {
    for (std::size_t i = 0; i + token.size() <= format.size(); ++i)
      if (SameText(format.substr(i, token.size()), token)) return true;
    return false;
  };
  const bool twelve = has("AMPM") || has("am/pm") || has("a/p");
  auto two = [](int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v % 100);
    return std::string(buf);
  };
  std::string out;
  bool afterHour = false;
  for (std::size_t i = 0; i < format.size();) {
    char c = AsciiUpper(format[i]);
    std::size_t run = 1;
    while (i + run < format.size() && AsciiUpper(format[i + run]) == c) ++run;
    if (SameText(format.substr(i, 4), "AMPM")) {
      out += hour < 12 ? fs.TimeAMString : fs.TimePMString;
      i += 4;
    } else if (SameText(format.substr(i, 5), "am/pm")) {
      // Copies the format's own letters, so the case written in the format is kept: "am/pm" at 14
      // gives "pm", "AM/PM" gives "PM".
      out += hour < 12 ? std::string(format.substr(i, 2)) : std::string(format.substr(i + 3, 2));
      i += 5;
    } else if (SameText(format.substr(i, 3), "a/p")) {
      out += hour < 12 ? format[i] : format[i + 2];
      i += 3;
    } else if (c == 'H') {
      int h = hour;
      if (twelve) h = h % 12 == 0 ? 12 : h % 12;
      out += run >= 2 ? two(h) : std::to_string(h);
      afterHour = true;
      i += run;
    } else if (c == 'N' || (c == 'M' && afterHour)) {
      out += run >= 2 ? two(minute) : std::to_string(minute);
      i += run;
    } else if (c == 'S') {
      out += run >= 2 ? two(second) : std::to_string(second);
      i += run;
    } else if (c == 'Z') {
      char buf[8];
      std::snprintf(buf, sizeof buf, run >= 3 ? "%03d" : "%d", millisecond % 1000);
      out += buf;
      i += run;
    } else if (format[i] == '"' || format[i] == '\'') {
      std::size_t close = format.find(format[i], i + 1);
      if (close == std::string_view::npos) close = format.size();
      out += format.substr(i + 1, close - i - 1);
      // With no closing quote, close is the end and i moves past it, so the loop stops after
      // copying the rest.
      i = close + 1;
    } else if (format[i] == ':') {
      out += fs.TimeSeparator;
      ++i;
    } else {
      out += format[i];
      ++i;
    }
  }
  return out;
}

}  // namespace numbra::platform

/*
 * Turns a long double into significant digits and a decimal exponent, rounds them and renders
 * parts of them. ToDecimal takes 18 significant digits from snprintf. RoundDigits rounds half up
 * on the magnitude's digits, carrying through nines. The render functions read the digits against
 * exp, with zeros where there are none. Callers convert, round, then render.
 */
#include "platform/decimal_digits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace numbra::platform {

Decimal ToDecimal(long double value) {
  Decimal d;
  d.negative = std::signbit(value);
  // Zero returns no digits, but negative still holds the sign bit of -0.
  if (value == 0) return d;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(value));
  // buf: "d.ddddddddddddddddde[+-]x..."
  std::string s(buf);
  std::size_t e = s.find('e');
  // Example: 1.5 prints as "1.50000000000000000e+00", giving digits "150000000000000000" and exp 0
  // + 1 = 1; stripping trailing zeros leaves "15", that is 0.15 x 10^1.
  d.digits = s.substr(0, 1) + s.substr(2, e - 2);
  d.exp = std::atoi(s.c_str() + e + 1) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

void RoundDigits(Decimal& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return;
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  // With keep 0 a first digit of 5 or more still rounds up: digits "6" with exp 0 (0.6) become "1"
  // with exp 1.
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
      d.digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    // Every kept digit was a nine: "995" kept to 2 becomes "00", then "100" with exp one higher,
    // and the zero stripping below leaves "1".
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exp;
    } else {
      ++d.digits[static_cast<std::size_t>(i)];
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

std::string RenderGeneral(const Decimal& d, int precision, char decimalSeparator) {
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  // Scientific form once exp passes the precision or falls below -3: 0.0001 (exp -3) prints
  // "0.0001", 0.00001 (exp -4) prints "1E-5".
  if (d.exp > precision || d.exp < -3) {
    out += d.digits[0];
    if (n > 1) {
      out += decimalSeparator;
      out += d.digits.substr(1);
    }
    int e = d.exp - 1;
    out += 'E';
    if (e < 0) out += '-';
    out += std::to_string(std::abs(e));
    return out;
  }
  if (d.exp <= 0) {
    out += '0';
    out += decimalSeparator;
    out += std::string(static_cast<std::size_t>(-d.exp), '0');
    out += d.digits;
    return out;
  }
  // Integer digits beyond the stored ones are zeros: digits "12" with exp 4 give "1200".
  for (int k = 0; k < d.exp; ++k) out += k < n ? d.digits[static_cast<std::size_t>(k)] : '0';
  if (n > d.exp) {
    out += decimalSeparator;
    out += d.digits.substr(static_cast<std::size_t>(d.exp));
  }
  return out;
}

std::string IntegerDigits(const Decimal& d) {
  if (d.digits.empty() || d.exp <= 0) return "0";
  std::string out;
  const int n = static_cast<int>(d.digits.size());
  for (int k = 0; k < d.exp; ++k) out += k < n ? d.digits[static_cast<std::size_t>(k)] : '0';
  return out;
}

std::string FractionDigits(const Decimal& d, int places) {
  std::string out;
  const int n = static_cast<int>(d.digits.size());
  for (int k = 0; k < places; ++k) {
    // Places before the first digit are zeros: 0.005 (digits "5", exp -2) with 3 places reads
    // indexes -2, -1 and 0, giving "005".
    int idx = d.exp + k;
    out += (idx >= 0 && idx < n) ? d.digits[static_cast<std::size_t>(idx)] : '0';
  }
  return out;
}

}  // namespace numbra::platform

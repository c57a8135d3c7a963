#pragma once
// Decimal digits of a floating value, rounded as the number conversions round: the value's 18 significant
// digits, then rounding half away from zero at the wanted place. Used by FloatToStr, FormatFloat and Format.
#include <string>

namespace numbra::platform {

// value = 0.digits x 10^exp; no trailing zeros; zero has no digits.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exp = 0;
};

Decimal ToDecimal(long double value);          // finite values only
void RoundDigits(Decimal& d, int keep);       // keeps `keep` significant digits (none when keep <= 0)
std::string RenderGeneral(const Decimal& d, int precision, char decimalSeparator);  // without sign for zero
std::string IntegerDigits(const Decimal& d);  // "0" when the integer part is zero
std::string FractionDigits(const Decimal& d, int places);  // exactly `places` digits

}  // namespace numbra::platform

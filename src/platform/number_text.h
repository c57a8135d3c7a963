#pragma once
// A number as a cell's text holds it: the one conversion of decimal text to a double that the readers share.
#include <string_view>

namespace numbra::platform {

// A strict decimal number: optional sign, digits, point, exponent, nothing else (no blanks, no "inf" or "nan"),
// converted with correct rounding; false for anything else and for a value beyond the double range.
bool ParseDecimalNumber(std::string_view text, double& value);

}  // namespace numbra::platform

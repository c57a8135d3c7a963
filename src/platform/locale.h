#pragma once
// The fixed default locale (English, United States) and the number conversions that follow it.
//
// Parsing is strict:
//  - StrToFloat / TryStrToFloat: blanks (space, tab) before and after, an optional sign, digits with at most one
//    decimal separator (at least one digit in all), an optional exponent "E"/"e" with optional sign and at least
//    one digit. No thousands separators, no "inf", "nan" or hexadecimal forms. A value beyond the range of the
//    result type is rejected.
//  - StrToInt / TryStrToInt: blanks before the number (not after), an optional sign, then decimal digits, or a
//    hexadecimal number after "$" or "0x"/"0X". A decimal number must fit in 32 bits; a hexadecimal one may use
//    all 32 bits and is then read as two's complement ("$FFFFFFFF" is -1).
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace numbra::platform {

// A failed conversion or formatting ("'abc' is not a valid integer value", "Format '%d' invalid or incompatible
// with argument").
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::uint32_t LOCALE_EN_US = 0x0409;

struct FormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char ListSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string CurrencyString = "$";
  int CurrencyFormat = 0;   // 0: "$1"
  int NegCurrFormat = 0;    // 0: "($1)"
  int CurrencyDecimals = 2;
  std::string ShortDateFormat = "M/d/yyyy";
  std::string LongDateFormat = "dddd, MMMM d, yyyy";
  std::string ShortTimeFormat = "h:mm AMPM";
  std::string LongTimeFormat = "h:mm:ss AMPM";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                          "Saturday"};
};

// The fixed default locale.
const FormatSettings& DefaultFormatSettings();
// The settings every conversion below uses; they start as the default. Tests may change them (and restore them).
FormatSettings& CurrentFormatSettings();
// The system default locale identifier (0x0409).
std::uint32_t SystemDefaultLCID();

long double StrToFloat(std::string_view s);  // throws EConvertError "'s' is not a valid floating point value"
bool TryStrToFloat(std::string_view s, long double& value);
bool TryStrToFloat(std::string_view s, double& value);
std::int32_t StrToInt(std::string_view s);  // throws EConvertError "'s' is not a valid integer value"
bool TryStrToInt(std::string_view s, std::int32_t& value);
std::int64_t StrToInt64(std::string_view s);
bool TryStrToInt64(std::string_view s, std::int64_t& value);

std::string IntToStr(std::int64_t value);
std::string IntToHex(std::uint64_t value, int digits);  // upper-case, at least `digits` digits

// The general form with up to 15 significant digits, the shortest that shows the value at that precision:
// fixed notation unless the decimal exponent is 15 or more or below -4 ("1E15", "1.5E-5", "0.0001", "0.1").
// NaN gives "NAN", infinities "INF" and "-INF".
std::string FloatToStr(long double value);
// The same with `precision` significant digits (1..18).
std::string FloatToStrGeneral(long double value, int precision);

// Formats a number by a picture: "0" a digit always shown, "#" a digit shown when significant, "." the decimal
// separator, "," (anywhere in the integer part) thousands separators, "E+00"/"E-00"/"e+00" an exponent with at
// least as many digits as zeros, text in quotes and other characters copied. Up to three sections separated by ";"
// for positive, negative and zero values.
std::string FormatFloat(std::string_view picture, long double value);

// A time as the locale's time format shows it. Tokens: h hh (hour), n nn or m mm after an hour (minute),
// s ss (second), z zzz (millisecond), AMPM (the AM/PM strings, and the hour becomes 12-hour), am/pm, a/p.
std::string FormatTime(std::string_view format, int hour, int minute, int second, int millisecond = 0);

}  // namespace numbra::platform

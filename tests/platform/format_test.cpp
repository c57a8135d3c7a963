// Expected float texts come from tests/reference/float_text.py.
#include "platform/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/locale.h"

namespace numbra::platform {
namespace {

// The name arrays are zero-based, so index 8 is the ninth month and index 0 the first day.
TEST(Locale, DefaultLocale) {
  EXPECT_EQ(SystemDefaultLCID(), 0x0409u);
  const FormatSettings& fs = DefaultFormatSettings();
  EXPECT_EQ(fs.DecimalSeparator, '.');
  EXPECT_EQ(fs.ThousandSeparator, ',');
  EXPECT_EQ(fs.ListSeparator, ',');
  EXPECT_EQ(fs.LongMonthNames[8], "September");
  EXPECT_EQ(fs.ShortDayNames[0], "Sun");
}

TEST(Locale, StrToFloatIsStrict) {
  const struct {
    const char* text;
    double value;
  } good[] = {{"1.5", 1.5},  {" -2.5e3 ", -2500}, {"+.5", 0.5},   {"1.", 1},
              {"1E-2", 0.01}, {"\t7\t", 7},       {"-0", 0},      {"1e308", 1e308}};
  // Each good text must parse both ways: TryStrToFloat reports through its return and writes v,
  // and StrToFloat returns the value. Blanks and tabs around the number are allowed, as are a lone
  // trailing point and a leading point.
  for (const auto& g : good) {
    double v = -99;
    EXPECT_TRUE(TryStrToFloat(g.text, v)) << g.text;
    EXPECT_EQ(v, g.value) << g.text;
    EXPECT_EQ(static_cast<double>(StrToFloat(g.text)), g.value) << g.text;
  }
  // Refused texts include a comma, which is no decimal separator under the default settings, words
  // for infinity and NaN, hex floats, an exponent without digits and an exponent beyond the double
  // range.
  for (const char* bad : {"", " ", "abc", "1,5", "1,000.5", "inf", "-INF", "nan", "0x1p3", "1e", "1e+", "--1",
                          "1.2.3", ".", "e5", "1 2", "1e99999", "5-", "1.5x"}) {
    // v starts at 42, so the check below proves that a failed parse leaves the output untouched.
    double v = 42;
    EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
    EXPECT_EQ(v, 42) << bad;
    EXPECT_THROW(StrToFloat(bad), EConvertError) << bad;
  }
  double d;
  // The same text that overflows a double fits a long double, so the range check depends on the
  // overload's target type.
  EXPECT_FALSE(TryStrToFloat("1e400", d));  // beyond a double
  long double ld;
  EXPECT_TRUE(TryStrToFloat("1e400", ld));
  // The message quotes the refused text in single quotes.
  try {
    StrToFloat("1,5");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'1,5' is not a valid floating point value");
  }
}

TEST(Locale, StrToFloatFollowsTheDecimalSeparator) {
  // The shared current settings are changed here and restored from the defaults at the end; a
  // failed EXPECT does not return, so the restore is still reached.
  FormatSettings& fs = CurrentFormatSettings();
  fs.DecimalSeparator = ',';
  double v = 0;
  EXPECT_TRUE(TryStrToFloat("1,5", v));
  EXPECT_EQ(v, 1.5);
  // Once ',' is the separator, the point is refused, and FloatToStr writes the comma as well.
  EXPECT_FALSE(TryStrToFloat("1.5", v));
  EXPECT_EQ(FloatToStr(2.25), "2,25");
  fs = DefaultFormatSettings();
}

TEST(Locale, StrToIntIsStrict) {
  const struct {
    const char* text;
    std::int32_t value;
  } good[] = {{"42", 42},       {"  -17", -17},       {"+5", 5},           {"$FF", 255},
              {"0x10", 16},     {"$FFFFFFFF", -1},    {"-$10", -16},       {"-2147483648", INT32_MIN},
              {"2147483647", INT32_MAX}, {"007", 7}};
  // Hex takes either a $ or a 0x prefix, with the sign before it. "$FFFFFFFF" reads as -1, so
  // eight hex digits wrap into the signed 32-bit range, while a ninth digit is refused.
  for (const auto& g : good) {
    std::int32_t v = -99;
    EXPECT_TRUE(TryStrToInt(g.text, v)) << g.text;
    EXPECT_EQ(v, g.value) << g.text;
  }
  // Leading blanks pass but trailing ones fail, and decimal texts past the 32-bit limits fail
  // rather than wrap.
  for (const char* bad : {"", "2147483648", "-2147483649", "42 ", "4.0", "1e3", "$", "0x", "$1FFFFFFFF", "abc",
                          "- 5", "0xG", "99999999999999999999999"}) {
    std::int32_t v = 42;
    EXPECT_FALSE(TryStrToInt(bad, v)) << bad;
    EXPECT_EQ(v, 42) << bad;
  }
  // The 64-bit reader takes INT64_MIN exactly and throws one past INT64_MAX.
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  try {
    StrToInt("12a");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
  }
}

// At most 15 significant digits are printed: 1/3 stops at the fifteenth, 0.1 + 0.2 prints 0.3, and
// 999999999999999.9 rounds up to 1E15. From there on the exponent form is used, with no plus sign
// and no padding, as it is for 1.5e-5 but not for 1e-4.
TEST(Locale, FloatToStr) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.0, "0"},
               {1.0, "1"},
               {-2.5, "-2.5"},
               {0.1, "0.1"},
               {1.0 / 3, "0.333333333333333"},
               {2.0 / 3, "0.666666666666667"},
               {1e15, "1E15"},
               {123456789012345.0, "123456789012345"},
               {1e-4, "0.0001"},
               {1.5e-5, "1.5E-5"},
               {1234.5678, "1234.5678"},
               {1e100, "1E100"},
               {-1.25e-10, "-1.25E-10"},
               {0.1 + 0.2, "0.3"},
               {999999999999999.9, "1E15"},
               {5e-324, "4.94065645841247E-324"}};
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
  // NaN and negative infinity print as upper-case words, and negative zero loses its sign.
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
  EXPECT_EQ(FloatToStr(-0.0), "0");
}

// In these pictures '0' pads and '#' drops an unneeded digit, ',' groups thousands, "E+" always
// shows the exponent sign while "E-" shows only a minus, a second section formats negatives
// without their sign, a third formats zero, and quoted text is copied. The percent sign is copied
// with no scaling by 100, -0.001 rounds to "0.00" without a minus, and an empty picture gives the
// FloatToStr text.
TEST(Locale, FormatFloatPictures) {
  const struct {
    const char* picture;
    double value;
    const char* text;
  } cases[] = {{"0.00", 3.14159, "3.14"},
               {"#,##0.000", 1234567.8915, "1,234,567.891"},
               {"#,##0", 999.6, "1,000"},
               {"0.0E+00", 12345, "1.2E+04"},
               {"0.0E+00", 0.00012345, "1.2E-04"},
               {"0.00E-0", 12345, "1.23E4"},
               {"#.##", 0.5, ".5"},
               {"0.##", 1, "1"},
               {"0.0#", 2.125, "2.13"},
               {"000", 7, "007"},
               {"0.00;(0.00)", -2.5, "(2.50)"},
               {"0.00", -2.5, "-2.50"},
               {"0.00", -0.001, "0.00"},
               {"0.0;-0.0;\"nil\"", 0, "nil"},
               {"\"p = \"0.000", 0.04321, "p = 0.043"},
               {"0.0 %", 12.34, "12.3 %"},
               {"", 0.1, "0.1"}};
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.picture, c.value), c.text) << c.picture << " " << c.value;
}

// Hours are given on a 24-hour clock; AMPM and am/pm give 12-hour text with midnight as 12, the
// marker keeps the picture's case, nn is minutes and zzz the milliseconds in three digits.
TEST(Locale, FormatTime) {
  EXPECT_EQ(FormatTime(DefaultFormatSettings().LongTimeFormat, 14, 5, 9), "2:05:09 PM");
  EXPECT_EQ(FormatTime("h:mm:ss AMPM", 0, 0, 0), "12:00:00 AM");
  EXPECT_EQ(FormatTime("hh:nn:ss.zzz", 9, 7, 5, 42), "09:07:05.042");
  EXPECT_EQ(FormatTime("h:mm am/pm", 23, 59, 0), "11:59 pm");
}

TEST(Format, Placeholders) {
  const struct {
    const char* pattern;
    FormatArgs args;
    const char* text;
  } cases[] = {
      {"%d", {42}, "42"},
      {"%5d|", {-42}, "  -42|"},
      {"%-5d|", {42}, "42   |"},
      {"%.4d", {-7}, "-0007"},
      {"%d", {9000000000LL}, "9000000000"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%u", {-1}, "4294967295"},
      {"%u", {7u}, "7"},
      {"%s", {"abc"}, "abc"},
      {"%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |"},
      {"%.2s", {"abcdef"}, "ab"},
      {"%f", {3.14159}, "3.14"},
      {"%.3f", {2.0005}, "2.001"},
      {"%.0f", {2.5}, "3"},
      {"%.2f", {0.125}, "0.13"},
      {"%.2f", {-0.004}, "0.00"},
      {"%.50f", {1.0}, "1.000000000000000000"},
      {"%e", {1.5}, "1.50000000000000E+000"},
      {"%.3e", {-12345.678}, "-1.23E+004"},
      {"%.4e", {0.0}, "0.000E+000"},
      {"%g", {0.1}, "0.1"},
      {"%g", {1e20}, "1E20"},
      {"%.3g", {1234.5}, "1.23E3"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%m", {1234.5}, "$1,234.50"},
      {"%m", {-3.0}, "($3.00)"},
      {"%f", {std::numeric_limits<double>::quiet_NaN()}, "NAN"},
      {"%1:s %0:s %s", {"a", "b"}, "b a b"},
      {"%*d|", {5, 42}, "   42|"},
      {"%-*.*f|", {8, 1, 2.25}, "2.3     |"},
      {"%*d|", {-4, 1}, "1   |"},
      {"100%% %s", {"done"}, "100% done"},
      {"%s has %d rows", {"Sheet1", 3}, "Sheet1 has 3 rows"},
      {"%D %S", {1, "x"}, "1 x"},
      {"no placeholders", {1, 2}, "no placeholders"},
  };
  // %u and %x read a negative value as its 32-bit pattern, and %f defaults to two decimals with
  // precision capped at 18. For %e the precision counts significant digits, with 15 by default and
  // a three-digit exponent. %n groups thousands, %m writes currency with parentheses for
  // negatives, and "N:" selects an argument, after which plain placeholders continue from it. '*'
  // takes the width or precision from the arguments, and a negative '*' width aligns left.
  for (const auto& c : cases) EXPECT_EQ(Format(c.pattern, c.args), c.text) << c.pattern;
  // The variadic overload builds the argument list from plain values.
  EXPECT_EQ(Format("%s=%d", std::string("n"), 5), "n=5");
  EXPECT_EQ(Format("plain"), "plain");
  // A width too large to hold still formats, padded only up to the cap of 4096 characters.
  EXPECT_EQ(Format("%9999999999999999d", {1}).size(), 4096u);  // widths are capped
}

TEST(Format, MismatchRaisesConvertError) {
  const struct {
    const char* pattern;
    FormatArgs args;
  } cases[] = {{"%d", {"a"}},         {"%s", {1}},          {"%f", {1}},         {"%x", {1.5}},
               {"%d", {}},            {"%d %d", {1}},       {"abc %", {}},       {"%y", {1}},
               {"%5", {1}},           {"%2:s", {"a"}},      {"%*d", {"x", 1}},   {"%p", {1}},
               {"%.*f", {1.0, 1.0}},  {"%-", {1}},          {"%1:", {1, 2}},     {"%99999999999:s", {"a"}}};
  // Every mismatch raises EConvertError with one fixed message quoting the pattern: a wrong
  // argument type, too few arguments, a dangling '%', '-' or index, an unknown letter, and an
  // index past the arguments or too large to read.
  for (const auto& c : cases) {
    try {
      Format(c.pattern, c.args);
      ADD_FAILURE() << "accepted: " << c.pattern;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "Format '" + std::string(c.pattern) + "' invalid or incompatible with argument");
    }
  }
}

// Random patterns from the placeholder alphabet either format or raise EConvertError; nothing else
// (the sanitizer build checks that nothing is read out of bounds).
TEST(Format, HostilePatternsNeverCrash) {
  // Characters are drawn one at a time, so the doubled '%' only gives it more weight in the draw.
  const std::string alphabet = "%0123456789.:-*sdxefgnmuS %%";
  const FormatArgs args{1, "text", 2.5, -7, 3u};
  std::uint32_t seed = 12345;
  int formatted = 0, rejected = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string pattern;
    // The length, 1 to 12, comes from the seed before this round advances it, so it is set by the
    // previous round's last step.
    const int len = 1 + static_cast<int>(seed % 12);
    for (int k = 0; k < len; ++k) {
      // A fixed linear congruential step makes the 3000 patterns the same on every run, and
      // shifting by 16 picks the character from the higher bits.
      seed = seed * 1103515245u + 12345u;
      pattern += alphabet[(seed >> 16) % alphabet.size()];
    }
    try {
      std::string out = Format(pattern, args);
      // Widths are capped, so even generated patterns must stay within this output size.
      EXPECT_LE(out.size(), 20000u);
      ++formatted;
    } catch (const EConvertError&) {
      ++rejected;
    }
  }
  // Both counts must be positive, so the generated set reaches both the formatting path and the
  // refusing one.
  EXPECT_GT(formatted, 0);
  EXPECT_GT(rejected, 0);
}

}  // namespace
}  // namespace numbra::platform

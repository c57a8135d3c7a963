// The shared conversion of a cell's decimal text to a double: correctly rounded (against Python's float(),
// tests/reference/number_text.py), the short decimals of its quick path equal to std::from_chars, and the texts
// it refuses.
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace numbra::platform {
namespace {

TEST(NumberText, CorrectlyRounded) {
  struct TCase {
    const char* text;
    double expected;
  } cases[] = {
      {"0.1", 0x1.999999999999ap-4},
      {"2.675", 0x1.5666666666666p+1},
      {"-53.4558419206479", -0x1.aba59072eaa0ep+5},
      {"9007199254740993", 0x1.0000000000000p+53},
      {"9007199254740992.5", 0x1.0000000000000p+53},
      {"0.30000000000000004", 0x1.3333333333334p-2},
      {"1e23", 0x1.52d02c7e14af6p+76},
      {"123456789012345678", 0x1.b69b4ba630f35p+56},
      {".5", 0x1.0000000000000p-1},
      {"-0", -0x0.0p+0},
      {"5.", 0x1.4000000000000p+2},
      {"+7.25", 0x1.d000000000000p+2},
      {"1.7976931348623157e308", 0x1.fffffffffffffp+1023},
      {"4.9406564584124654e-324", 0x0.0000000000001p-1022},
      {"0.0000000000000000000001", 0x1.e392010175ee6p-74},
      {"1234567890.123456789", 0x1.26580b487e6b7p+30},
  };
  for (const TCase& c : cases) {
    double v = 0;
    ASSERT_TRUE(ParseDecimalNumber(c.text, v)) << c.text;
    EXPECT_EQ(v, c.expected) << c.text;
    EXPECT_EQ(std::signbit(v), std::signbit(c.expected)) << c.text;
  }
}

// Decimals of up to 19 digits at every place of the point, with and without a sign, as std::from_chars reads them.
TEST(NumberText, ShortDecimalsAsFromChars) {
  std::mt19937_64 gen(20261217);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(gen() % 19);
    std::string text = gen() % 2 ? "-" : "";
    const int point = static_cast<int>(gen() % static_cast<unsigned>(digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + gen() % 10);
    }
    double expected = 0, v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
    ASSERT_TRUE(ParseDecimalNumber(text, v)) << text;
    ASSERT_EQ(v, expected) << text;
  }
}

// Digits are read eight at a time where eight bytes of the text remain, and the text's last word may begin before
// the digits still to read: numbers cut from a longer text at every length read as std::from_chars reads the cut,
// never the bytes after it, and a stray byte at any place of a long number refuses it.
TEST(NumberText, WordsOfDigitsAtEveryPlace) {
  const std::string digits = "-1234567.8901234567899999";
  for (std::size_t length = 1; length <= digits.size(); ++length) {
    const std::string_view cut = std::string_view(digits).substr(0, length);
    double expected = 0, v = 0;
    const auto r = std::from_chars(cut.data(), cut.data() + cut.size(), expected);
    const bool number = r.ec == std::errc() && r.ptr == cut.data() + cut.size();
    EXPECT_EQ(ParseDecimalNumber(cut, v), number) << cut;
    if (number) {
      EXPECT_EQ(v, expected) << cut;
    }
  }
  const std::string number = "12345678.123456789";
  for (std::size_t at = 0; at < number.size(); ++at)
    for (const char stray : {' ', ',', '/', ':', 'a', '\x80', '\xff', '\0'}) {
      std::string text = number;
      text[at] = stray;
      double v = 0;
      EXPECT_FALSE(ParseDecimalNumber(text, v)) << at << " " << static_cast<int>(stray);
    }
}

TEST(NumberText, RefusesWhatIsNoNumber) {
  for (const char* text : {"", "+", "-", ".", "1.2.3", " 1", "1 ", "1,5", "inf", "nan", "-inf", "1e999", "0x10",
                           "++1", "1e", "e5", "12a"}) {
    double v = 42;
    EXPECT_FALSE(ParseDecimalNumber(text, v)) << text;
  }
}

}  // namespace
}  // namespace numbra::platform

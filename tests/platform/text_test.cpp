// Trimming of a chosen set of characters at either end of a text.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/text.h"

namespace numbra::platform {
namespace {

TEST(TrimChars, CutsOnlyTheGivenCharactersAtEachEnd) {
  struct Case {
    std::string_view text, lead, trail, want;
  };
  const Case cases[] = {
      {" \tkey = value \t", " \t", " \t", "key = value"},
      {"\r value\r", " \t", " \t\r", "\r value"},  // a leading \r stays when only the end drops it
      {"  a b  ", " ", "", "a b  "},
      {" \t\r ", " \t\r", " \t\r", ""},
      {"", " ", " ", ""},
      {"xyx", "x", "x", "y"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimChars(c.text, c.lead, c.trail), c.want) << '"' << c.text << '"';
  EXPECT_EQ(TrimChars("\n\f word \v", " \n\f\v"), "word");
  // The result views the argument's own characters.
  const std::string_view text = "  inner  ";
  const std::string_view trimmed = TrimChars(text, " ");
  EXPECT_EQ(trimmed.data(), text.data() + 2);
}

}  // namespace
}  // namespace numbra::platform

// Trimming of a chosen set of characters at either end of a text.
#include <gtest/gtest.h>

#include <map>
#include <string>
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

// Comparing without case folds every script's letters, not ASCII alone, and orders by the same rule, so that a
// sorted set of labels holds "été" and "ÉTÉ" as one.
TEST(CaseInsensitiveText, FoldsCaseAcrossScripts) {
  struct Case {
    std::string_view a, b;
  };
  const Case same[] = {
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},                              // été, ÉTÉ
      {"stra\xC3\x9F" "e", "STRA\xE1\xBA\x9E" "E"},                            // straße, STRAẞE
      {"\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90"},  // москва
      {"\xD1\x91\xD0\xB6", "\xD0\x81\xD0\x96"},                                // ёж, ЁЖ
      {"\xCF\x83\xCE\xBF\xCF\x86\xCF\x8C\xCF\x82", "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x8C\xCE\xA3"},  // σοφός, ΣΟΦΌΣ
      {"\xC5\x82\xC3\xB3\x64\xC5\xBA", "\xC5\x81\xC3\x93\x44\xC5\xB9"},        // łódź, ŁÓDŹ
      {"\xC3\xBF", "\xC5\xB8"},                                                // ÿ, Ÿ
  };
  for (const Case& c : same) {
    EXPECT_TRUE(SameText(c.a, c.b)) << c.a << " / " << c.b;
    EXPECT_EQ(CompareText(c.a, c.b), 0) << c.a;
  }
  EXPECT_EQ(UpperCase("\xC3\xA9t\xC3\xA9 \xD1\x91\xD0\xB6"), "\xC3\x89T\xC3\x89 \xD0\x81\xD0\x96");
  EXPECT_EQ(LowerCase("\xC3\x89T\xC3\x89 \xD0\x81\xD0\x96"), "\xC3\xA9t\xC3\xA9 \xD1\x91\xD0\xB6");
  // Different letters stay different; the order is that of the capitals' code points.
  EXPECT_FALSE(SameText("\xC3\xA9t\xC3\xA9", "ete"));
  EXPECT_LT(CompareText("Zebra", "\xC3\xA9t\xC3\xA9"), 0);
  EXPECT_LT(CompareText("\xC3\x89T\xC3\x89", "\xC3\xBA"), 0);  // É before ú (Ú)
  EXPECT_LT(CompareText("a", "_"), 0);                          // ASCII ordered by capitals as before
  EXPECT_LT(CompareText("ab", "AB c"), 0);
  // Bytes that are not UTF-8 compare as themselves, never as one replacement character.
  EXPECT_FALSE(SameText("\xE9", "\xE8"));
  EXPECT_EQ(UpperCase("caf\xE9"), "CAF\xE9");
  const std::map<std::string, int, CaseInsensitiveLess> groups = {{"\xC3\xA9t\xC3\xA9", 1}, {"\xC3\x89T\xC3\x89", 2}};
  EXPECT_EQ(groups.size(), 1u);
}

}  // namespace
}  // namespace numbra::platform

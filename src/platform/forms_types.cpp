#include "platform/forms_types.h"

#include "platform/text.h"

namespace numbra::platform {

int TextHeight(const Font& font) { return -font.Height(); }

int TextWidth(const Font& font, std::string_view text) {
  const int px = -font.Height();
  // Size 8 gives Height -11, so px is 11 and average is (66+5)/10 = 7, or 8 for bold; "abc" then
  // measures 21.
  const int average = (px * 6 + 5) / 10 + ((font.Style & fsBold) ? 1 : 0);
  return static_cast<int>(DecodeUtf8(text).size()) * average;
}

}  // namespace numbra::platform

#pragma once
// Text helpers of the fixed locale: case-insensitive comparison and case mapping of UTF-8 texts (the simple case
// mappings of the Latin, Greek, Cyrillic, Armenian and Georgian letters; other characters, and bytes that are not
// valid UTF-8, compare as they stand), and UTF-8 decoding and encoding.
#include <optional>
#include <string>
#include <string_view>

namespace numbra::platform {

char AsciiUpper(char c);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
// <0, 0, >0 without regard to case: the texts' characters in capitals, by code point.
int CompareText(std::string_view a, std::string_view b);

// s without the leading characters that are in `lead` and the trailing ones that are in `trail`; the result is a
// view into s.
std::string_view TrimChars(std::string_view s, std::string_view lead, std::string_view trail);
inline std::string_view TrimChars(std::string_view s, std::string_view blanks) { return TrimChars(s, blanks, blanks); }

// Code points of a UTF-8 text. A byte that starts no valid sequence (a stray or truncated one, an overlong form,
// a surrogate, beyond U+10FFFF) gives U+FFFD and decoding goes on after it.
std::u32string DecodeUtf8(std::string_view text);
// UTF-8 of code points; a surrogate or a value beyond U+10FFFF is written as U+FFFD.
std::string EncodeUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t cp);
bool IsValidUtf8(std::string_view text);
// A text in the Windows Western code page (1252, as Windows programs write csv files) as UTF-8.
std::string Windows1252ToUtf8(std::string_view text);
// A text in the Windows Cyrillic code page (1251) as UTF-8.
std::string Windows1251ToUtf8(std::string_view text);
// A text in a Windows code page as UTF-8: 1252, 1251 and 65001 (UTF-8 itself, repaired); nullopt for others.
std::optional<std::string> CodePageToUtf8(std::string_view text, int codePage);
// The text itself when it is valid UTF-8, else with every byte that starts no valid sequence replaced by U+FFFD.
std::string RepairUtf8(std::string_view text);

struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};

}  // namespace numbra::platform

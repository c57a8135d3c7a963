#pragma once
// Text helpers of the fixed locale: case-insensitive comparison and upper-casing (ASCII letters and UTF-8 bytes
// beyond ASCII are compared as they stand).
#include <string>
#include <string_view>

namespace numbra::platform {

char AsciiUpper(char c);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);  // <0, 0, >0 without regard to case

struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};

}  // namespace numbra::platform

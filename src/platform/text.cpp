#include "platform/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace numbra::platform {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

namespace {

// Simple (one-to-one) case mappings of the scripts that labels are written in: Latin, Greek, Cyrillic,
// Armenian, Georgian and the full-width Latin letters. A range runs from its first to its last capital; the small
// letter is the capital plus `delta`; `step` is 1 for a block of capitals, 2 for capital-small pairs.
struct CaseRange {
  char32_t first, last;
  char32_t delta;
  char32_t step;
};
constexpr CaseRange kCaseRanges[] = {
    {0x0041, 0x005A, 32, 1},   {0x00C0, 0x00D6, 32, 1},   {0x00D8, 0x00DE, 32, 1},   {0x0100, 0x012E, 1, 2},
    {0x0132, 0x0136, 1, 2},    {0x0139, 0x0147, 1, 2},    {0x014A, 0x0176, 1, 2},    {0x0179, 0x017D, 1, 2},
    {0x01CD, 0x01DB, 1, 2},    {0x01DE, 0x01EE, 1, 2},    {0x01F8, 0x021E, 1, 2},    {0x0222, 0x0232, 1, 2},
    {0x0386, 0x0386, 38, 1},   {0x0388, 0x038A, 37, 1},   {0x038C, 0x038C, 64, 1},   {0x038E, 0x038F, 63, 1},
    {0x0391, 0x03A1, 32, 1},   {0x03A3, 0x03AB, 32, 1},   {0x03D8, 0x03EE, 1, 2},    {0x0400, 0x040F, 80, 1},
    {0x0410, 0x042F, 32, 1},   {0x0460, 0x0480, 1, 2},    {0x048A, 0x04BE, 1, 2},    {0x04C1, 0x04CD, 1, 2},
    {0x04D0, 0x052E, 1, 2},    {0x0531, 0x0556, 48, 1},   {0x10A0, 0x10C5, 7264, 1}, {0x1E00, 0x1E94, 1, 2},
    {0x1EA0, 0x1EFE, 1, 2},    {0xFF21, 0xFF3A, 32, 1},
};
// Capitals whose small letter lies outside their range's rule.
constexpr std::pair<char32_t, char32_t> kCasePairs[] = {{0x0178, 0x00FF}, {0x04C0, 0x04CF}, {0x1E9E, 0x00DF}};

char32_t SmallLetter(char32_t c) {
  for (const CaseRange& r : kCaseRanges)
    if (c >= r.first && c <= r.last && (c - r.first) % r.step == 0) return c + r.delta;
  for (auto [capital, small] : kCasePairs)
    if (c == capital) return small;
  return c;
}

char32_t CapitalLetter(char32_t c) {
  for (const CaseRange& r : kCaseRanges)
    if (c >= r.first + r.delta && c <= r.last + r.delta && (c - r.first - r.delta) % r.step == 0) return c - r.delta;
  for (auto [capital, small] : kCasePairs)
    if (c == small && capital != 0x1E9E) return capital;  // the capital sharp s is no upper case of "ß"
  if (c == 0x03C2) return 0x03A3;  // final sigma
  return c;
}

// The length of the valid UTF-8 sequence at text[i] and its code point; 0 when none starts there.
std::size_t Utf8Sequence(std::string_view text, std::size_t i, char32_t& cp);

// Each character of a text through `map`; a byte that starts no valid sequence stays as it is.
template <class Map>
std::string MapCase(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const std::size_t len = Utf8Sequence(s, i, cp);
    if (len == 0) {
      out += s[i++];
      continue;
    }
    AppendUtf8(out, map(cp));
    i += len;
  }
  return out;
}

// The next character of s from i as its capital, for comparing without case (and ordering by code point); a byte that starts no valid
// sequence gives a value beyond Unicode of its own, so two texts that differ in such bytes never compare equal.
char32_t NextCapital(std::string_view s, std::size_t& i) {
  char32_t cp = 0;
  const std::size_t len = Utf8Sequence(s, i, cp);
  if (len == 0) return 0x110000 + static_cast<unsigned char>(s[i++]);
  i += len;
  return CapitalLetter(SmallLetter(cp));  // through the small letter, so that "ß" and "ẞ" are one letter
}

}  // namespace

std::string UpperCase(std::string_view s) { return MapCase(s, CapitalLetter); }

std::string LowerCase(std::string_view s) { return MapCase(s, SmallLetter); }

std::string_view TrimChars(std::string_view s, std::string_view lead, std::string_view trail) {
  while (!s.empty() && lead.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  while (!s.empty() && trail.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

int CompareText(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t ca = NextCapital(a, i), cb = NextCapital(b, j);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (i == a.size() && j == b.size()) return 0;
  return i == a.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }

namespace {

// The length of the valid UTF-8 sequence at text[i] and its code point; 0 when none starts there.
std::size_t Utf8Sequence(std::string_view text, std::size_t i, char32_t& cp) {
  const auto b = static_cast<unsigned char>(text[i]);
  std::size_t len = 0;
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  if ((b >> 5) == 0x6) len = 2;
  else if ((b >> 4) == 0xE) len = 3;
  else if ((b >> 3) == 0x1E) len = 4;
  if (len == 0 || i + len > text.size()) return 0;
  char32_t v = b & (0x3F >> (len - 1));
  for (std::size_t k = 1; k < len; ++k) {
    const auto cb = static_cast<unsigned char>(text[i + k]);
    if ((cb & 0xC0) != 0x80) return 0;
    v = (v << 6) | (cb & 0x3F);
  }
  static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < minimum[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  cp = v;
  return len;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t len = Utf8Sequence(text, i, cp);
    out.push_back(len ? cp : 0xFFFD);
    i += len ? len : 1;
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) AppendUtf8(out, cp);
  return out;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Plain ASCII, the bulk of most texts, eight bytes at a time.
    std::uint64_t word = 0;
    if (i + sizeof word <= text.size()) {
      std::memcpy(&word, text.data() + i, sizeof word);
      if ((word & 0x8080808080808080ull) == 0) {
        i += sizeof word;
        continue;
      }
    }
    char32_t cp = 0;
    const std::size_t len = Utf8Sequence(text, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
  // 0x80..0x9F; 0 where the code page leaves the byte undefined (it is kept as the C1 control of that value).
  static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    char32_t cp = b;
    if (b >= 0x80 && b < 0xA0 && high[b - 0x80]) cp = high[b - 0x80];
    AppendUtf8(out, cp);
  }
  return out;
}

std::string Windows1251ToUtf8(std::string_view text) {
  // 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order. 0 where the code page leaves the byte undefined (kept as
  // the C1 control of that value).
  static const char16_t high[64] = {
      0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
      0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122,
      0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
      0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
      0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    char32_t cp = b;
    if (b >= 0xC0) cp = 0x0410 + (b - 0xC0);
    else if (b >= 0x80 && high[b - 0x80]) cp = high[b - 0x80];
    AppendUtf8(out, cp);
  }
  return out;
}

std::optional<std::string> CodePageToUtf8(std::string_view text, int codePage) {
  switch (codePage) {
    case 1252: return Windows1252ToUtf8(text);
    case 1251: return Windows1251ToUtf8(text);
    case 65001: return RepairUtf8(text);
    default: return std::nullopt;
  }
}

std::string RepairUtf8(std::string_view text) { return IsValidUtf8(text) ? std::string(text) : EncodeUtf8(DecodeUtf8(text)); }

}  // namespace numbra::platform

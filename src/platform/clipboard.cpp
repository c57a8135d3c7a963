/*
 * Keeps a process-wide map from format number to bytes behind one mutex, and every set clears the
 * map first, so at most one format is ever held. GetClipboardText prefers the UTF-16LE text,
 * pairing bytes into code units and converting them to UTF-8, and falls back to the byte text;
 * both stop at the first zero. The two converters turn code points above U+FFFF into surrogate
 * pairs and back.
 */
#include "platform/clipboard.h"

#include <map>
#include <mutex>

#include "platform/text.h"

namespace numbra::platform {
namespace {

std::mutex g_mutex;
// A function-local static, so the map is built on its first use.
std::map<std::uint32_t, std::string>& Content() {
  static std::map<std::uint32_t, std::string> content;
  return content;
}

}  // namespace

void SetClipboardData(std::uint32_t format, std::string_view bytes) {
  std::lock_guard lock(g_mutex);
  Content().clear();
  Content()[format] = std::string(bytes);
}

std::optional<std::string> GetClipboardData(std::uint32_t format) {
  std::lock_guard lock(g_mutex);
  auto it = Content().find(format);
  if (it == Content().end()) return std::nullopt;
  return it->second;
}

// Goes through GetClipboardData, so it takes the lock and copies the bytes only to test for them.
bool ClipboardHasFormat(std::uint32_t format) { return GetClipboardData(format).has_value(); }

void ClearClipboard() {
  std::lock_guard lock(g_mutex);
  Content().clear();
}

std::string GetClipboardText() {
  if (auto u = GetClipboardData(CF_UNICODETEXT)) {
    std::u16string units;
    // Bytes are read as little-endian pairs, so "A\0" gives unit 0x0041; an odd last byte is
    // dropped.
    for (std::size_t i = 0; i + 1 < u->size(); i += 2) {
      char16_t c = static_cast<char16_t>(static_cast<unsigned char>((*u)[i]) |
                                         (static_cast<unsigned char>((*u)[i + 1]) << 8));
      if (c == 0) break;
      units.push_back(c);
    }
    return Utf16ToUtf8(units);
  }
  if (auto t = GetClipboardData(CF_TEXT)) return t->substr(0, t->find('\0'));
  return {};
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  for (char32_t c : DecodeUtf8(s)) {
    // Example: U+1F600 less 0x10000 is 0xF600, giving the high unit 0xD800 + 0x3D = 0xD83D and the
    // low unit 0xDC00 + 0x200 = 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // Only a high surrogate followed by a low one is combined; any other surrogate unit becomes
    // U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace numbra::platform

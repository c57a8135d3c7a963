#include "platform/clipboard.h"

#include <map>
#include <mutex>

namespace numbra::platform {
namespace {

std::mutex g_mutex;
std::map<std::uint32_t, std::string>& Content() {
  static std::map<std::uint32_t, std::string> content;
  return content;
}

void AppendUtf8(std::string& out, char32_t c) {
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

bool ClipboardHasFormat(std::uint32_t format) { return GetClipboardData(format).has_value(); }

void ClearClipboard() {
  std::lock_guard lock(g_mutex);
  Content().clear();
}

std::string GetClipboardText() {
  if (auto u = GetClipboardData(CF_UNICODETEXT)) {
    std::u16string units;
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
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    char32_t c = 0xFFFD;
    std::size_t len = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b >> 5) == 0x6) {
      len = 2;
    } else if ((b >> 4) == 0xE) {
      len = 3;
    } else if ((b >> 3) == 0x1E) {
      len = 4;
    }
    if (len > 1) {
      if (i + len > s.size()) {
        len = 1;
      } else {
        char32_t v = b & (0x3F >> (len - 1));
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
          auto cb = static_cast<unsigned char>(s[i + k]);
          if ((cb & 0xC0) != 0x80) ok = false;
          v = (v << 6) | (cb & 0x3F);
        }
        static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || v < minimum[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
          len = 1;
        else
          c = v;
      }
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += len;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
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

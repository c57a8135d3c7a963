#pragma once
// The clipboard: process memory, one block of bytes per format. Setting a format replaces the whole content.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace numbra::platform {

constexpr std::uint32_t CF_TEXT = 1;         // bytes of the text and a terminating zero
constexpr std::uint32_t CF_UNICODETEXT = 13;  // UTF-16LE code units and a terminating zero unit

void SetClipboardData(std::uint32_t format, std::string_view bytes);  // replaces the content
std::optional<std::string> GetClipboardData(std::uint32_t format);
bool ClipboardHasFormat(std::uint32_t format);
void ClearClipboard();

// The text on the clipboard (from CF_UNICODETEXT, else CF_TEXT) up to its terminating zero, as UTF-8.
std::string GetClipboardText();

// UTF-8 to UTF-16 code units and back; malformed bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

}  // namespace numbra::platform

#pragma once
// How the library talks to the user: formatting texts whose pattern may come from the catalogue, the two text
// escapes, message boxes captioned by their icon, opening documents through the shell, the clipboard.
#include <cstdint>
#include <string>
#include <string_view>

namespace numbra {

// Decodes the escapes: backslash + "n" (either case) to CR LF, then backslash + blank to a blank.
std::string ApplyTextEscapes(std::string_view S);

// A non-empty Caption stands; otherwise the catalogue text of "MB_INF" (icon bit 0x40), "MB_CONFIRM" (0x20) or
// "MB_ERROR" (0x10), tested in that order, else the application object's title.
std::string GetBoxCaption(std::string_view Caption, std::uint32_t Flags);

}  // namespace numbra

#pragma once
// How the library talks to the user: formatting texts whose pattern may come from the catalogue, the two text
// escapes, message boxes captioned by their icon, opening documents through the shell, the clipboard.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/format.h"

namespace numbra {

// Decodes the escapes: backslash + "n" (either case) to CR LF, then backslash + blank to a blank.
std::string ApplyTextEscapes(std::string_view S);

// A non-empty Caption stands; otherwise the catalogue text of "MB_INF" (icon bit 0x40), "MB_CONFIRM" (0x20) or
// "MB_ERROR" (0x10), tested in that order (the English "Information", "Confirmation" or "Error" without a catalogue
// or key), else the application object's title.
std::string GetBoxCaption(std::string_view Caption, std::uint32_t Flags);

// Formats a pattern with Args through the safe Format (a mismatch raises platform::EConvertError). A pattern
// beginning with "$" names a catalogue key (the rest after the "$"); with PatternIsKey the whole pattern is a key.
// The pattern's escapes are decoded; the arguments are not.
std::string FormatLangText(std::string_view Pattern, const platform::FormatArgs& Args = {},
                           bool PatternIsKey = false);

// A box whose text is the catalogue text of Key, captioned by its icon; returns the button pressed (IDOK ...).
int MsgBoxKey(std::string_view Key, std::uint32_t Buttons, std::uint32_t Flags);
// A box with a ready text (escapes decoded) and the caption given, or the one its icon gives.
int MsgBoxText(std::string_view Text, std::string_view Caption, std::uint32_t Flags);
// The same box with its text shown as it stands: for texts that hold an error's own message (a key path such as
// "Software\Numbra" must not break at "\N"), whose catalogue parts were decoded already.
int MsgBoxAsIs(std::string_view Text, std::string_view Caption, std::uint32_t Flags);

// Asks the shell to open Target with its default verb, then pauses 1000 ms. The shell's answer is not examined.
void OpenDocument(std::string_view Target);
// Opens ProgramSiteAddress.
void OpenProgramSite();

// Puts Size bytes of Data on the clipboard as format Format, replacing its content.
void CopyToClipboard(std::uint32_t Format, const void* Data, std::uint32_t Size);
// Puts Text on the clipboard as CF_UNICODETEXT: UTF-16 code units and a terminating zero unit.
void CopyTextToClipboard(std::string_view Text);

}  // namespace numbra

/*
 * Builds the texts users see and shows them. A pattern is taken from the catalogue or used as
 * given, has its escapes decoded, and is then formatted. Message boxes take the caption
 * GetBoxCaption picks from the icon bits. The rest hands targets to the shell and bytes to the
 * clipboard.
 */
#include "frame/messages.h"

#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/utils.h"
#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "platform/virtual_clock.h"

namespace numbra {

std::string ApplyTextEscapes(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  // Backslash + n, either case.
  for (std::size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\\' && i + 1 < S.size() && (S[i + 1] == 'n' || S[i + 1] == 'N')) {
      out += "\r\n";
      ++i;
    } else {
      out += S[i];
    }
  }
  // The second pass runs on the first pass's output, so backslash, blank, n gives " n" rather than
  // a line break, while "x\ny" gives x, CR LF, y.
  std::string result;
  result.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\\' && i + 1 < out.size() && out[i + 1] == ' ') {
      result += ' ';
      ++i;
    } else {
      result += out[i];
    }
  }
  return result;
}

std::string GetBoxCaption(std::string_view Caption, std::uint32_t Flags) {
  if (!Caption.empty()) return std::string(Caption);
  // The English captions stand in when no catalogue is loaded (a start-up that failed before the language
  // step) or the catalogue lacks the key, so a box is never captioned with the bare key.
  if (Flags & platform::MB_ICONINFORMATION) return GetLangText("MB_INF", true, "Information");
  if (Flags & platform::MB_ICONQUESTION) return GetLangText("MB_CONFIRM", true, "Confirmation");
  if (Flags & platform::MB_ICONERROR) return GetLangText("MB_ERROR", true, "Error");
  return ApplicationTitle();
}

std::string FormatLangText(std::string_view Pattern, const platform::FormatArgs& Args, bool PatternIsKey) {
  std::string pattern;
  // The "$" test comes first, so "$KEY" looks up KEY whether or not PatternIsKey is set.
  if (!Pattern.empty() && Pattern.front() == '$')
    pattern = GetLangText(Pattern.substr(1), true);
  else if (PatternIsKey)
    pattern = GetLangText(Pattern, true);
  else
    pattern = std::string(Pattern);
  return platform::Format(ApplyTextEscapes(pattern), Args);
}

int MsgBoxKey(std::string_view Key, std::uint32_t Buttons, std::uint32_t Flags) {
  const std::string caption = GetBoxCaption({}, Flags);
  // The caption is chosen from Flags alone; Buttons is joined to Flags only for the box itself.
  return platform::MessageBox(GetLangText(Key, true), caption, Buttons | Flags);
}

int MsgBoxText(std::string_view Text, std::string_view Caption, std::uint32_t Flags) {
  const std::string caption = GetBoxCaption(Caption, Flags);
  return platform::MessageBox(ApplyTextEscapes(Text), caption, Flags);
}

int MsgBoxAsIs(std::string_view Text, std::string_view Caption, std::uint32_t Flags) {
  return platform::MessageBox(Text, GetBoxCaption(Caption, Flags), Flags);
}

void OpenDocument(std::string_view Target) {
  platform::ShellOpen("", Target);
  platform::Sleep(1000);
}

void OpenProgramSite() { OpenDocument(ProgramSiteAddress); }

// Data must hold at least Size bytes; they are passed as one byte string, with no terminator
// added.
void CopyToClipboard(std::uint32_t Format, const void* Data, std::uint32_t Size) {
  platform::SetClipboardData(Format, std::string_view(static_cast<const char*>(Data), Size));
}

void CopyTextToClipboard(std::string_view Text) {
  const std::u16string units = platform::Utf8ToUtf16(Text);
  std::string bytes;
  // Two bytes per unit plus two for the terminating zero unit; each unit is written low byte
  // first, so "A" (0x0041) becomes 0x41, 0x00.
  bytes.reserve((units.size() + 1) * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  bytes.append(2, '\0');
  platform::SetClipboardData(platform::CF_UNICODETEXT, bytes);
}

}  // namespace numbra

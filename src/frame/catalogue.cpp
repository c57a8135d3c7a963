#include "frame/catalogue.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "frame/globals.h"
#include "frame/messages.h"
#include "platform/text.h"

namespace numbra {

std::unique_ptr<TCatalogue> Catalogue;
std::uint8_t CatalogueCharset = 1;
std::string LanguageCode;
std::string LanguageName;
std::string LangsFolder;
std::string HelpFile;
std::unique_ptr<THelpHook> HelpHook;
std::vector<std::string> SectionStack;
const std::string LanguageNames[9] = {
    "English", "Francais", "Deutsch", "Espanol", "Italiano", "Portuguese",
    "\xC1\xFA\xEB\xE3\xE0\xF0\xF1\xEA\xE9",      // Bulgarian, as stored
    "\xD0\xF3\xF1\xF1\xEA\xE8\xE9",              // Russian
    "\xD3\xEA\xF0\xE0\xBF\xED\xF1\xFC\xEA\xE0",  // Ukrainian
};
std::vector<TLanguageLoadedHook> LanguageLoadedHooks;

namespace {

std::string_view Trim(std::string_view s) { return platform::TrimChars(s, " \t\r\n\f\v"); }

// Trims blanks, except that a trailing escape "\ " keeps its blank: the escape exists to let a value end with one.
std::string_view TrimLine(std::string_view raw) {
  std::string_view s = Trim(raw);
  if (!s.empty() && s.back() == '\\' && s.data() + s.size() < raw.data() + raw.size() && s.data()[s.size()] == ' ')
    s = std::string_view(s.data(), s.size() + 1);
  return s;
}

}  // namespace

void TCatalogue::Parse(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Section* current = nullptr;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = TrimLine(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      current = &sections_[std::string(line.substr(1, line.size() - 2))];
      continue;
    }
    const auto eq = line.find('=');
    if (current == nullptr || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) continue;
    (*current)[std::string(key)] = std::string(TrimLine(line.substr(eq + 1)));
  }
}

bool TCatalogue::HasSection(std::string_view section) const { return sections_.find(section) != sections_.end(); }

bool TCatalogue::HasKey(std::string_view section, std::string_view key) const {
  const auto s = sections_.find(section);
  return s != sections_.end() && s->second.find(key) != s->second.end();
}

std::string TCatalogue::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  const auto s = sections_.find(section);
  if (s == sections_.end()) return std::string(def);
  const auto k = s->second.find(key);
  return k == s->second.end() ? std::string(def) : k->second;
}

std::int32_t TCatalogue::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const {
  const std::string text = ReadString(section, key);
  std::int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && ptr == text.data() + text.size() && !text.empty() ? value : def;
}

int BuiltInLanguageIndex(std::string_view name) {
  for (int i = 0; i < 9; ++i)
    if (LanguageNames[i] == name) return i;
  return -1;
}

bool IsKnownLanguage() {
  if (BuiltInLanguageIndex(LanguageName) >= 0) return true;
  if (LanguageName.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(LangsFolder + LanguageName, ec);
}

namespace {

// The catalogue text in UTF-8, which is what the library and its reports hold. A catalogue file is written in the
// code page of its language: "DefaultCodePage" of "language", or by "CHARSET" when that is missing (204, the
// Cyrillic character set, is code page 1251; the others 1252). A file that is valid UTF-8 already (ASCII, or
// with a byte order mark) stays as it is; a code page this library does not know gives U+FFFD for every byte that
// is not valid UTF-8, so no undecoded byte ever reaches a report.
std::string CatalogueTextAsUtf8(std::string text) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (platform::IsValidUtf8(text)) return text;
  const TCatalogue raw(text);  // section and key names are ASCII in every code page
  const std::int32_t charset = raw.ReadInteger("language", "CHARSET", 1);
  const std::int32_t codePage = raw.ReadInteger("language", "DefaultCodePage", charset == 204 ? 1251 : 1252);
  if (auto decoded = platform::CodePageToUtf8(text, codePage)) return *decoded;
  return platform::RepairUtf8(text);
}

// What loading does once the catalogue is in memory: the charset and code, the help file, the hooks and the
// product site address.
void AfterLoad(const std::string& fileName) {
  CatalogueCharset = static_cast<std::uint8_t>(Catalogue->ReadInteger("language", "CHARSET", 1));
  LanguageCode = Catalogue->ReadString("language", "CODE", "EN");
  std::error_code ec;
  HelpFile = ProgramFolder + "help_" + LanguageCode + ".chm";
  if (!std::filesystem::exists(HelpFile, ec)) {
    const bool russian = Catalogue->ReadString("MESSAGES", "LOGO", "0") == "1";
    HelpFile = ProgramFolder + "help_" + (russian ? "RU" : "EN") + ".chm";
  }
  if (std::filesystem::exists(HelpFile, ec)) HelpHook = std::make_unique<THelpHook>(THelpHook{HelpFile, "win"});
  for (const auto& hook : LanguageLoadedHooks)
    if (hook) hook(fileName);
  ProgramSiteAddress = GetLangText("url_site_program", true);
}

}  // namespace

void LoadLanguage(const std::string& FileName, bool IsTemp) {
  FreeLanguage();
  std::string path;
  if (IsTemp) {
    path = FileName;
  } else {
    LanguageName = FileName;
    path = LangsFolder + FileName;
  }
  std::string text;
  if (!FileName.empty()) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream buf;
      buf << in.rdbuf();
      text = buf.str();
    }
  }
  Catalogue = std::make_unique<TCatalogue>(CatalogueTextAsUtf8(std::move(text)));
  if (IsTemp && !FileName.empty()) {
    std::error_code ec;
    std::filesystem::remove(FileName, ec);
  }
  AfterLoad(FileName);
}

void LoadLanguageFromText(std::string_view text, const std::string& name) {
  FreeLanguage();
  Catalogue = std::make_unique<TCatalogue>(CatalogueTextAsUtf8(std::string(text)));
  AfterLoad(name);
}

void FreeLanguage() {
  Catalogue.reset();
  HelpHook.reset();
}

std::string GetLangText(std::string_view Key, bool ApplyEscapes, std::string_view Default) {
  std::string text(Default.empty() ? Key : Default);
  if (Key.empty() || !Catalogue) return text;
  std::string found = Catalogue->HasKey("WINGUI", Key) ? Catalogue->ReadString("WINGUI", Key)
                                                      : Catalogue->ReadString("MESSAGES", Key);
  if (!found.empty()) text = std::move(found);
  return ApplyEscapes ? ApplyTextEscapes(text) : text;
}

void GetLangValue(std::string_view /*Default*/, std::string_view Key, std::string& Text) {
  const std::string section = SectionStack.empty() ? std::string() : SectionStack.back();
  Text = ApplyTextEscapes(Catalogue ? Catalogue->ReadString(section, Key) : std::string());
}

}  // namespace numbra

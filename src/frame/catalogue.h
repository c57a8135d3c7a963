#pragma once
// The message catalogue: an INI-style text with the sections "language", "MESSAGES", "WINGUI" (searched before
// "MESSAGES") and one section per form or frame. Every text the library shows is looked up here by key.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace numbra {

// One catalogue held in memory. Section and key names compare without regard to case; a later line of the same
// key wins. Lines are trimmed; empty lines and lines beginning with ";" are ignored.
class TCatalogue {
 public:
  TCatalogue() = default;
  explicit TCatalogue(std::string_view text) { Parse(text); }
  void Parse(std::string_view text);

  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  // The raw (undecoded) value, or def when the section or key is missing.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def = {}) const;
  // The value as a decimal integer; def when missing or not an integer.
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;

 private:
  using Section = std::map<std::string, std::string, platform::CaseInsensitiveLess>;
  std::map<std::string, Section, platform::CaseInsensitiveLess> sections_;
};

// The help system attached to the language's help file; exists only when that file does.
struct THelpHook {
  std::string File;
  std::string WindowDefinition = "win";
};

// State of the language unit.
extern std::unique_ptr<TCatalogue> Catalogue;  // null until LoadLanguage
extern std::uint8_t CatalogueCharset;          // "CHARSET" of "language"
extern std::string LanguageCode;               // "CODE" of "language"
extern std::string LanguageName;               // the language setting
extern std::string LangsFolder;                // ProgramFolder + "Langs/"
extern std::string HelpFile;                   // the help file chosen by LoadLanguage
extern std::unique_ptr<THelpHook> HelpHook;    // null when HelpFile does not exist
extern std::vector<std::string> SectionStack;  // sections being localised; the top is the back
// The nine built-in language names; the last three are stored in code page 1251.
extern const std::string LanguageNames[9];
using TLanguageLoadedHook = std::function<void(const std::string& fileName)>;
extern std::vector<TLanguageLoadedHook> LanguageLoadedHooks;

// True when the file LangsFolder + LanguageName exists or LanguageName is one of LanguageNames (case counts).
bool IsKnownLanguage();
// Index of LanguageName among LanguageNames (exact), or -1.
int BuiltInLanguageIndex(std::string_view name);

// Loads a catalogue file. With IsTemp False, LanguageName := FileName and the file LangsFolder + FileName is read;
// with IsTemp True, FileName itself is read and deleted afterwards. A missing file gives an empty catalogue. The
// file's text is decoded from its code page ("DefaultCodePage" of "language") into UTF-8.
// Then chooses HelpFile and HelpHook, calls LanguageLoadedHooks and sets ProgramSiteAddress.
void LoadLanguage(const std::string& FileName, bool IsTemp);
// Loads a catalogue held in memory (the built-in English one), then does what LoadLanguage does after reading.
void LoadLanguageFromText(std::string_view text, const std::string& name);
// Frees Catalogue and HelpHook.
void FreeLanguage();

// The text of Key: "WINGUI" first, then "MESSAGES"; a missing or empty entry yields Default when given, else the
// key. Escapes are decoded when ApplyEscapes is set and a catalogue is loaded with a non-empty Key.
std::string GetLangText(std::string_view Key, bool ApplyEscapes = false, std::string_view Default = {});
// Key's text (escapes decoded) in the section on top of SectionStack; empty when missing (Default is not used).
void GetLangValue(std::string_view Default, std::string_view Key, std::string& Text);

}  // namespace numbra

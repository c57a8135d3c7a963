#include "frame/catalogue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "frame/localize.h"
#include "frame/messages.h"
#include "frame/procedure_table.h"
#include "frame/utils.h"
#include "platform/clipboard.h"
#include "platform/forms.h"
#include "platform/recording_message_boxes.h"
#include "platform/shell.h"
#include "platform/virtual_clock.h"
#include "procedures/frequencies.h"
#include "procedures/qnt_methods.h"
#include "frame/test_support.h"

namespace numbra {
namespace {

using namespace numbra::platform;

const char* const kCatalogue = R"(
; a comment
[language]
CHARSET = 204
CODE=TS

[MESSAGES]
MB_INF=Information from messages
ERROR_INFO=first
ERROR_INFO=second
only.messages = Only in messages
empty.key=
qnt.bst.crosstab=Cross tabulation
pattern.key=Var%d of %s\nnext
  [WINGUI]
mb_inf=Information
MB_CONFIRM=Confirmation
MB_ERROR=Error
url_site_program=https://numbra.example.org/

[frmTest]
caption=Test form
hint=Form hint
btnOk.caption=&OK
btnKeep.caption=Should not appear
lblTagged.caption=Should not appear
grp.caption=Group
grp.inner.caption=Inner label
cbKeep.item0=Should not appear
cbKeep.hint=Combo hint
cbPlain.item0=First
cbPlain.item1=Second
frameIn.btnX.caption=Inline frame button
pages.item0=Page one
lbList.item0=One
lbList.item1=Two
grid.item0=Alpha
grid.item2=Gamma
grpIn.lblIn.caption=Group in inline frame

[TframeBottom]
hint=Bottom hint
btnHelp.caption=&Help
[MESSAGES]
)" "spaced=\\ padded\\ \n";

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadLanguageFromText(kCatalogue, "test"); }
  void TearDown() override { FreeLanguage(); }
};

TEST_F(CatalogueTest, LooksUpWinguiBeforeMessages) {
  struct Case {
    const char* key;
    bool escapes;
    const char* def;
    const char* expected;
  };
  for (const Case& c : {
           Case{"MB_INF", false, "", "Information"},             // in both: WINGUI wins (key case ignored)
           Case{"ERROR_INFO", false, "", "second"},              // twice: the later line
           Case{"only.messages", false, "", "Only in messages"},  // blanks around "=" removed
           Case{"missing.key", false, "", "missing.key"},        // missing: the key
           Case{"missing.key", false, "Fallback", "Fallback"},   // missing with a default: the default
           Case{"empty.key", false, "Fallback", "Fallback"},     // empty value: as missing
           Case{"pattern.key", true, "", "Var%d of %s\r\nnext"},  // escapes decoded on request
           Case{"pattern.key", false, "", "Var%d of %s\\nnext"},
           Case{"spaced", true, "", " padded "},
           Case{"", true, "A\\nB", "A\\nB"},  // an empty key gives the default undecoded
       }) {
    EXPECT_EQ(GetLangText(c.key, c.escapes, c.def), c.expected) << c.key;
  }
  EXPECT_EQ(CatalogueCharset, 204);
  EXPECT_EQ(LanguageCode, "TS");
  EXPECT_EQ(ProgramSiteAddress, "https://numbra.example.org/");
}

TEST(CatalogueWithout, LookupsGiveKeyOrDefaultUndecoded) {
  FreeLanguage();
  EXPECT_EQ(GetLangText("MB_INF", true), "MB_INF");
  EXPECT_EQ(GetLangText("MB_INF", true, "Line\\nbreak"), "Line\\nbreak");
}

// A start-up that failed before the language step still captions its boxes in words, not with the keys.
TEST(CatalogueWithout, BoxesAreCaptionedInEnglish) {
  FreeLanguage();
  RecordingMessageBoxes boxes({IDOK});
  for (auto [flags, caption] : {std::pair{MB_ICONINFORMATION, "Information"}, std::pair{MB_ICONQUESTION, "Confirmation"},
                                std::pair{MB_ICONERROR, "Error"}})
    EXPECT_EQ(GetBoxCaption("", flags), caption) << flags;
  MsgBoxText("Start-up failed", "", MB_ICONERROR);
  EXPECT_EQ(boxes.last().caption, "Error");
}

// A catalogue file is written in its language's code page; the catalogue holds its texts in UTF-8. A file in
// UTF-8 already (with or without a byte order mark) stays as it is.
TEST(CatalogueFiles, AreDecodedFromTheirCodePage) {
  struct Case {
    const char* name;
    std::string text;
    const char* mean;
  };
  const std::vector<Case> cases = {
      {"1252", "[language]\nDefaultCodePage=1252\n[MESSAGES]\nmean=Moy\xE9nne \x80\n", "Moy\xC3\xA9nne \xE2\x82\xAC"},
      {"1251", "[language]\nCHARSET=204\nDefaultCodePage=1251\n[MESSAGES]\nmean=\xD1\xF0\xE5\xE4\xED\xE5\xE5 \xB9\n",
       "\xD0\xA1\xD1\x80\xD0\xB5\xD0\xB4\xD0\xBD\xD0\xB5\xD0\xB5 \xE2\x84\x96"},
      {"charset 204", "[language]\nCHARSET=204\n[MESSAGES]\nmean=\xC0\xFF\n", "\xD0\x90\xD1\x8F"},
      {"no code page", "[MESSAGES]\nmean=caf\xE9\n", "caf\xC3\xA9"},
      {"utf-8", "\xEF\xBB\xBF[language]\nDefaultCodePage=1252\n[MESSAGES]\nmean=Moy\xC3\xA9nne\n", "Moy\xC3\xA9nne"},
      {"unknown", "[language]\nDefaultCodePage=936\n[MESSAGES]\nmean=a\xB0z\n", "a\xEF\xBF\xBDz"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(dir.path + "/lang.lng", c.text);
    LoadLanguage(dir.path + "/lang.lng", true);
    EXPECT_EQ(GetLangText("mean"), c.mean);
    FreeLanguage();
  }
}

TEST(TextEscapes, DecodeBothEscapesIgnoringCase) {
  EXPECT_EQ(ApplyTextEscapes("a\\nb\\Nc"), "a\r\nb\r\nc");
  EXPECT_EQ(ApplyTextEscapes("\\ x\\ "), " x ");
  EXPECT_EQ(ApplyTextEscapes("back\\slash \\t"), "back\\slash \\t");
}

TEST_F(CatalogueTest, FormatLangTextTakesPatternsFromTheCatalogue) {
  EXPECT_EQ(FormatLangText("$qnt.bst.crosstab"), "Cross tabulation");
  EXPECT_EQ(FormatLangText("Var%d", {3}), "Var3");
  EXPECT_EQ(FormatLangText("pattern.key", {2, "x"}, true), "Var2 of x\r\nnext");
  EXPECT_EQ(FormatLangText("$pattern.key", {2, "a\\nb"}), "Var2 of a\\nb\r\nnext");  // arguments stay as given
  EXPECT_EQ(FormatLangText("no.such.key", {}, true), "no.such.key");
  // A pattern that does not fit its arguments raises instead of reading garbage.
  EXPECT_THROW(FormatLangText("$pattern.key", {"text", 2}), EConvertError);
  EXPECT_THROW(FormatLangText("%s %s", {"one"}), EConvertError);
}

TEST_F(CatalogueTest, BoxesAreCaptionedByTheirIcon) {
  RecordingMessageBoxes boxes({IDNO});
  struct Case {
    std::uint32_t flags;
    const char* caption;
  };
  for (const Case& c : {Case{MB_ICONINFORMATION, "Information"}, Case{MB_ICONQUESTION, "Confirmation"},
                        Case{MB_ICONWARNING, "Confirmation"}, Case{MB_ICONERROR, "Error"},
                        Case{0, FormsApplication::Current().Title.c_str()}})
    EXPECT_EQ(GetBoxCaption("", c.flags), c.caption) << c.flags;

  EXPECT_EQ(MsgBoxKey("pattern.key", MB_YESNO, MB_ICONWARNING), IDNO);
  EXPECT_EQ(boxes.last().text, "Var%d of %s\r\nnext");
  EXPECT_EQ(boxes.last().caption, "Confirmation");
  EXPECT_EQ(boxes.last().flags, MB_YESNO | MB_ICONWARNING);

  MsgBoxText("one\\Ntwo", "Mine", MB_ICONERROR);
  EXPECT_EQ(boxes.last().text, "one\r\ntwo");
  EXPECT_EQ(boxes.last().caption, "Mine");
  EXPECT_EQ(boxes.count(), 2u);
  // An error's own message is shown as it stands.
  MsgBoxAsIs("Cannot open key Software\\Numbra\\2007", "", MB_ICONERROR);
  EXPECT_EQ(boxes.last().text, "Cannot open key Software\\Numbra\\2007");
  EXPECT_EQ(boxes.last().caption, "Error");
}

TEST(Clipboard, TextGoesAsUtf16WithATerminatingZero) {
  CopyTextToClipboard("");
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), std::string(2, '\0'));
  CopyTextToClipboard("A\xC3\xA9");  // "Aé"
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), std::string("A\0\xE9\0\0\0", 6));
  const char bytes[] = {1, 2, 3};
  CopyToClipboard(CF_TEXT, bytes, 3);
  EXPECT_EQ(GetClipboardData(CF_TEXT), std::string("\x01\x02\x03", 3));
  EXPECT_FALSE(ClipboardHasFormat(CF_UNICODETEXT));  // setting a format replaces the content
}

// A small form with one component for each rule of the localisation.
struct TestForm {
  Form* form = new Form(nullptr, "TfrmTest");
  Button* ok = new Button(form, form);
  Button* keep = new Button(form, form);
  Button* missing = new Button(form, form);
  Label* tagged = new Label(form, form);
  GroupBox* group = new GroupBox(form, form);
  Label* inner = new Label(group, group);  // owned by the group box
  ComboBox* comboKeep = new ComboBox(form, form);
  ComboBox* comboPlain = new ComboBox(form, form);
  Frame* bottom = new Frame(form, "TframeBottom", form);
  Button* help = new Button(bottom, bottom);
  Frame* inlineFrame = new Frame(form, "TframeInline", form);
  Button* inlineButton = new Button(inlineFrame, inlineFrame);

  TestForm() {
    form->Name = "frmTest";
    form->SetCaption("design caption");
    ok->Name = "btnOk";
    keep->Name = "btnKeep";
    keep->Tag = 0x80;
    keep->SetCaption("Keep me");
    missing->Name = "btnMissing";
    missing->SetCaption("design");
    tagged->Name = "lblTagged";
    tagged->Tag = 1;
    tagged->SetCaption("Label design");
    group->Name = "grp";
    inner->Name = "inner";
    comboKeep->Name = "cbKeep";
    comboKeep->Tag = 0x40;
    comboKeep->ShowHint = true;
    comboKeep->Items = {"design item"};
    comboPlain->Name = "cbPlain";
    comboPlain->Items = {"a", "b"};
    comboPlain->SetItemIndex(1);
    bottom->Name = "frameBottom1";
    help->Name = "btnHelp";
    inlineFrame->Name = "frameIn";
    inlineFrame->Tag = 64;
    inlineButton->Name = "btnX";
  }
  ~TestForm() { form->Free(); }
};

TEST_F(CatalogueTest, LocalizeFormFollowsTheSectionsAndTagRules) {
  TestForm t;
  LocalizeForm(*t.form, true);
  EXPECT_EQ(t.form->Caption(), "Test form");
  EXPECT_EQ(t.form->Hint, "Form hint");
  EXPECT_EQ(t.form->ControlFont.Charset, 204);
  EXPECT_EQ(t.ok->Caption(), "&OK");
  EXPECT_EQ(t.ok->ControlFont.Charset, 204);
  EXPECT_EQ(t.keep->Caption(), "Keep me");       // Tag bit 0x80
  EXPECT_EQ(t.missing->Caption(), "");           // key missing: emptied
  EXPECT_EQ(t.tagged->Caption(), "Label design");  // a label with a Tag above 0
  EXPECT_EQ(t.group->Caption(), "Group");
  EXPECT_EQ(t.inner->Caption(), "Inner label");  // key prefixed by the group box's name
  EXPECT_EQ(t.comboKeep->Items, (std::vector<std::string>{"design item"}));  // Tag bit 0x40
  EXPECT_EQ(t.comboKeep->Hint, "Combo hint");                               // ShowHint: still localised
  EXPECT_EQ(t.comboPlain->Items, (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(t.comboPlain->ItemIndex(), 1);
  EXPECT_EQ(t.bottom->Hint, "Bottom hint");  // a frame with Tag 0: its class section
  EXPECT_EQ(t.help->Caption(), "&Help");
  EXPECT_EQ(t.inlineButton->Caption(), "Inline frame button");  // Tag 64: inside the form's section
  EXPECT_TRUE(SectionStack.empty());

  // Without the caption flag the caption stays.
  t.form->SetCaption("again");
  LocalizeForm(*t.form, false);
  EXPECT_EQ(t.form->Caption(), "again");
}

TEST_F(CatalogueTest, ListsPagesAndGridItemsTakeNumberedKeys) {
  Form* form = new Form(nullptr, "TfrmTest");
  form->Name = "frmTest";
  auto* list = new ListBox(form, form);
  list->Name = "lbList";
  list->Items = {"a", "b", "c"};
  list->SetItemIndex(2);
  auto* pages = new PageControl(form, form);
  pages->Name = "pages";
  auto* page0 = new TabSheet(form, pages);
  auto* page1 = new TabSheet(form, pages);
  page0->SetCaption("design 0");
  page1->SetCaption("design 1");
  auto* grid = new ItemListEditor(form, form);
  grid->Name = "grid";
  grid->AddItem("first");
  grid->AddItem("");  // an item without a name stays without one
  grid->AddItem("third");
  // A group box inside a frame localised within the form's section: the group box's name alone is the prefix.
  auto* inlineFrame = new Frame(form, "TframeInline", form);
  inlineFrame->Name = "frameIn";
  inlineFrame->Tag = 64;
  auto* group = new GroupBox(inlineFrame, inlineFrame);
  group->Name = "grpIn";
  auto* inner = new Label(group, group);
  inner->Name = "lblIn";

  LocalizeForm(*form, true);
  EXPECT_EQ(list->Items, (std::vector<std::string>{"One", "Two", ""}));  // item2 missing: emptied
  EXPECT_EQ(list->ItemIndex(), 2);                                        // the selection stays
  EXPECT_EQ(page0->Caption(), "Page one");
  EXPECT_EQ(page1->Caption(), "");
  ASSERT_EQ(grid->Items.size(), 3u);
  EXPECT_EQ(grid->Items[0].Name, "Alpha");
  EXPECT_EQ(grid->Items[1].Name, "");
  EXPECT_EQ(grid->Items[2].Name, "Gamma");
  EXPECT_EQ(grid->ControlFont.Charset, 204);
  EXPECT_EQ(inner->Caption(), "Group in inline frame");
  form->Free();
}

TEST_F(CatalogueTest, OpenProgramSiteAsksTheShellAndPausesASecond) {
  ClearShellRequests();
  const auto before = GetTickCount();
  OpenProgramSite();
  EXPECT_EQ(GetTickCount() - before, 1000u);
  const auto requests = ShellRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].verb, "");
  EXPECT_EQ(requests[0].file, "https://numbra.example.org/");
  EXPECT_FALSE(requests[0].launched);
}

TEST_F(CatalogueTest, FormWithTag80AndFormWithoutCatalogueKeepTheirTexts) {
  TestForm t;
  t.form->Tag = 0x80;
  t.form->ControlFont.Name = "Other";
  LocalizeForm(*t.form, true);
  EXPECT_EQ(t.form->Caption(), "design caption");
  EXPECT_EQ(t.missing->Caption(), "design");
  EXPECT_EQ(t.form->ControlFont.Name, "Tahoma");  // the icon-title font is applied in every case

  t.form->Tag = 0;
  FreeLanguage();
  LocalizeForm(*t.form, true);
  EXPECT_EQ(t.form->Caption(), "design caption");
}

TEST_F(CatalogueTest, LocalizeFrameUsesTheClassSection) {
  TestForm t;
  t.ok->SetCaption("design ok");
  LocalizeFrame(*t.bottom);
  EXPECT_EQ(t.bottom->Hint, "Bottom hint");
  EXPECT_EQ(t.help->Caption(), "&Help");
  EXPECT_EQ(t.ok->Caption(), "design ok");  // not part of the frame: untouched
  EXPECT_TRUE(SectionStack.empty());
}

// --- the built-in English catalogue ----------------------------------------------------------------------

// The catalogue as the library embeds it.
std::string BuiltInEnglish() { return LoadResourceStream("LANG_0", "EXEFILE"); }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trimmed(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Every key that a section defines more than once (keys and sections compare without case; a section may come
// back under a second header), as "section: key (lines a, b)". The catalogue keeps only the last of such lines.
std::vector<std::string> DuplicateKeys(const std::string& Text) {
  std::map<std::pair<std::string, std::string>, std::vector<int>> lines;
  std::istringstream in(Text);
  std::string section;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = Trimmed(line);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Lower(line.substr(1, line.size() - 2));
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || section.empty()) continue;
    const std::string key = Lower(Trimmed(line.substr(0, eq)));
    if (!key.empty()) lines[{section, key}].push_back(number);
  }
  std::vector<std::string> duplicates;
  for (const auto& [where, at] : lines) {
    if (at.size() < 2) continue;
    std::string text = where.first + ": " + where.second + " (lines";
    for (int n : at) text += " " + std::to_string(n);
    duplicates.push_back(text + ")");
  }
  return duplicates;
}

TEST(CatalogueDuplicates, AreFoundWithoutRegardToCase) {
  EXPECT_EQ(DuplicateKeys("[A]\nx=1\nX = 2\ny=3\n[b]\nx=4\n[a]\nY=5\n; x=6\n"),
            (std::vector<std::string>{"a: x (lines 2 3)", "a: y (lines 4 8)"}));
}

TEST(BuiltInEnglish, DefinesNoKeyTwiceWithinASection) {
  const std::string text = BuiltInEnglish();
  ASSERT_GT(text.size(), 1000u);
  const std::vector<std::string> duplicates = DuplicateKeys(text);
  std::string list;
  for (const std::string& d : duplicates) list += d + "\n";
  EXPECT_TRUE(duplicates.empty()) << list;
}

// Every procedure of the table: its title, and its dialog's caption, report title, comment, input rows and
// advanced options (captions, descriptions, pick-list lines) have a text in the catalogue.
TEST(BuiltInEnglish, GivesEveryProcedureKeyAText) {
  ASSERT_GE(ProcedureTable().size(), 69u);
  LoadLanguageFromText(BuiltInEnglish(), "LANG_0");
  const std::string missing = "\x01 no text";
  std::vector<std::string> unresolved;
  auto check = [&](std::int32_t Number, const std::string& What, const std::string& Key) {
    if (!Key.empty() && GetLangText(Key, false, missing) == missing)
      unresolved.push_back(std::to_string(Number) + " " + What + ": " + Key);
  };
  auto checkSetup = [&](const TProcedureSetup& s) {
    check(s.Number, "caption", s.CaptionKey);
    check(s.Number, "title", s.TitleKey);
    check(s.Number, "comment", s.CommentKey);
    for (const TInputRowSetup& row : s.Rows) {
      check(s.Number, "row caption", row.CaptionKey);
      check(s.Number, "row description", row.DescriptionKey);
    }
    for (const TOptionSetup& opt : s.Options) {
      check(s.Number, "option caption", opt.CaptionKey);
      if (const auto* lines = std::get_if<std::string>(&opt.Value); lines != nullptr && opt.Kind == 1)
        check(s.Number, "option lines", *lines);
    }
  };
  for (const auto& [number, entry] : ProcedureTable()) {
    check(number, "title", entry.TitleKey);
    if (entry.Setup != nullptr) checkSetup(*entry.Setup);
  }
  // 1009 shows one of two dialogs; the table names the discrete one.
  checkSetup(FreqTablesSetupContinuous());
  FreeLanguage();
  std::string list;
  for (const std::string& u : unresolved) list += u + "\n";
  EXPECT_TRUE(unresolved.empty()) << list;
}

}  // namespace
}  // namespace numbra

// The script syntax of the host's --script file: each action parsed and written back, errors naming the line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/user_script.h"

namespace numbra::platform {
namespace {

// One expected result for a single script line: the parsed kind, target, text and number, where
// number is -1 for actions that carry none here. written is the canonical form ToString gives
// back, so loose input such as "  CLICK   x  " must come back as "click x".
struct ParseCase {
  const char* line;
  ScriptActionKind kind;
  const char* target;
  const char* text;
  int number;
  const char* written;  // ToString()
};

// The table covers case-insensitive action words and extra spaces, quoted text with escaped quotes
// that stays quoted on write-back, and check values "on"/"FALSE" becoming 1/0 and written as
// on/off. It also covers choose by index or by quoted item name, and actions with and without a
// target.
const ParseCase kParsed[] = {
    {"click OKBtn", ScriptActionKind::Click, "OKBtn", "", -1, "click OKBtn"},
    {"  CLICK   frameBottom.btnOk  ", ScriptActionKind::Click, "frameBottom.btnOk", "", -1, "click frameBottom.btnOk"},
    {"focus seValues#3", ScriptActionKind::Focus, "seValues#3", "", -1, "focus seValues#3"},
    {"type 12.5", ScriptActionKind::Type, "", "12.5", -1, "type 12.5"},
    {"type Sheet 1 text", ScriptActionKind::Type, "", "Sheet 1 text", -1, "type Sheet 1 text"},
    {"type \" a \\\"b\\\" \"", ScriptActionKind::Type, "", " a \"b\" ", -1, "type \" a \\\"b\\\" \""},
    {"set Edit1 1,5", ScriptActionKind::SetText, "Edit1", "1,5", -1, "set Edit1 1,5"},
    {"set Edit1 \"\"", ScriptActionKind::SetText, "Edit1", "", -1, "set Edit1 \"\""},
    {"check LabelsCheck on", ScriptActionKind::Check, "LabelsCheck", "", 1, "check LabelsCheck on"},
    {"check LabelsCheck FALSE", ScriptActionKind::Check, "LabelsCheck", "", 0, "check LabelsCheck off"},
    {"choose Combo1 2", ScriptActionKind::Choose, "Combo1", "", 2, "choose Combo1 2"},
    {"choose cbTTestType \"Paired Two-Sample T-Test\"", ScriptActionKind::Choose, "cbTTestType",
     "Paired Two-Sample T-Test", -1, "choose cbTTestType \"Paired Two-Sample T-Test\""},
    {"page PageControl1 1", ScriptActionKind::Page, "PageControl1", "", 1, "page PageControl1 1"},
    {"item OptsEditor 3 Remove (pairwise)", ScriptActionKind::Item, "OptsEditor", "Remove (pairwise)", 3,
     "item OptsEditor 3 Remove (pairwise)"},
    {"close", ScriptActionKind::Close, "", "", -1, "close"},
    {"close frmAdvOptions", ScriptActionKind::Close, "frmAdvOptions", "", -1, "close frmAdvOptions"},
    {"wait 150", ScriptActionKind::Wait, "", "", 150, "wait 150"},
    {"select Sheet1!$A$1:$A$10", ScriptActionKind::Select, "", "Sheet1!$A$1:$A$10", -1, "select Sheet1!$A$1:$A$10"},
    {"select 'My sheet'!A1:B2", ScriptActionKind::Select, "", "'My sheet'!A1:B2", -1, "select 'My sheet'!A1:B2"},
    {"call pick_range", ScriptActionKind::Call, "", "pick_range", -1, "call pick_range"},
};

TEST(UserScriptParse, EachActionParsesAndWritesBack) {
  for (const ParseCase& c : kParsed) {
    auto actions = ParseUserScript(c.line, "t");
    // Each table line is one action, so anything but one result means the line was split or
    // dropped.
    ASSERT_EQ(actions.size(), 1u) << c.line;
    const ScriptAction& a = actions[0];
    EXPECT_EQ(a.kind, c.kind) << c.line;
    EXPECT_EQ(a.target, c.target) << c.line;
    EXPECT_EQ(a.text, c.text) << c.line;
    EXPECT_EQ(a.number, c.number) << c.line;
    EXPECT_EQ(a.ToString(), c.written) << c.line;
    // What is written back parses to the same action.
    auto again = ParseUserScript(a.ToString(), "t");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].text, a.text) << c.line;
    EXPECT_EQ(again[0].target, a.target) << c.line;
  }
}

// Key names match without regard to case ("esc", "f12"), and the modifiers joined by "+" OR their
// bits together ("Ctrl+Shift+Up" gives ssCtrl | ssShift). KeyName must write a pair that parses
// back to the same key and bits.
TEST(UserScriptParse, KeysWithModifiers) {
  struct KeyCase {
    const char* name;
    std::uint16_t key;
    std::uint8_t shift;
  };
  const KeyCase keys[] = {{"Enter", VK_RETURN, 0},       {"esc", VK_ESCAPE, 0},       {"Shift+Tab", VK_TAB, ssShift},
                          {"Ctrl+Enter", VK_RETURN, ssCtrl}, {"Alt+Down", VK_DOWN, ssAlt}, {"F1", VK_F1, 0},
                          {"f12", VK_F12, 0},            {"Ctrl+Shift+Up", VK_UP, ssCtrl | ssShift}};
  for (const KeyCase& k : keys) {
    auto parsed = ParseKeyName(k.name);
    ASSERT_TRUE(parsed) << k.name;
    EXPECT_EQ(parsed->first, k.key) << k.name;
    EXPECT_EQ(parsed->second, k.shift) << k.name;
    auto again = ParseKeyName(KeyName(parsed->first, parsed->second));
    ASSERT_TRUE(again) << k.name;
    EXPECT_EQ(*again, *parsed) << k.name;
  }
  // Each of these is rejected: a function key outside F1..F12, an unknown modifier, a name that
  // only begins like a key, a dangling "+", and the empty name.
  for (const char* bad : {"F13", "F0", "Hyper+Tab", "Enterprise", "Ctrl+", ""}) EXPECT_FALSE(ParseKeyName(bad)) << bad;
}

// Each error case gives the expected line number and a phrase that the message must contain.
TEST(UserScriptParse, ErrorsNameTheSourceAndLine) {
  struct ErrorCase {
    const char* script;
    int line;
    const char* words;
  };
  const ErrorCase errors[] = {
      {"click OKBtn\nclik OKBtn", 2, "unknown action 'clik'"},
      {"# comment\n\nclick", 3, "needs a control name"},
      {"click A B", 1, "unexpected text"},
      {"type", 1, "needs a text"},
      {"key Hyper", 1, "unknown key 'Hyper'"},
      {"check Box maybe", 1, "on or off"},
      {"choose Combo1 -1", 1, "not an index"},
      {"choose Combo1", 1, "needs an item index"},
      {"page P \"Sample", 1, "unterminated"},
      {"page P \"Sample\" x", 1, "after the closing quote"},
      {"item Grid x Yes", 1, "needs an item index"},
      {"wait soon", 1, "milliseconds"},
      {"wait 99999999999", 1, "milliseconds"},
      {"close a b", 1, "unexpected text"},
      {"select", 1, "needs a text"},
  };
  for (const ErrorCase& e : errors) {
    try {
      ParseUserScript(e.script, "run.txt");
      ADD_FAILURE() << "no error for: " << e.script;
    } catch (const EScriptError& error) {
      const std::string message = error.what();
      EXPECT_EQ(error.Line(), e.line) << message;
      // rfind starting at position 0 can only match at the start, so this checks that the message
      // begins with "run.txt:<line>: ".
      EXPECT_EQ(message.rfind("run.txt:" + std::to_string(e.line) + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(e.words), std::string::npos) << message;
    }
  }
}

// Load parses all of its text before queueing any of it, so the failed second load leaves only the
// two actions from "first". Actions added through the chained builder calls have an empty Where,
// while loaded ones carry "source:line".
TEST(UserScriptQueue, LoadAddsNothingWhenALineIsBadAndPopsInOrder) {
  UserScript script;
  script.Load("click A\nwait 5", "first");
  EXPECT_THROW(script.Load("click B\nbogus", "second"), EScriptError);
  ASSERT_EQ(script.Size(), 2u);
  script.Click("C").Wait(7).Call([] {}, "hook");
  std::vector<std::string> order;
  while (auto a = script.Pop()) order.push_back(a->ToString() + "@" + a->Where());
  EXPECT_EQ(order, (std::vector<std::string>{"click A@first:1", "wait 5@first:2", "click C@", "wait 7@", "call hook@"}));
  EXPECT_TRUE(script.Empty());
}

TEST(UserScriptQueue, LoadFileReadsTheFileAndNamesItInErrors) {
  const std::string path = ::testing::TempDir() + "numbra_user_script_test.txt";
  {
    std::ofstream out(path);
    out << "focus Edit1\r\ntype 3\r\nkey Frobnicate\r\n";
  }
  UserScript script;
  try {
    script.LoadFile(path);
    ADD_FAILURE() << "no error";
  } catch (const EScriptError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(path + ":3: unknown key 'Frobnicate'", 0), 0u) << e.what();
  }
  {
    std::ofstream out(path);
    out << "focus Edit1\r\ntype 3\r\n";
  }
  // Loading into the same script after the failed load gives exactly two actions, which confirms
  // the failure queued nothing.
  script.LoadFile(path);
  EXPECT_EQ(script.Size(), 2u);
  std::remove(path.c_str());
  // Once the file has been removed, reading it fails with EScriptError rather than leaving the
  // queue unchanged without notice.
  EXPECT_THROW(script.LoadFile(path), EScriptError);
}

}  // namespace
}  // namespace numbra::platform

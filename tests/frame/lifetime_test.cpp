/*
 * Drives the library's start-up and shut-down exports against isolated registry hives, separate
 * temporary program and temp folders, and a recorder that captures message boxes instead of
 * showing them. Each test writes the installer's settings into the machine-wide key, the user key
 * or both, calls nb_init, and then checks the globals it fills, the values copied into the user
 * key, or the single error box shown when start-up fails. Every start-up must be followed by
 * nb_free and ResetLibraryForTesting, which is why loops call both at the end of each pass. The
 * last test checks ReadRegBounded on its own.
 */
#include "frame/lifetime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "frame/catalogue.h"
#include "frame/exports.h"
#include "frame/globals.h"
#include "frame/procedure_table.h"
#include "frame/nb_events.h"
#include "frame/test_support.h"
#include "frame/utils.h"
#include "numeric/reliability.h"
#include "frame/excel_app.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "platform/recording_message_boxes.h"

namespace numbra {
namespace {

using platform::RegValue;
using platform::Registry;
using platform::RootKey;

// Start-up against hives of its own, a program folder of its own and recorded message boxes.
class StartupTest : public ::testing::Test {
 protected:
  // Replaces both registry hives for the fixture's lifetime; cases that need a clean state each
  // time open another ScopedHives inside their loop.
  ScopedHives hives;
  TempDir program;
  TempDir temp;
  // Records each box's caption, icon and text; tests clear it before any start-up whose boxes they
  // count.
  std::unique_ptr<platform::RecordingMessageBoxes> boxes = std::make_unique<platform::RecordingMessageBoxes>();

  void SetUp() override {
    // The Langs folder must exist under the program folder, where LangsFolder points and language
    // files are placed.
    std::filesystem::create_directories(program.path + "/Langs");
    // The run log is written under TempFolder, so it is pointed at this test's own temporary
    // folder.
    TempFolder = temp.path + "/";
  }
  void TearDown() override {
    // Shuts down and resets the library even when a test stopped early, and drops any release-step
    // probe so the next nb_free runs every step.
    nb_free();
    ResetLibraryForTesting();
    ReleaseStepProbe = nullptr;
  }

  // The settings the installer writes, as the machine-wide or the user's key.
  void WriteSettings(RootKey root, const std::function<void(Registry&)>& change = nullptr) {
    Registry reg(root, platform::KEY_ALL_ACCESS);
    // Opens the product key and creates it when absent; the leading backslash makes the path start
    // at the root key.
    ASSERT_TRUE(reg.OpenKey(std::string("\\") + ProductKey, true));
    reg.WriteInteger("ShowSplashScreen", 1);
    reg.WriteString("ApplicationPath", program.path);
    reg.WriteString("ApplicationLanguage", "English");
    reg.WriteInteger("Precision", 6);
    reg.WriteInteger("ShowProbsAsPercent", 1);
    reg.WriteInteger("ReliabilityLevel", 2);
    // The change callback runs last, so a case can overwrite or delete any of the defaults written
    // above.
    if (change) change(reg);
  }
  static std::optional<RegValue> UserValue(const std::string& name) {
    Registry reg(RootKey::CurrentUser, platform::KEY_READ);
    // Returns nullopt when the user key is absent, and otherwise whatever ReadValue gives for the
    // name.
    if (!reg.OpenKeyReadOnly(std::string("\\") + ProductKey)) return std::nullopt;
    return reg.ReadValue(name);
  }
};

TEST_F(StartupTest, UserKeyPresentIsReadAsItIs) {
  // The two keys differ, in Precision and in one extra user value, so the globals show which key
  // was actually read.
  WriteSettings(RootKey::LocalMachine, [](Registry& r) { r.WriteInteger("Precision", 9); });
  WriteSettings(RootKey::CurrentUser, [](Registry& r) { r.WriteInteger("OutputOpts_ScientificNotation", 7); });
  nb_init();
  ASSERT_TRUE(LibraryReady());
  EXPECT_EQ(boxes->count(), 0u);
  EXPECT_EQ(Precision, 6);  // not refreshed from the machine-wide key
  EXPECT_TRUE(ShowProbsAsPercent);
  EXPECT_TRUE(OutputOpts_ScientificNotation);
  EXPECT_EQ(ReliabilityLevel, 2);
  EXPECT_EQ(ProgramFolder, program.path + "/");
  EXPECT_EQ(LangsFolder, program.path + "/Langs/");
  EXPECT_EQ(TutorialsFolder, program.path + "/Tutorials/");  // beside the languages, not the host program
  EXPECT_EQ(LanguageName, "English");
  EXPECT_EQ(GetLangText("MB_ERROR"), "Error");  // the built-in catalogue, read from memory
  EXPECT_TRUE(temp.Files().empty());            // and no file left in the temporary folder
  EXPECT_EQ(SpreadsheetLCID, platform::SystemDefaultLCID());
  ASSERT_NE(SettingsRegistry, nullptr);
  EXPECT_EQ(SettingsRegistry->CurrentPath(), "Software\\Quillmarsh\\Numbra\\2007");
  ASSERT_NE(OutBufSheet, nullptr);
  // OutBufIntf owns the buffer sheet, and OutBufSheet is a raw pointer to that same object.
  EXPECT_EQ(OutBufIntf.get(), OutBufSheet);
  EXPECT_TRUE(OutBufSheet->FlushEvent);
  ASSERT_NE(SpreadsheetApp, nullptr);
  EXPECT_EQ(&SpreadsheetApp->App(), &platform::SpreadsheetApplication());
  EXPECT_NE(NBEvents, nullptr);
  EXPECT_TRUE(SelectionNotifyHook && RangeFormCloseQueryHook && EditEnterHook);
}

TEST_F(StartupTest, MissingUserSettingsAreCopiedFromTheMachineKey) {
  // A binary value holding zero bytes and an expandable string check that the copy preserves raw
  // bytes and value types, not just text.
  const std::string blob("\x00\xFF\x10\x00", 4);
  const RegValue expand = platform::MakeStringValue("%TEMP%\\numbra", platform::REG_EXPAND_SZ);
  struct Case {
    const char* name;
    bool userKeyWithoutSplash;
  };
  // The copy runs both when the user key is absent and when it exists without ShowSplashScreen; in
  // the second case the user's Precision 12 is replaced by the machine's 6, while Mine, which the
  // machine key lacks, stays.
  for (const Case& c : {Case{"user key missing", false}, Case{"user key without ShowSplashScreen", true}}) {
    SCOPED_TRACE(c.name);
    ScopedHives fresh;
    WriteSettings(RootKey::LocalMachine, [&](Registry& r) {
      r.WriteBinaryData("Blob", blob);
      r.WriteValue("Expand", expand);
    });
    if (c.userKeyWithoutSplash) {
      Registry user(RootKey::CurrentUser);
      ASSERT_TRUE(user.OpenKey(std::string("\\") + ProductKey, true));
      user.WriteInteger("Precision", 12);
      user.WriteString("Mine", "kept");
    }
    nb_init();
    ASSERT_TRUE(LibraryReady());
    EXPECT_EQ(Precision, 6);
    EXPECT_EQ(UserValue("Blob"), (RegValue{platform::REG_BINARY, blob}));
    EXPECT_EQ(UserValue("Expand"), expand);
    EXPECT_EQ(UserValue("ShowSplashScreen"), platform::MakeDwordValue(1));
    if (c.userKeyWithoutSplash) {
      EXPECT_EQ(UserValue("Mine"), platform::MakeStringValue("kept"));
    }
    nb_free();
    ResetLibraryForTesting();
  }
}

TEST_F(StartupTest, SettingsAreClampedOrFailStartUp) {
  struct Case {
    const char* name;
    std::function<void(Registry&)> change;
    bool starts;
    int precision, reliability;
  };
  // Precision is clamped to 2..15 and ReliabilityLevel to 0..4; a required value that is missing
  // or has the wrong type makes start-up fail with a single error box.
  const Case cases[] = {
      {"Precision 1", [](Registry& r) { r.WriteInteger("Precision", 1); }, true, 2, 2},
      {"Precision 40", [](Registry& r) { r.WriteInteger("Precision", 40); }, true, 15, 2},
      {"ReliabilityLevel -3", [](Registry& r) { r.WriteInteger("ReliabilityLevel", -3); }, true, 6, 0},
      {"ReliabilityLevel 9", [](Registry& r) { r.WriteInteger("ReliabilityLevel", 9); }, true, 6, 4},
      {"Precision missing", [](Registry& r) { r.DeleteValue("Precision"); }, false, 0, 0},
      {"Precision as text", [](Registry& r) { r.WriteString("Precision", "6"); }, false, 0, 0},
      {"ShowProbsAsPercent missing", [](Registry& r) { r.DeleteValue("ShowProbsAsPercent"); }, false, 0, 0},
      {"ReliabilityLevel as binary", [](Registry& r) { r.WriteBinaryData("ReliabilityLevel", "\x01\0\0\0"); },
       false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHives fresh;
    // Only the user key is written, so nothing is copied from the machine key and each case sees
    // exactly its own change.
    WriteSettings(RootKey::CurrentUser, c.change);
    boxes->clear();
    nb_init();
    EXPECT_EQ(LibraryReady(), c.starts);
    if (c.starts) {
      EXPECT_EQ(boxes->count(), 0u);
      EXPECT_EQ(Precision, c.precision);
      EXPECT_EQ(ReliabilityLevel, c.reliability);
      EXPECT_FALSE(OutputOpts_ScientificNotation);  // absent: the default stays
    } else {
      ASSERT_EQ(boxes->count(), 1u);
      EXPECT_EQ(boxes->last().caption, "Error");
      EXPECT_EQ(boxes->last().icon(), platform::MB_ICONERROR);
      // The catalogue's WINGUI text, with the version and the reason.
      EXPECT_EQ(boxes->last().text.rfind("We apologize for the inconvenience, but Numbra (version 7.0.0)", 0), 0u);
      // The language catalogue loaded, so the message carries no LINGUA=NULL marker.
      EXPECT_EQ(boxes->last().text.find("LINGUA=NULL"), std::string::npos);
      // A missing value's cause names the key as it stands: its "\N" ("...\Numbra\...") is no line break.
      const std::string key(ProductKey, std::string_view(ProductKey).size() - 1);
      if (std::string_view(c.name).ends_with("missing")) {
        EXPECT_NE(boxes->last().text.find(key), std::string::npos) << boxes->last().text;
      }
    }
    nb_free();
    ResetLibraryForTesting();
  }
}

TEST_F(StartupTest, BothKeysMissingShowsTheBoxAndLeavesTheLibraryInert) {
  // Neither hive holds any settings at this point.
  nb_init();
  EXPECT_EQ(LibraryState(), TLibraryState::Inert);
  ASSERT_EQ(boxes->count(), 1u);
  EXPECT_NE(boxes->last().text.find("did not start successfully"), std::string::npos);
  // The failed start-up leaves the user hive without the product key.
  EXPECT_FALSE(Registry(RootKey::CurrentUser).KeyExists(std::string("\\") + ProductKey));  // nothing copied
  // The other exports do nothing and the process goes on.
  int ran = 0;
  // A live nb_run would call this procedure and raise the counter, so a counter still at zero
  // shows the export did nothing.
  RegisterProcedure(424242, "title", [&] { ++ran; });
  const std::int32_t number = 424242;
  nb_run(&number);
  nb_showhelp();
  nb_showabout();
  EXPECT_EQ(ran, 0);
  // The entry is removed so it does not stay in the procedure table for later tests.
  ProcedureTable().erase(424242);
}

TEST_F(StartupTest, DamagedUserHiveFailsStartUpNamingTheFileAndKeepsIt) {
  WriteSettings(RootKey::LocalMachine);
  const std::string userHive = platform::HiveFilePath(RootKey::CurrentUser);
  // The user hive file is overwritten with text that is not a hive, so opening the user key fails.
  WriteText(userHive, "not a hive\n[broken\n");
  nb_init();
  EXPECT_EQ(LibraryState(), TLibraryState::Inert);
  ASSERT_EQ(boxes->count(), 1u);
  EXPECT_NE(boxes->last().text.find("did not start successfully"), std::string::npos);
  EXPECT_NE(boxes->last().text.find(userHive), std::string::npos);
  EXPECT_EQ(ReadText(userHive), "not a hive\n[broken\n");  // nothing copied over it
}

TEST_F(StartupTest, LanguageChoices) {
  // A language file whose WINGUI section overrides MB_ERROR.
  WriteText(program.path + "/Langs/Testish", "[WINGUI]\nMB_ERROR=Fehler-T\n");
  struct Case {
    const char* language;
    bool starts;
    const char* mbError;
    const char* languageName;
  };
  // Testish loads its own file; Klingon, lower-case english and an empty name all end on the
  // built-in English catalogue; Deutsch fails start-up and leaves no catalogue, so lookups return
  // the key itself.
  for (const Case& c : {Case{"Testish", true, "Fehler-T", "Testish"}, Case{"Klingon", true, "Error", "English"},
                        Case{"english", true, "Error", "English"}, Case{"", true, "Error", "English"},
                        Case{"Deutsch", false, "MB_ERROR", "Deutsch"}}) {
    SCOPED_TRACE(c.language);
    ScopedHives fresh;
    WriteSettings(RootKey::CurrentUser, [&](Registry& r) { r.WriteString("ApplicationLanguage", c.language); });
    boxes->clear();
    nb_init();
    EXPECT_EQ(LibraryReady(), c.starts);
    EXPECT_EQ(LanguageName, c.languageName);
    EXPECT_EQ(GetLangText("MB_ERROR"), c.mbError);
    if (!c.starts) {
      // No catalogue: the built-in text, under the built-in English caption (not the key "MB_ERROR").
      ASSERT_EQ(boxes->count(), 1u);
      EXPECT_EQ(boxes->last().caption, "Error");
      EXPECT_NE(boxes->last().text.find("LINGUA=NULL"), std::string::npos);
      EXPECT_NE(boxes->last().text.find("Resource LANG_2 not found"), std::string::npos);
    }
    nb_free();
    ResetLibraryForTesting();
  }
  EXPECT_TRUE(platform::FileExists(program.path + "/Langs/Testish"));  // a language file stays in place
}

TEST_F(StartupTest, HelpOpensTheLanguagesHelpFileThroughTheShell) {
  WriteSettings(RootKey::CurrentUser);
  // The help path is set whether or not the file exists, HelpHook only when it does, and
  // nb_showhelp sends one shell open request in either case.
  for (bool present : {false, true}) {
    SCOPED_TRACE(present ? "help file present" : "help file missing");
    if (present) WriteText(program.path + "/help_EN.chm", "help");
    nb_init();
    ASSERT_TRUE(LibraryReady());
    EXPECT_EQ(HelpFile, program.path + "/help_EN.chm");
    EXPECT_EQ(HelpHook != nullptr, present);
    // Shell requests accumulate across calls, so they are cleared just before the request being
    // checked.
    platform::ClearShellRequests();
    nb_showhelp();
    const auto requests = platform::ShellRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].verb, "open");
    EXPECT_EQ(requests[0].file, HelpFile);
    EXPECT_EQ(requests[0].dir, program.path);
    EXPECT_EQ(requests[0].succeeded, present);
    EXPECT_EQ(boxes->count(), 0u);  // a missing help file shows nothing
    nb_free();
    ResetLibraryForTesting();
  }
}

TEST_F(StartupTest, ShutDownLeavesNothingBehindAndLogsOnlyWhenSomethingWasLogged) {
  WriteSettings(RootKey::CurrentUser);
  nb_init();
  ASSERT_TRUE(LibraryReady());
  // A weak pointer shows whether nb_free released the last owner of the output buffer.
  std::weak_ptr<IOutBufSheet> buffer = OutBufIntf;
  nb_free();
  EXPECT_TRUE(buffer.expired());
  EXPECT_EQ(SettingsRegistry, nullptr);
  EXPECT_EQ(Catalogue, nullptr);
  EXPECT_EQ(HelpHook, nullptr);
  EXPECT_EQ(NBEvents, nullptr);
  EXPECT_EQ(SpreadsheetApp, nullptr);
  EXPECT_TRUE(temp.Files().empty());  // nothing logged: no log file
  ResetLibraryForTesting();

  nb_init();
  // One entry makes nb_free write the log file, holding that entry and a closing line, and then
  // clear the in-memory log.
  AddLog("first entry");
  nb_free();
  const std::string log = ReadText(RunLogFileName());
  // Each line ends in CRLF, so two newline characters mean exactly two lines.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
  EXPECT_NE(log.find(" - first entry\r\n"), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - std::string(" - Log closed\r\n").size()), " - Log closed\r\n");
  EXPECT_FALSE(HasRunLog());
}

TEST_F(StartupTest, RunLogIsWrittenWhenAReleaseStepFails) {
  WriteSettings(RootKey::CurrentUser);
  nb_init();
  // The probe receives each release step's number; throwing at step 2 stops the release sequence
  // there.
  ReleaseStepProbe = [](int step) {
    if (step == 2) throw std::runtime_error("events object is busy");
  };
  nb_free();
  // The failure's message is logged, and the log is still closed.
  const std::string log = ReadText(RunLogFileName());
  EXPECT_NE(log.find("events object is busy"), std::string::npos);
  EXPECT_NE(log.find("Log closed"), std::string::npos);
  // What the failed sequence skipped is released by nothing but unloading; free it here for the leak check.
  ReleaseStepProbe = nullptr;
  delete NBEvents;
  NBEvents = nullptr;
  OutBufIntf.reset();
  SettingsRegistry.reset();
  FreeLanguage();
}

TEST(ReadRegBounded, ClampsAndRejectsOtherTypes) {
  ScopedHives hives;
  Registry reg(RootKey::CurrentUser);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Test", true));
  // Stored values 0 and 100 are clamped to the bounds 2 and 15, and 7, already in range, comes
  // back unchanged.
  for (auto [stored, expected] : {std::pair{0, 2}, std::pair{100, 15}, std::pair{7, 7}}) {
    reg.WriteInteger("V", stored);
    EXPECT_EQ(ReadRegBounded(reg, "V", 2, 15), expected) << stored;
  }
  // A string value and a missing value both throw instead of returning a bound.
  reg.WriteString("V", "7");
  EXPECT_THROW(ReadRegBounded(reg, "V", 2, 15), platform::ERegistryException);
  EXPECT_THROW(ReadRegBounded(reg, "Missing", 2, 15), platform::ERegistryException);
}

}  // namespace
}  // namespace numbra

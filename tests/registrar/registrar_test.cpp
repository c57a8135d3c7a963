/*
 * Tests RunRegistrar, which reads the product settings from a machine hive and then registers the
 * add-in in a user hive, or removes it. Each test writes both hives as .reg text into a temporary
 * registry folder and calls RunRegistrar with its arguments. It then checks the returned status,
 * any message box that RecordingMessageBoxes caught, and the user values read back through
 * Registry. The cases cover which OPEN slot is chosen, how Add-in Manager entries are replaced,
 * how the OPEN chain closes up on removal, and the failures of missing keys, failed writes and a
 * damaged hive.
 */
#include "registrar/registrar.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "platform/recording_message_boxes.h"
#include "platform/registry.h"
#include "../platform/temp_registry.h"

namespace numbra::registrar {
namespace {

using platform::Registry;
using platform::RootKey;

// WriteFile puts this header before every hive text, so the case strings hold only sections and
// values.
constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n\n";
// The machine product key holds both dword and string values, so the copy into the user hive can
// be checked for types as well as data.
constexpr const char* kMachineProduct =
    "[HKEY_LOCAL_MACHINE\\Software\\Quillmarsh\\Numbra\\2007]\n"
    "\"ShowSplashScreen\"=dword:00000001\n"
    "\"ApplicationPath\"=\"C:\\\\Prog\"\n"
    "\"Precision\"=dword:00000004\n"
    "\"SupportAddress\"=\"help@example.org\"\n\n";

// The header is always written, so an empty text still gives a hive file, one with no keys; the
// "no machine key" case relies on this.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << kHeader << text; }

// Builds a key path with no root part; the version number becomes the "<n>.0" component, so
// version 11 gives a path ending in "11.0\\Excel\\Options" when sub is "Options".
std::string Key(int version, const char* sub) {
  return "\\Software\\Microsoft\\Office\\" + std::to_string(version) + ".0\\Excel\\" + sub;
}

// One value expected after the run: its string data, or nothing when it must be absent.
struct Expect {
  std::string key;
  std::string name;
  // std::nullopt means the value must be absent; an empty string means present with empty data, as
  // Add-in Manager entries are.
  std::optional<std::string> data;
};

struct Case {
  const char* title;
  std::string machine;
  std::string user;
  std::vector<std::string> args;
  int status;
  std::string message;  // first line of the box, "" when none
  std::vector<Expect> after;
};

// Returns std::nullopt for a missing key or value, so an absent value can be told apart from one
// whose data is empty.
std::optional<std::string> ReadUser(const std::string& key, const std::string& name) {
  Registry reg;
  if (!reg.KeyExists(key) || !reg.OpenKeyReadOnly(key) || !reg.ValueExists(name)) return std::nullopt;
  return reg.ReadString(name);
}

const std::string kOpt11 = "[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\11.0\\Excel\\Options]\n";
const std::string kOpt12 = "[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\12.0\\Excel\\Options]\n";
const std::string kMgr11 = "[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\11.0\\Excel\\Add-in Manager]\n";
const std::string kExcel11 = "[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\11.0\\Excel]\n";
const std::string kExcel12 = "[HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\12.0\\Excel]\n";
// The application path here ends in a separator; the /unreg case expects this whole key to be gone
// afterwards.
const std::string kUserProduct =
    "[HKEY_CURRENT_USER\\Software\\Quillmarsh\\Numbra\\2007]\n\"ApplicationPath\"=\"C:\\\\Prog\\\\\"\n";
// The quoted form in which the add-in path is written to OPEN values and used as an Add-in Manager
// value name.
const std::string kAddIn = "\"C:\\Prog\\numbra.xla\"";

std::vector<Case> Cases() {
  return {
      {"versions 11 and 12 present: both get the add-in, 9 and 10 stay absent", kMachineProduct,
       kExcel11 + kExcel12, {}, 0, "",
       {{Key(11, "Add-in Manager"), kAddIn, ""}, {Key(11, "Options"), "OPEN", kAddIn},
        {Key(12, "Add-in Manager"), kAddIn, ""}, {Key(12, "Options"), "OPEN", kAddIn},
        {Key(9, "Options"), "OPEN", std::nullopt}, {Key(10, "Options"), "OPEN", std::nullopt}}},
      {"OPEN taken by another add-in, OPEN1 an older path of this one: OPEN1 is reused", kMachineProduct,
       kOpt11 + "\"OPEN\"=\"\\\"D:\\\\other.xla\\\"\"\n\"OPEN1\"=\"\\\"D:\\\\old\\\\NUMBRA.XLA\\\"\"\n", {}, 0, "",
       {{Key(11, "Options"), "OPEN", "\"D:\\other.xla\""}, {Key(11, "Options"), "OPEN1", kAddIn},
        {Key(11, "Options"), "OPEN2", std::nullopt}}},
      {"OPEN and OPEN1 taken by others: OPEN2 is written", kMachineProduct,
       kOpt11 + "\"OPEN\"=\"a.xla\"\n\"OPEN1\"=\"b.xla\"\n", {"/register"}, 0, "",
       {{Key(11, "Options"), "OPEN2", kAddIn}, {Key(11, "Options"), "OPEN1", "b.xla"}}},
      {"missing Options key is created when adding", kMachineProduct, kExcel11, {}, 0, "",
       {{Key(11, "Options"), "OPEN", kAddIn}}},
      {"Add-in Manager entries naming the add-in in any case are all replaced", kMachineProduct,
       kMgr11 + "\"\\\"E:\\\\x\\\\Numbra.Xla\\\"\"=\"\"\n\"numbra.XLA\"=\"\"\n\"keep.xla\"=\"\"\n", {}, 0, "",
       {{Key(11, "Add-in Manager"), "\"E:\\x\\Numbra.Xla\"", std::nullopt},
        {Key(11, "Add-in Manager"), "numbra.XLA", std::nullopt},
        {Key(11, "Add-in Manager"), "keep.xla", ""}, {Key(11, "Add-in Manager"), kAddIn, ""}}},
      {"/unreg removes the user key and the entry; the chain after it moves down", kMachineProduct,
       kUserProduct + kMgr11 + "\"" + std::string("\\\"C:\\\\Prog\\\\numbra.xla\\\"") + "\"=\"\"\n" + kOpt11 +
           "\"OPEN\"=\"a.xla\"\n\"OPEN1\"=\"\\\"C:\\\\Prog\\\\numbra.xla\\\"\"\n\"OPEN2\"=\"c.xla\"\n",
       {"/unreg"}, 0, "",
       {{Key(11, "Options"), "OPEN", "a.xla"}, {Key(11, "Options"), "OPEN1", "c.xla"},
        {Key(11, "Options"), "OPEN2", std::nullopt}, {Key(11, "Add-in Manager"), kAddIn, std::nullopt},
        {"\\Software\\Quillmarsh\\Numbra\\2007", "ApplicationPath", std::nullopt}}},
      {"/UNREG registers: the test is case-sensitive", kMachineProduct, kOpt11, {"/UNREG"}, 0, "",
       {{Key(11, "Options"), "OPEN", kAddIn}}},
      {"no machine key: message 1 and a failing status", "", kOpt11, {}, 1,
       "(#1) Numbra should be installed prior running registration!", {{Key(11, "Options"), "OPEN", std::nullopt}}},
      {"no application path: message 3", "[HKEY_LOCAL_MACHINE\\Software\\Quillmarsh\\Numbra\\2007]\n\"X\"=dword:1\n",
       kOpt11, {}, 1, "(#3) Numbra installation corrupted!", {{Key(11, "Options"), "OPEN", std::nullopt}}},
  };
}

TEST(Registrar, CasesOfAddingAndRemoving) {
  // Each case gets its own temporary folder and box recorder, so no hive or box carries over to
  // the next case.
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.title);
    platform::TempRegistryDir dir;
    WriteFile(dir.machine(), c.machine);
    WriteFile(dir.user(), c.user);
    platform::RecordingMessageBoxes boxes;
    EXPECT_EQ(RunRegistrar(c.args), c.status);
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.boxes().empty());
    } else {
      ASSERT_EQ(boxes.boxes().size(), 1u);
      const auto& box = boxes.boxes().front();
      // Only the start of the box text is compared, because the message may continue past its
      // first line.
      EXPECT_EQ(box.text.substr(0, c.message.size()), c.message);
      EXPECT_EQ(box.caption, "Error");
      EXPECT_EQ(box.flags & platform::MB_ICONMASK, platform::MB_ICONERROR);
    }
    for (const Expect& e : c.after) {
      // The std::optional values are compared whole, so a value that is present but should be
      // absent fails, and so does the reverse.
      EXPECT_EQ(ReadUser(e.key, e.name), e.data) << e.key << " / " << e.name;
    }
  }
}

TEST(Registrar, AddingCopiesTheMachineSettingsWithTheirTypes) {
  platform::TempRegistryDir dir;
  WriteFile(dir.machine(), kMachineProduct);
  WriteFile(dir.user(), "");
  platform::RecordingMessageBoxes boxes;
  ASSERT_EQ(RunRegistrar({}), 0);
  Registry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(kProductKey));
  EXPECT_EQ(reg.ReadInteger("Precision"), 4);
  EXPECT_EQ(reg.ReadString("ApplicationPath"), "C:\\Prog");
}

TEST(Registrar, RegisterThenUnregisterLeavesOtherAddInsAsTheyWere) {
  platform::TempRegistryDir dir;
  WriteFile(dir.machine(), kMachineProduct);
  const std::string before = kMgr11 + "\"other.xla\"=\"\"\n" + kOpt11 + "\"OPEN\"=\"a.xla\"\n\"OPEN1\"=\"b.xla\"\n" +
                             "\"Other\"=dword:00000005\n";
  WriteFile(dir.user(), before);
  platform::RecordingMessageBoxes boxes;
  ASSERT_EQ(RunRegistrar({}), 0);
  EXPECT_EQ(ReadUser(Key(11, "Options"), "OPEN2"), kAddIn);
  // "unreg" without a slash also removes, while the "/UNREG" case above registers; only exact case
  // matters, not the slash.
  ASSERT_EQ(RunRegistrar({"unreg"}), 0);
  EXPECT_EQ(ReadUser(Key(11, "Options"), "OPEN"), "a.xla");
  EXPECT_EQ(ReadUser(Key(11, "Options"), "OPEN1"), "b.xla");
  EXPECT_EQ(ReadUser(Key(11, "Options"), "OPEN2"), std::nullopt);
  EXPECT_EQ(ReadUser(Key(11, "Add-in Manager"), "other.xla"), "");
  Registry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(Key(11, "Options")));
  EXPECT_EQ(reg.ReadInteger("Other"), 5);
  // Exactly OPEN, OPEN1 and Other are left, so removal took out OPEN2 and added nothing.
  EXPECT_EQ(reg.GetValueNames().size(), 3u);
  EXPECT_FALSE(reg.KeyExists(kProductKey));
}

TEST(Registrar, ApplicationPathGetsOneSeparator) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"C:\\Prog", "C:\\Prog\\numbra.xla"},
      {"C:\\Prog\\", "C:\\Prog\\numbra.xla"},
      {"/opt/numbra", "/opt/numbra/numbra.xla"},
      {"/opt/numbra/", "/opt/numbra/numbra.xla"},
  };
  // A trailing separator, whether backslash or slash, is not doubled, and a missing one is added
  // in the style of the folder.
  for (const auto& [folder, path] : table) EXPECT_EQ(AddInPathFor(folder), path) << folder;
  // Slot 0 has no numeric suffix, while the other slots append their number.
  EXPECT_EQ(OpenValueName(0), "OPEN");
  EXPECT_EQ(OpenValueName(12), "OPEN12");
}

TEST(Registrar, AFailedWriteIsReportedWithAFailingStatus) {
  platform::TempRegistryDir dir;
  WriteFile(dir.machine(), kMachineProduct);
  WriteFile(dir.user(), kExcel11);
  // A folder where the hive writes its temporary file makes every write to the user hive fail.
  std::filesystem::create_directory(dir.user() + ".tmp." + std::to_string(::getpid()));
  platform::RecordingMessageBoxes boxes;
  const int status = RunRegistrar({});
  EXPECT_EQ(status, 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  // rfind(prefix, 0) == 0 checks that the text starts with the prefix.
  EXPECT_EQ(boxes.boxes().front().text.rfind("(#2) Numbra registration failed.", 0), 0u);
}

}  // namespace
}  // namespace numbra::registrar

namespace numbra::registrar {
namespace {

// Removal whose writes fail says so and fails; a damaged hive is bad input (status 2), and neither file changes.
TEST(Registrar, FailedRemovalAndADamagedHiveHaveTheirStatus) {
  platform::TempRegistryDir dir;
  WriteFile(dir.machine(), kMachineProduct);
  WriteFile(dir.user(), kExcel11);
  // Registering first leaves entries behind for the blocked removal to try to delete.
  ASSERT_EQ(RunRegistrar({}), 0);
  std::filesystem::create_directory(dir.user() + ".tmp." + std::to_string(::getpid()));
  {
    platform::RecordingMessageBoxes boxes;
    EXPECT_EQ(RunRegistrar({"/unreg"}), 1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const std::string text = boxes.boxes().front().text;
    EXPECT_EQ(text.rfind("(#4) Numbra removal failed.", 0), 0u) << text;
    EXPECT_NE(text.find(dir.user()), std::string::npos) << text;  // the cause names the file
  }
  // The blocking folder is removed, so the next failures come only from the damaged hive content.
  std::filesystem::remove(dir.user() + ".tmp." + std::to_string(::getpid()));
  // A section header that is never closed is what makes this hive damaged.
  const std::string damaged = std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\n";
  std::ofstream(dir.user()) << damaged;
  auto text = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (const char* arg : {"", "/unreg"}) {
    platform::RecordingMessageBoxes boxes;
    // An empty arg stands for running with no arguments at all.
    EXPECT_EQ(RunRegistrar(*arg ? std::vector<std::string>{arg} : std::vector<std::string>{}), 2) << arg;
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes().front().text.find("damaged"), std::string::npos) << boxes.boxes().front().text;
    // After a run that fails on the damaged hive, the file must still match its original bytes
    // exactly.
    EXPECT_EQ(text(dir.user()), damaged);
  }
}

}  // namespace
}  // namespace numbra::registrar

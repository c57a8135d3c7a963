/*
 * Keys and values are kept in text hive files in the registry export format, one file per root,
 * found through NUMBRA_REGISTRY_DIR or else the user's config directory. Each test uses a
 * TempRegistryDir that sends the hives to a temporary folder. The cases cover byte-exact round
 * trips of every value type, names compared without case, relative key paths and typed reads,
 * where the files lie, and damaged files reported by file and line and never overwritten. They
 * also check whole-file writes that survive two writing processes and a writer killed mid-write.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "frame/globals.h"
#include "platform/paths.h"
#include "platform/temp_registry.h"

namespace numbra::platform {
namespace {

// Binary mode writes the text unchanged, so line ends and bytes reach the hive exactly as given.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Key of the fixture's values; the leading and trailing backslashes are accepted, as
// KeyPathsAndTypedReads shows.
constexpr const char* kProductKey = "\\Software\\Quillmarsh\\Numbra\\2007\\";

TEST(Registry, EveryTypeSurvivesSaveAndReloadByteForByte) {
  TempRegistryDir tmp;
  // The fixture is copied into the user hive before any Registry exists, so the first OpenKey
  // loads it from the file.
  const std::string fixture = ReadFileBytes(NUMBRA_TEST_DATA "/all_types.reg");
  WriteText(tmp.user(), fixture);

  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kProductKey, false));
  struct Case {
    const char* name;
    std::uint32_t type;
    std::string data;
  };
  using namespace std::string_literals;
  // The empty name is the key's default value. Each string type's data holds its terminating zero,
  // and a multi-string ends with one more. A type number the reader does not know is kept with its
  // data, and UTF-8 text passes through as bytes.
  const Case cases[] = {
      {"", REG_SZ, "default text\0"s},
      {"ApplicationPath", REG_SZ, "/opt/numbra/ with \\ and \"quotes\"\0"s},
      {"Precision", REG_DWORD, "\xfe\xff\xff\xff"s},
      {"Blob", REG_BINARY, "\x00\x01\x7f\x80\xff"s},
      {"Path", REG_EXPAND_SZ, "$HOME/x\0"s},
      {"List", REG_MULTI_SZ, "a\0bc\0\0"s},
      {"Nothing", REG_NONE, ""s},
      {"Quad", REG_QWORD, "\x01\x02\x03\x04\x05\x06\x07\x08"s},
      {"Odd", 0x99, "\xde\xad\xbe\xef"s},
      {"Utf8", REG_SZ, "Gr\xc3\xb6\xc3\x9f" "e \xc2\xb5\0"s},
  };
  // Besides the table, the "Long" binary value must hold the 32 bytes 0 to 31, and each reported
  // size must equal the stored byte count, terminators included.
  auto check = [&](const char* when) {
    for (const Case& c : cases) {
      auto v = reg.ReadValue(c.name);
      ASSERT_TRUE(v.has_value()) << when << ": " << c.name;
      EXPECT_EQ(v->type, c.type) << when << ": " << c.name;
      EXPECT_EQ(v->data, c.data) << when << ": " << c.name;
      EXPECT_EQ(reg.GetDataSize(c.name), static_cast<int>(c.data.size())) << c.name;
    }
    std::string longData;
    for (int i = 0; i < 32; ++i) longData.push_back(static_cast<char>(i));
    EXPECT_EQ(reg.ReadBinaryData("Long"), longData) << when;
  };
  check("as read");

  // A change rewrites the whole file: everything else stays, and removing the change gives the file back.
  reg.WriteInteger("Extra", 7);
  // An integer is written in the dword text form with eight hex digits.
  EXPECT_NE(ReadFileBytes(tmp.user()).find("\"Extra\"=dword:00000007\n"), std::string::npos);
  check("after a write");
  ASSERT_TRUE(reg.DeleteValue("Extra"));
  // After the delete the file equals the fixture byte for byte, so a rewrite reproduces everything
  // the reader kept.
  EXPECT_EQ(ReadFileBytes(tmp.user()), fixture);

  // Values written through the API come back the same from a file read afresh.
  reg.WriteValue("Odd2", RegValue{0x99, "\x00\x01"s});
  // A REG_SZ written without a terminator is stored as given, while MakeStringValue adds the zero,
  // as the next check shows; the line feed inside the text must also survive the file.
  reg.WriteValue("Raw string", RegValue{REG_SZ, "no terminator"s});
  reg.WriteValue("Lines", MakeStringValue("one\ntwo"));
  EXPECT_EQ(reg.ReadValue("Lines"), (RegValue{REG_SZ, "one\ntwo\0"s}));
  const char* names[] = {"Odd2", "Raw string", "Lines", "Blob", "Odd", "List", "Path", "Quad", "Nothing", ""};
  std::vector<std::optional<RegValue>> before;
  for (const char* name : names) before.push_back(reg.ReadValue(name));
  // The hive text is copied into a second temporary directory and read there by a new Registry, so
  // the values come from the file, not from the first object's memory.
  TempRegistryDir copy;
  WriteText(copy.user(), ReadFileBytes(tmp.user()));
  Registry again;
  ASSERT_TRUE(again.OpenKey(kProductKey, false));
  for (std::size_t k = 0; k < std::size(names); ++k) EXPECT_EQ(again.ReadValue(names[k]), before[k]) << names[k];
  // "Empty" is a fixture key with no values; it must still be there after the rewrites.
  EXPECT_TRUE(again.KeyExists("Empty"));
}

TEST(Registry, NamesCompareWithoutCaseAndKeepTheirCase) {
  TempRegistryDir tmp;
  Registry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\MixedCase\\Key", true));
  reg.WriteString("ShowSplashScreen", "1");
  reg.WriteString("SHOWSPLASHSCREEN", "2");  // the same value
  // The stored name keeps the spelling of its first write, while the data is that of the last.
  EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"ShowSplashScreen"});
  EXPECT_EQ(reg.ReadString("showsplashscreen"), "2");
  EXPECT_TRUE(reg.ValueExists("SHOWsplashSCREEN"));

  EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\mixedcase\\KEY"));
  ASSERT_TRUE(reg.OpenKey("\\software\\MIXEDCASE", false));
  EXPECT_EQ(reg.CurrentPath(), "software\\MIXEDCASE");  // the path as asked for
  EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"Key"});
  reg.CloseKey();
  // With the key closed, the listing is of the root's sub-keys.
  EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"Software"});
  EXPECT_NE(ReadFileBytes(tmp.user()).find("[HKEY_CURRENT_USER\\Software\\MixedCase\\Key]"), std::string::npos);
}

TEST(Registry, KeyPathsAndTypedReads) {
  TempRegistryDir tmp;
  Registry reg;
  // A failed open without create leaves no key open, so the path is empty.
  EXPECT_FALSE(reg.OpenKey("Software\\Missing", false));
  EXPECT_EQ(reg.CurrentPath(), "");
  ASSERT_TRUE(reg.OpenKey("\\Software\\Quillmarsh\\", true));
  ASSERT_TRUE(reg.OpenKey("Numbra\\2007\\", true));  // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), "Software\\Quillmarsh\\Numbra\\2007");
  EXPECT_FALSE(reg.OpenKey("Nowhere", false));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Quillmarsh\\Numbra\\2007");  // a failed open keeps the key

  reg.WriteInteger("Precision", -3);
  reg.WriteBool("Flag", true);
  reg.WriteString("Text", "abc");
  reg.WriteExpandString("Expand", "$HOME");
  reg.WriteBinaryData("Bin", std::string("\x00\x01", 2));
  reg.WriteMultiString("Multi", {"x", "yz"});
  EXPECT_EQ(reg.ReadInteger("Precision"), -3);
  EXPECT_TRUE(reg.ReadBool("Flag"));
  EXPECT_EQ(reg.ReadString("Text"), "abc");
  EXPECT_EQ(reg.GetDataSize("Text"), 4);  // with the terminating zero
  EXPECT_EQ(reg.ReadString("Expand"), "$HOME");
  EXPECT_EQ(reg.GetDataType("Expand"), REG_EXPAND_SZ);
  EXPECT_EQ(reg.ReadMultiString("Multi"), (std::vector<std::string>{"x", "yz"}));
  // A missing value reads as an empty string and reports a size of -1, but ReadInteger on it
  // throws; each typed read also throws when the stored type does not match.
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_EQ(reg.GetDataSize("Missing"), -1);

  EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
  EXPECT_THROW(reg.ReadInteger("Text"), ERegistryException);
  EXPECT_THROW(reg.ReadBool("Bin"), ERegistryException);
  EXPECT_THROW(reg.ReadString("Precision"), ERegistryException);
  EXPECT_THROW(reg.ReadBinaryData("Text"), ERegistryException);

  // Deleting a key takes its sub-keys and values with it.
  reg.CloseKey();
  // CreateKey makes every missing level of the path in one call.
  ASSERT_TRUE(reg.CreateKey("Software\\Quillmarsh\\Numbra\\2007\\Sub\\Deeper"));
  EXPECT_TRUE(reg.DeleteKey("\\Software\\Quillmarsh\\Numbra"));
  EXPECT_FALSE(reg.KeyExists("Software\\Quillmarsh\\Numbra\\2007"));
  EXPECT_TRUE(reg.KeyExists("Software\\Quillmarsh"));
  // Deleting a key that is already gone returns false.
  EXPECT_FALSE(reg.DeleteKey("Software\\Quillmarsh\\Numbra"));
  EXPECT_EQ(ReadFileBytes(tmp.user()).find("Precision"), std::string::npos);

  // A read-only key refuses changes.
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Quillmarsh"));
  // A write under the read-only key throws and leaves no value behind.
  EXPECT_THROW(reg.WriteString("X", "y"), ERegistryException);
  EXPECT_FALSE(reg.ValueExists("X"));
}

TEST(Registry, TheTwoRootsAreSeparateFiles) {
  TempRegistryDir tmp;
  Registry machine(RootKey::LocalMachine);
  ASSERT_TRUE(machine.OpenKey(kProductKey, true));
  machine.WriteInteger("Precision", 4);
  Registry user;
  EXPECT_FALSE(user.KeyExists(kProductKey));
  user.SetRootKey(RootKey::LocalMachine);
  EXPECT_TRUE(user.KeyExists(kProductKey));
  EXPECT_NE(ReadFileBytes(tmp.machine()).find("[HKEY_LOCAL_MACHINE\\Software\\Quillmarsh\\Numbra\\2007]"),
            std::string::npos);
  // Writing only the machine root never creates the user hive, even though its path lies in the
  // same temporary directory.
  EXPECT_FALSE(FileExists(tmp.user()));
  EXPECT_EQ(HiveFilePath(RootKey::CurrentUser), tmp.user());
}

TEST(Registry, HiveLocationWithoutTheVariable) {
  TempRegistryDir tmp;  // restores NUMBRA_REGISTRY_DIR afterwards
  // With the variable unset, the user hive goes under XDG_CONFIG_HOME/numbra; the test keeps and
  // restores that variable itself.
  unsetenv("NUMBRA_REGISTRY_DIR");
  const char* xdg = getenv("XDG_CONFIG_HOME");
  std::string oldXdg = xdg ? xdg : "";
  setenv("XDG_CONFIG_HOME", "/some/config", 1);
  EXPECT_EQ(HiveFilePath(RootKey::CurrentUser), "/some/config/numbra/user.reg");
  if (xdg)
    setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  // The build tree keeps the machine hive in etc/numbra beside bin/.
  EXPECT_EQ(HiveFilePath(RootKey::LocalMachine), std::string(NUMBRA_BINARY_DIR) + "/etc/numbra/machine.reg");
}

TEST(Registry, DamagedFileIsReportedWithFileAndLineAndNeverOverwritten) {
  TempRegistryDir tmp;
  const std::string damaged = ReadFileBytes(NUMBRA_TEST_DATA "/damaged.reg");
  WriteText(tmp.user(), damaged);
  Registry reg;
  try {
    reg.OpenKey(kProductKey, false);
    FAIL() << "a damaged file was read";
  } catch (const ERegistryException& e) {
    EXPECT_NE(std::string(e.what()).find(tmp.user()), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("line 6"), std::string::npos) << e.what();
  }
  // Once the file has failed to read, writes and key creation throw too, and the file stays
  // byte-identical.
  EXPECT_THROW(reg.CreateKey("Software\\Other"), ERegistryException);
  EXPECT_THROW(reg.WriteString("X", "y"), ERegistryException);
  EXPECT_EQ(ReadFileBytes(tmp.user()), damaged);

  // Other faults of the format, each with its line.
  struct Bad {
    const char* text;
    int line;
  };
  const Bad bad[] = {
      {"REGEDIT4\n", 1},
      {"Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n", 2},
      {"Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n", 2},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"a\"=dword:123456789\n", 3},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"a\"=hex:0g\n", 3},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\n\"a\"=hex:00,\\", 4},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X\n", 2},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"a\"=\"b\\n\"\n", 3},
  };
  for (const Bad& b : bad) {
    WriteText(tmp.user(), b.text);
    try {
      // The same object meets each new text, so every call must read the file again rather than
      // use what it read before.
      reg.KeyExists("X");
      ADD_FAILURE() << "accepted: " << b.text;
    } catch (const ERegistryException& e) {
      EXPECT_NE(std::string(e.what()).find("line " + std::to_string(b.line) + ":"), std::string::npos)
          << b.text << " -> " << e.what();
    }
  }
}

TEST(Registry, FailedWriteRaisesWithTheReason) {
  TempRegistryDir tmp;
  // A folder below a plain file can never be created, whoever runs the test.
  const std::string file = tmp.dir() + "/plain";
  WriteText(file, "x");
  // The hive directory is placed beneath the plain file, so creating it fails with ENOTDIR.
  setenv("NUMBRA_REGISTRY_DIR", (file + "/hives").c_str(), 1);
  Registry reg;
  // A hive that cannot exist reads as having no keys; only the write raises.
  EXPECT_FALSE(reg.KeyExists("Software"));
  try {
    reg.CreateKey("Software");
    FAIL() << "the write was silent";
  } catch (const ERegistryException& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot write registry file '" + file + "/hives/user.reg'"),
              std::string::npos)
        << e.what();
    // The message carries the system's text for the error as well as the file's path.
    EXPECT_NE(std::string(e.what()).find("Not a directory"), std::string::npos) << e.what();
  }
}

TEST(Registry, TwoProcessesWritingAtOnceLoseNothing) {
  TempRegistryDir tmp;
  Registry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Race", true));
  EXPECT_TRUE(reg.GetValueNames().empty());  // this process has read the hive before the others write
  constexpr int kValues = 200;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    // Each child opens its own Registry and writes 200 names of its own. It exits with 2 when the
    // key is missing, 3 on any exception and 0 otherwise, and _exit leaves the test framework's
    // teardown out of the child.
    if (children[p] == 0) {
      int rc = 0;
      try {
        Registry mine;
        if (!mine.OpenKey("Software\\Race", false)) rc = 2;
        for (int i = 0; i < kValues && rc == 0; ++i)
          mine.WriteInteger("p" + std::to_string(p) + "_" + std::to_string(i), p * 1000 + i);
      } catch (...) {
        rc = 3;
      }
      _exit(rc);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // The parent's object must see both children's values, so its reads follow the file's current
  // contents rather than what it read before the fork.
  auto names = reg.GetValueNames();
  EXPECT_EQ(names.size(), 2u * kValues);
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < kValues; ++i)
      ASSERT_EQ(reg.ReadInteger("p" + std::to_string(p) + "_" + std::to_string(i)), p * 1000 + i);
}

TEST(Registry, AWriterKilledMidWriteLeavesTheLastCompleteFile) {
  TempRegistryDir tmp;
  // A long value makes each write take a while, so the kills land inside writes as well as between them.
  const std::string padding(1 << 18, 'p');
  Registry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Kill", true));
  reg.WriteString("Padding", padding);
  reg.WriteInteger("Count", 0);
  int seen = 0;
  for (int round = 0; round < 25; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        Registry mine;
        if (!mine.OpenKey("Software\\Kill", false)) _exit(2);
        // The writer loops without end, counting on from one past the last count seen, so only the
        // kill stops it.
        for (int i = seen + 1;; ++i) {
          mine.WriteString("Padding", padding);
          mine.WriteInteger("Count", i);
        }
      } catch (...) {
        _exit(3);
      }
    }
    // Once the writer has made progress (a loaded machine may take a while), the kill lands at a point that
    // moves on from round to round.
    for (int waited = 0; reg.ReadInteger("Count") <= seen && waited < 20000; waited += 5) usleep(5000);
    // The extra delay grows by 300 µs a round, from 0 to 7.2 ms over the 25 rounds.
    usleep(static_cast<useconds_t>(300 * round));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A signalled end shows that the child was still writing when it was killed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);
    // The file is whole: it reads, the long value is intact and the count never goes back.
    const int count = reg.ReadInteger("Count");
    EXPECT_EQ(reg.ReadString("Padding"), padding);
    // The count must rise above the last one seen, because the wait ended only once the writer had
    // saved a newer count.
    EXPECT_GT(count, seen);
    seen = count;
  }
  // The hive still takes writes after the kills.
  reg.WriteInteger("After", 1);
  EXPECT_EQ(reg.ReadInteger("After"), 1);
}

TEST(Registry, AHiveDamagedByAnotherProgramIsNeverWrittenOver) {
  TempRegistryDir tmp;
  Registry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Damaged", true));
  reg.WriteInteger("Before", 1);
  // Another program breaks the file while this one holds its content.
  const std::string broken = ReadFileBytes(tmp.user()) + "[HKEY_CURRENT_USER\\Software\\Broken\n";
  WriteText(tmp.user(), broken);
  // The write reads the file again, finds the damage and throws instead of saving its own copy
  // over it.
  EXPECT_THROW(reg.WriteInteger("After", 2), ERegistryException);
  EXPECT_THROW(reg.CreateKey("\\Software\\Other"), ERegistryException);
  // The broken text stays exactly as the other program left it.
  EXPECT_EQ(ReadFileBytes(tmp.user()), broken);
}

}  // namespace
}  // namespace numbra::platform

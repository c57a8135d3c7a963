/*
 * Tests TMyRegWork::CopyKeyToCurrentUser, which copies the values of a machine-wide key into the
 * same key under the current user. The helpers Put and Get write and read single typed values
 * through platform::Registry on isolated hives. Each test sets up the two keys, runs the copy, and
 * compares the user's values together with their types and bytes. A damaged user hive checks that
 * a failure raises ERegistryException with the file named in its message.
 */
#include "frame/my_reg_work.h"

#include <gtest/gtest.h>

#include "frame/globals.h"
#include "frame/test_support.h"

namespace numbra {
namespace {

using platform::RegValue;
using platform::Registry;
using platform::RootKey;

// Written without a leading backslash; the tests pass it to the copy both bare and with a
// backslash in front.
constexpr const char* kKey = "Software\\Quillmarsh\\Numbra\\2007";

// Opens or creates the key with full access and writes one typed value; a failed ASSERT returns
// from this helper only, not from the calling test.
void Put(RootKey root, const std::string& key, const std::string& name, const RegValue& value) {
  Registry reg(root, platform::KEY_ALL_ACCESS);
  ASSERT_TRUE(reg.OpenKey("\\" + key, true));
  reg.WriteValue(name, value);
}

// Returns nullopt when the key is missing, and otherwise ReadValue's result for the name.
std::optional<RegValue> Get(RootKey root, const std::string& key, const std::string& name) {
  Registry reg(root, platform::KEY_READ);
  if (!reg.OpenKeyReadOnly("\\" + key)) return std::nullopt;
  return reg.ReadValue(name);
}

TEST(TMyRegWork, CopiesValuesByteForByteWithTheirTypes) {
  ScopedHives hives;
  const std::string binary("\x00\x01\xFE\xFF\x7F", 5);
  const RegValue expand = platform::MakeStringValue("%HOME%/numbra", platform::REG_EXPAND_SZ);
  const RegValue multi = platform::MakeMultiStringValue({"a", "bc"});
  Put(RootKey::LocalMachine, kKey, "Path", platform::MakeStringValue("/opt/numbra/"));
  // A DWORD near the top of the unsigned range must be copied unchanged.
  Put(RootKey::LocalMachine, kKey, "Precision", platform::MakeDwordValue(0xFFFFFFFE));
  Put(RootKey::LocalMachine, kKey, "Blob", RegValue{platform::REG_BINARY, binary});
  Put(RootKey::LocalMachine, kKey, "Expand", expand);
  Put(RootKey::LocalMachine, kKey, "Multi", multi);
  // The empty name stands for the key's default value, which is copied as well.
  Put(RootKey::LocalMachine, kKey, "", platform::MakeStringValue("default"));
  // A sub-key with its own value, used to check that only the key's direct values are copied.
  Put(RootKey::LocalMachine, std::string(kKey) + "\\Sub", "Inner", platform::MakeDwordValue(1));

  TMyRegWork work;
  // The source is passed without a leading backslash and the destination with one.
  EXPECT_TRUE(work.CopyKeyToCurrentUser(kKey, std::string("\\") + kKey));

  EXPECT_EQ(Get(RootKey::CurrentUser, kKey, "Path"), platform::MakeStringValue("/opt/numbra/"));
  EXPECT_EQ(Get(RootKey::CurrentUser, kKey, "Precision"), platform::MakeDwordValue(0xFFFFFFFE));
  EXPECT_EQ(Get(RootKey::CurrentUser, kKey, "Blob"), (RegValue{platform::REG_BINARY, binary}));
  EXPECT_EQ(Get(RootKey::CurrentUser, kKey, "Expand"), expand);
  EXPECT_EQ(Get(RootKey::CurrentUser, kKey, ""), platform::MakeStringValue("default"));
  // Another type arrives untyped with the same bytes; sub-keys are not copied.
  EXPECT_EQ(Get(RootKey::CurrentUser, kKey, "Multi"), (RegValue{platform::REG_NONE, multi.data}));
  EXPECT_FALSE(Registry(RootKey::CurrentUser).KeyExists(std::string("\\") + kKey + "\\Sub"));
  // The object ends on the user's root with full access.
  EXPECT_EQ(work.GetRootKey(), RootKey::CurrentUser);
  EXPECT_EQ(work.Access(), platform::KEY_ALL_ACCESS);
}

TEST(TMyRegWork, OverwritesSharedValuesKeepsOthersAndSkipsEmptyOnes) {
  ScopedHives hives;
  Put(RootKey::LocalMachine, kKey, "Shared", platform::MakeDwordValue(2));
  // A zero-length binary value in the machine key must not replace the user's string.
  Put(RootKey::LocalMachine, kKey, "Empty", RegValue{platform::REG_BINARY, ""});
  Put(RootKey::CurrentUser, kKey, "Shared", platform::MakeDwordValue(1));
  Put(RootKey::CurrentUser, kKey, "Empty", platform::MakeStringValue("kept"));
  Put(RootKey::CurrentUser, kKey, "UserOnly", platform::MakeStringValue("mine"));

  TMyRegWork work;
  // Shared values take the machine's data, while values found only in the user key are left in
  // place.
  EXPECT_TRUE(work.CopyKeyToCurrentUser(kKey, kKey));
  EXPECT_EQ(Get(RootKey::CurrentUser, kKey, "Shared"), platform::MakeDwordValue(2));
  EXPECT_EQ(Get(RootKey::CurrentUser, kKey, "Empty"), platform::MakeStringValue("kept"));
  EXPECT_EQ(Get(RootKey::CurrentUser, kKey, "UserOnly"), platform::MakeStringValue("mine"));
}

TEST(TMyRegWork, MissingSourceStillCreatesTheDestination) {
  ScopedHives hives;
  TMyRegWork work;
  // With no machine key at all, the copy still succeeds and leaves an empty user key behind.
  EXPECT_TRUE(work.CopyKeyToCurrentUser(kKey, kKey));
  Registry user(RootKey::CurrentUser, platform::KEY_READ);
  EXPECT_TRUE(user.KeyExists(std::string("\\") + kKey));
  ASSERT_TRUE(user.OpenKeyReadOnly(std::string("\\") + kKey));
  EXPECT_TRUE(user.GetValueNames().empty());
}

TEST(TMyRegWork, RaisesWhenTheDestinationCannotBeCreated) {
  ScopedHives hives;
  Put(RootKey::LocalMachine, kKey, "Precision", platform::MakeDwordValue(4));
  // A damaged user hive: the key cannot be created, and the file is left as it was.
  const std::string userHive = platform::HiveFilePath(RootKey::CurrentUser);
  WriteText(userHive, "this is not a hive\n[broken\n");
  TMyRegWork work;
  // The copy is expected to throw, so ADD_FAILURE is reached only if it returns normally.
  try {
    work.CopyKeyToCurrentUser(kKey, kKey);
    ADD_FAILURE() << "no error";
  } catch (const platform::ERegistryException& e) {
    // The cause stays in the message: the damaged file, by name.
    const std::string text = e.what();
    // The message starts with a fixed prefix and the key, followed by the cause.
    EXPECT_EQ(text.rfind(std::string("Failed to create key ") + kKey + ": ", 0), 0u) << text;
    EXPECT_NE(text.find(userHive), std::string::npos) << text;
  }
  EXPECT_EQ(ReadText(userHive), "this is not a hive\n[broken\n");
}

}  // namespace
}  // namespace numbra

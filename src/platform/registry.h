#pragma once
// The settings registry: two hives (machine-wide and current user), each kept in a text file in the .reg export
// format. Key and value names compare without regard to case and keep the case they were created with; the
// default value of a key has the empty name. Every change is written through to the file at once, atomically
// (temporary file + rename) under an advisory lock, after re-reading the file under that lock, so concurrent
// processes never lose each other's values. Reads notice changes other processes made to the file.
//
// Where the hives live: NUMBRA_REGISTRY_DIR, when set, holds both (machine.reg and user.reg). Otherwise the user
// hive is $XDG_CONFIG_HOME/numbra/user.reg (~/.config/numbra/user.reg) and the machine hive is
// <folder of libnumbra_platform.so>/../etc/numbra/machine.reg.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace numbra::platform {

// Raised for a damaged hive file (message names the file and line), a failed write (with the reason), a value of
// the wrong type, and the other failures of the registry object.
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class RootKey { CurrentUser, LocalMachine };

// Value types, numbered as the .reg format numbers them; any other number is kept as it stands.
constexpr std::uint32_t REG_NONE = 0;
constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_EXPAND_SZ = 2;
constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t REG_DWORD = 4;
constexpr std::uint32_t REG_MULTI_SZ = 7;
constexpr std::uint32_t REG_QWORD = 11;

// Access rights. A registry object without KEY_SET_VALUE refuses every change.
constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
constexpr std::uint32_t KEY_SET_VALUE = 0x0002;
constexpr std::uint32_t KEY_CREATE_SUB_KEY = 0x0004;
constexpr std::uint32_t KEY_READ = 0x20019;
constexpr std::uint32_t KEY_WRITE = 0x20006;
constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

// A value as stored: its type and its data bytes. String types hold UTF-8 text followed by one zero byte;
// REG_MULTI_SZ holds each string followed by a zero byte and a final zero byte; REG_DWORD four bytes,
// little-endian.
struct RegValue {
  std::uint32_t type = REG_NONE;
  std::string data;
  bool operator==(const RegValue&) const = default;
};

// The file that holds a hive, as found from the environment at the time of the call.
std::string HiveFilePath(RootKey root);

// The name of a root key in hive files ("HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE").
std::string_view RootKeyName(RootKey root);

class Registry {
 public:
  explicit Registry(RootKey root = RootKey::CurrentUser, std::uint32_t access = KEY_ALL_ACCESS);

  // Changing the root closes the open key.
  void SetRootKey(RootKey root);
  RootKey GetRootKey() const { return root_; }
  void SetAccess(std::uint32_t access) { access_ = access; }
  std::uint32_t Access() const { return access_; }

  // Key paths use backslashes. A leading backslash makes a path absolute, otherwise it is relative to the open
  // key; a trailing backslash and empty segments are ignored.
  bool OpenKey(std::string_view key, bool canCreate);
  bool OpenKeyReadOnly(std::string_view key);
  void CloseKey();  // the open key becomes the root
  // The open key's path relative to the root, without leading or trailing backslash ("" for the root).
  std::string CurrentPath() const;

  bool KeyExists(std::string_view key) const;
  bool CreateKey(std::string_view key);  // creates every missing parent; true when the key exists afterwards
  bool DeleteKey(std::string_view key);  // with its sub-keys and values; false when it does not exist
  bool HasSubKeys() const;
  std::vector<std::string> GetKeyNames() const;    // sub-keys of the open key, in their order of creation
  std::vector<std::string> GetValueNames() const;  // values of the open key, in their order of creation

  bool ValueExists(std::string_view name) const;
  bool DeleteValue(std::string_view name);  // false when the value does not exist
  std::uint32_t GetDataType(std::string_view name) const;  // REG_NONE when missing
  int GetDataSize(std::string_view name) const;            // bytes of data, -1 when missing

  // Typed reads. ReadString: REG_SZ or REG_EXPAND_SZ without the terminating zero, "" when missing, throws for
  // another type. ReadInteger / ReadBool: must be REG_DWORD, throws when missing or of another type.
  // ReadBinaryData: REG_BINARY or REG_NONE, throws when missing or of another type.
  std::string ReadString(std::string_view name) const;
  std::int32_t ReadInteger(std::string_view name) const;
  bool ReadBool(std::string_view name) const;
  std::string ReadBinaryData(std::string_view name) const;
  std::vector<std::string> ReadMultiString(std::string_view name) const;  // REG_MULTI_SZ; throws otherwise
  std::optional<RegValue> ReadValue(std::string_view name) const;        // raw; nothing when missing

  // Writes go to the open key, which must exist; each is in the file when the call returns. A failure throws.
  void WriteValue(std::string_view name, const RegValue& value);
  void WriteString(std::string_view name, std::string_view text);
  void WriteExpandString(std::string_view name, std::string_view text);
  void WriteInteger(std::string_view name, std::int32_t value);
  void WriteBool(std::string_view name, bool value);
  void WriteBinaryData(std::string_view name, std::string_view bytes);
  void WriteMultiString(std::string_view name, const std::vector<std::string>& items);

  // Creates `key` (and the keys above it) when missing and sets `values` in it, all in one write of the file
  // under its lock, so another process sees all of them or none. With `unlessPresent` not empty nothing changes
  // when the key already holds that value (another process wrote the values first). Returns whether it wrote.
  // Needs the rights to create keys and set values; a failure throws with its cause.
  bool WriteKeyValues(std::string_view key, const std::vector<std::pair<std::string, RegValue>>& values,
                      std::string_view unlessPresent = {});

 private:
  std::vector<std::string> Resolve(std::string_view key) const;
  void CheckWritable(std::string_view what) const;

  RootKey root_;
  std::uint32_t access_;
  bool readOnly_ = false;
  std::vector<std::string> current_;  // segments of the open key
};

// Helpers for building raw values.
RegValue MakeStringValue(std::string_view text, std::uint32_t type = REG_SZ);
RegValue MakeDwordValue(std::uint32_t value);
RegValue MakeMultiStringValue(const std::vector<std::string>& items);

// The user's settings in use. A run holds a shared lease on them from its start-up to its shut-down; the
// registrar takes the lease exclusively before it removes them, so a run never sees its settings key vanish
// half-way (the registrar waits for the runs in progress). The lease is an advisory lock on the file
// "user.reg.runs" beside the user hive; other writes of the hive keep their own lock.
class SettingsLease {
 public:
  enum class Kind { Shared, Exclusive };
  // Waits at most waitMilliseconds (-1: as long as it takes); Held() says whether the lease was had. A folder or
  // file that cannot be made throws ERegistryException.
  SettingsLease(Kind kind, int waitMilliseconds);
  ~SettingsLease();
  SettingsLease(const SettingsLease&) = delete;
  SettingsLease& operator=(const SettingsLease&) = delete;
  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace numbra::platform

/*
 * Reads a machine-wide key's values through a separate read-only handle and filters them in
 * KeyValues and CopiedValue. It then writes them to the user's key in a single WriteKeyValues
 * call, made after this object is switched to the current user's root.
 */
#include "frame/my_reg_work.h"

#include <algorithm>

namespace numbra {

using platform::ERegistryException;
using platform::RegValue;
using platform::RootKey;

namespace {

std::string Absolute(std::string_view key) {
  std::string path(key);
  // Prefixes a backslash when none leads, so "Software\X" becomes "\Software\X" and a key that
  // already starts with one is kept.
  if (path.empty() || path.front() != '\\') path.insert(path.begin(), '\\');
  return path;
}

}  // namespace

bool TMyRegWork::CopyKeyToCurrentUser(std::string_view SrcKey, std::string_view DestKey,
                                      std::string_view UnlessPresent) {
  // The source is read through a read-only handle of its own on the machine-wide root.
  SetRootKey(RootKey::LocalMachine);
  SetAccess(platform::KEY_READ);
  platform::Registry src(RootKey::LocalMachine, platform::KEY_READ);
  // A missing or unopenable source gives an empty list, which still lets the write below create
  // DestKey.
  const bool srcOpen = src.KeyExists(Absolute(SrcKey)) && src.OpenKeyReadOnly(Absolute(SrcKey));
  const std::vector<std::pair<std::string, RegValue>> values = srcOpen ? KeyValues(src) : decltype(values){};

  SetRootKey(RootKey::CurrentUser);
  SetAccess(platform::KEY_ALL_ACCESS);
  // One write of the user's hive: another process sees the whole copy or none of it.
  try {
    return WriteKeyValues(Absolute(DestKey), values, UnlessPresent);
  } catch (const ERegistryException& e) {
    // Only a failure of the write is reworded here; a source read error from CopiedValue is raised
    // earlier, outside this try.
    throw ERegistryException("Failed to create key " + std::string(DestKey) + ": " + e.what());
  }
}

std::vector<std::pair<std::string, RegValue>> TMyRegWork::KeyValues(const platform::Registry& src) {
  std::vector<std::pair<std::string, RegValue>> values;
  std::vector<std::string> names;
  try {
    names = src.GetValueNames();
  } catch (const ERegistryException&) {
    return values;  // no information about the source key: nothing to copy
  }
  // Blank names are removed and one blank name is put first, so the default value is tried once
  // and before the others.
  names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
  names.insert(names.begin(), std::string());  // the default value first
  for (const auto& name : names)
    if (auto value = CopiedValue(src, name)) values.emplace_back(name, std::move(*value));
  return values;
}

std::optional<RegValue> TMyRegWork::CopiedValue(const platform::Registry& src, const std::string& name) {
  int size = -1;
  try {
    size = src.GetDataSize(name);
  } catch (const ERegistryException&) {
    size = -1;
  }
  // A value whose size cannot be read or is zero is skipped; one that has data but then cannot be
  // read raises.
  if (size <= 0) return std::nullopt;
  std::optional<RegValue> value;
  try {
    value = src.ReadValue(name);
  } catch (const ERegistryException&) {
    value.reset();
  }
  if (!value) throw ERegistryException("Failed to get data for '" + name + "'");
  switch (value->type) {
    case platform::REG_SZ:
    case platform::REG_EXPAND_SZ:
    case platform::REG_DWORD:
    case platform::REG_BINARY:
      break;
    default:
      value->type = platform::REG_NONE;
  }
  return value;
}

}  // namespace numbra

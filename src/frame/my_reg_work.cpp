#include "frame/my_reg_work.h"

#include <algorithm>

namespace numbra {

using platform::ERegistryException;
using platform::RegValue;
using platform::RootKey;

namespace {

std::string Absolute(std::string_view key) {
  std::string path(key);
  if (path.empty() || path.front() != '\\') path.insert(path.begin(), '\\');
  return path;
}

}  // namespace

bool TMyRegWork::CopyKeyToCurrentUser(std::string_view SrcKey, std::string_view DestKey) {
  // The source is read through a read-only handle of its own on the machine-wide root.
  SetRootKey(RootKey::LocalMachine);
  SetAccess(platform::KEY_READ);
  platform::Registry src(RootKey::LocalMachine, platform::KEY_READ);
  const bool srcOpen = src.KeyExists(Absolute(SrcKey)) && src.OpenKeyReadOnly(Absolute(SrcKey));

  SetRootKey(RootKey::CurrentUser);
  SetAccess(platform::KEY_ALL_ACCESS);
  bool created = false;
  try {
    created = CreateKey(Absolute(DestKey));
  } catch (const ERegistryException&) {
    created = false;
  }
  if (!created) throw ERegistryException("Failed to create key " + std::string(DestKey));

  try {
    if (!OpenKey(Absolute(DestKey), false)) throw ERegistryException("Failed to create key " + std::string(DestKey));
    if (srcOpen) CopyKeyValues(src);
  } catch (...) {
    CloseKey();
    throw;
  }
  CloseKey();
  return true;
}

void TMyRegWork::CopyKeyValues(const platform::Registry& src) {
  std::vector<std::string> names;
  try {
    names = src.GetValueNames();
  } catch (const ERegistryException&) {
    return;  // no information about the source key: nothing to copy
  }
  CopyKeyValue(src, std::string());
  for (const auto& name : names)
    if (!name.empty()) CopyKeyValue(src, name);
}

void TMyRegWork::CopyKeyValue(const platform::Registry& src, const std::string& name) {
  int size = -1;
  try {
    size = src.GetDataSize(name);
  } catch (const ERegistryException&) {
    size = -1;
  }
  if (size <= 0) return;
  std::optional<RegValue> value;
  try {
    value = src.ReadValue(name);
  } catch (const ERegistryException&) {
    value.reset();
  }
  if (!value) throw ERegistryException("Failed to get data for '" + name + "'");
  RegValue out = *value;
  switch (out.type) {
    case platform::REG_SZ:
    case platform::REG_EXPAND_SZ:
    case platform::REG_DWORD:
    case platform::REG_BINARY:
      break;
    default:
      out.type = platform::REG_NONE;
  }
  try {
    WriteValue(name, out);
  } catch (const ERegistryException&) {
    throw ERegistryException("Failed to set data for '" + name + "'");
  }
}

}  // namespace numbra

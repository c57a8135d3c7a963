#pragma once
// Copies the values of the product's machine-wide settings key to the current user's key. Used by the library at
// start-up (when the user's settings are missing) and by the registrar each time it adds the add-in.
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace numbra {

class TMyRegWork : public platform::Registry {
 public:
  TMyRegWork() : platform::Registry(platform::RootKey::CurrentUser, platform::KEY_ALL_ACCESS) {}

  // Reads SrcKey under the machine-wide root and creates or opens DestKey under the current user (both relative
  // to the root; a leading backslash is allowed), then copies the source key's values, the default value first;
  // sub-keys are not copied. Strings, expandable strings, 32-bit integers and binary data keep their type, any
  // other type arrives as REG_NONE with the same bytes; a value without data is not copied. A missing source key
  // copies nothing. Returns true when the copy ran. Raises ERegistryException when DestKey cannot be created
  // ("Failed to create key ...") or a value cannot be read or written (the values copied before it stay).
  // Leaves the object on the current user's root with full access and no key open.
  bool CopyKeyToCurrentUser(std::string_view SrcKey, std::string_view DestKey);

 private:
  void CopyKeyValues(const platform::Registry& src);
  void CopyKeyValue(const platform::Registry& src, const std::string& name);
};

}  // namespace numbra

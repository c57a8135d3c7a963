#pragma once
// Copies the values of the product's machine-wide settings key to the current user's key. Used by the library at
// start-up (when the user's settings are missing) and by the registrar each time it adds the add-in.
#include <string>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace numbra {

class TMyRegWork : public platform::Registry {
 public:
  TMyRegWork() : platform::Registry(platform::RootKey::CurrentUser, platform::KEY_ALL_ACCESS) {}

  // Reads SrcKey under the machine-wide root, then creates DestKey under the current user when missing and sets
  // the source key's values in it (both keys relative to the root; a leading backslash is allowed), all in one
  // locked write of the user's hive, so another process sees the whole copy or none of it; sub-keys are not
  // copied. Strings, expandable strings, 32-bit integers and binary data keep their type, any other type arrives
  // as REG_NONE with the same bytes; a value without data is not copied. A missing source key copies nothing but
  // still creates DestKey. With UnlessPresent not empty nothing is written when DestKey already holds that value
  // (another process copied first). Returns whether it wrote. Raises ERegistryException when a source value
  // cannot be read ("Failed to get data for ...") or the user's hive cannot be written ("Failed to create key
  // ...: " and the cause); nothing is written then. Leaves the object on the current user's root with full
  // access and no key open.
  bool CopyKeyToCurrentUser(std::string_view SrcKey, std::string_view DestKey, std::string_view UnlessPresent = {});

 private:
  static std::vector<std::pair<std::string, platform::RegValue>> KeyValues(const platform::Registry& src);
  static std::optional<platform::RegValue> CopiedValue(const platform::Registry& src, const std::string& name);
};

}  // namespace numbra

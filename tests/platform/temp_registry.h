#pragma once
// Test fixture helper: a fresh temporary folder that holds both hives for the lifetime of the object
// (NUMBRA_REGISTRY_DIR points at it; the previous value comes back afterwards).
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/paths.h"

namespace numbra::platform {

class TempRegistryDir {
 public:
  TempRegistryDir() {
    std::string pattern = TempFolder() + "numbra-reg-XXXXXX";
    dir_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    const char* old = ::getenv("NUMBRA_REGISTRY_DIR");
    if (old) previous_ = old, hadPrevious_ = true;
    ::setenv("NUMBRA_REGISTRY_DIR", dir_.c_str(), 1);
  }
  ~TempRegistryDir() {
    if (hadPrevious_)
      ::setenv("NUMBRA_REGISTRY_DIR", previous_.c_str(), 1);
    else
      ::unsetenv("NUMBRA_REGISTRY_DIR");
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  TempRegistryDir(const TempRegistryDir&) = delete;
  TempRegistryDir& operator=(const TempRegistryDir&) = delete;

  const std::string& dir() const { return dir_; }
  std::string user() const { return dir_ + "/user.reg"; }
  std::string machine() const { return dir_ + "/machine.reg"; }

 private:
  std::string dir_, previous_;
  bool hadPrevious_ = false;
};

}  // namespace numbra::platform

#pragma once
// Shared helpers of the frame tests: a temporary folder and the settings hives inside it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace numbra {

// The frame tests open help files and web addresses through the shell stand-in; it must only record them, also
// when the test program is run by hand rather than through ctest (which sets NUMBRA_TESTING).
inline const bool kShellLaunchDisabled = [] {
  setenv("NUMBRA_NO_LAUNCH", "1", 1);
  return true;
}();

// A fresh folder under the system's temporary folder, removed with everything in it at the end of the scope.
struct TempDir {
  std::string path;
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "numbra-frame-XXXXXX").string();
    path = mkdtemp(templ.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
    return names;
  }
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Points the settings registry at an empty pair of hives for the lifetime of the scope.
struct ScopedHives {
  TempDir dir;
  std::string previous;
  bool had = false;
  ScopedHives() {
    if (const char* p = std::getenv("NUMBRA_REGISTRY_DIR")) {
      previous = p;
      had = true;
    }
    setenv("NUMBRA_REGISTRY_DIR", dir.path.c_str(), 1);
  }
  ~ScopedHives() {
    if (had)
      setenv("NUMBRA_REGISTRY_DIR", previous.c_str(), 1);
    else
      unsetenv("NUMBRA_REGISTRY_DIR");
  }
};

}  // namespace numbra

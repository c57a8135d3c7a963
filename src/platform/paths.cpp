#include "platform/paths.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace numbra::platform {

std::string IncludeTrailingSlash(std::string_view folder) {
  std::string s(folder);
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

std::string ExtractFileDir(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string ExtractFileName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string TempFolder() {
  const char* t = std::getenv("TMPDIR");
  return IncludeTrailingSlash(t && *t ? t : "/tmp");
}

std::string ExecutableFolder() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  return IncludeTrailingSlash(ExtractFileDir(std::string_view(buf, static_cast<std::size_t>(n))));
}

std::string PlatformLibraryFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&PlatformLibraryFolder), &info) == 0 || !info.dli_fname) return "./";
  char resolved[4096];
  const char* name = ::realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
  std::string dir = ExtractFileDir(name);
  return IncludeTrailingSlash(dir.empty() ? "." : dir);
}

bool FileExists(std::string_view path) {
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(std::string_view path) { return ::unlink(std::string(path).c_str()) == 0; }

bool ForceDirectories(std::string_view path) {
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return false;
  if (DirectoryExists(p)) return true;
  std::string parent = ExtractFileDir(p);
  if (!parent.empty() && parent != p && !ForceDirectories(parent)) return false;
  if (::mkdir(p.c_str(), 0755) == 0 || errno == EEXIST) {
    if (DirectoryExists(p)) return true;
    errno = ENOTDIR;  // a file of that name is in the way
  }
  return false;
}

std::string ReadFileBytes(std::string_view path) {
  std::ifstream in{std::string(path), std::ios::binary};
  if (!in) throw std::runtime_error("Cannot open '" + std::string(path) + "': " + std::strerror(errno));
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw std::runtime_error("Cannot read '" + std::string(path) + "'");
  return ss.str();
}

}  // namespace numbra::platform

/*
 * Path-string helpers and small POSIX file operations for the platform layer. Folder names come
 * back with a trailing slash from IncludeTrailingSlash, and ExtractFileDir and ExtractFileName
 * split a path at its last '/'. PublishFile chains SyncFile, rename and SyncFolder so that a file
 * written beside its target replaces it durably. RemoveStaleTemporaries deletes leftovers named
 * with a prefix plus the id of a process that no longer exists, and FolderWriteFault tests a
 * folder by writing a zero-filled file there and deleting it. The int-returning helpers give 0 or
 * an errno, while ReadFileBytes throws instead.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace numbra::platform {

std::string IncludeTrailingSlash(std::string_view folder) {
  std::string s(folder);
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

// "a/b.txt" gives "a" and "b.txt" gives "". A path whose only slash is the first character gives
// "/", so the root keeps its slash while every other folder loses it.
std::string ExtractFileDir(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// With no slash the whole path is the name, and "dir/" gives an empty name.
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
  // readlink does not add a terminating zero, so the view is built from the returned length n.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  return IncludeTrailingSlash(ExtractFileDir(std::string_view(buf, static_cast<std::size_t>(n))));
}

std::string PlatformLibraryFolder() {
  Dl_info info{};
  // dladdr on the address of this very function names the shared object that contains it. realpath
  // then resolves links, and if that fails the reported name is used as it stands.
  if (::dladdr(reinterpret_cast<void*>(&PlatformLibraryFolder), &info) == 0 || !info.dli_fname) return "./";
  char resolved[4096];
  const char* name = ::realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
  std::string dir = ExtractFileDir(name);
  return IncludeTrailingSlash(dir.empty() ? "." : dir);
}

// stat follows symbolic links, so a link to a regular file counts as a file.
bool FileExists(std::string_view path) {
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(std::string_view path) { return ::unlink(std::string(path).c_str()) == 0; }

// Parents are created first, by recursion: "a/b/" is trimmed to "a/b", "a" is forced, then "a/b"
// is made. Trimming stops at one character so that "/" stays intact.
bool ForceDirectories(std::string_view path) {
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return false;
  if (DirectoryExists(p)) return true;
  std::string parent = ExtractFileDir(p);
  // ExtractFileDir("/") is "/" itself, and the parent != p test ends the recursion there.
  if (!parent.empty() && parent != p && !ForceDirectories(parent)) return false;
  // EEXIST means the name already exists, perhaps created by another process in the meantime. The
  // DirectoryExists check that follows tells a folder from a file.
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
  // Copies the whole stream. bad() reports a read error, while reaching the end of the file does
  // not count as one.
  ss << in.rdbuf();
  if (in.bad()) throw std::runtime_error("Cannot read '" + std::string(path) + "'");
  return ss.str();
}

int SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  // The fsync error is reported first; an error from close is returned only when fsync succeeded.
  int err = ::fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

int SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // A file system that cannot sync a folder (EINVAL) has nothing to flush for it.
  int err = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

int PublishFile(const std::string& written, const std::string& target) {
  // The order matters: data reach the disk before the rename, so the target name never points at
  // unwritten bytes. The folder is synced last so that the rename itself survives a crash.
  if (int err = SyncFile(written)) return err;
  if (::rename(written.c_str(), target.c_str()) != 0) return errno;
  return SyncFolder(ExtractFileDir(target));
}

void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    // PREFIX + pid, or the rewritten package beside it: PREFIX + pid + ".parts" + pid.
    const std::string_view rest = name.substr(prefix.size());
    // Takes the run of decimal digits after the prefix. For the name p1234.parts99 with prefix
    // "p", the digits are "1234" and the tail is ".parts99".
    const std::string_view digits = rest.substr(0, std::min(rest.find_first_not_of("0123456789"), rest.size()));
    const std::string_view tail = rest.substr(digits.size());
    // At most nine digits keeps std::stol and the pid_t cast within a 32-bit range.
    if (digits.empty() || digits.size() > 9) continue;
    // The tail must be empty, or ".parts" followed by at least one digit and nothing else.
    if (!tail.empty() && (tail.substr(0, 6) != ".parts" || tail.size() == 6 ||
                          tail.substr(6).find_first_not_of("0123456789") != std::string_view::npos))
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
    // kill with signal 0 only tests whether the process exists. A file is removed only when that
    // test fails with ESRCH, so files of live processes, or of processes we may not signal
    // (EPERM), are kept.
    if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    ::unlink((IncludeTrailingSlash(folder.empty() ? "." : folder) + std::string(name)).c_str());
  }
  ::closedir(dir);
}

// An empty result means the path is a regular file; stat follows links, so a link to one also
// passes.
std::string NotARegularFile(std::string_view path) {
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? "does not exist" : std::string("cannot be opened: ") + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  return {};
}

std::string FolderWriteFault(const std::string& folder, std::size_t probe_bytes, const std::string& otherwise) {
  // The process id in the probe's name keeps processes that probe the same folder at once from
  // sharing one file.
  const std::string probe = IncludeTrailingSlash(folder) + ".numbra-space-check" + std::to_string(::getpid());
  FILE* f = std::fopen(probe.c_str(), "wb");
  if (!f) return std::strerror(errno);
  const std::vector<char> zeros(65536, 0);
  int err = 0;
  // Writes whole 64 KiB chunks until at least probe_bytes are written. For example, 100000 bytes
  // become two chunks, 131072 bytes in all.
  for (std::size_t done = 0; done < probe_bytes && err == 0; done += zeros.size())
    if (std::fwrite(zeros.data(), 1, zeros.size(), f) != zeros.size()) err = errno;
  // fflush pushes out the stdio buffer, so an out-of-space error shows up here or at fclose rather
  // than going unnoticed.
  if (err == 0 && std::fflush(f) != 0) err = errno;
  if (std::fclose(f) != 0 && err == 0) err = errno;
  std::remove(probe.c_str());
  return err ? std::strerror(err) : otherwise;
}

}  // namespace numbra::platform

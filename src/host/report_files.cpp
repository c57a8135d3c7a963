#include "host/report_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <system_error>

#include "host/command_line.h"

namespace numbra::host {
namespace {

struct FileIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;  // stat follows links
  return FileIdentity{st.st_dev, st.st_ino};
}

// The n of a later report's file name "STEM-n.EXT" of `out` (n from 2, as ReportFileName writes it), else 0.
int LaterReportNumber(const std::string& name, const std::string& out) {
  const std::string first = std::filesystem::path(ReportFileName(out, 2)).filename().string();
  const std::size_t marker = first.rfind("-2");
  const std::string prefix = first.substr(0, marker + 1), suffix = first.substr(marker + 2);
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.size() > 9 || digits[0] < '1' || digits[0] > '9') return 0;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 2 ? n : 0;
}

// The report files of `out` that exist now: `out` itself and every later report's file in its folder.
std::vector<std::string> ExistingReportFiles(const std::string& out) {
  std::vector<std::string> files{out};
  const std::filesystem::path folder = std::filesystem::path(out).parent_path();
  std::error_code ec;
  std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const int n = LaterReportNumber(it->path().filename().string(), out);
    if (n > 0) files.push_back(ReportFileName(out, n));
  }
  return files;
}

}  // namespace

std::optional<ReportClash> FindReportClash(const std::string& out, const std::vector<std::string>& inputs) {
  std::vector<std::pair<FileIdentity, const std::string*>> opened;
  for (const std::string& input : inputs)
    if (auto id = IdentityOf(input)) opened.emplace_back(*id, &input);
  if (opened.empty()) return std::nullopt;
  for (const std::string& report : ExistingReportFiles(out)) {
    const auto id = IdentityOf(report);
    if (!id) continue;
    for (const auto& [identity, input] : opened)
      if (identity == *id) return ReportClash{report, *input};
  }
  return std::nullopt;
}

std::string ReportFolderProblem(const std::string& out) {
  // A report of a few sheets takes tens of kilobytes, and its temporary copy as much again.
  constexpr unsigned long long kLeastFreeBytes = 256 * 1024;
  const std::string parent = std::filesystem::path(out).parent_path().string();
  const std::string folder = parent.empty() ? "." : parent;
  const std::string named = "the report's folder '" + folder + "'";
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0)
    return named + (errno == ENOENT || errno == ENOTDIR ? " does not exist" : " cannot be reached: " + std::string(std::strerror(errno)));
  if (!S_ISDIR(st.st_mode)) return named + " is not a folder";
  // A file made and removed again: the test the save itself will meet (modes, a read-only mount, access lists).
  const std::string probe = folder + "/.numbra-probe." + std::to_string(::getpid());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return named + " is not writable (" + std::strerror(errno) + ")";
  ::close(fd);
  ::unlink(probe.c_str());
  struct statvfs fs {};
  if (::statvfs(folder.c_str(), &fs) == 0) {
    const unsigned long long free = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    if (free < kLeastFreeBytes) return named + " is full (" + std::to_string(free / 1024) + " KB free)";
  }
  return {};
}

}  // namespace numbra::host

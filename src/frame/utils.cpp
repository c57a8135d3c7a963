/*
 * Holds the library's process-wide services: folder paths set at load, an in-memory run log
 * created on first use and written to a temporary file at shut-down, the version text from the
 * build's configured numbers, clamped registry reads, and resource extraction. All file output
 * goes through one helper. It opens with O_NOFOLLOW and owner-only permissions, loops over partial
 * writes, and turns every failure into std::runtime_error. AddLog and SaveRunLog swallow
 * exceptions, so error handlers can call both.
 */
#include "frame/utils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "frame/globals.h"
#include "platform/forms.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "platform/resources.h"

namespace numbra {

namespace {

// The file version of the library: the project version the build was configured with (build number 0).
constexpr TFileVersion kFileVersion{NUMBRA_VERSION_MAJOR, NUMBRA_VERSION_MINOR, NUMBRA_VERSION_PATCH, 0};

// Null until the first RunLog or AddLog call; HasRunLog tests this pointer, and SaveRunLog resets
// it so a later entry starts a new log.
std::unique_ptr<std::vector<std::string>> runLog;

// Writes the bytes to a new or truncated file without following a link planted at its name.
void WriteFileNoFollow(const std::string& path, std::string_view bytes) {
  // O_TRUNC empties an existing file, and O_NOFOLLOW makes open fail when the last path component
  // is a symbolic link. The 0600 mode applies only when the file is created.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("Cannot create file " + path + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may store fewer bytes than asked, so the loop advances by n until every byte is out; a
    // call interrupted by a signal (EINTR) is retried.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The message is taken before close, which may change errno.
      const std::string reason = std::strerror(errno);
      ::close(fd);
      throw std::runtime_error("Cannot write file " + path + ": " + reason);
    }
    done += static_cast<std::size_t>(n);
  }
  // A failed close can report a delayed write error, so it raises as well.
  if (::close(fd) != 0) throw std::runtime_error("Cannot write file " + path + ": " + std::strerror(errno));
}

}  // namespace

void InitPaths() {
  ProgramFolder = platform::IncludeTrailingSlash(platform::ExecutableFolder());
  TempFolder = platform::IncludeTrailingSlash(platform::TempFolder());
  TutorialsFolder = ProgramFolder + "Tutorials/";
}

void LastOSErrorText(std::string& Text) {
  const int code = errno;
  Text = code == 0 ? std::string("A call to an OS function failed") : std::string(std::strerror(code));
}

std::vector<std::string>& RunLog() {
  if (!runLog) runLog = std::make_unique<std::vector<std::string>>();
  return *runLog;
}

bool HasRunLog() { return runLog != nullptr; }

void AddLog(std::string_view Text, const std::exception* E, const platform::Component* Sender) {
  try {
    std::string line;
    if (Sender != nullptr) line.append(Sender->NamePath()).append(" : ");
    line.append(Text);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    line = platform::FormatTime(platform::CurrentFormatSettings().LongTimeFormat, local.tm_hour, local.tm_min,
                                local.tm_sec) +
           " - " + line;
    if (E != nullptr) line.append(" : ").append(E->what());
    RunLog().push_back(std::move(line));
  } catch (...) {
    // Logging is called from error handlers and must never throw: a line that cannot be made is dropped.
  }
}

std::string RunLogFileName() {
  // The process id in the name keeps concurrent processes that share TempFolder from writing to
  // the same log file.
  return platform::Format("%s~orvalis%10d.log", TempFolder, static_cast<long long>(::getpid()));
}

void SaveRunLog() {
  if (!runLog) return;
  try {
    // Added before the lines are joined, so it becomes the file's last line.
    AddLog("Log closed");
    std::string text;
    for (const auto& line : *runLog) text.append(line).append("\r\n");
    WriteFileNoFollow(RunLogFileName(), text);
  } catch (const std::exception&) {
    // A log that cannot be written (no temporary folder, a full disk) is lost; the run's results are not.
  }
  // Outside the try, so the log is freed whether or not the write succeeded.
  runLog.reset();
}

std::optional<TFileVersion> ModuleFileVersion() { return kFileVersion; }

void VersionTextOf(const std::optional<TFileVersion>& Version, std::string& Text) {
  if (!Version) {
    std::string reason;
    LastOSErrorText(reason);
    AddLog(reason);
    Text.clear();
    return;
  }
  Text = platform::Format("%d.%d.%d", static_cast<int>(Version->Major), static_cast<int>(Version->Minor),
                          static_cast<int>(Version->Release));
  BuildText = std::to_string(Version->Build);
}

void GetVersionText(std::string& Text) { VersionTextOf(ModuleFileVersion(), Text); }

std::int32_t ReadRegBounded(const platform::Registry& Reg, std::string_view Name, std::int32_t Lo,
                            std::int32_t Hi) {
  const std::int32_t v = Reg.ReadInteger(Name);
  if (v < Lo) return Lo;
  if (v > Hi) return Hi;
  return v;
}

void SetAdvOptCount(std::int32_t Count) {
  // A negative Count is treated as 0.
  AdvOptValues.resize(Count > 0 ? static_cast<std::size_t>(Count) : 0);
  for (auto& opt : AdvOptValues) opt.Kind = 0;
  AdvOptValueWidth = 80;
}

std::string LoadResourceStream(std::string_view ResName, std::string_view /*ResType*/) {
  const auto bytes = platform::FindResource(ResName);
  if (!bytes) throw std::runtime_error("Resource " + std::string(ResName) + " not found");
  return std::string(*bytes);
}

void ExtractResourceToFile(std::string_view ResType, std::string_view ResName, const std::string& FileName) {
  // The resource is loaded in full before the file is opened, so a missing resource raises without
  // creating or truncating FileName.
  WriteFileNoFollow(FileName, LoadResourceStream(ResName, ResType));
}

}  // namespace numbra

#pragma once
// Folders and small file helpers. Folder names end in "/".
#include <cstddef>
#include <string>
#include <string_view>

namespace numbra::platform {

std::string TempFolder();             // $TMPDIR, else /tmp
std::string ExecutableFolder();       // the folder of the running program
std::string PlatformLibraryFolder();  // the folder of libnumbra_platform.so
std::string IncludeTrailingSlash(std::string_view folder);
std::string ExtractFileDir(std::string_view path);   // "" when the path has no folder; without trailing "/"
std::string ExtractFileName(std::string_view path);

bool FileExists(std::string_view path);       // a regular file (or a link to one)
bool DirectoryExists(std::string_view path);
bool DeleteFile(std::string_view path);       // true when the file was removed
bool ForceDirectories(std::string_view path);  // creates the folder and its parents; true when it exists afterwards
std::string ReadFileBytes(std::string_view path);  // throws std::runtime_error naming the file when unreadable

// Publishing a file written beside its target: the written file's data reach the disk (fsync) before it is renamed
// over the target, and the folder's entry after, so a crash or power loss leaves the old file or the new one whole.
// Each returns 0, or the errno of the step that failed.
int SyncFile(const std::string& path);
int SyncFolder(const std::string& folder);  // "" is the current folder
int PublishFile(const std::string& written, const std::string& target);  // sync, rename, sync the folder

// Removes the files of `folder` named `prefix` followed by the id of a process that no longer runs: what an
// earlier run that was killed while writing left behind (the running process's own and other live ones stay).
// What writing `probe_bytes` to a file in `folder` now gives: the error's text ("No space left on device"), or
// `otherwise` when the write succeeds. The file is removed.
std::string FolderWriteFault(const std::string& folder, std::size_t probe_bytes, const std::string& otherwise);

void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix);

// The text of a file name that may be opened as a workbook or a script: "" for a regular file (or a link to
// one), else why not ("does not exist", "is a folder", "is not a regular file").
std::string NotARegularFile(std::string_view path);

}  // namespace numbra::platform

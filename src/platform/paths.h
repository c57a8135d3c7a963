#pragma once
// Folders and small file helpers. Folder names end in "/".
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

}  // namespace numbra::platform

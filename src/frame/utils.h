#pragma once
// Small services shared by the entry points, the dialogs and the About box: folders, the run log, the version
// text, bounded registry reads, the library's resources, the sizing of the option list, and the fresh application
// object every modal window of the library runs in.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace numbra::platform {
class Component;
}

namespace numbra {

extern std::string TempFolder;       // the system's temporary folder, with a trailing "/"
extern std::string TutorialsFolder;  // ProgramFolder + "Tutorials/": the host's folder at load, the product folder from nb_init
extern std::uint8_t RangeSelectState;  // 0 normal, 1 while the range-selection form is shown

// Sets ProgramFolder (the host program's folder), TempFolder and TutorialsFolder. Runs when the library loads.
void InitPaths();

// The system's text for the last OS error (errno), or "A call to an OS function failed" when there is none.
void LastOSErrorText(std::string& Text);

// The run log: created on first use, one line per entry, saved and freed at shut-down.
std::vector<std::string>& RunLog();
bool HasRunLog();
// Appends "<long time> - [<sender's name path> : ]Text[ : <message of E>]". Never raises.
void AddLog(std::string_view Text, const std::exception* E = nullptr, const platform::Component* Sender = nullptr);
// The run log file of this process: TempFolder + "~orvalis" + the application handle right-aligned in ten places.
std::string RunLogFileName();
// When a run log exists: appends "Log closed", writes it to RunLogFileName() with CR LF line ends and frees it.
// Nothing is written when nothing was logged. Never raises.
void SaveRunLog();

// The library's file version (major.minor.release.build).
struct TFileVersion {
  std::uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
};
// The version block of the library; nothing when it cannot be read.
std::optional<TFileVersion> ModuleFileVersion();
// "major.minor.release" of Version and BuildText := the build number; without a version block: logs the reason,
// gives "" and leaves BuildText as it is.
void VersionTextOf(const std::optional<TFileVersion>& Version, std::string& Text);
// The same for the library's own version block.
void GetVersionText(std::string& Text);

// The 32-bit integer value Name of Reg's open key clamped to Lo..Hi. A missing value or one of another type
// raises ERegistryException.
std::int32_t ReadRegBounded(const platform::Registry& Reg, std::string_view Name, std::int32_t Lo, std::int32_t Hi);

// Sizes AdvOptValues to Count (entries kept keep their contents), sets every Kind to 0, AdvOptValueWidth := 80.
void SetAdvOptCount(std::int32_t Count);

// The bytes of the library's resource ResName (the type names the resource group and is not needed here).
// Raises std::runtime_error "Resource <name> not found" when the library carries no such resource.
std::string LoadResourceStream(std::string_view ResName, std::string_view ResType = "EXEFILE");
// Writes the resource to FileName (created or overwritten). Raises when the resource is missing or the file
// cannot be written.
void ExtractResourceToFile(std::string_view ResType, std::string_view ResName, const std::string& FileName);

// Gives the forms model a fresh application object before a modal window of the library is created, and tears it
// down after the window has closed (then pauses 500 ms on the application clock).
void PrepareApplication();
void ReleaseApplication();
// The title of the current application object (the caption of a box given no caption and no icon).
std::string ApplicationTitle();

}  // namespace numbra

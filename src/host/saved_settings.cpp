#include "host/saved_settings.h"

#include <string>

#include "frame/globals.h"
#include "frame/lifetime.h"
#include "platform/locale.h"

namespace numbra::host {
namespace {

// The settings' value of each general option the window saves, and the flag that sets it.
struct SavedOption {
  const char* value;
  const char* flag;
};
constexpr SavedOption kSavedOptions[] = {{"ReliabilityLevel", "--alpha"},
                                         {"SelectSource.IgnoreNonNumeric", "--missing"},
                                         {"Precision", "--decimals"},
                                         {"OutputOpts_ScientificNotation", "--scientific"}};

// The flag with the value the command line gave it, or nullopt when the flag was not given.
std::optional<std::string> GivenValue(const std::string& flag, const HostOptions& o) {
  if (flag == "--alpha" && o.alpha) return platform::FloatToStr(*o.alpha);
  if (flag == "--missing" && o.removeMissing) return *o.removeMissing ? "remove" : "none";
  if (flag == "--decimals" && o.decimals) return std::to_string(*o.decimals);
  if (flag == "--scientific" && o.scientific) return *o.scientific ? "yes" : "no";
  return std::nullopt;
}

}  // namespace

SavedOptions ReadSavedOptions() {
  SavedOptions values;
  try {
    platform::Registry reg(platform::RootKey::CurrentUser, platform::KEY_READ);
    const bool open = reg.OpenKeyReadOnly(ProductKey);
    for (const SavedOption& option : kSavedOptions)
      values.push_back(open ? reg.ReadValue(option.value) : std::nullopt);
  } catch (const std::exception&) {
    // Settings that cannot be read now were named at start-up; with nothing read, nothing is said.
    values.assign(std::size(kSavedOptions), std::nullopt);
  }
  return values;
}

void NoteChangedOptions(const SavedOptions& before, const SavedOptions& after, const HostOptions& o,
                        std::ostream& err) {
  std::string changed;
  for (std::size_t i = 0; i < std::size(kSavedOptions) && i < before.size() && i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    const std::string flag = kSavedOptions[i].flag;
    const std::optional<std::string> given = GivenValue(flag, o);
    changed += (changed.empty() ? "" : ", ") + flag + (given ? " " + *given : " (as the script set it)");
  }
  if (!changed.empty())
    err << "numbra: this run saved " << changed << " in the settings; later runs start from them\n";
}

}  // namespace numbra::host

#include "host/saved_settings.h"

#include <string>

#include "frame/globals.h"
#include "frame/lifetime.h"
#include "numeric/reliability.h"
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

// The flag's value for an option's saved number ("" when it is none the flag takes).
std::string FlagValue(const std::string& flag, std::int32_t saved) {
  if (flag == "--alpha")
    return saved >= 0 && static_cast<std::size_t>(saved) < ReliabilityLevels.size()
               ? platform::FloatToStr(ReliabilityLevels[static_cast<std::size_t>(saved)])
               : std::string();
  if (flag == "--missing") return saved ? "remove" : "none";
  if (flag == "--scientific") return saved ? "yes" : "no";
  return std::to_string(saved);
}

// The general options as one hive holds them under the product key, as flag values ("" for one it lacks).
std::vector<std::string> OptionValues(platform::RootKey root) {
  std::vector<std::string> values(std::size(kSavedOptions));
  try {
    platform::Registry reg(root, platform::KEY_READ);
    if (!reg.OpenKeyReadOnly(ProductKey)) return values;
    for (std::size_t i = 0; i < values.size(); ++i)
      if (reg.ValueExists(kSavedOptions[i].value))
        values[i] = FlagValue(kSavedOptions[i].flag, reg.ReadInteger(kSavedOptions[i].value));
  } catch (const std::exception&) {
    // A value of another type or a hive that cannot be read: named at start-up, nothing said here.
  }
  return values;
}

}  // namespace

std::vector<std::string> OptionsInForce() {
  const std::vector<std::string> defaults = OptionValues(platform::RootKey::LocalMachine);
  const std::vector<std::string> current = OptionValues(platform::RootKey::CurrentUser);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    const std::string& value = current[i].empty() ? defaults[i] : current[i];
    if (value.empty()) continue;
    std::string line = std::string(kSavedOptions[i].flag) + " " + value;
    if (!defaults[i].empty() && value != defaults[i]) line += " (the default is " + defaults[i] + ")";
    lines.push_back(std::move(line));
  }
  return lines;
}

void NoteOptionsInForce(std::ostream& err) {
  std::string differing;
  for (const std::string& line : OptionsInForce())
    if (line.find(" (the default is ") != std::string::npos) differing += (differing.empty() ? "" : ", ") + line;
  if (!differing.empty())
    err << "numbra: settings in force that differ from the defaults: " << differing
        << "; the flags or the Advanced Options window set them back\n";
}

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

#include "registrar/registrar.h"

#include <optional>
#include <stdexcept>

#include "frame/my_reg_work.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace numbra::registrar {

using platform::ERegistryException;
using platform::Registry;
using platform::RootKey;

namespace {

constexpr int kFirstVersion = 9;
constexpr int kLastVersion = 12;
constexpr int kAddScanLimit = 32000;
constexpr int kRemoveScanLimit = 255;
constexpr int kRunsWaitMs = 30000;

// A failure that ends the program with one of its messages.
struct RegistrarFailure {
  std::string firstLine;
  std::string detail;  // the reason of a failed registry operation, or empty
};

std::string SupportAddress() {
  try {
    Registry reg(RootKey::LocalMachine, platform::KEY_READ);
    if (reg.OpenKeyReadOnly(kProductKey)) {
      const std::string address = reg.ReadString(kSupportAddressValue);
      if (!address.empty()) return address;
    }
  } catch (const std::exception&) {
    // The default address serves when the setting cannot be read.
  }
  return kDefaultSupportAddress;
}

void ShowFailure(const RegistrarFailure& failure) {
  std::string text = failure.firstLine;
  if (!failure.detail.empty()) text += "\n" + failure.detail;
  text += "\n\nPlease contact Numbra support: " + SupportAddress();
  platform::MessageBox(text, "Error", platform::MB_OK | platform::MB_ICONERROR);
}

bool NamesAddIn(const std::string& text) {
  return platform::UpperCase(text).find(platform::UpperCase(kAddInFileName)) != std::string::npos;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The text of a start-up value, or nothing when it is not a string.
std::optional<std::string> StringData(const Registry& reg, const std::string& name) {
  const auto value = reg.ReadValue(name);
  if (!value || (value->type != platform::REG_SZ && value->type != platform::REG_EXPAND_SZ)) return std::nullopt;
  return reg.ReadString(name);
}

// Deletes every "Add-in Manager" entry that names the add-in file, whatever folder it is in.
void CleanAddInManager(const std::string& excelKeyPath) {
  Registry reg;
  if (!reg.OpenKey(excelKeyPath + "\\Add-in Manager", true)) return;
  for (const auto& name : reg.GetValueNames())
    if (NamesAddIn(name)) reg.DeleteValue(name);
}

void RegisterAddIn(const std::string& excelKeyPath, const std::string& addInPath) {
  CleanAddInManager(excelKeyPath);
  {
    Registry reg;
    if (!reg.OpenKey(excelKeyPath + "\\Add-in Manager", true))
      throw ERegistryException("Failed to create key " + excelKeyPath + "\\Add-in Manager");
    reg.WriteString(Quoted(addInPath), "");
  }
  // The start-up list: the add-in takes over its own earlier entry, or else the first free name. A missing
  // "Options" key is created, so the entry can be written.
  Registry reg;
  if (!reg.OpenKey(excelKeyPath + "\\Options", true))
    throw ERegistryException("Failed to create key " + excelKeyPath + "\\Options");
  int i = 0;
  std::string name = OpenValueName(i);
  while (reg.ValueExists(name) && i < kAddScanLimit) {
    const auto data = StringData(reg, name);
    if (data && NamesAddIn(*data)) break;
    name = OpenValueName(++i);
  }
  reg.WriteString(name, Quoted(addInPath));
}

void UnregisterAddIn(const std::string& excelKeyPath) {
  CleanAddInManager(excelKeyPath);
  Registry reg;
  if (!reg.OpenKey(excelKeyPath + "\\Options", true)) return;
  int i = 0;
  while (i < kRemoveScanLimit && reg.ValueExists(OpenValueName(i))) {
    const auto data = StringData(reg, OpenValueName(i));
    if (data && NamesAddIn(*data)) break;
    ++i;
  }
  if (i >= kRemoveScanLimit || !reg.ValueExists(OpenValueName(i))) return;
  reg.DeleteValue(OpenValueName(i));
  // Close the gap, so the spreadsheet still finds the add-ins listed after this one.
  for (int next = i + 1; reg.ValueExists(OpenValueName(next)); ++next) {
    const auto value = reg.ReadValue(OpenValueName(next));
    reg.WriteValue(OpenValueName(next - 1), *value);
    reg.DeleteValue(OpenValueName(next));
  }
}

// Copies the machine-wide settings to the user and returns the add-in file's path.
std::string PrepareUser() {
  {
    Registry machine(RootKey::LocalMachine, platform::KEY_READ);
    if (!machine.KeyExists(kProductKey))
      throw RegistrarFailure{"(#1) Numbra should be installed prior running registration!", ""};
  }
  try {
    TMyRegWork work;
    work.CopyKeyToCurrentUser(kProductKey, kProductKey);
  } catch (const ERegistryException& e) {
    throw RegistrarFailure{"(#2) Numbra registration failed.", e.what()};
  }
  Registry user;
  if (!user.KeyExists(kProductKey)) throw RegistrarFailure{"(#2) Numbra registration failed.", ""};
  std::string applicationPath;
  if (user.OpenKeyReadOnly(kProductKey)) applicationPath = user.ReadString("ApplicationPath");
  if (applicationPath.empty()) throw RegistrarFailure{"(#3) Numbra installation corrupted!", ""};
  return AddInPathFor(applicationPath);
}

constexpr const char* kRemovalFailed = "(#4) Numbra removal failed.";

void RemoveUser() {
  try {
    Registry user;
    user.DeleteKey(kProductKey);
  } catch (const ERegistryException& e) {
    throw RegistrarFailure{kRemovalFailed, e.what()};
  }
}

// A hive file that cannot be read (damaged) is bad input: reported before anything is written.
std::optional<std::string> UnreadableHive() {
  for (RootKey root : {RootKey::LocalMachine, RootKey::CurrentUser}) {
    try {
      Registry(root, platform::KEY_READ).KeyExists(kProductKey);
    } catch (const ERegistryException& e) {
      return e.what();
    }
  }
  return std::nullopt;
}

void ForEachVersion(bool adding, const std::string& addInPath) {
  for (int version = kFirstVersion; version <= kLastVersion; ++version) {
    const std::string excelKeyPath =
        "\\Software\\Microsoft\\Office\\" + std::to_string(version) + ".0\\Excel";
    Registry probe;
    if (!probe.KeyExists(excelKeyPath)) continue;
    if (adding)
      RegisterAddIn(excelKeyPath, addInPath);
    else
      UnregisterAddIn(excelKeyPath);
  }
}

}  // namespace

std::string OpenValueName(int index) { return index == 0 ? "OPEN" : "OPEN" + std::to_string(index); }

std::string AddInPathFor(const std::string& applicationPath) {
  std::string path = applicationPath;
  const bool endsInSeparator = !path.empty() && (path.back() == '\\' || path.back() == '/');
  if (!endsInSeparator) {
    const bool posix = path.find('/') != std::string::npos && path.find('\\') == std::string::npos;
    path += posix ? '/' : '\\';
  }
  return path + kAddInFileName;
}

int RunRegistrar(const std::vector<std::string>& args) {
  const bool removing = !args.empty() && args.front().find("unreg") != std::string::npos;
  if (const auto damaged = UnreadableHive()) {
    ShowFailure({removing ? kRemovalFailed : "(#2) Numbra registration failed.", *damaged});
    return 2;
  }
  try {
    std::string addInPath;
    // Removal waits for the runs that use the settings; they hold the lease until they end.
    std::optional<platform::SettingsLease> lease;
    if (removing) {
      lease.emplace(platform::SettingsLease::Kind::Exclusive, kRunsWaitMs);
      if (!lease->Held())
        throw RegistrarFailure{kRemovalFailed, "Numbra is running; try again when its runs have ended."};
    }
    if (removing)
      RemoveUser();
    else
      addInPath = PrepareUser();
    ForEachVersion(!removing, addInPath);
    return 0;
  } catch (const RegistrarFailure& failure) {
    ShowFailure(failure);
  } catch (const std::exception& e) {
    ShowFailure({removing ? kRemovalFailed : "(#2) Numbra registration failed.", e.what()});
  }
  return 1;
}

}  // namespace numbra::registrar

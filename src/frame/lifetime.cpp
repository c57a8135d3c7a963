#include "frame/lifetime.h"

#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>

#include "frame/catalogue.h"
#include "frame/excel_app.h"
#include "frame/globals.h"
#include "frame/messages.h"
#include "frame/my_reg_work.h"
#include "frame/nb_events.h"
#include "frame/report_writer.h"
#include "frame/utils.h"
#include "numeric/reliability.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/message_box.h"

namespace numbra {

std::unique_ptr<platform::Registry> SettingsRegistry;
std::uint32_t SpreadsheetLCID = 0;
TExcelApplication* SpreadsheetApp = nullptr;
TOutBufSheet* OutBufSheet = nullptr;
IOutBufSheetRef OutBufIntf;
std::mt19937 RandomGenerator;
std::function<void(int step)> ReleaseStepProbe;

const char* const kErrorLoadingPattern =
    "We apologize for the inconvenience, but Numbra (version %s) did not start successfully.\\n"
    "May be program was not properly installed. Please contact developers.\\n\\nLINGUA=NULL\\n%s";

namespace {

TLibraryState state = TLibraryState::Loaded;

// Held from start-up to shut-down, so the registrar does not remove the user's settings while they are in use.
std::unique_ptr<platform::SettingsLease> SettingsInUse;
constexpr int kSettingsLeaseWaitMs = 30000;

std::unique_ptr<platform::Registry> NewSettingsRegistry() {
  return std::make_unique<platform::Registry>(platform::RootKey::CurrentUser, platform::KEY_ALL_ACCESS);
}

// Whether the user's settings must be copied from the machine-wide key: the user's key or its value
// "ShowSplashScreen" is missing. A failure while looking into an existing key means no copy.
bool UserSettingsMissing(platform::Registry& reg) {
  if (!reg.KeyExists(ProductKey)) return true;
  try {
    reg.OpenKey(ProductKey, false);
    const bool missing = !reg.ValueExists("ShowSplashScreen");
    reg.CloseKey();
    return missing;
  } catch (const std::exception&) {
    return false;
  }
}

void CopyMachineSettingsWhenMissing() {
  SettingsRegistry = NewSettingsRegistry();
  const bool copy = UserSettingsMissing(*SettingsRegistry);
  SettingsRegistry = NewSettingsRegistry();
  if (!copy) return;
  SettingsRegistry->SetRootKey(platform::RootKey::LocalMachine);
  if (SettingsRegistry->KeyExists(ProductKey)) {
    // The check is made again under the hive's lock: a process that starts at the same time and copied first
    // is left alone, and the copy is seen whole or not at all.
    TMyRegWork work;
    work.CopyKeyToCurrentUser(ProductKey, ProductKey, "ShowSplashScreen");
  }
  SettingsRegistry = NewSettingsRegistry();
}

// The user's settings key went away while it was read: the registrar removed it (numbra_reg /unreg) as the run
// started.
struct ESettingsKeyGone : std::runtime_error {
  ESettingsKeyGone()
      : std::runtime_error(std::string("Numbra is not registered for this user: its settings key ") + ProductKey +
                           " is missing (numbra_reg registers it).") {}
};

// The reads end with values that must exist: a key removed before the last of them makes one fail.
void ReadSettings() {
  platform::Registry& reg = *SettingsRegistry;
  reg.OpenKey(ProductKey, false);  // when it fails, the reads below fail at the root

  ProgramFolder = reg.ReadString("ApplicationPath");
  if (ProgramFolder.empty() || ProgramFolder.back() != '/') ProgramFolder += '/';
  LangsFolder = ProgramFolder + "Langs/";
  // The tutorials are installed in the product folder, beside the languages, not beside the host program.
  TutorialsFolder = ProgramFolder + "Tutorials/";

  LanguageName = reg.ReadString("ApplicationLanguage");
  if (!IsKnownLanguage()) LanguageName = "English";
  const int builtIn = BuiltInLanguageIndex(LanguageName);
  if (builtIn >= 0) {
    const std::string resource = "LANG_" + std::to_string(builtIn);
    LoadLanguageFromText(LoadResourceStream(resource, "EXEFILE"), resource);
  } else {
    LoadLanguage(LanguageName, false);
  }

  Precision = ReadRegBounded(reg, "Precision", 2, 15);
  ShowProbsAsPercent = reg.ReadBool("ShowProbsAsPercent");
  if (reg.ValueExists("OutputOpts_ScientificNotation"))
    OutputOpts_ScientificNotation = reg.ReadBool("OutputOpts_ScientificNotation");
  ReliabilityLevel = ReadRegBounded(reg, "ReliabilityLevel", 0, 4);
}

// Copies the machine-wide settings when the user has none and reads them. The registrar may remove the user's
// key while this runs: the copy and the reads are then made again, a few times, so that the run either reads the
// key whole or says that the product is not registered, never that it failed.
constexpr int kSettingsReadTries = 5;

void CopyAndReadSettings() {
  for (int attempt = 1;; ++attempt) {
    CopyMachineSettingsWhenMissing();
    try {
      ReadSettings();
      return;
    } catch (const std::exception&) {
      // Only a key the machine-wide settings can give again was taken by the registrar; without those the
      // product is not installed, and the start-up fails as such.
      const auto exists = [](platform::RootKey root) {
        return platform::Registry(root, platform::KEY_READ).KeyExists(ProductKey);
      };
      if (exists(platform::RootKey::CurrentUser) || !exists(platform::RootKey::LocalMachine)) throw;
      if (attempt == kSettingsReadTries) throw ESettingsKeyGone();
    }
  }
}

void CreateObjects() {
  RandomGenerator.seed(static_cast<std::mt19937::result_type>(
      std::chrono::system_clock::now().time_since_epoch().count()));
  SpreadsheetLCID = platform::SystemDefaultLCID();

  auto buffer = std::make_shared<TOutBufSheet>();
  OutBufSheet = buffer.get();
  OutBufIntf = buffer;

  SpreadsheetApp = new TExcelApplication();
  SpreadsheetApp->Connect();
  NBEvents = new TNBEvents();
  SelectionNotifyHook = [](platform::Component* sender, const std::string& code) { NBEvents->OnSelectionNotify(sender, code); };
  OutBufSheet->FlushEvent = [](TOutBufSheet& flushed) { WriteOutputSheet(NBEvents, flushed); };
  RangeFormCloseQueryHook = [](platform::Component* sender, bool& canClose) { NBEvents->OnRangeFormCloseQuery(sender, canClose); };
  EditEnterHook = [](platform::Component* sender, platform::Control* control) { NBEvents->OnSelectControl(sender, control); };
}

void ShowStartupFailure(const std::string& message) {
  std::string version;
  try {
    GetVersionText(version);
  } catch (const std::exception&) {
    // Without its version the box still shows the failure.
  }
  std::string pattern = GetLangText("ERROR_LOADING", true);
  if (pattern == "ERROR_LOADING") pattern = ApplyTextEscapes(kErrorLoadingPattern);
  std::string text;
  try {
    text = platform::Format(pattern, version, message);
  } catch (const std::exception&) {
    // A catalogue pattern that does not take two texts: the built-in one does.
    text = platform::Format(ApplyTextEscapes(kErrorLoadingPattern), version, message);
  }
  try {
    // The message keeps its own text: a key path's "\N" is no line break.
    MsgBoxAsIs(text, "", platform::MB_ICONERROR);
  } catch (...) {
    // The failure box is the last report of a failed start: if even it cannot be shown, nothing is left to tell
    // and the start must still end cleanly.
  }
}

}  // namespace

TLibraryState LibraryState() { return state; }

void ResetLibraryForTesting() {
  state = TLibraryState::Loaded;
  Precision = 4;
  ShowProbsAsPercent = false;
  OutputOpts_ScientificNotation = false;
  ReliabilityLevel = 1;
  LanguageName.clear();
}
bool LibraryReady() { return state == TLibraryState::Ready; }

void LibraryInit() {
  if (state != TLibraryState::Loaded) return;  // start-up runs once
  try {
    SettingsInUse = std::make_unique<platform::SettingsLease>(platform::SettingsLease::Kind::Shared,
                                                              kSettingsLeaseWaitMs);
    CopyAndReadSettings();
    CreateObjects();
    state = TLibraryState::Ready;
  } catch (const ESettingsKeyGone& e) {
    // Not a failure of the program: the user's registration was removed. Said as it is.
    state = TLibraryState::Inert;
    try {
      MsgBoxAsIs(e.what(), "", platform::MB_ICONERROR);
    } catch (...) {
      // The message is the last report of a failed start: if even it cannot be shown, nothing is left to tell.
    }
  } catch (const std::exception& e) {
    state = TLibraryState::Inert;
    ShowStartupFailure(e.what());
  } catch (...) {
    state = TLibraryState::Inert;
    ShowStartupFailure("Unknown error");
  }
}

void LibraryFree() {
  if (state == TLibraryState::Freed) return;
  state = TLibraryState::Freed;
  auto probe = [](int step) {
    if (ReleaseStepProbe) ReleaseStepProbe(step);
  };
  try {
    probe(1);
    if (SpreadsheetApp != nullptr) SpreadsheetApp->Disconnect();
    delete SpreadsheetApp;
    SpreadsheetApp = nullptr;
    probe(2);
    SelectionNotifyHook = nullptr;
    RangeFormCloseQueryHook = nullptr;
    EditEnterHook = nullptr;
    delete NBEvents;
    NBEvents = nullptr;
    probe(3);
    OutBufIntf.reset();
    OutBufSheet = nullptr;
    probe(4);
    SettingsRegistry.reset();
    SettingsInUse.reset();
    probe(5);
    FreeLanguage();
  } catch (const std::exception& e) {
    AddLog("Shut-down stopped", &e);
  } catch (...) {
    AddLog("Shut-down stopped");
  }
  SaveRunLog();
}

}  // namespace numbra

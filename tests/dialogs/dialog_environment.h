#pragma once
// What every test of a range dialog sets up and takes down: a registry hive of its own in a temporary folder, the
// English catalogue, the settings key, the events object and the hooks that start-up binds to it, the spreadsheet
// with one new workbook whose first sheet the script's "select" picks from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "frame/catalogue.h"
#include "frame/excel_app.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/nb_events.h"
#include "frame/utils.h"
#include "numeric/reliability.h"
#include "platform/forms.h"
#include "platform/registry.h"
#include "platform/spreadsheet.h"
#include "platform/user_script.h"
#include "exchange_globals.h"

namespace numbra::test {

class DialogEnvironment : public ::testing::Test {
 protected:
  // Everything above; the sheet is empty for the caller to fill.
  void SetUpDialogEnvironment(const std::string& HivePrefix) {
    saved_globals_ = std::make_unique<TSavedExchangeGlobals>();
    std::string templ = (std::filesystem::temp_directory_path() / (HivePrefix + "-XXXXXX")).string();
    hive_dir_ = mkdtemp(templ.data());
    setenv("NUMBRA_REGISTRY_DIR", hive_dir_.c_str(), 1);
    std::ifstream lng(std::string(NUMBRA_SOURCE_DIR) + "/resources/english.lng", std::ios::binary);
    std::stringstream text;
    text << lng.rdbuf();
    LoadLanguageFromText(text.str(), "english.lng");
    SettingsRegistry = std::make_unique<platform::Registry>();
    SettingsRegistry->OpenKey(ProductKey, true);
    SettingsRegistry->WriteBool("SelectSource.LabelsInFirstRow", true);
    ReliabilityLevel = 1;
    if (NBEvents == nullptr) NBEvents = own_events_ = new TNBEvents;
    RangeFormCloseQueryHook = [](platform::Component* s, bool& can_close) {
      NBEvents->OnRangeFormCloseQuery(s, can_close);
    };
    EditEnterHook = [](platform::Component* s, platform::Control* c) { NBEvents->OnSelectControl(s, c); };
    excel_.Connect();
    if (SpreadsheetApp == nullptr) SpreadsheetApp = &excel_;
    platform::Application& app = platform::SpreadsheetApplication();
    app.Reset();
    sheet_ = &app.AddWorkbook().Worksheets(1);
    platform::UserScript::SetSelectHook(
        [this](const std::string& ref) { platform::SpreadsheetApplication().Select(sheet_->GetRange(ref)); });
    platform::UserScript::Global().Clear();
  }

  void TearDownDialogEnvironment() {
    platform::UserScript::Global().Clear();
    platform::UserScript::SetSelectHook(nullptr);
    platform::SpreadsheetApplication().Reset();
    if (SpreadsheetApp == &excel_) SpreadsheetApp = nullptr;
    SelectionNotifyHook = nullptr;
    RangeFormCloseQueryHook = nullptr;
    EditEnterHook = nullptr;
    if (own_events_ != nullptr) {
      NBEvents = nullptr;
      delete own_events_;
      own_events_ = nullptr;
    }
    SettingsRegistry.reset();
    FreeLanguage();
    SelSources.clear();
    AdvOptValues.clear();
    platform::FormsApplication::DestroyCurrent();
    unsetenv("NUMBRA_REGISTRY_DIR");
    std::error_code ec;
    std::filesystem::remove_all(hive_dir_, ec);
    saved_globals_.reset();
  }

  std::string hive_dir_;
  std::unique_ptr<TSavedExchangeGlobals> saved_globals_;  // the dialog's exchange globals, put back at the end
  TNBEvents* own_events_ = nullptr;
  TExcelApplication excel_;
  platform::Worksheet* sheet_ = nullptr;
};

}  // namespace numbra::test

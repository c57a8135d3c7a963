#pragma once
// The automation object through which the library drives the spreadsheet: connected to the running application
// from start-up to shut-down.
#include <stdexcept>

#include "platform/spreadsheet.h"

namespace numbra {

class TExcelApplication {
 public:
  // Connects to the process's spreadsheet application.
  void Connect() { app_ = &platform::SpreadsheetApplication(); }
  void Disconnect() { app_ = nullptr; }
  bool Connected() const { return app_ != nullptr; }
  // The connected application; raises when not connected.
  platform::Application& App() const {
    if (app_ == nullptr) throw std::runtime_error("The spreadsheet application is not connected");
    return *app_;
  }
  platform::Application* operator->() const { return &App(); }

 private:
  platform::Application* app_ = nullptr;
};

}  // namespace numbra

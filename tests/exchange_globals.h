#pragma once
// The exchange globals a dialog fills for a run (rows, options, choices, level, the run's buffer), kept while it
// lives and put back when it goes: for the tests of the dialogs' side of a run, which set them as the dialog does.
#include <cstdint>
#include <vector>

#include "frame/globals.h"
#include "frame/lifetime.h"

namespace numbra::test {

class TSavedExchangeGlobals {
 public:
  TSavedExchangeGlobals()
      : sources_(SelSources),
        options_(AdvOptValues),
        labels_(LabelsInFirstRow),
        ignore_(IgnoreNonNumeric),
        result_(SelSourceResult),
        level_(ReliabilityLevel),
        out_(OutBufIntf) {}
  ~TSavedExchangeGlobals() {
    SelSources = sources_;
    AdvOptValues = options_;
    LabelsInFirstRow = labels_;
    IgnoreNonNumeric = ignore_;
    SelSourceResult = result_;
    ReliabilityLevel = level_;
    OutBufIntf = out_;
  }
  TSavedExchangeGlobals(const TSavedExchangeGlobals&) = delete;
  TSavedExchangeGlobals& operator=(const TSavedExchangeGlobals&) = delete;

 private:
  std::vector<recSelSource> sources_;
  std::vector<TAdvOptValue> options_;
  bool labels_, ignore_;
  std::int32_t result_, level_;
  IOutBufSheetRef out_;
};

}  // namespace numbra::test

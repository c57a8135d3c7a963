#pragma once
// The exchange globals a dialog fills for a run (rows, options, callback, choices, level, the output settings the
// options dialog writes, the run's buffer), kept while it lives and put back when it goes: for the tests of the
// dialogs' side of a run, which set them as the dialog does.
#include <cstdint>
#include <functional>
#include <vector>

#include "frame/globals.h"
#include "frame/lifetime.h"

namespace numbra::test {

class TSavedExchangeGlobals {
 public:
  TSavedExchangeGlobals()
      : sources_(SelSources),
        options_(AdvOptValues),
        width_(AdvOptValueWidth),
        callback_(SelSourceCallback),
        labels_(LabelsInFirstRow),
        readLabels_(ReadLabels),
        ignore_(IgnoreNonNumeric),
        ignoreOpt_(IgnoreNonNumericOpt),
        result_(SelSourceResult),
        level_(ReliabilityLevel),
        precision_(Precision),
        hideZeros_(HideTrailingZeros),
        percent_(ShowProbsAsPercent),
        scientific_(OutputOpts_ScientificNotation),
        out_(OutBufIntf) {}
  ~TSavedExchangeGlobals() {
    SelSources = sources_;
    AdvOptValues = options_;
    AdvOptValueWidth = width_;
    SelSourceCallback = callback_;
    LabelsInFirstRow = labels_;
    ReadLabels = readLabels_;
    IgnoreNonNumeric = ignore_;
    IgnoreNonNumericOpt = ignoreOpt_;
    SelSourceResult = result_;
    ReliabilityLevel = level_;
    Precision = precision_;
    HideTrailingZeros = hideZeros_;
    ShowProbsAsPercent = percent_;
    OutputOpts_ScientificNotation = scientific_;
    OutBufIntf = out_;
  }
  TSavedExchangeGlobals(const TSavedExchangeGlobals&) = delete;
  TSavedExchangeGlobals& operator=(const TSavedExchangeGlobals&) = delete;

 private:
  std::vector<recSelSource> sources_;
  std::vector<TAdvOptValue> options_;
  std::int32_t width_;
  std::function<void()> callback_;
  bool labels_, readLabels_, ignore_, ignoreOpt_;
  std::int32_t result_, level_, precision_;
  bool hideZeros_, percent_, scientific_;
  IOutBufSheetRef out_;
};

}  // namespace numbra::test

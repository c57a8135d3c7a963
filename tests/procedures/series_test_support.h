#pragma once
// Helpers of the time-series, control-chart, box-plot and data-management tests: a procedure's options at their
// defaults, options and pick lists set one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "procedures/procedure_fixture.h"
#include "procedures/report_rows.h"

namespace numbra::test {

class SeriesProcedureTest : public ProcedureTest {
 protected:
  // The options of Setup at their defaults, as its run handler leaves them; the input rows start empty.
  static void UseDefaults(const TProcedureSetup& Setup) {
    ApplyProcedureSetup(Setup);
    if (Setup.Options.empty()) AdvOptValues.clear();
    SelSources.clear();
  }
  static void SetOption(std::size_t Index, TVariant Value) { AdvOptValues.at(Index).Value = std::move(Value); }
  static void SetPick(std::size_t Index, std::int32_t Line) { AdvOptValues.at(Index).ItemIndex = Line; }
};

// The same on a run context: the options live in Options, no global is set.
class SeriesContextTest : public ContextProcedureTest {
 protected:
  void UseDefaults(const TProcedureSetup& Setup) {
    Options = SetupOptions(Setup);
    Rows.clear();
  }
  void SetOption(std::size_t Index, TVariant Value) { Options.at(Index).Value = std::move(Value); }
  void SetPick(std::size_t Index, std::int32_t Line) { Options.at(Index).ItemIndex = Line; }
};

}  // namespace numbra::test

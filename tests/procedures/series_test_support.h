#pragma once
// Helpers of the time-series, control-chart, box-plot and data-management tests: a procedure's options at their
// defaults, options and pick lists set one by one, on the run context.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "procedures/procedure_fixture.h"
#include "procedures/report_rows.h"

namespace numbra::test {

// A procedure run on a run context with the options of its setup; no global is set.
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

// The run context: taken once from the dialog's exchange globals when a run starts, read through its own rows, and
// run only when the dialog was confirmed.
#include "frame/run_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exchange_globals.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/procedure_runs.h"
#include "numeric/reliability.h"
#include "procedures/qnt_methods.h"

namespace numbra {
namespace {

// The globals the boundary reads, saved and restored: this is the one test that sets them.
class RunContextTest : public ::testing::Test {
 protected:
  void SetUp() override { OutBufIntf = std::make_shared<TOutBufSheet>(); }

 private:
  test::TSavedExchangeGlobals saved_;  // put back when the test ends
};

TEST_F(RunContextTest, TakesTheDialogsChoicesOnceAndReadsItsOwnRows) {
  SelSources.assign(2, recSelSource{});
  SelSources[0].Reference = "@0";
  SelSources[0].Names = {"x"};
  SelSources[0].Numbers = {{1, 2, 3}};
  SelSources[1].Reference = "7";
  AdvOptValues.assign(1, TAdvOptValue{});
  AdvOptValues[0].Value = true;
  LabelsInFirstRow = true;
  IgnoreNonNumeric = true;
  ReliabilityLevel = 3;
  const TRunContext context = RunContextFromDialog();
  // Later changes to the globals do not reach the run.
  SelSources.clear();
  AdvOptValues.clear();
  LabelsInFirstRow = false;
  ReliabilityLevel = 1;

  ASSERT_EQ(context.Rows.size(), 2u);
  ASSERT_EQ(context.Options.size(), 1u);
  EXPECT_EQ(context.Alpha, 0.01);
  EXPECT_TRUE(context.LabelsInFirstRow);
  EXPECT_TRUE(context.IgnoreNonNumeric);
  EXPECT_EQ(context.Report, OutBufIntf);
  EXPECT_EQ(context.Reference(1), "7");
  EXPECT_EQ(context.Reference(2), "");
  a1d values;
  std::string name;
  context.ReadSeries(0, values, name, false);
  EXPECT_EQ(values, (a1d{1, 2, 3}));
  EXPECT_EQ(name, "x");
  a2d data;
  a1s names;
  EXPECT_FALSE(context.ReadSeriesList(1, data, names, false, false));  // a typed number is no range
}

int runs = 0;
void CountRun(const TRunContext&) { ++runs; }

TEST_F(RunContextTest, TheCallbackRunsTheProcedureOnlyWhenTheDialogWasConfirmed) {
  runs = 0;
  const auto callback = ContextCallback(&CountRun);
  SelSourceResult = 2;  // cancelled
  callback();
  EXPECT_EQ(runs, 0);
  SelSourceResult = 1;
  callback();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace numbra

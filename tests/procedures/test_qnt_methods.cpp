// The procedure frame: the guarded block and its error report, the stage flag, the callback binding, the run
// handler content, the reading of options and the four output routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "frame/globals.h"
#include "numeric/float_faults.h"
#include "frame/procedure_runs.h"
#include "procedures/descriptive_stats.h"
#include "procedures/procedure_fixture.h"

namespace numbra::test {
namespace {

// Each case runs its body through RunGuardedStageLogged and checks three things: the outcome, the
// single log entry with its location, and the error box that goes with that entry.
TEST_F(ContextProcedureTest, GuardedBlockOutcomes) {
  struct Case {
    const char* Title;
    std::string Where;
    std::function<void(TStageFlag&)> Body;
    TGuardResult Result;
    std::string LoggedWhere;  // empty: nothing logged
    std::string BoxText;
  };
  // A stage begun but never ended is logged under the location with "a" appended after "::1", and
  // a bare location gets "::1a" as well. Its box carries the error prefix with an empty message.
  const Case cases[] = {
      {"completed", "qnt::X()", [](TStageFlag& s) { s.Begin(); s.End(); }, TGuardResult::Completed, "", ""},
      {"error", "qnt::X()::1", [](TStageFlag&) { throw std::runtime_error("bad input"); }, TGuardResult::Failed,
       "qnt::X()::1", "The analysis stopped with an error:\r\nbad input"},
      {"floating fault", "qnt::X()",
       [](TStageFlag&) {
         // The volatile operands force 0/0 to be evaluated at run time inside the body, so the
         // guard sees the floating fault and reports it as an invalid operation.
         volatile double zero = 0;
         volatile double q = zero / zero;
         (void)q;
       },
       TGuardResult::Failed, "qnt::X()", "The analysis stopped with an error:\r\nInvalid floating point operation"},
      {"stage left set", "qnt::X()::1", [](TStageFlag& s) { s.Begin(); }, TGuardResult::StageLeftSet,
       "qnt::X()::1a", "The analysis stopped with an error:\r\n"},
      {"stage left set without suffix", "qnt::X()", [](TStageFlag& s) { s.Begin(); }, TGuardResult::StageLeftSet,
       "qnt::X()::1a", "The analysis stopped with an error:\r\n"},
  };
  // Boxes and the spy's log are cleared per case, so each count below belongs to that case alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Boxes.clear();
    spy_->Logged.clear();
    EXPECT_EQ(RunGuardedStageLogged(spy_.get(), c.Where, c.Body), c.Result);
    // A completed body must leave no trace: nothing logged and no box shown.
    if (c.LoggedWhere.empty()) {
      EXPECT_TRUE(spy_->Logged.empty());
      EXPECT_EQ(Boxes.count(), 0u);
      continue;
    }
    ASSERT_EQ(spy_->Logged.size(), 1u);
    EXPECT_EQ(spy_->Logged[0].Where, c.LoggedWhere);
    // Only a thrown error marks the entry as an error; a stage left set is logged without one.
    EXPECT_EQ(spy_->Logged[0].HasError, c.Result == TGuardResult::Failed);
    ASSERT_EQ(Boxes.count(), 1u);
    EXPECT_EQ(Boxes.last().text, c.BoxText);
    EXPECT_EQ(Boxes.last().caption, "Error");
    EXPECT_EQ(Boxes.last().icon(), platform::MB_ICONERROR);
  }
}

// RunProcedure calls the read callback first, then runs the steps in order under the guard, then
// flushes a sheet that is still pending, at most once.
TEST_F(ContextProcedureTest, RunnerReadsRunsTheStepsGuardedAndFlushesAPendingSheetOnce) {
  auto begin = [this] { spy_->BeginSheet(2, "Report"); };
  auto fail = [] { throw std::runtime_error("bad input"); };
  // This step flushes on its own, so the runner must see nothing pending and must not write a
  // second report.
  auto flushItself = [this] {
    spy_->BeginSheet(2, "Report");
    spy_->Flush(1.1L);
  };
  struct Case {
    const char* Title;
    bool ReadOk;
    std::vector<TGuardedStep> Steps;
    bool Reads;
    std::size_t Reports;
    std::vector<std::string> Logged;
  };
  // After a refused read nothing runs. A failure after a sheet began still flushes that sheet. A
  // failed step or a stage left set stops the later steps, so the second step's sheet is never
  // begun.
  const Case cases[] = {
      {"a refused read ends the run", false, {{"qnt::X()", begin}}, true, 0, {}},
      {"the report is flushed", true, {{"qnt::X()", begin}}, true, 1, {}},
      {"an error after the sheet began keeps the report", true,
       {{"qnt::X()", [&] { begin(); fail(); }}}, true, 1, {"qnt::X()"}},
      {"an error before any sheet writes no report", true, {{"qnt::X()", fail}}, true, 0, {"qnt::X()"}},
      {"a failed step ends the steps", true, {{"qnt::X()::1", fail}, {"qnt::X()::2", begin}}, true, 0,
       {"qnt::X()::1"}},
      {"a stage left set ends the steps", true,
       {{"qnt::X()::1", [](TStageFlag& s) { s.Begin(); }}, {"qnt::X()::2", begin}}, true, 0, {"qnt::X()::1a"}},
      {"a step that flushed is not flushed again", true, {{"qnt::X()", flushItself}}, true, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Reports.clear();
    spy_->Logged.clear();
    // The flag shows that the read callback is called in every case, including the one where it
    // refuses.
    bool read = false;
    RunProcedure(Context(), [&] { read = true; return c.ReadOk; }, c.Steps);
    EXPECT_EQ(read, c.Reads);
    EXPECT_EQ(Reports.size(), c.Reports);
    std::vector<std::string> logged;
    for (const auto& l : spy_->Logged) logged.push_back(l.Where);
    EXPECT_EQ(logged, c.Logged);
  }
  // A message left for after the report comes after its flush.
  Reports.clear();
  Boxes.clear();
  std::size_t reportsWhenShown = 0;
  // With a null read callback the steps still run, as the single report expected below shows.
  RunProcedure(Context(), nullptr, {{"qnt::X()", [&] {
                            begin();
                            // The deferred callback records how many reports exist when it fires;
                            // a count of 1 proves the flush happened first.
                            ShowAfterReport([&] { reportsWhenShown = Reports.size(); });
                          }}});
  EXPECT_EQ(reportsWhenShown, 1u);
  // A report flushed by one run is not written again by a later run that fails before its sheet.
  Reports.clear();
  RunProcedure(Context(), nullptr, {{"qnt::X()", begin}});
  // This run fails before any sheet begins, so the count must stay at the one report the previous
  // run flushed.
  RunProcedure(Context(), nullptr, {{"qnt::X()", fail}});
  EXPECT_EQ(Reports.size(), 1u);
}

// An exception that is not derived from std::exception passes through the guarded block unlogged.
// RunProcedureCallback catches every exception, returns false and shows a box, and uses "Unknown
// error" when there is no message. A clean run returns true and shows nothing.
TEST_F(DialogBoundaryTest, OnlyErrorsWithAMessageAreCaughtInsideAndNothingLeavesTheCallback) {
  EXPECT_THROW(RunGuardedStageLogged(spy_.get(), "qnt::X()", [](TStageFlag&) { throw 42; }), int);
  EXPECT_TRUE(spy_->Logged.empty());
  EXPECT_FALSE(RunProcedureCallback([] { throw 42; }, "qnt::Y()"));
  EXPECT_FALSE(RunProcedureCallback([] { throw std::logic_error("escaped"); }, "qnt::Z()"));
  EXPECT_TRUE(RunProcedureCallback([] {}, "qnt::W()"));
  ASSERT_EQ(Boxes.count(), 2u);
  EXPECT_EQ(Boxes.boxes()[0].text, "The analysis stopped with an error:\r\nUnknown error");
  EXPECT_EQ(Boxes.boxes()[1].text, "The analysis stopped with an error:\r\nescaped");
  ASSERT_EQ(spy_->Logged.size(), 2u);
  // Both failed callbacks are logged, each under the location passed to RunProcedureCallback.
  EXPECT_EQ(spy_->Logged[1].Where, "qnt::Z()");
}

TEST_F(DialogBoundaryTest, CallbackRunsTheProcedureOnTheDialogsContext) {
  SelSourceResult = 2;  // the dialog was cancelled: the procedure only releases the dialog
  AllowDialogClose = false;
  // ContextCallback turns a context procedure into a callback with no arguments, which runs it on
  // the dialog's context.
  std::function<void()> callback = ContextCallback(&DoDescriptiveStats_Pre1);
  callback();
  EXPECT_TRUE(AllowDialogClose);
  EXPECT_TRUE(Reports.empty());
  EXPECT_EQ(Boxes.count(), 0u);
}

TEST_F(DialogBoundaryTest, CallbackReportsAnErrorThatLeavesTheProcedure) {
  // A typed reference that is not a row number fails while the input is read, outside the guarded block.
  AddNumericRow({{1, 2, 3}});
  SelSources[0].Reference = "@x";
  // The flag starts false so the test can see the procedure set it.
  AllowDialogClose = false;
  std::function<void()> callback = ContextCallback(&DoDescriptiveStats_Pre1);
  EXPECT_NO_THROW(callback());
  EXPECT_TRUE(AllowDialogClose);  // accepted before the error: the dialog may close
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().text, "The analysis stopped with an error:\r\n'x' is not a valid integer value");
  EXPECT_EQ(Boxes.last().icon(), platform::MB_ICONERROR);
  ASSERT_EQ(spy_->Logged.size(), 1u);
  // The error escaped the procedure, so it is logged under the dialog's close handler rather than
  // under the procedure's name.
  EXPECT_EQ(spy_->Logged[0].Where, "TfrmSelectSource.FormClose");
}

TEST_F(DialogBoundaryTest, RunHandlerContentStartsEachRowAfresh) {
  // A row of an earlier run, with its data and reference, must not reach the new run.
  SelSources.assign(3, recSelSource{});
  SelSources[0].Reference = "@0";
  SelSources[0].Numbers = {{1, 2}};
  AdvOptValues.assign(5, TAdvOptValue{});
  AdvOptValues[2].Value = std::int32_t{99};
  AdvOptValueWidth = 225;
  // Setup 1013 leaves exactly two rows with fresh captions and kinds, clears references and
  // numbers, and leaves three options at their defaults with a width of 80.
  EXPECT_TRUE(ApplyProcedureSetup(DescriptiveStatsSetup1013()));
  ASSERT_EQ(SelSources.size(), 2u);
  EXPECT_EQ(SelSources[0].Kind, 0x13u);
  EXPECT_EQ(SelSources[0].Caption, "Variable");
  EXPECT_EQ(SelSources[0].Description, "Specify the series (variable) on which to run the analysis.");
  EXPECT_TRUE(SelSources[0].Reference.empty());
  EXPECT_TRUE(SelSources[0].Numbers.empty());
  EXPECT_EQ(SelSources[1].Kind, 0x33u);
  EXPECT_EQ(SelSources[1].Caption, "Groups");
  EXPECT_EQ(SelSources[1].Description, "Groups Variable");
  ASSERT_EQ(AdvOptValues.size(), 3u);
  EXPECT_EQ(AdvOptValueWidth, 80);
  EXPECT_EQ(AdvOptValues[0].Caption, "Plot histogram");
  EXPECT_EQ(AdvOptValues[0].Value, TVariant(false));
  EXPECT_EQ(AdvOptValues[1].Caption, "Overlay histogram with normal curve");
  EXPECT_EQ(AdvOptValues[1].Value, TVariant(false));
  EXPECT_EQ(AdvOptValues[2].Caption, "Number of intervals");
  EXPECT_EQ(AdvOptValues[2].Value, TVariant(std::int32_t{10}));

  // Applying a second setup replaces the rows again rather than appending to them, leaving a
  // single row.
  EXPECT_TRUE(ApplyProcedureSetup(DescriptiveStatsSetup1001()));
  ASSERT_EQ(SelSources.size(), 1u);
  EXPECT_EQ(SelSources[0].Kind, 0x17u);
  EXPECT_EQ(SelSources[0].Caption, "Variables");
  EXPECT_EQ(SelSources[0].Description, "Variable(s) for analysis.");
  const TProcedureSetup& s = DescriptiveStatsSetup1001();
  EXPECT_EQ(s.HelpContext, 1001);
  EXPECT_EQ(GetLangText(s.CaptionKey), "Descriptive Statistics");
  EXPECT_EQ(GetLangText(s.TitleKey), "Descriptive Statistics");
  EXPECT_EQ(GetLangText(s.CommentKey), "Produces descriptive statistics for each variable (column).");
  EXPECT_EQ(s.Run, &DoDescriptiveStats_Pre1);
  EXPECT_EQ(DescriptiveStatsSetup1013().Run, &DoDescriptiveStats_Pre2);
}

// AdvOptInteger trims surrounding spaces, and an empty or unset value takes the default, which
// also becomes the text. A fractional number, non-numeric text or a boolean is refused. The text
// keeps the value as it was entered, for example " 15 " untrimmed.
TEST_F(ContextProcedureTest, IntegerOptionsTable) {
  struct Case {
    TVariant Value;
    bool Ok;
    std::int32_t Expected;
    std::string Text;
  };
  const Case cases[] = {
      {std::int32_t{12}, true, 12, "12"}, {12.0, true, 12, "12"},        {std::string(" 15 "), true, 15, " 15 "},
      {std::string(""), true, 10, "10"},  {TVariant{}, true, 10, "10"},  {std::string("1.5"), false, 0, "1.5"},
      {2.5, false, 0, "2.5"},            {std::string("ten"), false, 0, "ten"}, {true, false, 0, "True"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Options.assign(1, TAdvOptValue{});
    Options[0].Value = c.Value;
    std::int32_t v = 0;
    std::string text;
    EXPECT_EQ(AdvOptInteger(Options, 0, 10, v, text), c.Ok);
    // After a refusal only the text is checked, not the output value.
    if (c.Ok) {
      EXPECT_EQ(v, c.Expected);
    }
    EXPECT_EQ(text, c.Text);
  }
  std::int32_t v = 0;
  std::string text;
  Options.clear();
  // An index past the end of the list counts as unset and yields the default.
  EXPECT_TRUE(AdvOptInteger(Options, 4, 7, v, text));  // a missing option takes its default
  EXPECT_EQ(v, 7);
}

// AdvOptReal follows the integer rules: a blank field or an unset value yields the default.
// Infinity is refused whether it arrives as text or as a double, and the double form is described
// with its type in the text.
TEST_F(ContextProcedureTest, RealOptionsTable) {
  struct Case {
    TVariant Value;
    bool Ok;
    double Expected;
    std::string Text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.25, true, 0.25, "0.25"},
      {std::int32_t{3}, true, 3, "3"},
      {std::string(" 1.5 "), true, 1.5, " 1.5 "},
      {std::string(" \t"), true, 2, "2"},  // an empty field keeps the default
      {TVariant{}, true, 2, "2"},
      {std::string("inf"), false, 0, "inf"},
      {inf, false, 0, "inf (a Double)"},
      {std::string("x"), false, 0, "x"},
      {false, false, 0, "False"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Options.assign(1, TAdvOptValue{});
    Options[0].Value = c.Value;
    double v = 0;
    std::string text;
    EXPECT_EQ(AdvOptReal(Options, 0, 2, v, text), c.Ok);
    // The text is only checked when the read succeeds.
    if (c.Ok) {
      EXPECT_EQ(v, c.Expected);
      EXPECT_EQ(text, c.Text);
    }
  }
}

TEST_F(ContextProcedureTest, OutputRoutines) {
  // The sheet is 4 columns wide. Positions passed to the writers are a column, then a row counted
  // from the current offset row.
  buffer_.BeginSheet(4, "$qnt.DS");
  // "$qnt.DS" is a language key, so the cell shows the resolved heading.
  WriteBlockHeader(buffer_, "$qnt.DS", 1);
  WriteBlockHeader(buffer_, "Wide", 6);
  // An empty column writes no cells, which keeps the cell count at six.
  WriteNumberColumn(buffer_, 3, 0, {});
  WriteSheetTitle(buffer_, "Title");
  // The offset row is 2 after the two headers, so column 1, row 1 lands at row 3 and the next
  // value at row 4. Likewise column 2, row 1 below lands at row 3.
  WriteNumberColumn(buffer_, 1, 1, {1.5L, 2.5L});
  WriteKeyCell(buffer_, 2, 1, "DS_MEAN_DEV", fsItalic, 0);
  EXPECT_EQ(buffer_.OffsetRow(), 2);  // two headers advance; the title keeps the row
  struct Cell {
    int Row, Col;
    TCellValue Value;
  };
  const Cell cells[] = {{0, 0, "Descriptive Statistics"}, {1, 0, "Wide"}, {2, 0, "Title"},
                        {3, 1, 1.5},                      {4, 1, 2.5},    {3, 2, "Mean Deviation"}};
  ASSERT_EQ(buffer_.CellCount(), std::size(cells));
  for (const Cell& c : cells) {
    const auto& all = buffer_.Cells();
    auto it = std::find_if(all.begin(), all.end(), [&](const TBufCellRec& r) { return r.Row == c.Row && r.Col == c.Col; });
    ASSERT_NE(it, all.end()) << c.Row << "," << c.Col;
    EXPECT_EQ(it->Value, c.Value);
  }
  auto has = [&](int row, std::uint8_t kind, std::int32_t extra, std::int64_t value) {
    const auto& f = buffer_.Formats();
    return std::any_of(f.begin(), f.end(), [&](const TBufFormatRec& r) {
      return r.Row == row && r.Col == 0 && r.Kind == kind && r.Extra == extra && r.Value == value;
    });
  };
  // A header of width 1 is bold but not merged.
  EXPECT_TRUE(has(0, fkFont, 0, fsBold));
  EXPECT_FALSE(std::any_of(buffer_.Formats().begin(), buffer_.Formats().end(),
                           [](const TBufFormatRec& r) { return r.Row == 0 && r.Kind == fkMerge; }));
  EXPECT_TRUE(has(1, fkMerge, 0, 6));  // merged past the table width
  EXPECT_TRUE(has(1, fkFont, 0, fsBold));
  const std::int64_t thinBlack = PackBorderLine(MakeBorderLine(0, 1));
  EXPECT_TRUE(has(0, fkBorder, 3, thinBlack));  // side 3: bottom
  // The title is merged across the sheet's width of 4, while the "Wide" header was merged to its
  // own width of 6.
  EXPECT_TRUE(has(2, fkMerge, 0, 4));         // the title across the table width
}

// The readers work on any vector of options. Index 3 was never set and index 9 lies past the end,
// so both return their defaults.
TEST(RunOptions, ReadFromTheOptionsOfARunWithoutTheGlobal) {
  // The options of a run context, read without the exchange global: a value, a text, an empty field's default.
  std::vector<TAdvOptValue> options(4);
  options[0].Value = true;
  options[1].Value = std::string(" 12 ");
  options[2].Value = std::string("0.25");
  std::int32_t i = 0;
  double d = 0;
  std::string text;
  EXPECT_TRUE(AdvOptBool(options, 0, false));
  EXPECT_TRUE(AdvOptInteger(options, 1, 3, i, text));
  EXPECT_EQ(i, 12);
  EXPECT_TRUE(AdvOptReal(options, 2, 1, d, text));
  EXPECT_EQ(d, 0.25);
  EXPECT_TRUE(AdvOptReal(options, 3, 1.5, d, text));
  EXPECT_EQ(d, 1.5);
  EXPECT_FALSE(AdvOptBool(options, 9, false));
}

}  // namespace
}  // namespace numbra::test

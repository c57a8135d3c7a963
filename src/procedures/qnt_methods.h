#pragma once
// The procedure holder and what every statistical procedure shares: the holder's single instance and the callback
// binding the run handlers hand to the data-source dialog, the description of a run handler's rows and options,
// the skeleton's messages, the guarded block with its error report and stage flag, the significance level, the
// reading of advanced options, and four small output routines that write through the output buffer.
//
// Every procedure runs in one frame, RunProcedure:
//   1. OutBufIntf->IsAccepted(), else return (nothing read, written or flushed);
//   2. Read: its rows (a refused list read: CancelRun), the series names (label when labels are read and not
//      empty, else "Var%d"), the sizes (ShowDataReadError) and the options (ShowParamError); false ends the run;
//   3. its guarded steps, named "qnt::DoX()": BeginSheet, computation, report; an error inside is logged and shown
//      in the "ERROR_INFO" box and goes no further;
//   4. Flush(1.1) of a sheet begun and not yet flushed, so the report built before an error is still written;
//      then the messages a step left for after the report (ShowAfterReport).
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frame/globals.h"
#include "frame/lifetime.h"  // OutBufIntf and SampSizeOut, assigned by start-up
#include "frame/out_buf_sheet.h"
#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "numeric/sdata.h"

namespace numbra::platform {
class Component;
}

namespace numbra {

class TNBEvents;

// The procedures are member functions of this holder; it has no data. A procedure takes Sender and ignores it.
class TQNTMethods {
 public:
  // Descriptive statistics (descriptive_stats.cpp).
  void DoDescriptiveStats_Pre1(platform::Component* Sender = nullptr);  // 1001: one or more columns
  void DoDescriptiveStats_Pre2(platform::Component* Sender = nullptr);  // 1013: one column split by groups
  // Writes one statistics block per series (and a histogram on request); empties Series when done.
  void DoDescriptiveStats(ArrayOfSData& Series);
  // A histogram of the series with an optional normal curve, placed at Place (relative to the current row).
  // True when a chart was added.
  bool WriteDSHistogram(SData Series, bool Overlay, TBufRect Place, std::int32_t Intervals);

  // Sample sizes (sample_sizes.cpp).
  void DoPASS_PrevSurvey(platform::Component* Sender = nullptr);      // 7001
  void DoPASS_BinomCI(platform::Component* Sender = nullptr);         // 7002
  void DoPASS_ObserveN(platform::Component* Sender = nullptr);        // 7003
  void DoPASS_SSControlStudy(platform::Component* Sender = nullptr);  // 7004
  // Nonparametric tests. Ranking and rank tests of one and two samples (rank_tests.cpp).
  void DoNPSRankRerc(platform::Component* Sender = nullptr);   // 4011: rank and percentile
  void DoNPSRankCorr(platform::Component* Sender = nullptr);   // 4005: rank correlations
  void DoMannWhit(platform::Component* Sender = nullptr);      // 4006: two independent samples
  void DoNPSWilc_Sign(platform::Component* Sender = nullptr);  // 4008: two related samples
  // Tests of means and variances (means_tests.cpp).
  // 1002: one row per series against its hypothesized mean; empties Series when done.
  void DoTTestSingle(ArrayOfSData& Series, const a1d& HypMeans);
  // 1003: samples with their statistics computed (of equal counts for the paired test); AlphaPercent is the
  // significance level in percent; TestType 0 equal variances, 1 unequal variances, 2 paired.
  void DoCompareMeans(SData Sample1, SData Sample2, Extended HypDiff, Extended AlphaPercent, std::uint8_t TestType);
  void DoBSTFTest(platform::Component* Sender = nullptr);  // 1004: F-test for two variances
  void DoZTest1(platform::Component* Sender = nullptr);    // 1011: one-sample z-test
  void DoZTest2(platform::Component* Sender = nullptr);    // 1012: two-sample z-test
  // Analysis of variance (anova_one_way.cpp, anova_factorial.cpp; repeated measures: anova_repeated.h).
  void DoANOVAOneWay(platform::Component* Sender = nullptr);              // 2001
  void DoANOVAOneWayFullGr_Pre1(platform::Component* Sender = nullptr);   // 2002: one group per column
  void DoANOVAOneWayFullGr_Pre2(platform::Component* Sender = nullptr);   // 2003: response and factor columns
  // The full one-way analysis of Data[0] (response) grouped by the rounded Data[1], run in the procedure frame
  // (acceptance, guarded stages, flush); GroupNames empty or one name per group in code order.
  void DoANOVAOneWayFullGr(const a2d& Data, const a1s& Names, a1s GroupNames);
  void DoANOVATwoWay(platform::Component* Sender = nullptr);    // 2004
  void DoANOVAThreeWay(platform::Component* Sender = nullptr);  // 2005
  // Survival and dose-response: probit analysis (probit.cpp) and Cox regression (cox_regression.cpp; the
  // interrupted series analysis: interrupted_series.h).
  void DoProbitAnalysis(platform::Component* Sender = nullptr);             // 6001
  void DoSurvCoxRegression(platform::Component* Sender = nullptr);          // 3008
  // Correlation, covariance and normality tests (correlation.cpp).
  void DoBSTCorrelation(platform::Component* Sender = nullptr);      // 1005: Pearson matrix with tests
  void DoBSTFechner(platform::Component* Sender = nullptr);          // 1006: sign agreement
  void DoBSTCovariance(platform::Component* Sender = nullptr);       // 1007: covariance matrix, divisor n
  void DoNormalityTests_Pre(platform::Component* Sender = nullptr);  // 1008: reads the columns
  // Writes the normality tests of each series; empties Series when done.
  void DoNormalityTests(ArrayOfSData& Series);

  // Regression (regression_linear.cpp, regression_weighted.cpp, regression_stepwise.cpp,
  // regression_logistic.cpp, regression_subsets.cpp).
  void DoRegLin(platform::Component* Sender = nullptr);            // 3001
  void DoRegPol(platform::Component* Sender = nullptr);            // 3002
  void DoRegStepwiseFwd(platform::Component* Sender = nullptr);    // 3003
  void DoRegStepwiseBck(platform::Component* Sender = nullptr);    // 3004
  void DoRegBinLog(platform::Component* Sender = nullptr);         // 3005
  void DoRegBestSubset(platform::Component* Sender = nullptr);     // 3006
  void DoRegSimult(platform::Component* Sender = nullptr);         // 3007
  void DoRegWLS(platform::Component* Sender = nullptr);            // 3009
  // Time series, control charts, box plot and data management (autocorrelation.cpp, series_transforms.cpp,
  // control_charts.cpp, data_management.cpp; the box plot: box_plot.h).
  void DoACF(platform::Component* Sender = nullptr);                     // 5001
  void DoMovingAverage(platform::Component* Sender = nullptr);           // 5002
  void DP_RemoveMean(platform::Component* Sender = nullptr);             // 5004
  void DP_Differences(platform::Component* Sender = nullptr);            // 5005
  void DP_ExpSmooth(platform::Component* Sender = nullptr);              // 5006
  void DoTNB_FFT(platform::Component* Sender = nullptr);                 // 5007
  void DoTNB_FFT_Inv(platform::Component* Sender = nullptr);             // 5008
  void DoCCXbar(platform::Component* Sender = nullptr);                  // 10101
  void DoCCRChart(platform::Component* Sender = nullptr);                // 10102
  void DoCCSChart(platform::Component* Sender = nullptr);                // 10103
  void DoCCCUSUMChart(platform::Component* Sender = nullptr);            // 10104
  void DoCCPChart(platform::Component* Sender = nullptr);                // 10105
  void DoCCCChart(platform::Component* Sender = nullptr);                // 10106
  void DoCCUChart(platform::Component* Sender = nullptr);                // 10107
  void DoDataStackCols(platform::Component* Sender = nullptr);           // 20001
  void DoDataUnstackCol(platform::Component* Sender = nullptr);          // 20002
  void DoDataStandardize(platform::Component* Sender = nullptr);         // 20003
  void DoDataSamplingRandom(platform::Component* Sender = nullptr);      // 20101
  void DoDataSamplingPeriodic(platform::Component* Sender = nullptr);    // 20102
  void DoDataSamplingCondtional(platform::Component* Sender = nullptr);  // 20103
};

// The single holder instance, the object half of every procedure callback.
extern TQNTMethods QNTMethods;

using TQNTProcedure = void (TQNTMethods::*)(platform::Component* Sender);

// The procedure bound to QNTMethods, as the data-source dialog runs it when it closes. An error that leaves the
// procedure (one raised outside its guarded block, or by its final flush) stops at the binding: it is logged with
// Where and shown in the "ERROR_INFO" box (RunProcedureCallback), so it never reaches the dialog or C code.
std::function<void()> QNTCallback(TQNTProcedure Procedure, std::string Where = "TfrmSelectSource.FormClose");

// A reader of the selection bridge (TNBEvents::ReadOneSampleTTest, ...) as the dialog's callback, for
// procedures that collect their rows themselves; guarded as QNTCallback is.
using TNBReader = void (TNBEvents::*)(platform::Component* Sender);
std::function<void()> ReaderCallback(TNBReader Reader, std::string Where = "TfrmSelectSource.FormClose");

// A procedure of a run context as the dialog's callback: it asks the buffer's acceptance (a cancelled dialog ends
// the run there), takes the context from the dialog (RunContextFromDialog) and runs the procedure on it; guarded as
// QNTCallback is.
std::function<void()> ContextCallback(TContextProcedure Procedure, std::string Where = "TfrmSelectSource.FormClose");

// --- run handler content ----------------------------------------------------------------------------------

// One input row of a procedure's data-source dialog: its kind flags (sk* of frame/globals.h) and catalogue keys.
struct TInputRowSetup {
  std::uint32_t Kind = 0;
  std::string CaptionKey = {};
  std::string DescriptionKey = {};  // empty: no description
  std::string CaptionSuffix = {};  // appended to the caption text (" #1" of the factor rows)
  // A fixed text before the caption ("A "), and the numbers the caption and description patterns are formatted
  // with (none: the catalogue text as it stands).
  std::string CaptionPrefix = {};
  std::vector<std::int32_t> CaptionArgs = {};
  std::vector<std::int32_t> DescriptionArgs = {};
  // The row's Reference before the dialog shows: the text a row with skInitReference or skKeepChoices starts
  // with, a default number such as "50" or "0.95" (its "." shown as the locale's decimal separator).
  std::string InitialReference = {};
};

// One advanced option: caption key and default value; a pick list has Kind 1, Value the catalogue key of its
// lines and ItemIndex the preselected line.
struct TOptionSetup {
  std::string CaptionKey = {};
  TVariant Value;
  std::uint8_t Kind = 0;
  TVariant ItemIndex;
};

// Everything a run handler sets before it shows the data-source dialog.
struct TProcedureSetup {
  std::int32_t Number = 0;
  std::string CaptionKey;   // window caption
  std::string TitleKey;     // ReportTitle (empty for none)
  std::string CommentKey;   // DialogComment
  std::int32_t HelpContext = 0;  // 0 hides the Help button
  std::vector<TInputRowSetup> Rows;
  std::vector<TOptionSetup> Options;
  TQNTProcedure Procedure = nullptr;
  // A dialog callback of its own (a reader that collects the rows itself: ReaderCallback) in place of Procedure
  // bound to QNTMethods.
  std::function<void()> Callback = {};
  // The procedure as a function of its run context (ContextCallback), in place of Procedure.
  TContextProcedure Run = nullptr;
};

// Fills SelSources with fresh rows (Kind, Caption and Description from the catalogue, escapes applied; nothing of
// an earlier run is kept) and, when the procedure has options, AdvOptValues (SetAdvOptCount, then per option its
// caption text, default value, kind and preselected line). Returns True when it filled the options (the value of
// KeepAdvOptions).
bool ApplyProcedureSetup(const TProcedureSetup& Setup);
// The advanced options as Setup's run handler leaves them (captions and pick lists from the catalogue, values at
// their defaults): what a run context holds when the user changed none.
std::vector<TAdvOptValue> SetupOptions(const TProcedureSetup& Setup);

// --- skeleton messages and the guarded block --------------------------------------------------------------

// The information box "qnt.data.read_err" (too few values or series).
void ShowDataReadError();
// The error box "qnt.param_err" with the catalogue text of the option's caption key and the value as text.
void ShowParamError(const std::string& CaptionKey, const std::string& ValueText);
// LogError of the output buffer with Where and E, then the "ERROR_INFO" box with E's message (empty without E).
void ReportProcedureError(const std::string& Where, const std::exception* E);
// The same with the log of a given buffer (none: no log).
void ReportProcedureError(IOutBufSheet* Log, const std::string& Where, const std::exception* E);

// The flag of a procedure that works in stages: set when a stage begins, cleared where it ends normally. A stage
// that returns with the flag still set is reported like an error without a message.
class TStageFlag {
 public:
  void Begin() { set_ = true; }
  void End() { set_ = false; }
  bool IsSet() const { return set_; }

 private:
  bool set_ = false;
};

enum class TGuardResult { Completed, Failed, StageLeftSet };

// The guarded block of a procedure. Body runs in a floating-fault scope whose faults are checked at its end. An
// error that carries a message (std::exception) is reported with ReportProcedureError(Where, E); anything else
// passes on. RunGuardedStage also reports a stage flag left set, as Where + "a" when Where ends with a stage
// suffix ("...()::1" gives "...()::1a"), else as Where + "::1a".
TGuardResult RunGuarded(const std::string& Where, const std::function<void()>& Body);
TGuardResult RunGuardedStage(const std::string& Where, const std::function<void(TStageFlag& Stage)>& Body);
// RunGuardedStage with its errors logged to Log (a run context's sink).
TGuardResult RunGuardedStageLogged(IOutBufSheet* Log, const std::string& Where,
                                   const std::function<void(TStageFlag& Stage)>& Body);

// One guarded step of a procedure run: Where names it in the log and the error box ("qnt::DoX()", a stage
// "qnt::DoX()::1"); a body that works in stages takes the stage flag.
struct TGuardedStep {
  TGuardedStep(std::string Where, std::function<void()> Body);
  TGuardedStep(std::string Where, std::function<void(TStageFlag& Stage)> Body);
  std::string Where;
  std::function<void(TStageFlag& Stage)> Body;
};

// Reads and checks a procedure's inputs; false ends the run (its message shown, or the run cancelled).
using TReadStep = std::function<bool()>;

// The frame of every procedure (see the head of this file): acceptance, Read (none: nothing to read), the steps
// in turn, each guarded, the first that does not complete ending them, then the flush of a pending sheet. Out is
// the buffer the procedure writes: OutBufIntf, or SampSizeOut for the sample sizes.
void RunProcedure(const TReadStep& Read, const std::vector<TGuardedStep>& Steps);
void RunProcedure(IOutBufSheet& Out, const TReadStep& Read, const std::vector<TGuardedStep>& Steps);
// The same frame for a procedure of a run context: acceptance was asked where the context was taken, and the
// report and the error log go to the context's sink.
void RunProcedure(const TRunContext& Context, const TReadStep& Read, const std::vector<TGuardedStep>& Steps);

// What belongs after the report: a message (a step that ends early with a note in the report and a box saying
// why), or the progress reaching 100. Inside RunProcedure it is done once the pending sheet has been flushed;
// outside, at once.
void ShowAfterReport(std::function<void()> Show);

// For the caller that runs a procedure callback (the dialog's close handling): runs it and reports whatever
// leaves it with ReportProcedureError(Where, ...), so nothing escapes into C code. False when something escaped.
bool RunProcedureCallback(const std::function<void()>& Callback, const std::string& Where);

// The significance level of the run, read at the moment of use: ReliabilityLevels[ReliabilityLevel] / 100.
double ProcedureAlpha();

// A level in percent as a label shows it, with the decimals it needs and no more: "95", "97.5", "99.9" (twelve
// significant digits at most, so a level below 100 never reads "100"). The caller adds the "%" sign.
std::string LevelPercentText(Extended Percent);

// --- advanced options -------------------------------------------------------------------------------------

// Option Index of AdvOptValues as a Boolean: a Boolean as it is, a number non-zero, a text "True"/"1" (any case);
// Default when the option is missing or empty.
bool AdvOptBool(std::size_t Index, bool Default);
// Option Index as a 32-bit integer: an integer as it is, a whole Double, a text with a strict decimal integer.
// False (Text := the value as text, for the "qnt.param_err" box) when it is none of these; a missing or empty
// option gives Default.
bool AdvOptInteger(std::size_t Index, std::int32_t Default, std::int32_t& Value, std::string& Text);
// Option Index as a finite real: a finite Double or an integer as it is, a text through the strict locale parser.
// False (Text := the value as text, for the "qnt.param_err" box) when it is none of these; a missing or empty
// option gives Default.
bool AdvOptReal(std::size_t Index, double Default, double& Value, std::string& Text);
// The same over the options of a run (a run context's Options).
bool AdvOptBool(const std::vector<TAdvOptValue>& Options, std::size_t Index, bool Default);
bool AdvOptInteger(const std::vector<TAdvOptValue>& Options, std::size_t Index, std::int32_t Default,
                   std::int32_t& Value, std::string& Text);
bool AdvOptReal(const std::vector<TAdvOptValue>& Options, std::size_t Index, double Default, double& Value,
                std::string& Text);

// --- output routines --------------------------------------------------------------------------------------

// A bold heading at row 0 merged across Span columns, with a thin black bottom border across the table width; the
// current row moves down by one. A Text beginning with "$" is a catalogue key.
void WriteBlockHeader(const std::string& Text, std::int32_t Span);
void WriteBlockHeader(IOutBufSheet& Out, const std::string& Text, std::int32_t Span);
// The buffer's block title across the table width; the current row stays on the title row, so the caller
// addresses the rows under it from row 1.
void WriteSheetTitle(const std::string& Title);
void WriteSheetTitle(IOutBufSheet& Out, const std::string& Title);
// Values[i] as a number at (Col, Row + i); nothing for an empty array.
void WriteNumberColumn(std::int32_t Col, std::int32_t Row, const std::vector<Extended>& Values);
// One text cell at (Col, Row) holding the catalogue text of Key; FontColor 0 keeps the default colour.
void WriteKeyCell(std::int32_t Col, std::int32_t Row, const std::string& Key, TFontStyles FontStyle,
                  std::int32_t FontColor);
void WriteKeyCell(IOutBufSheet& Out, std::int32_t Col, std::int32_t Row, const std::string& Key,
                  TFontStyles FontStyle, std::int32_t FontColor);
// A name from the user's data (a label, a group) at (Col, Row): written as it stands, bold and centred.
void WriteNameCell(std::int32_t Col, std::int32_t Row, const std::string& Name);
void WriteNameCell(IOutBufSheet& Out, std::int32_t Col, std::int32_t Row, const std::string& Name);

}  // namespace numbra

// The data-source dialog and its Advanced Options window as scripted runs: what the procedure received (whether it
// was accepted, the rows' references and data, the options, the labels and missing-value switches) and what was
// written to the registry, for each way of filling and closing the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_environment.h"
#include "dialogs/adv_options.h"
#include "dialogs/select_source.h"
#include "frame/catalogue.h"
#include "frame/excel_app.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/nb_events.h"
#include "frame/out_buf_sheet.h"
#include "frame/utils.h"
#include "numeric/reliability.h"
#include "platform/forms.h"
#include "platform/param_label_name.h"
#include "platform/recording_message_boxes.h"
#include "platform/registry.h"
#include "platform/spreadsheet.h"
#include "platform/user_script.h"

namespace numbra {
namespace {

using namespace numbra::platform;

// Puts sep between the parts and nowhere else; an empty vector gives "". For example {"a","b"}
// with "," gives "a,b".
std::string Join(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? sep : "") + parts[i];
  return out;
}

// NaN is written as "nan" so that missing cells stay visible. Any other value goes through the
// stream's default format of six significant digits, so 2.5 gives "2.5" and 1234567 gives
// "1.23457e+06".
std::string Number(double v) {
  if (std::isnan(v)) return "nan";
  std::ostringstream s;
  s << v;
  return s.str();
}

// A Kind 1 option is a pick list, and its chosen index is shown as "#n", so the Method option with
// index 2 gives "#2". Any other option is shown by its variant type: booleans as true or false,
// integers and doubles as numbers, strings in single quotes, and anything else as "empty".
std::string OptionText(const TAdvOptValue& o) {
  if (o.Kind == 1) return "#" + std::to_string(std::get<std::int32_t>(o.ItemIndex));
  switch (VarType(o.Value)) {
    case varBoolean: return std::get<bool>(o.Value) ? "true" : "false";
    case varInteger: return std::to_string(std::get<std::int32_t>(o.Value));
    case varDouble: return Number(std::get<double>(o.Value));
    case varString: return "'" + std::get<std::string>(o.Value) + "'";
    default: return "empty";
  }
}

// What one call of the procedure saw, written out compactly.
std::string Received(bool accepted) {
  // Each row adds "[Reference]" to refs and "[names:columns]" to data, with columns split by "|"
  // and values by spaces. For example, A1:B4 read with labels gives [x,y:1 2 3|4 5 6].
  std::vector<std::string> refs, data;
  for (const recSelSource& r : SelSources) {
    refs.push_back("[" + r.Reference + "]");
    std::vector<std::string> cols;
    for (const a1d& col : r.Numbers) {
      std::vector<std::string> v;
      for (double x : col) v.push_back(Number(x));
      cols.push_back(Join(v, " "));
    }
    data.push_back("[" + Join(r.Names, ",") + ":" + Join(cols, "|") + "]");
  }
  std::vector<std::string> options;
  for (const TAdvOptValue& o : AdvOptValues) options.push_back(OptionText(o));
  std::ostringstream s;
  // The bools print as 1 and 0. The whole line is compared against the strings in kRuns, so the
  // order of the fields here must match them.
  s << "accepted=" << accepted << " result=" << SelSourceResult << " refs=" << Join(refs, "")
    << " data=" << Join(data, "") << " labels=" << LabelsInFirstRow << " ignore=" << IgnoreNonNumeric
    << " options=[" << Join(options, ",") << "]";
  return s.str();
}

// Lists every value under the open settings key. DWORDs are read back as decimal text and other
// values as their raw data, so two snapshots compare as plain strings.
std::map<std::string, std::string> RegistrySnapshot() {
  std::map<std::string, std::string> values;
  for (const std::string& name : SettingsRegistry->GetValueNames()) {
    auto v = SettingsRegistry->ReadValue(name);
    values[name] = v->type == REG_DWORD ? std::to_string(SettingsRegistry->ReadInteger(name)) : v->data;
  }
  return values;
}

// Gives the values that are new or changed since before, as "name=value" in the map's sorted name
// order, joined by spaces. A deleted value does not show, and "" means nothing was written or
// changed.
std::string RegistryWrites(const std::map<std::string, std::string>& before) {
  std::vector<std::string> out;
  for (const auto& [name, value] : RegistrySnapshot()) {
    auto it = before.find(name);
    if (it == before.end() || it->second != value) out.push_back(name + "=" + value);
  }
  return Join(out, " ");
}

// Focuses row 1's edit, presses Ctrl+Enter and selects A1:B4 (the labels plus three rows), then
// types 2.5 into row 2's edit. The optional third row is left untouched. "#n" is the edit's Tag
// plus one.
constexpr const char* kFillRows =
    "focus seValues#1\nkey Ctrl+Enter\nselect A1:B4\nfocus seValues#2\ntype 2.5\n";

class SelectSourceTest : public test::DialogEnvironment {
 protected:
  // The environment has already written LabelsInFirstRow as true. IgnoreNonNumeric is written as
  // false here, so both switches the dialog reads exist.
  void SetUp() override {
    SetUpDialogEnvironment("numbra-dialogs");
    SettingsRegistry->WriteBool("SelectSource.IgnoreNonNumeric", false);
    // Each test starts from the default output options: a test that sets them through the window leaves them set.
    Precision = 4;
    HideTrailingZeros = OutputOpts_ScientificNotation = false;
    IgnoreNonNumeric = IgnoreNonNumericOpt = LabelsInFirstRow = ReadLabels = false;
    // The selection event's hook, which start-up also binds to the events object.
    SelectionNotifyHook = [](Component* s, const std::string& code) { NBEvents->OnSelectionNotify(s, code); };
    // A1 and B1 hold "x" and "y". Rows 2 to 4 hold (c-1)*3 + r-1, so column A holds 1, 2, 3 and
    // column B holds 4, 5, 6; for example c=2, r=4 gives 6.
    Worksheet& ws = *sheet_;
    const char* labels[] = {"x", "y"};
    for (int c = 1; c <= 2; ++c) {
      ws.CellAt(1, c).value = Variant(std::string(labels[c - 1]));
      for (int r = 2; r <= 4; ++r) ws.CellAt(r, c).value = Variant(static_cast<double>((c - 1) * 3 + r - 1));
    }
    // Emptied so that tests reading the log's last or only entry see just this run's lines.
    RunLog().clear();

    // A procedure of three rows: several required columns, a required number, an optional range that an
    // earlier run left filled.
    SelSources.assign(3, recSelSource{});
    SelSources[0].Kind = 0x17;
    SelSources[0].Caption = "Variables";
    SelSources[0].Description = "Variables for the analysis.";
    SelSources[1].Kind = 0x1;
    SelSources[1].Caption = "Hypothesized mean";
    SelSources[2].Kind = 0x12;
    SelSources[2].Caption = "Weights";
    // These stale values must not reach the procedure. kFresh expects the third row's reference
    // and data to be empty after every run.
    SelSources[2].Reference = "@2";
    SelSources[2].Numbers = {{9, 9}};
    SelSources[2].Names = {"old"};
    AdvOptValues.clear();
    KeepAdvOptions = OpenAdvOptionsAtStart = false;
    DialogComment = "Produces descriptive statistics for each variable (column).";
    ReportTitle = "Descriptive Statistics";
  }

  void TearDown() override {
    TearDownDialogEnvironment();
  }

  // Queues the script; a line "@focus" records which row's edit has the focus at that point, "@quiet REF" selects
  // REF without the spreadsheet's selection event (so only the dialog's timer can see it).
  void Queue(std::string script) {
    // Each "@fill" line becomes kFillRows. The search restarts from the beginning each time, which
    // ends because the replacement contains no "@fill".
    for (auto pos = script.find("@fill\n"); pos != std::string::npos; pos = script.find("@fill\n"))
      script.replace(pos, 6, kFillRows);
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
      // Records "name#(Tag+1)" of the focused control, or "none" when nothing has the focus; row
      // 2's edit gives "seValues#2".
      if (line == "@focus") {
        UserScript::Global().Call([this] {
          Control* c = FormsApplication::Current().FocusedControl();
          focus_.push_back(c ? c->Name + "#" + std::to_string(c->Tag + 1) : "none");
        });
      } else if (line.rfind("@quiet ", 0) == 0) {
        std::string ref = line.substr(7);
        UserScript::Global().Call([this, ref] {
          Application& a = SpreadsheetApplication();
          a.ClearSheetSelectionChange();
          a.Select(sheet_->GetRange(ref));
          a.SetSheetSelectionChange(NBSelectionChangeHandler());
        });
      } else {
        // Every other line is loaded as a script of its own, in queue order with the "@" entries.
        UserScript::Global().Load(line, "run");
      }
    }
  }

  // Runs the dialog with a procedure that records what it receives; throw_first makes its first call fail after
  // it has asked IsAccepted.
  void Run(const std::string& script, bool throw_first = false) {
    // Queued first: ShowSelectSource carries out the queued actions while it runs, so a script
    // queued after the call would drive nothing.
    Queue(script);
    TOutBufSheet buffer;
    // Called once for each closing of the dialog. It asks the buffer whether the run was accepted
    // before recording, so that throw_first fails only after IsAccepted has been read.
    ShowSelectSource("Descriptive Statistics", 1001, [&, throw_first] {
      const bool accepted = buffer.IsAccepted();
      calls_.push_back(Received(accepted));
      if (throw_first && calls_.size() == 1) throw std::runtime_error("procedure failed");
    }, false);
  }

  std::vector<std::string> calls_;
  std::vector<std::string> focus_;
};

// One parameterised run of the dialog with everything the test compares after it.
struct DialogRun {
  const char* label;
  const char* script;
  std::vector<std::string> calls;  // what each call of the procedure received, in order
  const char* focus;               // rows focused at the "@focus" lines
  const char* registry;            // values written to the registry
  std::size_t boxes;               // message boxes shown
};

// When a run fails, gtest prints its label instead of the struct's raw bytes.
void PrintTo(const DialogRun& run, std::ostream* os) { *os << run.label; }

// The data read from A1:B4 with labels: names x and y with columns 1 2 3 and 4 5 6. Row 2 is a
// number and row 3 is empty, so both carry no data.
const std::string kFresh = "data=[x,y:1 2 3|4 5 6][:][:]";

// In every run that is not accepted, the references are empty and labels is 0, while the data
// keeps whatever had been read. "@focus" entries show where the focus went after a refused OK.
const DialogRun kRuns[] = {
    {"ok with every row filled", "@fill\nclick frameBottom.btnOk",
     {"accepted=1 result=1 refs=[@0][2.5][] " + kFresh + " labels=1 ignore=0 options=[]"}, "", "", 0},
    {"ok with an empty required row: focus moves, nothing runs",
     "focus seValues#1\nkey Ctrl+Enter\nselect A1:B4\nclick frameBottom.btnOk\n@focus",
     {"accepted=0 result=0 refs=[][][] " + kFresh + " labels=0 ignore=0 options=[]"}, "seValues#2", "", 0},
    {"cancel", "@fill\nclick frameBottom.btnCancel",
     {"accepted=0 result=2 refs=[][][] " + kFresh + " labels=0 ignore=0 options=[]"}, "", "", 0},
    {"close box", "@fill\nclose",
     {"accepted=0 result=0 refs=[][][] " + kFresh + " labels=0 ignore=0 options=[]"}, "", "", 0},
    {"labels unticked before the range is picked",
     "check cbLabelsInFirstRow off\nfocus seValues#1\nkey Ctrl+Enter\nselect A2:B4\nfocus seValues#2\ntype 2.5\n"
     "click frameBottom.btnOk",
     {"accepted=1 result=1 refs=[@0][2.5][] data=[:1 2 3|4 5 6][:][:] labels=0 ignore=0 options=[]"}, "", "", 0},
    {"range picked by the selection timer",
     "focus seValues#1\nkey Ctrl+Enter\n@quiet A1:A4\nwait 100\nclose RangeForm\nfocus seValues#2\ntype -1.5e2\n"
     "click frameBottom.btnOk",
     {"accepted=1 result=1 refs=[@0][-1.5e2][] data=[x:1 2 3][:][:] labels=1 ignore=0 options=[]"}, "", "", 0},
    {"a typed text that is no number stands for the row's data",
     "@fill\nfocus seValues#2\ntype inf\nclick frameBottom.btnOk",
     {"accepted=1 result=1 refs=[@0][@1][] " + kFresh + " labels=1 ignore=0 options=[]"}, "", "", 0},
    {"clear button empties a picked row", "@fill\nclick btnClear#1\nclick frameBottom.btnOk\n@focus\nclose",
     {"accepted=0 result=0 refs=[][][] data=[:][:][:] labels=0 ignore=0 options=[]"}, "seValues#1", "", 0},
};

class DialogRunTest : public SelectSourceTest, public ::testing::WithParamInterface<DialogRun> {};

// Each run is checked on five things: the calls, the focus record, the registry writes, the
// message box count (with the last box's text when it fails) and an empty script queue. The lines
// after these check that everything the dialog bound has been unbound.
TEST_P(DialogRunTest, ProcedureReceives) {
  const DialogRun& run = GetParam();
  const std::string script = run.script;
  RecordingMessageBoxes boxes;
  // Taken before the run, so only the run's own writes are compared; "" in kRuns means nothing was
  // written or changed.
  const auto before = RegistrySnapshot();
  Run(script);
  EXPECT_EQ(calls_, run.calls);
  EXPECT_EQ(Join(focus_, " "), run.focus);
  EXPECT_EQ(RegistryWrites(before), run.registry);
  EXPECT_EQ(boxes.count(), run.boxes) << (boxes.count() ? boxes.last().text : "");
  EXPECT_TRUE(UserScript::Global().Empty());
  // Nothing of the dialog is left bound once it has gone.
  EXPECT_FALSE(SpreadsheetApplication().HasSheetSelectionChange());
  EXPECT_FALSE(ReadSelectionHook);
  EXPECT_FALSE(ItemDescriptionHook);
  EXPECT_FALSE(RangeModeNotify);
  EXPECT_EQ(frmSelectSource, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Dialog, DialogRunTest, ::testing::ValuesIn(kRuns), numbra::ParamLabelName{});

// With the switch's value deleted, the dialog cannot read it. It shows an error box naming the
// value and logs under ShowSelectSource. The procedure is never called, and the selection handler
// is unbound again.
TEST_F(SelectSourceTest, MissingRegistryValueShowsAnErrorAndRunsNothing) {
  SettingsRegistry->DeleteValue("SelectSource.IgnoreNonNumeric");
  RecordingMessageBoxes boxes;
  Run("@fill\nclick frameBottom.btnOk");
  EXPECT_TRUE(calls_.empty());
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
  EXPECT_NE(boxes.last().text.find("SelectSource.IgnoreNonNumeric"), std::string::npos) << boxes.last().text;
  ASSERT_FALSE(RunLog().empty());
  EXPECT_NE(RunLog().back().find("ShowSelectSource"), std::string::npos) << RunLog().back();
  EXPECT_FALSE(SpreadsheetApplication().HasSheetSelectionChange());
}

// The procedure throws on its first, accepted call. The close box queued after it must then
// produce a call with accepted=0 result=0, so the failure leaves no accepted state behind. Its
// message is shown once in a box and logged.
TEST_F(SelectSourceTest, ErrorInsideTheCloseHandlingNeverLeavesALaterCloseAccepted) {
  RecordingMessageBoxes boxes;
  Queue(std::string(kFillRows) + "click frameBottom.btnOk\nclose");
  TOutBufSheet buffer;
  ShowSelectSource("Descriptive Statistics", 1001, [&] {
    calls_.push_back(Received(buffer.IsAccepted()));
    if (calls_.size() == 1) throw std::runtime_error("procedure failed");
  }, false);
  ASSERT_EQ(calls_.size(), 2u);
  // The first 19 characters are exactly the accepted and result fields.
  EXPECT_EQ(calls_[0].substr(0, 19), "accepted=1 result=1");
  EXPECT_EQ(calls_[1].substr(0, 19), "accepted=0 result=0");  // the close box after the error
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "procedure failed");
  ASSERT_FALSE(RunLog().empty());
  EXPECT_NE(RunLog().back().find("procedure failed"), std::string::npos);
}

// With no rows, nothing is shown: there is one log line naming the caption, no box and no call.
// The queued click is never taken, so the queue is emptied here.
TEST_F(SelectSourceTest, EmptyInputListLogsAndShowsNothing) {
  SelSources.clear();
  RecordingMessageBoxes boxes;
  Run("click frameBottom.btnOk");
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(boxes.count(), 0u);
  ASSERT_EQ(RunLog().size(), 1u);
  EXPECT_NE(RunLog()[0].find("ShowSelectSource error.\\tCaption = Descriptive Statistics"), std::string::npos)
      << RunLog()[0];
  UserScript::Global().Clear();
}

// The call is queued first, so it runs as soon as the form is built and records its layout before
// the queued close ends the dialog. The four added rows cover a text row, a factor row, a
// several-column row that is not a range row, and a required number with a default.
TEST_F(SelectSourceTest, RowsPromptsButtonsAndSwitchesAsBuilt) {
  SelSources.push_back({});
  SelSources.back().Kind = 0x33;  // a text row
  SelSources.push_back({});
  SelSources.back().Kind = 0x10003;  // a factor row
  SelSources.push_back({});
  SelSources.back().Kind = 0x4;  // several columns, not a range row
  SelSources.push_back({});
  SelSources.back().Kind = 0x100001;  // a required number with a default
  SelSources.back().Reference = "0.5";
  std::vector<std::string> seen;
  UserScript::Global().Call([&] {
    // frmSelectSource points at the dialog only while it is up; once the dialog has gone it is
    // nullptr.
    auto* form = frmSelectSource;
    seen.push_back(form->Caption());
    seen.push_back(form->lblComment->Caption());
    seen.push_back(std::to_string(form->frameBottom->btnHelp->Visible()) + " " +
                   std::to_string(form->frameBottom->lblAdvOptions->Left));
    seen.push_back(std::to_string(form->cbLabelsInFirstRow->Checked()) + " " + std::to_string(ReadLabels));
    for (const recSelSource& r : SelSources) {
      // Each row's Control is the frame built for it. The factor row gets TframeValuesSourceANOVA,
      // and the other rows get TframeValuesSourceEx.
      auto* frame = dynamic_cast<TframeValuesSourceEx*>(r.Control);
      TGSEdit& e = *frame->seValues;
      seen.push_back(frame->ClassName() + " " + frame->lblValues->Caption() + " | " + e.Prompt() + " | ro=" +
                     std::to_string(e.ReadOnly) + " button=" + std::to_string(e.EditButton()) + " text=" + e.Text());
    }
  });
  Queue("close");
  TOutBufSheet buffer;
  // Help context 0 is what hides the Help button and puts Advanced Options at 3 in the expected
  // list.
  ShowSelectSource("My caption", 0, [&] { buffer.IsAccepted(); }, false);
  const std::vector<std::string> expected = {
      "My caption",
      "Produces descriptive statistics for each variable (column).",
      "0 3",  // no help context: no Help button, Advanced Options at 3
      "1 1",  // the registry's labels switch, and the live state with it
      "TframeValuesSourceEx Variables | Select numeric variables. [Required] | ro=1 button=3 text=",
      "TframeValuesSourceEx Hypothesized mean | Enter a number/select a cell. [Required] | ro=0 button=0 text=",
      "TframeValuesSourceEx Weights | Select numeric variable. [Optional] | ro=1 button=3 text=",
      "TframeValuesSourceEx  | Select text or numeric variable.  [Required] | ro=1 button=3 text=",
      "TframeValuesSourceANOVA  | Select numeric variable. [Required] | ro=1 button=3 text=",
      "TframeValuesSourceEx  | Enter a number/select a cell. [Optional] | ro=0 button=3 text=",
      "TframeValuesSourceEx  | Enter a number/select a cell. [Required] | ro=0 button=0 text=0.5",
  };
  EXPECT_EQ(seen, expected);
}

// A single factor row is picked as A1:A4, and item 1 of cbFactorType is chosen. That choice leaves
// FixedFactor false, and the row's reference becomes "@0".
TEST_F(SelectSourceTest, FactorRowStoresTheFactorType) {
  SelSources.assign(1, recSelSource{});
  SelSources[0].Kind = 0x10003;
  Run("focus seValues#1\nkey Ctrl+Enter\nselect A1:A4\nchoose cbFactorType 1\nclick frameBottom.btnOk");
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_FALSE(SelSources[0].FixedFactor);
  EXPECT_EQ(SelSources[0].Reference, "@0");
}

// ---------------------------------------------------------------------------------------------------------------
// Advanced Options

class AdvOptionsTest : public SelectSourceTest {
 protected:
  // Four options: a bool, an integer, an empty string, and a Kind 1 pick list of three items with
  // index 2 chosen, which Received shows as "#2". KeepAdvOptions makes them reach the procedure.
  void SetUp() override {
    SelectSourceTest::SetUp();
    SetAdvOptCount(4);
    AdvOptValues[0] = {"Plot histogram", true, {}, 0};
    AdvOptValues[1] = {"Number of intervals", std::int32_t{10}, {}, 0};
    AdvOptValues[2] = {"Bin width", std::string(), {}, 0};
    AdvOptValues[3] = {"Method", std::string("First\r\nSecond\r\nThird"), std::int32_t{2}, 1};
    KeepAdvOptions = true;
  }
};

// Grid items: 0 the procedure's category, 1-4 its options, 5 "General", 6 alpha, 7 missing values, 8 "Output
// Options", 9 decimal places, 10 trailing zeros, 11 scientific notation.
constexpr const char* kChangeAll =
    "item OptsEditor 1 No\nitem OptsEditor 2 7\nitem OptsEditor 3 0.25\nitem OptsEditor 4 First\n"
    "item OptsEditor 6 1%\nitem OptsEditor 7 Remove (pairwise)\nitem OptsEditor 9 6\nitem OptsEditor 10 Yes\n"
    "item OptsEditor 11 Yes\n";

TEST_F(AdvOptionsTest, OkWritesOptionsSettingsAndTheRegistry) {
  RecordingMessageBoxes boxes;
  const auto before = RegistrySnapshot();
  Run(std::string("click lblAdvOptions\n") + kChangeAll + "click frameBottom.btnOk\n@fill\nclick frameBottom.btnOk");
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0], "accepted=1 result=1 refs=[@0][2.5][] " + kFresh +
                           " labels=1 ignore=1 options=[false,7,'0.25',#0]");
  EXPECT_EQ(ReliabilityLevel, 3);
  EXPECT_EQ(Precision, 6);
  EXPECT_TRUE(HideTrailingZeros);
  EXPECT_TRUE(OutputOpts_ScientificNotation);
  EXPECT_EQ(RegistryWrites(before),
            "OutputOpts_ScientificNotation=1 Precision=6 ReliabilityLevel=3 SelectSource.IgnoreNonNumeric=1");
  EXPECT_EQ(boxes.count(), 0u);
  HideTrailingZeros = OutputOpts_ScientificNotation = false;
}

TEST_F(AdvOptionsTest, SettingsAreWrittenInTheirOrder) {
  const std::vector<std::string> order = {"ReliabilityLevel", "SelectSource.IgnoreNonNumeric", "Precision",
                                          "OutputOpts_ScientificNotation"};
  // Once the dialog has read its switches, the values go, so the hive lists them again in the order of writing.
  // Each of the four is changed in the window: OK saves only what its user changed.
  UserScript::Global().Call([&] {
    for (const std::string& name : order) SettingsRegistry->DeleteValue(name);
  });
  Run(std::string("click lblAdvOptions\n") + kChangeAll + "click frameBottom.btnOk\n@fill\nclick frameBottom.btnOk");
  ASSERT_EQ(calls_.size(), 1u);
  std::vector<std::string> written;
  for (const std::string& name : SettingsRegistry->GetValueNames())
    if (std::find(order.begin(), order.end(), name) != order.end()) written.push_back(name);
  // Only the four settings are kept from the hive's name list, in its order, and that order must
  // match the order of writing.
  EXPECT_EQ(written, order);
}

// An OK that changes no setting writes none, so a change another program made meanwhile is kept.
TEST_F(AdvOptionsTest, OkWritesOnlyTheSettingsTheUserChanged) {
  // Precision is set to 9 once the dialog has read its settings. Only alpha is changed in the
  // window, so OK writes ReliabilityLevel alone and the 9 is kept.
  UserScript::Global().Call([&] { SettingsRegistry->WriteInteger("Precision", 9); });
  Run("click lblAdvOptions\nitem OptsEditor 6 1%\nclick frameBottom.btnOk\n@fill\nclick frameBottom.btnOk");
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(SettingsRegistry->ReadInteger("Precision"), 9);  // left alone: the window did not change it
  EXPECT_EQ(SettingsRegistry->ReadInteger("ReliabilityLevel"), 3);
}

// Cancel in the window discards every item change, so the procedure gets the fixture's options
// true, 10, '' and #2, with ignore=0 and ReliabilityLevel 1, and no registry value changes.
TEST_F(AdvOptionsTest, CancelChangesNothing) {
  const auto before = RegistrySnapshot();
  Run(std::string("click lblAdvOptions\n") + kChangeAll + "click frameBottom.btnCancel\n@fill\nclick frameBottom.btnOk");
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0], "accepted=1 result=1 refs=[@0][2.5][] " + kFresh +
                           " labels=1 ignore=0 options=[true,10,'',#2]");
  EXPECT_EQ(ReliabilityLevel, 1);
  EXPECT_EQ(RegistryWrites(before), "");
}

// The queued call runs first and finds Advanced Options as the active form, so the window opens
// before any row is touched. Its single change (No) reaches the procedure, and the flag is cleared
// afterwards.
TEST_F(AdvOptionsTest, OpensAtStartWhenAskedAndOnlyOnce) {
  OpenAdvOptionsAtStart = true;
  std::vector<std::string> forms;
  UserScript::Global().Call([&] { forms.push_back(FormsApplication::Current().ActiveForm()->Name); });
  Run("item OptsEditor 1 No\nclick frameBottom.btnOk\n@fill\nclick frameBottom.btnOk");
  EXPECT_EQ(forms, std::vector<std::string>{"frmAdvOptions"});
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_NE(calls_[0].find("options=[false,10,'',#2]"), std::string::npos) << calls_[0];
  EXPECT_FALSE(OpenAdvOptionsAtStart);
}

// Without KeepAdvOptions, the options are emptied by the time the last of the two runs calls the
// procedure.
TEST_F(AdvOptionsTest, OptionsNotKeptByTheHandlerAreEmptied) {
  KeepAdvOptions = false;
  Run("@fill\nclick frameBottom.btnOk");
  Run(std::string(kFillRows) + "click frameBottom.btnOk");
  ASSERT_FALSE(calls_.empty());
  EXPECT_NE(calls_.back().find("options=[]"), std::string::npos) << calls_.back();
}

// Builds the grid straight from the globals: item 0 is the category and items 1 to 4 are the
// options, so the general items start at 5. A failing item throws EConvertError before anything is
// stored, which is why option 1 keeps 10. Once the text is corrected, a second read commits both
// changes.
TEST_F(AdvOptionsTest, TextThatDoesNotConvertIsReportedAndNothingIsCommitted) {
  FormsApplication::CreateFresh();
  ItemListEditor grid(nullptr);
  AdvOptsPut(grid);
  GeneralOptsPut(grid);
  EXPECT_EQ(FirstGeneralIndex, 5);
  grid.Items[2].Value = "$10";  // hexadecimal is no integer here
  grid.Items[9].Value = "6";
  RecordingMessageBoxes boxes;
  EXPECT_THROW(AdvOptsGet(grid), EConvertError);
  EXPECT_EQ(std::get<std::int32_t>(AdvOptValues[1].Value), 10);
  grid.Items[2].Value = "12";
  grid.Items[1].Value = "No";
  AdvOptsGet(grid);
  EXPECT_FALSE(std::get<bool>(AdvOptValues[0].Value));
  EXPECT_EQ(std::get<std::int32_t>(AdvOptValues[1].Value), 12);
}

// 1/3 is shown with fifteen significant digits and 2.5e-5 as "2.5E-5". Infinity, NaN, hexadecimal
// and comma texts each throw and leave the stored double unchanged, while "-1.25e2" is read as
// -125.
TEST_F(AdvOptionsTest, FloatOptionsShowFifteenDigitsAndReadBackStrictly) {
  FormsApplication::CreateFresh();
  SetAdvOptCount(2);
  AdvOptValues[0] = {"Weight", 1.0 / 3.0, {}, 0};
  AdvOptValues[1] = {"Bin width", 2.5e-5, {}, 0};
  ItemListEditor grid(nullptr);
  AdvOptsPut(grid);
  EXPECT_EQ(grid.Items[1].TypeKind, tkFloat);
  EXPECT_EQ(grid.Items[1].Value, "0.333333333333333");
  EXPECT_EQ(grid.Items[2].Value, "2.5E-5");
  for (const char* bad : {"inf", "nan", "0x10", "1,5"}) {
    grid.Items[1].Value = bad;
    EXPECT_THROW(AdvOptsGet(grid), EConvertError) << bad;
    EXPECT_DOUBLE_EQ(std::get<double>(AdvOptValues[0].Value), 1.0 / 3.0) << bad;
  }
  grid.Items[1].Value = "-1.25e2";
  AdvOptsGet(grid);
  EXPECT_EQ(std::get<double>(AdvOptValues[0].Value), -125.0);
  EXPECT_EQ(VarType(AdvOptValues[1].Value), varDouble);
}

// The writable key is swapped for a read-only one, so saving the changed alpha fails. One error
// box names ReliabilityLevel, nothing reaches the hive, and the dialog still calls the procedure
// once. The writable key is put back before the checks.
TEST_F(AdvOptionsTest, FailedRegistryWriteIsReported) {
  const auto before = RegistrySnapshot();
  auto writable = std::move(SettingsRegistry);
  SettingsRegistry = std::make_unique<Registry>();
  SettingsRegistry->OpenKeyReadOnly(ProductKey);  // every write now fails
  RecordingMessageBoxes boxes;
  Run(std::string("click lblAdvOptions\nitem OptsEditor 6 1%\nclick frameBottom.btnOk\n") + kFillRows +
      "click frameBottom.btnOk");
  SettingsRegistry = std::move(writable);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().icon(), MB_ICONERROR);
  EXPECT_NE(boxes.last().text.find("'ReliabilityLevel' could not be saved"), std::string::npos) << boxes.last().text;
  EXPECT_EQ(RegistryWrites(before), "");
  ASSERT_EQ(calls_.size(), 1u);  // the dialog stays usable
  ReliabilityLevel = 1;
}

// Every grid item is written as "name=value", with "(category)" for the category items and "[...]"
// for the pick lists. With no options, only the seven general items remain (General, alpha,
// missing values, Output Options and the three display items), and FirstGeneralIndex becomes 0.
TEST_F(AdvOptionsTest, GridShowsOptionsAndGeneralSettings) {
  FormsApplication::CreateFresh();
  ItemListEditor grid(nullptr);
  AdvOptsPut(grid);
  GeneralOptsPut(grid);
  std::vector<std::string> shown;
  for (const InspectorItem& item : grid.Items)
    shown.push_back(item.Name + "=" + item.Value + (item.Category ? " (category)" : "") +
                    (item.EditStyle == esPickList ? " [" + Join(item.PickList, ";") + "]" : ""));
  const std::vector<std::string> expected = {
      "Descriptive Statistics= (category)",
      "Plot histogram=Yes [Yes;No]",
      "Number of intervals=10",
      "Bin width=",
      "Method=Third [First;Second;Third]",
      "General= (category)",
      "Alpha value (for confidence interval)=5% [10%;5%;2%;1%;0.1%]",
      "Missing values handling=None [None;Remove (pairwise)]",
      "Output Options= (category)",
      "Display format: Decimal places [2-15]=4 [2;3;4;5;6;7;8;9;10;11;12;13;14;15]",
      "Display format: Hide trailing zeros=No [Yes;No]",
      "Display format: Use scientific notation (1.23E4)=No [Yes;No]",
  };
  EXPECT_EQ(shown, expected);

  AdvOptValues.clear();
  AdvOptsPut(grid);
  GeneralOptsPut(grid);
  EXPECT_EQ(FirstGeneralIndex, 0);
  EXPECT_EQ(grid.Items.size(), 7u);
}

// FitColumns sets the value column to the widest text times 105/100 plus 5; for example, a width
// of 400 gives 425. The form grows by the gain of both columns plus 6.
TEST_F(AdvOptionsTest, FitColumnsWidensToTheLongestText) {
  FormsApplication::CreateFresh();
  AdvOptValues[3].Value = std::string("Short\r\n") + std::string(80, 'w');
  auto* form = new TfrmAdvOptions(nullptr);
  form->DoCreate();
  EXPECT_EQ(form->OptsEditor->ValueColumnWidth, AdvOptValueWidth);
  AdvOptsPut(*form->OptsEditor);
  GeneralOptsPut(*form->OptsEditor);
  const int width = form->Width, name = form->OptsEditor->NameColumnWidth, value = form->OptsEditor->ValueColumnWidth;
  form->FitColumns();
  const int long_line = TextWidth(form->OptsEditor->ValueFont, std::string(80, 'w')) * 105 / 100 + 5;
  EXPECT_EQ(form->OptsEditor->ValueColumnWidth, long_line);
  EXPECT_GE(form->OptsEditor->NameColumnWidth, name);
  EXPECT_EQ(form->Width, width + form->OptsEditor->NameColumnWidth - name + long_line - value + 6);
  form->Free();
}

}  // namespace
}  // namespace numbra

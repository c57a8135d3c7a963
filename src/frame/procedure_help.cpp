#include "frame/procedure_help.h"

#include <sstream>
#include <string_view>
#include <variant>
#include <vector>

#include "dialogs/adv_options.h"
#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/procedure_table.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "procedures/qnt_methods.h"

namespace numbra {
namespace {

// The example's data: the sample workbook's three numeric columns and its text column of group labels.
constexpr const char* kExampleWorkbook = "examples/sample.xlsx";
constexpr const char* kNumericColumns[] = {"Sample!A1:A31", "Sample!B1:B31", "Sample!C1:C31"};
constexpr const char* kTextColumn = "Sample!D1:D31";
constexpr const char* kNumericBlock = "Sample!A1:C31";
// The numeric columns after the first, for a row of several columns that follows a row of one (the predictors of
// a response), so that no variable is explained by itself.
constexpr const char* kOtherColumns = "Sample!B1:C31";

// Procedures whose rows take data of a layout of their own (factors as codes, repeated measures, times and status,
// doses and responses, subgroups, counts): the rows of their example, over the sample workbook's other sheets.
struct OwnExample {
  std::int32_t number;
  const char* rows;
};
constexpr const char* kPistonRows = " --select 1=Piston!A1:A126 --select 2=Piston!B1:B126 --labels";
constexpr const char* kAttributeRows = " --select 1=Attributes!A1:A21 --select 2=Attributes!B1:B21 --labels";
// A time series must have a value at every time point: the pistons' diameters in the order measured.
constexpr const char* kSeriesRows = " --select 1=Piston!B1:B126 --labels";
constexpr OwnExample kOwnExamples[] = {
    {1002, " --select 1=Sample!A1:C31 --select 2=Means!A1:A4 --labels"},
    {2004, " --select 1=Warpbreaks!A1:A55 --select 2=Warpbreaks!B1:B55 --select 3=Warpbreaks!C1:C55 --labels"},
    {2005, " --select 1=Npk!A1:A25 --select 2=Npk!B1:B25 --select 3=Npk!C1:C25 --select 4=Npk!D1:D25 --labels"},
    {2006, " --select 1=CO2!A1:A13 --select 2=CO2!C1:I13 --labels"},
    {2007, " --select 1=CO2!A1:A13 --select 2=CO2!B1:B13 --select 3=CO2!C1:I13 --labels"},
    {2008, " --select 1=CO2!C1:I13 --labels"},
    {3005, " --select 1=Cars!A1:A33 --select 2=Cars!D1:E33 --labels"},
    {3008, " --select 1=Ovarian!C1:D27 --select 2=Ovarian!A1:A27 --select 3=Ovarian!B1:B27 --labels"},
    {3009, " --select 1=Sample!A1:A31 --select 2=Sample!B1:B31 --select 3=Sample!C1:C31 --labels"},
    {4003, " --select 1=Counts!A1:A17 --select 2=Counts!B1:B17 --select 3=Counts!C1:C17 --labels"},
    {4010, " --select 1=Binary!A1:C33 --labels"},
    {6001, " --select 1=Bliss!A1:A9 --select 2=Bliss!B1:B9 --select 3=Bliss!C1:C9 --labels"},
    {5001, kSeriesRows},
    {5002, kSeriesRows},
    {5005, kSeriesRows},
    {5006, kSeriesRows},
    {5007, kSeriesRows},
    {5008, kSeriesRows},
    {7004, " --type 1=2 --type 2=30"},
    {10101, kPistonRows},
    {10102, kPistonRows},
    {10103, kPistonRows},
    {10104, kPistonRows},
    {10105, kAttributeRows},
    {10107, kAttributeRows},
};

const char* OwnExampleRows(std::int32_t number) {
  for (const OwnExample& e : kOwnExamples)
    if (e.number == number) return e.rows;
  return nullptr;
}

// The compare-means window's eight rows (its own window, no catalogue texts): the two variables' range, mean,
// standard deviation and sample size.
constexpr const char* kCompareMeansRows[] = {"Variable", "Mean", "Standard Deviation", "Sample Size"};

// What --missing does: the choice is saved, but no figure depends on it, since blanks are always left out.
constexpr const char* kMissingHelp =
    "--missing none|remove is kept in the settings but changes nothing here: a blank or text cell is always left\n"
    "out, and where columns are matched (a response with its predictors, values with their labels, pairs) the\n"
    "whole row is; a run says on standard error how many rows it left out and the first.\n";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string RowKindText(std::uint32_t kind) {
  std::string text = kind & skRequired ? "required" : "optional";
  if (!(kind & skRange)) return text + ", typed";
  text += kind & skMultiColumn ? ", a range of one or more columns" : ", a range of one column";
  if (kind & skText) text += " of texts";
  return text;
}

std::string OptionKindText(const TAdvOptValue& o) {
  if (o.Kind == 1) {
    const std::string* lines = std::get_if<std::string>(&o.Value);
    const std::int32_t* index = std::get_if<std::int32_t>(&o.ItemIndex);
    const std::vector<std::string> list = SplitLines(lines ? *lines : std::string());
    std::string text = "pick list";
    if (index && *index >= 0 && static_cast<std::size_t>(*index) < list.size())
      text += ", default " + Quoted(list[static_cast<std::size_t>(*index)]);
    text += "; its lines:";
    for (const std::string& line : list) text += "\n       " + Quoted(line);
    return text;
  }
  if (o.Kind != 0) return "shown only";
  if (const auto* b = std::get_if<bool>(&o.Value)) {
    const std::vector<std::string> lines = BooleanLines();
    return "yes or no (" + lines.front() + "/" + lines.back() + "), default " + (*b ? lines.front() : lines.back());
  }
  if (const auto* i = std::get_if<std::int32_t>(&o.Value)) return "whole number, default " + std::to_string(*i);
  if (const auto* d = std::get_if<double>(&o.Value)) return "number, default " + platform::FloatToStr(*d);
  if (const auto* s = std::get_if<std::string>(&o.Value)) return "text, default " + Quoted(*s);
  return "shown only";
}

// The labels switch: the choice kept from the last run when the first row keeps choices, else the settings'.
bool LabelsSetting() {
  if (!SelSources.empty() && (SelSources.front().Kind & skKeepChoices)) return ReadLabels;
  return SettingsRegistry && SettingsRegistry->ReadBool("SelectSource.LabelsInFirstRow");
}

// A command line that fills the required rows from the sample workbook (a typed row keeps its initial text, or
// takes 1), with the labels switch on when a range is picked; the procedures of kOwnExamples take theirs.
std::string ExampleCommand(std::int32_t number) {
  std::string command = "numbra run " + std::to_string(number);
  if (number == 1009) command += " --answer yes";
  if (const char* own = OwnExampleRows(number)) {
    const bool picks = std::string_view(own).find("--select") != std::string_view::npos;
    return command + (picks ? std::string(" --workbook ") + kExampleWorkbook : std::string()) + own;
  }
  bool anyRange = false;
  std::string rows;
  std::size_t numeric = 0;
  for (std::size_t i = 0; i < SelSources.size(); ++i) {
    const recSelSource& row = SelSources[i];
    if (!(row.Kind & skRequired) && !(i == 0 && rows.empty())) continue;
    const std::string n = std::to_string(i + 1);
    if (row.Kind & skRange) {
      anyRange = true;
      const char* range = row.Kind & skText          ? kTextColumn
                          : row.Kind & skMultiColumn ? (numeric > 0 ? kOtherColumns : kNumericBlock)
                                                     : kNumericColumns[numeric++ % 3];
      rows += " --select " + n + "=" + range;
    } else if (row.Reference.empty()) {
      rows += " --type " + n + "=1";
    }
  }
  if (anyRange) command += std::string(" --workbook ") + kExampleWorkbook;
  return command + rows + (anyRange ? " --labels" : "");
}

// The compare-means window's test types, as its list shows them, and what each one is.
std::string CompareMeansTestType(int index) {
  const std::string key = "cbTTestType.item" + std::to_string(index);
  return Catalogue && Catalogue->HasKey("frmTTest", key) ? Catalogue->ReadString("frmTTest", key) : key;
}
constexpr const char* kCompareMeansTests[] = {"the pooled t-test (the default)", "Welch's t-test",
                                              "the paired t-test (samples of equal size, not summary figures)"};

std::string CompareMeansHelp(const TProcedureEntry& entry) {
  std::ostringstream out;
  out << "Procedure 1003: " << GetLangText(entry.TitleKey, true) << "\n"
      << kTestNamesHeading << ProcedureTestNames(1003) << "\n"
      << "Its own window (frmTTest): each of the two variables is given as a range of one column (page \"Sample\")\n"
      << "or by its summary figures (page \"Summarized data\").\n\nInput rows (--select ROW=REF, --type ROW=TEXT):\n";
  for (int row = 1; row <= 8; ++row)
    out << "  " << row << ". Variable #" << (row <= 4 ? 1 : 2) << ": " << kCompareMeansRows[(row - 1) % 4] << ", "
        << ((row - 1) % 4 == 0 ? "a range of one column" : "typed, or a cell picked") << "\n";
  out << "\nThe test (a script line \"choose cbTTestType N\" picks it; --script FILE):\n";
  for (int type = 0; type < 3; ++type)
    out << "  " << type << ". " << Quoted(CompareMeansTestType(type)) << ": " << kCompareMeansTests[type] << "\n";
  out << "The hypothesized mean difference: script line \"set gsHypMeanDiff TEXT\", default 0\n"
      << "The significance level in percent: --alpha PERCENT (or script line \"set cbAlpha TEXT\")\n"
      << "\n\"Labels In First Row\": applies to the ranges (--labels, --no-labels)\n"
      << "Advanced Options: none; --alpha fills the window's significance level.\n" << kMissingHelp << "\n"
      << "Example, from the repository's folder:\n  numbra run 1003 --workbook " << kExampleWorkbook
      << " --select 1=" << kNumericColumns[0] << " --select 5=" << kNumericColumns[1] << " --labels\n";
  return out.str();
}

// The rows and options as the procedure's run handler fills them for its dialog, and the questions it asks
// before (answered with their default buttons): the handler runs with the dialog replaced by a look at them.
struct DialogState {
  std::vector<recSelSource> rows;
  std::vector<TAdvOptValue> options;
  std::vector<std::string> questions;
};

DialogState HandlerDialogState(const TProcedureEntry& entry) {
  DialogState state;
  struct Restore {
    TShowSelectSourceProc show = ShowSelectSourceProc;
    platform::MessageBoxSink sink;
    ~Restore() {
      ShowSelectSourceProc = std::move(show);
      platform::SetMessageBoxSink(std::move(sink));
      KeepAdvOptions = false;
    }
  } restore;
  ShowSelectSourceProc = [&state](const std::string&, std::int32_t, std::function<void()>, bool) {
    state.rows = SelSources;
    state.options = AdvOptValues;
  };
  restore.sink = platform::SetMessageBoxSink([&state](const platform::MessageBoxRequest& r) {
    state.questions.push_back(r.text);
    return r.defaultResult();
  });
  entry.Handler();
  return state;
}

}  // namespace

std::string ProcedureListNote(std::int32_t Number) {
  const std::string key = "list.note." + std::to_string(Number);
  const std::string note = GetLangText(key, true, "");
  return note == key ? std::string() : note;
}

std::string ProcedureTestNames(std::int32_t Number) {
  const std::string key = "help.names." + std::to_string(Number);
  const std::string names = GetLangText(key, true, "");
  return names == key ? std::string() : names;
}

std::string ProcedureHelpText(std::int32_t Number) {
  const auto& table = ProcedureTable();
  const auto it = table.find(Number);
  if (it == table.end() || !it->second.Handler) return {};
  const TProcedureEntry& entry = it->second;
  if (entry.Setup == nullptr) return CompareMeansHelp(entry);
  const TProcedureSetup& setup = *entry.Setup;
  const DialogState state = HandlerDialogState(entry);
  SelSources = state.rows;
  std::ostringstream out;
  out << "Procedure " << Number << ": " << GetLangText(entry.TitleKey, true);
  if (const std::string note = ProcedureListNote(Number); !note.empty()) out << " (" << note << ")";
  out << "\n";
  if (!setup.CommentKey.empty()) out << GetLangText(setup.CommentKey, true) << "\n";
  if (const std::string names = ProcedureTestNames(Number); !names.empty()) out << kTestNamesHeading << names << "\n";
  for (const std::string& question : state.questions)
    out << "\nIt asks first (--answer gives the reply): " << question << "\n";
  out << "\nInput rows (--select ROW=REF for a range, --type ROW=TEXT for a typed row):\n";
  bool anyRange = false;
  for (std::size_t i = 0; i < state.rows.size(); ++i) {
    const recSelSource& row = state.rows[i];
    anyRange |= (row.Kind & skRange) != 0;
    out << "  " << i + 1 << ". " << row.Caption << ": " << RowKindText(row.Kind);
    if (!row.Reference.empty()) out << "; starts with " << Quoted(row.Reference);
    out << "\n";
    if (!row.Description.empty()) out << "     " << row.Description << "\n";
  }
  out << "\n\"Labels In First Row\": ";
  if (anyRange)
    out << "applies to the ranges; now " << (LabelsSetting() ? "on" : "off") << " (--labels, --no-labels)\n";
  else
    out << "does not apply (no row takes a range)\n";
  if (state.options.empty()) {
    out << "Advanced Options: the general options only (--alpha, --missing, --decimals, --scientific, --hide-zeros)\n";
  } else {
    out << "Advanced Options (--option K=TEXT; then the general options --alpha, --missing, --decimals, --scientific,\n"
        << "--hide-zeros)" << (entry.OpenAdvOptionsAtStart ? ", in a window that opens as soon as the dialog shows" : "")
        << ":\n";
    for (std::size_t k = 0; k < state.options.size(); ++k)
      out << "  " << k + 1 << ". " << state.options[k].Caption << ": " << OptionKindText(state.options[k]) << "\n";
  }
  out << "The general options take: --alpha 10, 5, 2, 1 or 0.1 (percent), --missing none|remove, --decimals 2 to 15,\n"
      << "--scientific yes|no, --hide-zeros yes|no\n"
      << kMissingHelp;
  out << "\nExample, from the repository's folder:\n  " << ExampleCommand(Number) << "\n";
  return out.str();
}

}  // namespace numbra

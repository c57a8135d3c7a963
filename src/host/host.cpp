#include "host/host.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>

#include "frame/procedure_help.h"
#include "host/dialog_actions.h"
#include "host/input_notes.h"
#include "host/interrupt.h"
#include "host/report_files.h"
#include "host/saved_settings.h"
#include "platform/forms.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/spreadsheet.h"
#include "platform/text.h"
#include "platform/user_script.h"

namespace numbra::host {
namespace {

using VoidFn = void (*)();
using RunFn = void (*)(const std::int32_t*);
using ListCallback = void (*)(std::int32_t, const char*, void*);
using ListFn = int (*)(ListCallback, void*);
using TextCallback = void (*)(const char*, void*);
using TextFn = int (*)(std::int32_t, TextCallback, void*);
using RowKindFn = int (*)(std::int32_t);
using LeftOutFn = int (*)(std::int64_t*, std::int64_t*, std::int64_t*);

class Library {
 public:
  explicit Library(const std::string& path) : handle_(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) error_ = ::dlerror();
  }
  ~Library() {
    if (handle_) ::dlclose(handle_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  bool loaded() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }
  template <typename F>
  F find(const char* name) const {
    return reinterpret_cast<F>(::dlsym(handle_, name));
  }

 private:
  void* handle_;
  std::string error_;
};

// Message boxes go to standard error and take their answers from --answer, in order.
class AnsweringSink {
 public:
  AnsweringSink(std::vector<int> answers, std::ostream& err) : answers_(std::move(answers)), err_(err) {
    previous_ = platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& r) {
      err_ << (r.caption.empty() ? "" : r.caption + ": ") << r.text << "\n";
      int answer = next_ < answers_.size() ? answers_[next_++] : r.defaultResult();
      err_ << "[" << platform::MessageBoxResultName(r.accepts(answer) ? answer : r.defaultResult()) << "]\n";
      err_.flush();
      ++shown_;
      return answer;
    });
  }
  ~AnsweringSink() { platform::SetMessageBoxSink(std::move(previous_)); }
  int shown() const { return shown_; }

 private:
  int shown_ = 0;
  std::vector<int> answers_;
  std::size_t next_ = 0;
  std::ostream& err_;
  platform::MessageBoxSink previous_;
};

std::string LibraryPath() { return platform::ExecutableFolder() + "libnumbra.so"; }

// Loads the library and its required exports, or reports why not.
std::unique_ptr<Library> LoadLibrary(std::ostream& err) {
  auto lib = std::make_unique<Library>(LibraryPath());
  if (!lib->loaded()) {
    err << "numbra: cannot load " << LibraryPath() << ": " << lib->error() << "\n";
    return nullptr;
  }
  for (const char* name : {"nb_init", "nb_free", "nb_run"})
    if (!lib->find<void*>(name)) {
      err << "numbra: " << LibraryPath() << " does not export " << name << "\n";
      return nullptr;
    }
  return lib;
}

// The text an nb_procedure_help or nb_procedure_note call hands over, or nullopt when it made none.
std::optional<std::string> ProcedureText(const Library& lib, const char* exportName, std::int32_t number) {
  std::optional<std::string> text;
  if (auto fn = lib.find<TextFn>(exportName))
    fn(number, [](const char* t, void* ctx) { *static_cast<std::optional<std::string>*>(ctx) = t ? t : ""; }, &text);
  return text;
}

int List(std::ostream& out, std::ostream& err) {
  auto lib = LoadLibrary(err);
  if (!lib) return kExitInternal;
  AnsweringSink sink({}, err);
  lib->find<VoidFn>("nb_init")();
  int listed = 0;
  if (auto list = lib->find<ListFn>("nb_list_procedures")) {
    std::vector<std::pair<std::int32_t, std::string>> titles;
    listed = list(
        [](std::int32_t number, const char* title, void* ctx) {
          static_cast<decltype(titles)*>(ctx)->emplace_back(number, title ? title : "");
        },
        &titles);
    // Titles that several procedures share take the few words that tell them apart.
    for (const auto& [number, title] : titles) {
      const std::string note = ProcedureText(*lib, "nb_procedure_note", number).value_or("");
      out << number << "\t" << title << (note.empty() ? "" : " (" + note + ")") << "\n";
    }
  }
  lib->find<VoidFn>("nb_free")();
  if (listed > 0) return 0;
  err << "numbra: the library offers no procedures (its start-up failed)\n";
  return kExitInternal;
}

// The error the last nb_run's analysis stopped with ("" when it had no text), or nullopt when it stopped with none.
std::optional<std::string> RunError(const Library& lib) {
  auto fn = lib.find<int (*)(TextCallback, void*)>("nb_run_error");
  if (!fn) return std::nullopt;
  std::string text;
  if (fn([](const char* t, void* ctx) { *static_cast<std::string*>(ctx) = t ? t : ""; }, &text) == 0) return std::nullopt;
  return text;
}

// The procedure numbers the library offers.
std::vector<std::int32_t> ListedProcedures(const Library& lib) {
  std::vector<std::int32_t> numbers;
  if (auto list = lib.find<ListFn>("nb_list_procedures")) {
    list([](std::int32_t number, const char*, void* ctx) { static_cast<std::vector<std::int32_t>*>(ctx)->push_back(number); },
         &numbers);
  }
  return numbers;
}

// `numbra help N`: what procedure N's dialog takes, from the library's procedure table and catalogue.
int ProcedureHelp(std::int32_t number, std::ostream& out, std::ostream& err) {
  auto lib = LoadLibrary(err);
  if (!lib) return kExitInternal;
  AnsweringSink sink({}, err);
  lib->find<VoidFn>("nb_init")();
  const std::vector<std::int32_t> numbers = ListedProcedures(*lib);
  const std::optional<std::string> text = ProcedureText(*lib, "nb_procedure_help", number);
  lib->find<VoidFn>("nb_free")();
  if (text) {
    // The options in force go before the example, which ends the help.
    std::string inForce = "The general options in force now (the settings' values, which later runs start from):\n";
    for (const std::string& line : OptionsInForce()) inForce += "  " + line + "\n";
    const std::size_t example = text->find("\nExample, from");
    out << text->substr(0, example == std::string::npos ? text->size() : example + 1) << inForce
        << (example == std::string::npos ? std::string() : text->substr(example));
    return 0;
  }
  if (numbers.empty()) {
    err << "numbra: the library offers no procedures (its start-up failed)\n";
    return kExitInternal;
  }
  err << "numbra: there is no procedure " << number << "; 'numbra list' shows the procedures\n";
  return kExitUsage;
}

// The part of a procedure's help a word is looked for in: its title, description, the names of the tests and
// statistics it computes and its input rows (not the headings, the options or the example, which every
// procedure's help shares).
std::string SearchedPart(const std::string& help) {
  std::string part = help.substr(0, help.find("\n\"Labels In First Row\""));
  const std::size_t heading = part.find("\nInput rows");
  if (heading != std::string::npos) part.erase(heading, part.find('\n', heading + 1) - heading);
  return part;
}

// Text as words are compared: upper case, a hyphen as a blank ("x bar" finds "X-bar"), runs of blanks as one.
std::string Comparable(const std::string& text) {
  std::string out;
  for (char c : platform::UpperCase(text)) {
    const char d = (c == '-' || c == '\t') ? ' ' : c;
    if (d == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += d;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool IsWordCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || u >= 0x80;
}

// Whether `words` occur in `text` as whole words (no letter or digit on either side), ignoring case.
bool HoldsWords(const std::string& text, const std::string& words) {
  const std::string t = Comparable(text), w = Comparable(words);
  if (w.empty()) return false;
  for (std::size_t at = t.find(w); at != std::string::npos; at = t.find(w, at + 1)) {
    const bool startsWord = at == 0 || !IsWordCharacter(t[at - 1]) || !IsWordCharacter(w.front());
    const std::size_t past = at + w.size();
    const bool endsWord = past == t.size() || !IsWordCharacter(t[past]) || !IsWordCharacter(w.back());
    if (startsWord && endsWord) return true;
  }
  return false;
}

// `numbra help WORD`: the procedures whose title, description, test names or input rows hold WORD as whole words,
// without regard to case.
int SearchProcedures(const std::string& word, std::ostream& out, std::ostream& err) {
  auto lib = LoadLibrary(err);
  if (!lib) return kExitInternal;
  AnsweringSink sink({}, err);
  lib->find<VoidFn>("nb_init")();
  const std::vector<std::int32_t> numbers = ListedProcedures(*lib);
  int found = 0;
  for (std::int32_t number : numbers) {
    const std::string help = ProcedureText(*lib, "nb_procedure_help", number).value_or("");
    if (!HoldsWords(SearchedPart(help), word)) continue;
    // The help's first line: "Procedure N: title (note)".
    const std::string first = help.substr(0, help.find('\n'));
    const std::size_t colon = first.find(": ");
    out << number << "\t" << (colon == std::string::npos ? first : first.substr(colon + 2)) << "\n";
    ++found;
  }
  lib->find<VoidFn>("nb_free")();
  if (numbers.empty()) {
    err << "numbra: the library offers no procedures (its start-up failed)\n";
    return kExitInternal;
  }
  if (found > 0) return 0;
  err << "numbra: no procedure's title, description, tests or input rows hold '" << Echo(word)
      << "' as whole words; 'numbra list' shows the procedures\n";
  return kExitUsage;
}

// Shows the About box as a user would see it: its caption, version line and citation go to standard output, then
// the host presses its OK.
// With versionOnly, only the box's version line is printed (`numbra --version`).
int About(std::ostream& out, std::ostream& err, bool versionOnly = false) {
  auto lib = LoadLibrary(err);
  if (!lib) return kExitInternal;
  AnsweringSink sink({}, err);
  lib->find<VoidFn>("nb_init")();
  platform::UserScript& queue = platform::UserScript::Global();
  queue.Clear();
  bool shown = false;
  queue.Call(
      [&out, &shown, versionOnly] {
        platform::Form* box = platform::FormsApplication::Current().ActiveForm();
        if (box == nullptr || !platform::SameText(box->Name, "frmAbout")) return;
        shown = true;
        if (!versionOnly) out << box->Caption() << "\n";
        for (const char* name : versionOnly ? std::vector<const char*>{"lblVersion"}
                                            : std::vector<const char*>{"lblVersion", "gbCitation", "lblCitate"})
          if (auto* label = box->FindNamedAs<platform::Label>(name)) out << label->Caption() << "\n";
      },
      "show the About box");
  queue.Click("btnOK");
  if (auto about = lib->find<VoidFn>("nb_showabout")) about();
  queue.Clear();
  lib->find<VoidFn>("nb_free")();
  if (shown) return 0;
  err << "numbra: the About box did not open (the library's start-up failed)\n";
  return kExitInternal;
}

// liborcus parses some parts on a thread of its own, where an error (running out of memory) reaches no caller and
// would abort the process. While a workbook loads, such an error ends the run as any read error does: the
// message names the workbook and the cause, and the status is the usage status.
class LoadingWorkbook {
 public:
  explicit LoadingWorkbook(const std::string& file) {
    Line() = "numbra: cannot read workbook '" + file + "': ";
    previous_ = std::set_terminate(OnTerminate);
  }
  ~LoadingWorkbook() { std::set_terminate(previous_); }
  LoadingWorkbook(const LoadingWorkbook&) = delete;
  LoadingWorkbook& operator=(const LoadingWorkbook&) = delete;

 private:
  static std::string& Line() {
    static std::string line;
    return line;
  }
  [[noreturn]] static void OnTerminate() {
    std::string text = Line();
    try {
      if (const std::exception_ptr e = std::current_exception()) std::rethrow_exception(e);
      text += "the reader stopped";
    } catch (const std::bad_alloc&) {
      text += "not enough memory to read it";
    } catch (const std::exception& e) {
      text += e.what();
    } catch (...) {
      text += "the reader stopped with an unknown error";
    }
    text += "\n";
    if (::write(STDERR_FILENO, text.data(), text.size()) < 0) {
      // Nothing is left to report to: the status still says the workbook could not be read.
    }
    ::_exit(kExitUsage);
  }
  std::terminate_handler previous_;
};

// A report saved over one of the run's inputs would destroy it: such a run is refused before anything runs.
bool ReportsSpareTheInputs(const HostOptions& o, std::ostream& err) {
  std::vector<std::string> inputs = o.workbooks;
  if (o.script) inputs.push_back(*o.script);
  const auto clash = FindReportClash(o.out, inputs);
  if (!clash) return true;
  err << "numbra: the report file '" << clash->report << "' is the input '" << clash->input
      << "': saving the report would replace it; choose another --out\n";
  return false;
}

// With labels on, a picked column whose first cell holds a number takes that number as its label: the user is
// told, since --no-labels would read it as a value.
void NoteNumbersTakenAsLabels(platform::Application& app, const HostOptions& o, std::ostream& err) {
  for (const auto& [row, ref] : o.selects) {
    const platform::Range range = ResolveHostReference(app, ref);
    for (int c = 1; c <= range.ColumnsCount(); ++c) {
      const platform::Range first = range.Cells(1, c);
      const platform::Variant v = first.Value();
      if (!v.IsNumber()) continue;
      err << "numbra: --select " << row << "=" << ref << ": with \"Labels In First Row\" on, the number "
          << platform::FloatToStr(v.AsDouble()) << " in " << first.ExternalAddress()
          << " is taken as its column's label; --no-labels reads it as a value\n";
    }
  }
}

// The rows a run left out as a whole because a matched column was missing there (none when leftOut is 0).
struct LeftOutRows {
  std::int64_t total = 0, leftOut = 0, first = 0;
};

// Says how many rows the run left out and the first of them, as a sheet row of the lowest input row's range.
void NoteLeftOutRows(platform::Application& app, const HostOptions& o, bool labelsOn, const LeftOutRows& left,
                     std::ostream& err) {
  // A run that left every row out has nothing to analyse: the rows' own notes say why.
  if (left.leftOut <= 0 || left.leftOut >= left.total) return;
  err << "numbra: " << left.leftOut << " of " << left.total << (left.total == 1 ? " row" : " rows") << (left.leftOut == 1 ? " was" : " were")
      << " left out: a picked column is blank (or holds text) in " << (left.leftOut == 1 ? "it" : "them");
  const auto first = std::min_element(o.selects.begin(), o.selects.end());
  if (first != o.selects.end()) {
    const platform::Range range = ResolveHostReference(app, first->second);
    err << "; the first is row " << range.Rect().row1 + (labelsOn ? 1 : 0) + left.first;
  }
  err << "\n";
}

int Run(const HostOptions& o, std::ostream& out, std::ostream& err) {
  const InterruptGuard interrupts;
  platform::Application& app = platform::SpreadsheetApplication();
  for (const std::string& file : o.workbooks)
    if (const std::string why = platform::NotARegularFile(file); !why.empty()) {
      err << "numbra: workbook '" << file << "' " << why << "\n";
      return kExitUsage;
    }
  if (!ReportsSpareTheInputs(o, err)) return kExitUsage;
  if (const std::string problem = ReportFolderProblem(o.out); !problem.empty()) {
    err << "numbra: " << problem << ": no report could be saved there; choose another --out\n";
    return kExitUsage;
  }
  for (const std::string& file : o.workbooks) {
    try {
      const LoadingWorkbook loading(file);
      app.OpenWorkbook(file);
    } catch (const std::exception& e) {
      err << "numbra: cannot read workbook '" << file << "': " << e.what() << "\n";
      return kExitUsage;
    }
  }
  std::vector<platform::ScriptAction> script;
  if (o.script) {
    if (const std::string why = platform::NotARegularFile(*o.script); !why.empty()) {
      err << "numbra: script '" << *o.script << "' " << why << "\n";
      return kExitUsage;
    }
    try {
      script = platform::ParseUserScript(platform::ReadFileBytes(*o.script), *o.script);
    } catch (const std::exception& e) {
      err << "numbra: " << e.what() << "\n";
      return kExitUsage;
    }
  }
  // Every reference must name a range of the workbooks before the dialog opens.
  for (const auto& [row, ref] : o.selects) {
    try {
      ResolveHostReference(app, ref);
    } catch (const UsageError& e) {
      err << "numbra: --select " << row << "=" << ref << ": " << e.what() << "\n";
      return kExitUsage;
    }
  }

  auto lib = LoadLibrary(err);
  if (!lib) return kExitInternal;
  RunTracker tracker;
  SavedOptions optionsBefore;
  std::vector<int> textRows;  // the picked rows that read texts
  std::optional<std::string> runError;
  LeftOutRows left;
  {
    AnsweringSink sink(o.answers, err);
    lib->find<VoidFn>("nb_init")();
    const std::vector<std::int32_t> numbers = ListedProcedures(*lib);
    if (numbers.empty()) {
      lib->find<VoidFn>("nb_free")();
      err << "numbra: the library offers no procedures (its start-up failed)\n";
      return kExitInternal;
    }
    // After start-up, which gives a new user the product's settings.
    optionsBefore = ReadSavedOptions();
    if (std::find(numbers.begin(), numbers.end(), o.procedure) == numbers.end()) {
      lib->find<VoidFn>("nb_free")();
      err << "numbra: there is no procedure " << o.procedure << "; 'numbra list' shows the procedures\n";
      return kExitUsage;
    }
    platform::UserScript& queue = platform::UserScript::Global();
    queue.Clear();
    platform::UserScript::SetSelectHook(
        [&app](const std::string& ref) { app.Select(ResolveHostReference(app, ref)); });
    QueueDialogActions(o, script, tracker, queue);
    const std::int32_t number = o.procedure;
    lib->find<RunFn>("nb_run")(&number);
    NoteChangedOptions(optionsBefore, ReadSavedOptions(), o, err);
    NoteOptionsInForce(err);
    runError = RunError(*lib);
    if (auto leftOut = lib->find<LeftOutFn>("nb_rows_left_out")) leftOut(&left.total, &left.leftOut, &left.first);
    queue.Clear();
    platform::UserScript::SetSelectHook(nullptr);
    if (auto kind = lib->find<RowKindFn>("nb_input_row_reads_text"))
      for (const auto& [row, ref] : o.selects)
        if (kind(row) == 1) textRows.push_back(row);
    lib->find<VoidFn>("nb_free")();
  }
  const RowReadsText readsText = [&textRows](int row) {
    return std::find(textRows.begin(), textRows.end(), row) != textRows.end();
  };
  const bool accepted = tracker.okPressed && !tracker.okRefused;
  if (tracker.labelsOn && !tracker.okRefused) NoteNumbersTakenAsLabels(app, o, err);
  if (accepted && tracker.errors.empty()) {
    NoteSkippedTexts(app, o, tracker.labelsOn, readsText, err);
    NoteLeftOutRows(app, o, tracker.labelsOn, left, err);
  }
  if (!tracker.errors.empty()) {
    for (const std::string& e : tracker.errors) err << "numbra: " << e << "\n";
    return kExitUsage;
  }

  std::vector<std::string> saved;
  for (platform::Workbook* wb : app.NewWorkbooks()) {
    const std::string file = ReportFileName(o.out, static_cast<int>(saved.size()) + 1);
    try {
      SetReportBeingSaved(file);
      const std::vector<std::string> notes = wb->SaveAs(file);
      SetReportBeingSaved({});
      for (const std::string& note : notes) err << "numbra: " << file << ": " << note << "\n";
    } catch (const std::exception& e) {
      SetReportBeingSaved({});
      err << "numbra: cannot save the report to '" << file << "': " << e.what() << "\n";
      return kExitUsage;
    }
    saved.push_back(file);
    if (o.print) {
      for (int s = 1; s <= wb->WorksheetsCount(); ++s) {
        platform::Worksheet& ws = wb->Worksheets(s);
        if (ws.IsHidden()) continue;
        // The used range is measured once: each measure walks the whole sheet.
        const int lastRow = ws.LastRow(), lastColumn = ws.LastColumn();
        for (int r = 1; r <= lastRow; ++r) {
          for (int c = 1; c <= lastColumn; ++c) out << (c > 1 ? "\t" : "") << ws.ShownText(r, c);
          out << "\n";
        }
      }
    }
  }
  for (const std::string& file : saved) err << "numbra: report saved to " << file << "\n";
  if (!saved.empty() && runError) {
    err << "numbra: the analysis stopped with an error" << (runError->empty() ? "" : " (" + *runError + ")")
        << ": the report holds only what was written before it\n";
    return kExitPartialReport;
  }
  if (!saved.empty()) return kExitReport;
  if (!tracker.dialogOpened)
    err << "numbra: the dialog of procedure " << o.procedure
        << " did not open (see the message above); no report was written\n";
  else if (!tracker.okPressed)
    err << "numbra: the dialog was closed before the host pressed OK (by Cancel, its close box or the script): the "
           "run was cancelled and no report was written\n";
  else if (tracker.okRefused)
    err << "numbra: the dialog refused OK"
        << (tracker.refusedRow > 0 ? ": input row " + std::to_string(tracker.refusedRow) + " is required and empty"
                                   : std::string())
        << "; no report was written\n";
  else {
    // A procedure that ends without a report read nothing it could use: the rows say what (after its message,
    // which seldom names the cells).
    ExplainRows(app, o, tracker.labelsOn, readsText, err);
    err << "numbra: procedure " << o.procedure << " ended without a report\n";
  }
  return kExitNoReport;
}

// A settings hive that cannot be read (a damaged file) is bad input: named before the library starts on it.
bool SettingsReadable(std::ostream& err) {
  for (platform::RootKey root : {platform::RootKey::LocalMachine, platform::RootKey::CurrentUser}) {
    try {
      platform::Registry(root, platform::KEY_READ).KeyExists("Software");
    } catch (const platform::ERegistryException& e) {
      err << "numbra: the settings cannot be read: " << e.what() << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int RunHost(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  HostOptions o;
  try {
    o = ParseCommandLine(args);
  } catch (const UsageError& e) {
    err << "numbra: " << e.what() << "\nTry 'numbra help'.\n";
    return kExitUsage;
  }
  try {
    const bool plainHelp = o.command == Command::Help && o.procedure == 0 && o.helpWord.empty();
    if (!plainHelp && !SettingsReadable(err)) return kExitUsage;
    switch (o.command) {
      case Command::Help:
        if (o.procedure > 0) return ProcedureHelp(o.procedure, out, err);
        if (!o.helpWord.empty()) return SearchProcedures(o.helpWord, out, err);
        out << UsageText();
        return 0;
      case Command::List: return List(out, err);
      case Command::About: return About(out, err);
      case Command::Version: return About(out, err, true);
      case Command::Run: return Run(o, out, err);
    }
  } catch (const std::exception& e) {
    err << "numbra: internal error: " << e.what() << "\n";
  } catch (...) {
    // Safe to swallow: this is the last frame before main returns, no state outlives it, a report is saved only
    // through a temporary file renamed into place (so nothing half-written is left), and the status says the
    // run failed. Letting the exception go on would only turn it into std::terminate without a message.
    err << "numbra: internal error\n";
  }
  return kExitInternal;
}

}  // namespace numbra::host

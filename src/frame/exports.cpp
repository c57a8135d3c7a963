// The C entry points of the library. No exception leaves any of them.
#include "frame/exports.h"

#include "frame/about_box.h"
#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/procedure_help.h"
#include "frame/procedure_table.h"
#include "frame/run_outcome.h"
#include "platform/paths.h"
#include "platform/shell.h"

using namespace numbra;

extern "C" {

__attribute__((visibility("default"))) void nb_init() {
  try {
    LibraryInit();
  } catch (...) {
    // No exception may cross into the host program, which cannot catch it: a call that fails does nothing more.
  }
}

__attribute__((visibility("default"))) void nb_free() {
  try {
    LibraryFree();
  } catch (...) {
    // No exception may cross into the host program, which cannot catch it: a call that fails does nothing more.
  }
}

__attribute__((visibility("default"))) void nb_showhelp() {
  try {
    if (!LibraryReady()) return;
    platform::ShellOpen("open", HelpFile, "", platform::ExtractFileDir(HelpFile));
  } catch (...) {
    // No exception may cross into the host program, which cannot catch it: a call that fails does nothing more.
  }
}

__attribute__((visibility("default"))) void nb_showabout() {
  try {
    if (!LibraryReady()) return;
    ShowAboutBox();
  } catch (...) {
    // No exception may cross into the host program, which cannot catch it: a call that fails does nothing more.
  }
}

__attribute__((visibility("default"))) void nb_run(const std::int32_t* number) {
  try {
    if (!LibraryReady() || number == nullptr) return;
    RunProcedureHandler(*number);
  } catch (...) {
    // No exception may cross into the host program, which cannot catch it: a call that fails does nothing more.
  }
}

__attribute__((visibility("default"))) int nb_list_procedures(nb_procedure_cb cb, void* ctx) {
  try {
    if (!LibraryReady()) return 0;
    int calls = 0;
    for (const auto& [number, entry] : ProcedureTable()) {
      if (!entry.Handler) continue;
      const std::string title = GetLangText(entry.TitleKey, true);
      if (cb != nullptr) cb(number, title.c_str(), ctx);
      ++calls;
    }
    return calls;
  } catch (...) {  // no exception may cross into the host program: the call reports failure
    return 0;
  }
}

__attribute__((visibility("default"))) int nb_procedure_help(std::int32_t number, nb_text_cb cb, void* ctx) {
  try {
    if (!LibraryReady()) return 0;
    const std::string text = ProcedureHelpText(number);
    if (text.empty()) return 0;
    if (cb != nullptr) cb(text.c_str(), ctx);
    return 1;
  } catch (...) {  // no exception may cross into the host program: the call reports failure
    return 0;
  }
}

__attribute__((visibility("default"))) int nb_procedure_note(std::int32_t number, nb_text_cb cb, void* ctx) {
  try {
    if (!LibraryReady()) return 0;
    const auto it = ProcedureTable().find(number);
    if (it == ProcedureTable().end() || !it->second.Handler) return 0;
    const std::string note = ProcedureListNote(number);
    if (cb != nullptr) cb(note.c_str(), ctx);
    return 1;
  } catch (...) {  // no exception may cross into the host program: the call reports failure
    return 0;
  }
}

__attribute__((visibility("default"))) int nb_input_row_reads_text(std::int32_t row) {
  try {
    if (!LibraryReady() || row < 1 || static_cast<std::size_t>(row) > SelSources.size()) return -1;
    return (SelSources[static_cast<std::size_t>(row - 1)].Kind & skText) != 0 ? 1 : 0;
  } catch (...) {  // no exception may cross into the host program: the call reports failure
    return -1;
  }
}

__attribute__((visibility("default"))) int nb_run_error(nb_text_cb cb, void* ctx) {
  try {
    const auto& error = LastRunError();
    if (!error) return 0;
    if (cb != nullptr) cb(error->c_str(), ctx);
    return 1;
  } catch (...) {  // no exception may cross into the host program: the call reports failure
    return 0;
  }
}

__attribute__((visibility("default"))) int nb_rows_left_out(std::int64_t* total, std::int64_t* leftOut,
                                                             std::int64_t* first) {
  try {
    const TLeftOutRows& rows = LastLeftOutRows();
    if (rows.LeftOut == 0 || total == nullptr || leftOut == nullptr || first == nullptr) return 0;
    *total = static_cast<std::int64_t>(rows.Total);
    *leftOut = static_cast<std::int64_t>(rows.LeftOut);
    *first = static_cast<std::int64_t>(rows.First);
    return 1;
  } catch (...) {  // no exception may cross into the host program
    return 0;
  }
}

}  // extern "C"

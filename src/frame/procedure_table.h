#pragma once
// The table of procedure numbers and their run handlers, which nb_run dispatches to.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace numbra {

struct TProcedureEntry {
  std::string TitleKey;              // catalogue key of the procedure's title
  std::function<void()> Handler;     // fills the input rows and options, then shows the dialog
};

// The handlers by procedure number, in ascending order.
std::map<std::int32_t, TProcedureEntry>& ProcedureTable();
// Adds or replaces the handler of a number.
void RegisterProcedure(std::int32_t Number, std::string TitleKey, std::function<void()> Handler);

}  // namespace numbra

#include "frame/procedure_table.h"

namespace numbra {

std::map<std::int32_t, TProcedureEntry>& ProcedureTable() {
  static std::map<std::int32_t, TProcedureEntry> table;
  return table;
}

void RegisterProcedure(std::int32_t Number, std::string TitleKey, std::function<void()> Handler) {
  ProcedureTable()[Number] = TProcedureEntry{std::move(TitleKey), std::move(Handler)};
}

}  // namespace numbra

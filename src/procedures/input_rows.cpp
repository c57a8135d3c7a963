#include "procedures/input_rows.h"

#include "frame/globals.h"
#include "platform/format.h"

namespace numbra {

std::string RowReference(std::size_t Row) { return Row < SelSources.size() ? SelSources[Row].Reference : ""; }

std::string ReadSeriesName(const std::string& Name, const std::string& Reference) {
  return Name == Reference ? std::string() : Name;
}

std::string VarName(const std::string& Label, std::size_t Index) {
  if (LabelsInFirstRow && !Label.empty()) return Label;
  return platform::Format("Var%d", static_cast<int>(Index + 1));
}

}  // namespace numbra

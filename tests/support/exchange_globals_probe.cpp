// The library's process state that a test must leave as it found it: the exchange globals a dialog fills for a
// run, the output settings and the one output buffer (for the test programs that link the library).
#include <sstream>

#include "frame/globals.h"
#include "frame/lifetime.h"
#include "support/clean_state.h"

namespace numbra::test {
namespace {

std::string InputRows() {
  std::ostringstream s;
  s << SelSources.size() << " rows";
  for (const recSelSource& r : SelSources)
    s << "\n"
      << r.Kind << " [" << r.Reference << "] " << r.Numbers.size() << "x" << r.Texts.size() << " " << r.Names.size();
  return s.str();
}

std::string Options() {
  std::ostringstream s;
  s << AdvOptValues.size() << " options, width " << AdvOptValueWidth;
  for (const TAdvOptValue& o : AdvOptValues) s << "\n" << o.Caption;
  return s.str();
}

std::string Switches() {
  std::ostringstream s;
  s << "result " << SelSourceResult << ", labels " << LabelsInFirstRow << ReadLabels << ", non-numeric "
    << IgnoreNonNumeric << IgnoreNonNumericOpt << ", level " << ReliabilityLevel << ", callback "
    << static_cast<bool>(SelSourceCallback) << ", range notify " << static_cast<bool>(RangeModeNotify);
  return s.str();
}

std::string OutputSettings() {
  std::ostringstream s;
  s << "precision " << Precision << ", hide zeros " << HideTrailingZeros << ", percent " << ShowProbsAsPercent
    << ", scientific " << OutputOpts_ScientificNotation;
  return s.str();
}

std::string OutputBuffer() {
  std::ostringstream s;
  s << static_cast<const void*>(OutBufIntf.get());
  return s.str();
}

const bool kRegistered = [] {
  RegisterStateProbe("the input rows (SelSources)", InputRows);
  RegisterStateProbe("the advanced options (AdvOptValues)", Options);
  RegisterStateProbe("the dialog's switches", Switches);
  RegisterStateProbe("the output settings", OutputSettings);
  RegisterStateProbe("the output buffer (OutBufIntf)", OutputBuffer);
  return true;
}();

}  // namespace
}  // namespace numbra::test

// The --script reader on arbitrary text: ParseUserScript either refuses a line with EScriptError or gives actions
// that, written back in the script syntax, parse again to the same action.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/user_script.h"

namespace pf = numbra::platform;

namespace {

// A key press is its code and modifiers: "Esc" and "Escape" are one key, written back by its first name.
bool SameAction(const pf::ScriptAction& a, const pf::ScriptAction& b) {
  return a.kind == b.kind && a.target == b.target && (a.kind == pf::ScriptActionKind::Key || a.text == b.text) &&
         a.number == b.number && a.key == b.key && a.shift == b.shift;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<pf::ScriptAction> actions;
  try {
    actions = pf::ParseUserScript(text, "fuzz.txt");
  } catch (const pf::EScriptError&) {
    return 0;
  }
  for (const pf::ScriptAction& a : actions) {
    if (a.line < 1 || a.source != "fuzz.txt") abort();
    // A text holding a line break (a lone carriage return reads as one) has no one-line form to read back.
    if (a.ToString().find_first_of("\r\n") != std::string::npos) continue;
    std::vector<pf::ScriptAction> again;
    try {
      again = pf::ParseUserScript(a.ToString());
    } catch (const pf::EScriptError&) {
      abort();  // an action the reader took must read back
    }
    if (again.size() != 1 || !SameAction(a, again[0])) abort();
  }
  return 0;
}

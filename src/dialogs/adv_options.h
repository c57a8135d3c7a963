#pragma once
// The Advanced Options window: a two-column grid with the current procedure's options (AdvOptValues) followed by
// the general settings every procedure shares (significance level, missing values, decimal places, trailing
// zeros, scientific notation). OK writes the values back, and four of the settings into the registry.
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/select_source.h"
#include "platform/forms.h"

namespace numbra {

class TfrmAdvOptions : public platform::Form {
 public:
  explicit TfrmAdvOptions(platform::Component* owner);
  platform::ItemListEditor* OptsEditor;
  TframeBottom* frameBottom;

  void FormCreate(platform::Component* Sender);
  // Pick lists take only a choice from the list: a typed character is discarded.
  void OptsEditorKeyPress(platform::Component* Sender, char32_t& Key);
  // Widens the columns and the form to the texts.
  void FitColumns();
};

// The lines of a pick list's text (CR, LF or CR LF between them), and the Yes/No lines of a Boolean option.
std::vector<std::string> SplitLines(const std::string& text);
std::vector<std::string> BooleanLines();

// The number of grid items before the general part (remembered between filling and reading back).
extern int FirstGeneralIndex;

// The procedure's part, out and back. AdvOptsGet raises EConvertError for a text that does not convert; it then
// changes no option at all.
void AdvOptsPut(platform::ItemListEditor& Inspector);
void AdvOptsGet(platform::ItemListEditor& Inspector);
// The general part, out and back. GeneralOptsGet checks every item before it changes a setting and raises for a
// value that is not one of its list; a failed registry write raises ERegistryException naming the value (the
// settings read before keep their new values).
void GeneralOptsPut(platform::ItemListEditor& Inspector);
void GeneralOptsGet(platform::ItemListEditor& Inspector);

// The whole exchange, owned by Owner (the data-source dialog): shows the window modally and, on OK, reads both
// parts back. A failure is logged and shown in an error box.
void RunAdvOptions(platform::Form* Owner);

}  // namespace numbra

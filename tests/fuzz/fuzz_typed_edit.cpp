// The typed edit's number, date and time parsers on arbitrary text: pasted into an edit of each type (the value
// is parsed back as the edit leaves the text), typed key by key through its key filter, and given to the date and
// time parsers directly in the default locale.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "dialogs/gs_edit.h"
#include "platform/forms.h"
#include "platform/locale.h"
#include "platform/user_script.h"

namespace pf = numbra::platform;
using namespace numbra;

namespace {

struct Edits {
  pf::FormsApplication* app;
  pf::Form* form;
  TGSEdit* edit;
  pf::Edit* other;
};

Edits& Setup() {
  static Edits e = [] {
    Edits s{};
    s.app = &pf::FormsApplication::CreateFresh();
    s.app->OnException = [](pf::Component*, const std::exception&) {};
    s.form = new pf::Form(s.app, "TForm");
    s.form->Name = "frmEdits";
    s.edit = new TGSEdit(s.form, s.form);
    s.edit->Name = "E1";
    s.other = new pf::Edit(s.form, s.form);
    s.other->Name = "Other";
    s.form->Show();
    TodayHook = [] { return 45000.0; };
    return s;
  }();
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Edits& e = Setup();
  FuzzedDataProvider in(data, size);
  const auto type = static_cast<TGSEditType>(in.ConsumeIntegralInRange(0, 4));
  const bool typed = in.ConsumeBool();
  const std::string text = in.ConsumeRemainingBytesAsString();
  try {
    e.edit->SetAsString("");
    e.edit->SetEditType(type);
    if (typed) {
      e.app->Execute(pf::MakeScriptAction(pf::ScriptActionKind::Focus, "E1"));
      e.app->Execute(pf::MakeScriptAction(pf::ScriptActionKind::Type, {}, text));
    } else {
      e.app->Execute(pf::MakeScriptAction(pf::ScriptActionKind::SetText, "E1", text));
    }
    // Leaving the edit parses its text and formats the value again.
    e.app->Execute(pf::MakeScriptAction(pf::ScriptActionKind::Focus, "Other"));
    (void)e.edit->AsFloat();
    (void)e.edit->AsInteger();
    (void)e.edit->Text();
  } catch (const pf::EScriptError&) {
    // A text the script cannot type (an unknown key name) is refused as a script error.
  }
  const pf::FormatSettings& fs = pf::DefaultFormatSettings();
  try {
    (void)ParseDateText(text, fs, 45000.0);
  } catch (const pf::EConvertError&) {
  }
  try {
    (void)ParseTimeText(text, fs);
  } catch (const pf::EConvertError&) {
  }
  return 0;
}

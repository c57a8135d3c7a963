#pragma once
// A small dialog for the forms tests: an edit with a key filter, OK and Cancel buttons, a check box, a combo box,
// a page control, a timer started by a button, a button that throws, and a button that opens a nested modal form.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms.h"

namespace numbra::platform::testing {

struct TestDialog {
  Form* form = nullptr;
  Edit* edit = nullptr;
  Button* ok = nullptr;
  Button* cancel = nullptr;
  CheckBox* check = nullptr;
  ComboBox* combo = nullptr;
  PageControl* pages = nullptr;
  Timer* timer = nullptr;
  std::vector<std::string> log;
  int refuse_closes = 0;  // close queries still to refuse; -1 refuses for ever
  int timer_ticks = 0;
  std::string nested_value;  // what the nested form's edit held when it closed with OK
  int nested_result = -1;

  void Build(FormsApplication& app) {
    form = new Form(&app, "TfrmTest");
    form->Name = "frmTest";
    form->OnCloseQuery = [this](Component*, bool& can_close) {
      log.push_back("closequery");
      if (refuse_closes != 0) {
        can_close = false;
        if (refuse_closes > 0) --refuse_closes;
      }
    };
    form->OnClose = [this](Component*, CloseAction&) { log.push_back("close"); };

    edit = new Edit(form, form);
    edit->Name = "Edit1";
    edit->TabOrder = 0;
    // Digits and one decimal point; a comma becomes the point.
    edit->OnKeyPress = [this](Component*, char32_t& key) {
      if (key == U',') key = U'.';
      if (key == U'.' && edit->Text().find('.') != std::string::npos) key = 0;
      if (key != 8 && key != U'.' && (key < U'0' || key > U'9')) key = 0;
    };
    edit->OnChange = [this](Component*) { log.push_back("change:" + edit->Text()); };

    check = new CheckBox(form, form);
    check->Name = "LabelsCheck";
    check->TabOrder = 1;
    check->OnClick = [this](Component*) { log.push_back(check->Checked() ? "check:on" : "check:off"); };

    combo = new ComboBox(form, form);
    combo->Name = "Combo1";
    combo->Style = csDropDownList;
    combo->Items = {"Alpha", "Beta", "Gamma"};
    combo->SetItemIndex(0);
    combo->TabOrder = 2;
    combo->OnChange = [this](Component*) { log.push_back("combo:" + combo->Text()); };

    pages = new PageControl(form, form);
    pages->Name = "PageControl1";
    pages->TabOrder = 3;
    for (const char* caption : {"Sample", "Summary"}) {
      auto* sheet = new TabSheet(form, pages);
      sheet->SetCaption(caption);
    }
    pages->OnChange = [this](Component*) { log.push_back("page:" + std::to_string(pages->ActivePageIndex())); };

    ok = new Button(form, form);
    ok->Name = "OKBtn";
    ok->SetCaption("O&K");
    ok->ModalResult = mrOk;
    ok->Default = true;
    ok->TabOrder = 4;

    cancel = new Button(form, form);
    cancel->Name = "CancelBtn";
    cancel->ModalResult = mrCancel;
    cancel->Cancel = true;
    cancel->TabOrder = 5;

    timer = new Timer(form);
    timer->Name = "Timer1";
    timer->SetEnabled(false);
    timer->SetInterval(100);
    timer->OnTimer = [this](Component*) { ++timer_ticks; };

    auto* start = new Button(form, form);
    start->Name = "StartTimer";
    start->TabStop = false;
    start->OnClick = [this](Component*) { timer->SetEnabled(true); };

    auto* boom = new Button(form, form);
    boom->Name = "BoomBtn";
    boom->TabStop = false;
    boom->OnClick = [](Component*) { throw std::runtime_error("boom"); };

    auto* options = new Button(form, form);
    options->Name = "OptionsBtn";
    options->TabStop = false;
    options->OnClick = [this](Component*) { RunNested(); };
  }

  // A nested modal form owned by the dialog, with an edit and its own OK button named like the dialog's.
  void RunNested() {
    auto* nested = new Form(form, "TfrmNested");
    nested->Name = "frmNested";
    auto* value = new Edit(nested, nested);
    value->Name = "Opt1";
    auto* nested_ok = new Button(nested, nested);
    nested_ok->Name = "OKBtn";
    nested_ok->ModalResult = mrOk;
    nested_result = nested->ShowModal();
    if (nested_result == mrOk) nested_value = value->Text();
    nested->Free();
  }
};

// Each test gets a fresh application object and an empty queue; exceptions and notes are recorded.
class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserScript::Global().Clear();
    UserScript::Global().SetActionTime(0);
    app_ = &FormsApplication::CreateFresh();
    app_->OnException = [this](Component*, const std::exception& e) { errors_.push_back(e.what()); };
    app_->OnNote = [this](const std::string& note) { notes_.push_back(note); };
  }
  void TearDown() override {
    FormsApplication::DestroyCurrent();
    UserScript::Global().Clear();
    UserScript::Global().SetActionTime(0);
  }
  UserScript& Script() { return UserScript::Global(); }

  FormsApplication* app_ = nullptr;
  std::vector<std::string> errors_;
  std::vector<std::string> notes_;
};

}  // namespace numbra::platform::testing

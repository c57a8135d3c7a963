// Scripted runs of a small modal dialog: how each way of closing ends, key filters, timers, nested forms, errors.
#include <gtest/gtest.h>

#include "platform/forms.h"
#include "param_label_name.h"
#include "test_forms_fixture.h"

namespace numbra::platform::testing {
namespace {

struct ScriptedRun {
  const char* label;
  const char* script;
  // Copied into TestDialog::refuse_closes. A positive count is lowered by one for each refused
  // close query, and -1 makes the dialog refuse every close query.
  int refuse_closes;
  int expect_result;
  const char* expect_text;    // Edit1 when the dialog has closed
  // Counted as the "closequery" entries that the dialog's OnCloseQuery pushes onto its log.
  int expect_close_queries;
  int expect_timer_ticks;
  std::size_t expect_errors;  // exceptions and script errors handed to the application
};

// Each row is traced through TestDialog. In "1a2.5.x" the filter zeroes 'a' and 'x', and it zeroes
// the second '.' because the text already holds one, leaving "12.5". The timer's interval is 100
// ms, so "wait 250" gives ticks at 100 and 200, which is 2. With refuse_closes -1 every query is
// refused, and the table expects three queries, then mrCancel and one reported error.
const ScriptedRun kRuns[] = {
    {"ok button", "click OKBtn", 0, mrOk, "", 1, 0, 0},
    {"cancel button", "click CancelBtn", 0, mrCancel, "", 1, 0, 0},
    {"close box", "close", 0, mrCancel, "", 1, 0, 0},
    {"empty queue presses the close box", "", 0, mrCancel, "", 1, 0, 0},
    {"refused close query, then accepted", "click OKBtn\nclick OKBtn", 1, mrOk, "", 2, 0, 0},
    {"refused close query, queue empty: close box accepted", "click OKBtn", 1, mrCancel, "", 2, 0, 0},
    {"key filter swallows letters and a second point", "focus Edit1\ntype 1a2.5.x\nclick OKBtn", 0, mrOk, "12.5", 1, 0,
     0},
    {"key filter changes a comma into a point", "focus Edit1\ntype 3,25\nkey Enter", 0, mrOk, "3.25", 1, 0, 0},
    {"backspace goes through the filter and deletes", "focus Edit1\ntype 123\nkey Backspace\nkey Escape", 0, mrCancel,
     "12", 1, 0, 0},
    {"set replaces the text without the filter", "set Edit1 abc\nclick OKBtn", 0, mrOk, "abc", 1, 0, 0},
    {"typing after focus replaces the selected text", "set Edit1 99\nfocus OKBtn\nfocus Edit1\ntype 7\nclick OKBtn", 0,
     mrOk, "7", 1, 0, 0},
    {"timer not yet due after 99 ms", "click StartTimer\nwait 99\nclick OKBtn", 0, mrOk, "", 1, 0, 0},
    {"timer fires after wait 100", "click StartTimer\nwait 100\nclick OKBtn", 0, mrOk, "", 1, 1, 0},
    {"timer fires every interval", "click StartTimer\nwait 250\nclick OKBtn", 0, mrOk, "", 1, 2, 0},
    {"event handler exception: the loop goes on", "click BoomBtn\nclick OKBtn", 0, mrOk, "", 1, 0, 1},
    {"unknown control: script error, rest dropped", "click NoSuchBtn\nclick OKBtn", 0, mrCancel, "", 1, 0, 1},
    {"wrong kind of control: script error", "check OKBtn on\nclick OKBtn", 0, mrCancel, "", 1, 0, 1},
    {"close query refusing for ever: the loop gives up", "", -1, mrCancel, "", 3, 0, 1},
};

// gtest calls this overload to print a parameter, so failure messages show the row's label instead
// of the struct's bytes.
void PrintTo(const ScriptedRun& run, std::ostream* os) { *os << run.label; }

// Each row runs on FormsTest, so it gets a fresh application, an empty queue and empty error and
// note lists.
class ScriptedRunTest : public FormsTest, public ::testing::WithParamInterface<ScriptedRun> {};

TEST_P(ScriptedRunTest, EndsAsExpected) {
  const ScriptedRun& run = GetParam();
  TestDialog dialog;
  dialog.Build(*app_);
  dialog.refuse_closes = run.refuse_closes;
  // The script must be queued before ShowModal, because the modal loop takes its actions from this
  // global queue. "run" is the source name that script error messages cite.
  Script().Load(run.script, "run");

  EXPECT_EQ(dialog.form->ShowModal(), run.expect_result);
  EXPECT_FALSE(dialog.form->Visible());
  EXPECT_EQ(dialog.edit->Text(), run.expect_text);
  EXPECT_EQ(std::count(dialog.log.begin(), dialog.log.end(), "closequery"), run.expect_close_queries);
  EXPECT_EQ(dialog.timer_ticks, run.expect_timer_ticks);
  // On failure the first recorded error is printed to help diagnose the row.
  EXPECT_EQ(errors_.size(), run.expect_errors) << (errors_.empty() ? "" : errors_.front());
  // Every row drains the queue, including rows whose script error drops the remaining actions.
  EXPECT_TRUE(Script().Empty());
}

// The fourth argument is gtest's test-name generator, so each instance is named through
// ParamLabelName.
INSTANTIATE_TEST_SUITE_P(Forms, ScriptedRunTest, ::testing::ValuesIn(kRuns), numbra::ParamLabelName{});

TEST_F(FormsTest, ScriptErrorNamesTheLineAndTheHandlerSeesTheExceptionText) {
  TestDialog dialog;
  dialog.Build(*app_);
  Script().Load("focus Edit1\n\nclick NoSuchBtn\nclick BoomBtn", "run.txt");
  EXPECT_EQ(dialog.form->ShowModal(), mrCancel);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("run.txt:3"), std::string::npos) << errors_[0];
  EXPECT_NE(errors_[0].find("NoSuchBtn"), std::string::npos) << errors_[0];

  // Here the queue is built with chained calls. The BoomBtn exception reaches OnException with the
  // text "boom", and the loop goes on to the OK click.
  Script().Click("BoomBtn").Click("OKBtn");
  // Cleared so that only the second run's errors are checked.
  errors_.clear();
  EXPECT_EQ(dialog.form->ShowModal(), mrOk);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "boom");
}

TEST_F(FormsTest, DefaultExceptionHandlerShowsAMessageBoxWhenNoneIsSet) {
  // Without handlers of its own the application uses the process-wide one.
  app_->OnException = nullptr;
  std::vector<std::string> seen;
  // The default handler is process-wide, so it is reset to nullptr below to keep later tests
  // unaffected.
  FormsApplication::SetDefaultExceptionHandler([&](Component*, const std::exception& e) { seen.push_back(e.what()); });
  TestDialog dialog;
  dialog.Build(*app_);
  Script().Click("BoomBtn");
  dialog.form->ShowModal();
  FormsApplication::SetDefaultExceptionHandler(nullptr);
  EXPECT_EQ(seen, std::vector<std::string>{"boom"});
}

TEST_F(FormsTest, NestedModalFormTakesTheActionsUntilItCloses) {
  TestDialog dialog;
  dialog.Build(*app_);
  // While the nested form is open the dialog's Cancel cannot be reached; "OKBtn" is the nested form's own.
  Script().Load("click OptionsBtn\nset Opt1 7\nclick CancelBtn\nclick OKBtn\nfocus Edit1\ntype 5\nclick OKBtn");
  EXPECT_EQ(dialog.form->ShowModal(), mrOk);
  EXPECT_EQ(dialog.nested_result, mrOk);
  EXPECT_EQ(dialog.nested_value, "7");
  EXPECT_EQ(dialog.edit->Text(), "5");
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_NE(notes_[0].find("CancelBtn"), std::string::npos) << notes_[0];
  EXPECT_TRUE(errors_.empty());
}

TEST_F(FormsTest, EmptyQueueClosesTheNestedFormThenTheDialog) {
  TestDialog dialog;
  dialog.Build(*app_);
  Script().Click("OptionsBtn");
  // The empty queue presses the close box of the nested form and then of the dialog. The nested
  // form has no OnCloseQuery handler, so only one "closequery" is logged.
  EXPECT_EQ(dialog.form->ShowModal(), mrCancel);
  EXPECT_EQ(dialog.nested_result, mrCancel);
  EXPECT_EQ(std::count(dialog.log.begin(), dialog.log.end(), "closequery"), 1);
}

TEST_F(FormsTest, UserActionsFireTheirEventsOnce) {
  TestDialog dialog;
  dialog.Build(*app_);
  Script().Load(
      "check LabelsCheck on\ncheck LabelsCheck on\nchoose Combo1 2\nchoose Combo1 \"beta\"\npage PageControl1 1\n"
      "page PageControl1 \"Sample\"\nfocus Edit1\nkey Tab\nkey Space\nclick OKBtn");
  EXPECT_EQ(dialog.form->ShowModal(), mrOk);
  // Trace: the second "check on" fires nothing because the box is already on. Index 2 is Gamma,
  // and "beta" selects Beta. Page 1 and then "Sample" give page:1 and page:0. Tab from Edit1 moves
  // to LabelsCheck (TabOrder 1), where Space turns it off.
  const std::vector<std::string> expected = {"check:on", "combo:Gamma", "combo:Beta", "page:1", "page:0",
                                             "check:off", "closequery", "close"};
  EXPECT_EQ(dialog.log, expected);
  EXPECT_FALSE(dialog.check->Checked());
  EXPECT_EQ(dialog.combo->ItemIndex(), 1);
  EXPECT_EQ(dialog.pages->ActivePageIndex(), 0);
}

TEST_F(FormsTest, DisabledOrHiddenControlsCannotBeUsed) {
  TestDialog dialog;
  dialog.Build(*app_);
  dialog.ok->SetEnabled(false);
  dialog.check->Hide();
  // The click on disabled OKBtn and the check of hidden LabelsCheck each become a note. Enter has
  // no enabled default button to press and adds nothing.
  Script().Load("click OKBtn\nkey Enter\ncheck LabelsCheck on");
  EXPECT_EQ(dialog.form->ShowModal(), mrCancel);  // closed by the close box once the queue was empty
  EXPECT_FALSE(dialog.check->Checked());
  EXPECT_EQ(notes_.size(), 2u);  // the click and the tick; Enter finds no enabled default button
  EXPECT_TRUE(errors_.empty());
}

TEST_F(FormsTest, RefusingOnCloseKeepsTheFormAndCaFreeReleasesIt) {
  TestDialog dialog;
  dialog.Build(*app_);
  int closes = 0;
  bool destroyed = false;
  // caNone on the first close keeps the form in the modal loop. caFree on the second close lets
  // ShowModal return mrOk and marks the form released.
  dialog.form->OnClose = [&](Component*, CloseAction& action) { action = ++closes == 1 ? caNone : caFree; };
  dialog.form->OnDestroy = [&](Component*) { destroyed = true; };
  Script().Load("click OKBtn\nclick OKBtn");
  EXPECT_EQ(dialog.form->ShowModal(), mrOk);
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(dialog.form->Released());
  EXPECT_FALSE(destroyed);  // the form goes at the next turn of the application's messages
  app_->ProcessMessages();
  EXPECT_TRUE(destroyed);
  // The released form was the application's only form.
  EXPECT_TRUE(app_->Forms().empty());
}

TEST_F(FormsTest, ActionTimeAdvancesTheClockBetweenActions) {
  TestDialog dialog;
  dialog.Build(*app_);
  Script().SetActionTime(40);
  // The four actions span 160 ms, and a second tick would not be due until 200 ms, so exactly one
  // tick is expected.
  Script().Load("click StartTimer\nfocus Edit1\nfocus OKBtn\nclick OKBtn");  // 4 actions x 40 ms
  EXPECT_EQ(dialog.form->ShowModal(), mrOk);
  EXPECT_EQ(dialog.timer_ticks, 1);  // due at 100 ms after the start: inside the third action's time
}

TEST_F(FormsTest, TimerHandlerExceptionGoesToTheApplication) {
  TestDialog dialog;
  dialog.Build(*app_);
  dialog.timer->OnTimer = [&](Component*) {
    ++dialog.timer_ticks;
    throw std::runtime_error("tick failed");
  };
  // Ticks fall due at 100, 200 and 300 ms. Each throw goes to OnException, and the timer stays
  // enabled.
  Script().Load("click StartTimer\nwait 300\nclick OKBtn");
  EXPECT_EQ(dialog.form->ShowModal(), mrOk);
  EXPECT_EQ(dialog.timer_ticks, 3);  // the timer keeps running after a failure
  EXPECT_EQ(errors_, (std::vector<std::string>{"tick failed", "tick failed", "tick failed"}));
}

TEST_F(FormsTest, SelectAndCallActionsRunTheirHooks) {
  TestDialog dialog;
  dialog.Build(*app_);
  std::vector<std::string> selected;
  // The select hook and the call registry are static, so both are reset after ShowModal.
  UserScript::SetSelectHook([&](const std::string& ref) { selected.push_back(ref); });
  UserScript::RegisterCall("fill", [&] { dialog.edit->SetText("from call"); });
  // Script().Call below queues a code callback after these two script lines, and the OK click
  // follows it.
  Script().Load("select Sheet1!$A$1:$B$10\ncall fill");
  Script().Call([&] { dialog.log.push_back("code call"); });
  Script().Click("OKBtn");
  EXPECT_EQ(dialog.form->ShowModal(), mrOk);
  UserScript::SetSelectHook(nullptr);
  UserScript::UnregisterCall("fill");
  EXPECT_EQ(selected, std::vector<std::string>{"Sheet1!$A$1:$B$10"});
  EXPECT_EQ(dialog.edit->Text(), "from call");
  EXPECT_EQ(std::count(dialog.log.begin(), dialog.log.end(), "code call"), 1);

  // Without a hook, "select" is a script error.
  Script().Select("A1");
  errors_.clear();
  dialog.form->ShowModal();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("no spreadsheet"), std::string::npos);
}

// The range-selection pattern: a button shows a small stay-on-top form modelessly, moves the dialog's edit onto
// it and hides the dialog; the small form's close query refuses, puts the edit back and frees the small form.
TEST_F(FormsTest, ModelessFormShownDuringTheModalLoopTakesTheActions) {
  TestDialog dialog;
  dialog.Build(*app_);
  Form* picker = nullptr;
  // The button is owned and parented by the dialog, so the script can find it by name and it is
  // freed with the dialog.
  auto* pick = new Button(dialog.form, dialog.form);
  pick->Name = "PickBtn";
  pick->OnClick = [&](Component*) {
    picker = new Form(dialog.form, "TForm");
    picker->Name = "frmPick";
    picker->Style = fsStayOnTop;
    dialog.edit->SetParent(picker);
    picker->OnCloseQuery = [&](Component*, bool& can_close) {
      can_close = false;
      dialog.edit->SetParent(dialog.form);
      dialog.form->Show();
      picker->Free();  // inside its own event: deleted once the event has returned
      picker = nullptr;
    };
    picker->Show();
    dialog.form->Hide();
  };
  // "set Edit1 42" reaches the edit while it is parented on the picker. The first OK click finds
  // the dialog hidden and becomes a note. "close" goes to the picker, whose refused close query
  // restores the edit and the dialog. The last click closes the dialog.
  Script().Load("click PickBtn\nset Edit1 42\nclick OKBtn\nclose\nclick OKBtn");
  EXPECT_EQ(dialog.form->ShowModal(), mrOk);
  EXPECT_EQ(dialog.edit->Text(), "42");
  EXPECT_EQ(dialog.edit->Parent(), dialog.form);
  EXPECT_EQ(picker, nullptr);
  EXPECT_EQ(notes_.size(), 1u);  // "click OKBtn" while the dialog was hidden
  // Only the dialog remains, because the picker freed itself.
  EXPECT_EQ(app_->Forms().size(), 1u);
}

TEST_F(FormsTest, RunEndsWhenTheMainFormCloses) {
  // The first form created through CreateForm becomes MainForm.
  auto* about = app_->CreateForm<Form>("TfrmAbout");
  about->Name = "frmAbout";
  bool created = false, activated = false;
  about->OnActivate = [&](Component*) { activated = true; };
  EXPECT_EQ(app_->MainForm, about);
  auto* ok = new Button(about, about);
  ok->Name = "btnOK";
  ok->OnClick = [about](Component*) { about->Close(); };
  created = true;
  Script().Click("btnOK");
  // Run processes the queued click; closing the main form ends Run and marks the application
  // terminated.
  app_->Run();
  EXPECT_TRUE(created);
  EXPECT_TRUE(activated);
  EXPECT_TRUE(app_->Terminated());
  EXPECT_FALSE(about->Visible());
}

TEST_F(FormsTest, ShowModalOfAVisibleFormIsRefused) {
  TestDialog dialog;
  dialog.Build(*app_);
  // ShowModal requires a form that is not yet visible, so this call throws EInvalidOperation.
  dialog.form->Show();
  EXPECT_THROW(dialog.form->ShowModal(), EInvalidOperation);
}

}  // namespace
}  // namespace numbra::platform::testing

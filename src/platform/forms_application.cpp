/*
 * Keeps the process-wide application object and its bookkeeping: the open forms, the stack of
 * modal forms and the forms released for later deletion. ReachableForms orders the visible forms
 * the user can reach, with stay-on-top forms first and then the most recently shown, and
 * ActiveForm, FocusedControl and the action code build on that order. Run drives the main form
 * turn by turn through LoopTurn, which pops one script action, executes it and routes any
 * exception to HandleException. ProcessMessages runs before every turn and deletes released forms
 * once they are idle. Errors and notes go to this application's hooks, then to the process-wide
 * defaults, then to a message box or standard error.
 */
#include "platform/forms_application.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "platform/forms_internal.h"
#include "platform/message_box.h"
#include "platform/virtual_clock.h"

namespace numbra::platform {

using forms_internal::EraseValue;

namespace {

// Created lazily by Current, replaced by CreateFresh, and reset by DestroyCurrent and the
// destructor.
FormsApplication* g_current_app = nullptr;
// Function-local statics, so the defaults exist at first use whatever the order of static
// initialisation.
ExceptionEvent& DefaultExceptionHandler() {
  static ExceptionEvent handler;
  return handler;
}
NoteEvent& DefaultNoteHandler() {
  static NoteEvent handler;
  return handler;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Application

FormsApplication::FormsApplication() : Component(nullptr) { SetClassName("TApplication"); }

// The busy and modal marks of the waiting forms are cleared so that Free deletes them now instead
// of deferring again. Forms still listed after the owned components are destroyed are unlinked
// from this application.
FormsApplication::~FormsApplication() {
  Destroying = true;
  // Forms released or freed while busy wait here; nothing of this application runs any more.
  std::vector<Form*> pending;
  pending.swap(released_forms_);
  for (Form* f : pending) {
    f->free_pending_ = false;
    f->busy_ = 0;
    f->modal_ = false;
    f->Free();
  }
  DestroyComponents();
  for (Form* f : forms_) f->app_ = nullptr;
  forms_.clear();
  if (g_current_app == this) g_current_app = nullptr;
}

FormsApplication& FormsApplication::Current() {
  if (!g_current_app) g_current_app = new FormsApplication();
  return *g_current_app;
}

bool FormsApplication::HasCurrent() { return g_current_app != nullptr; }

FormsApplication& FormsApplication::CreateFresh() {
  DestroyCurrent();
  g_current_app = new FormsApplication();
  return *g_current_app;
}

void FormsApplication::DestroyCurrent() {
  if (!g_current_app) return;
  // Replacing the application mid-loop would leave that loop running on a deleted object.
  if (!g_current_app->modal_stack_.empty() || g_current_app->running_)
    throw EInvalidOperation("The application object cannot be replaced while one of its loops runs");
  FormsApplication* app = g_current_app;
  // The global pointer is cleared before the delete, so code run by the destructor sees
  // HasCurrent() false.
  g_current_app = nullptr;
  delete app;
}

void FormsApplication::SetDefaultExceptionHandler(ExceptionEvent handler) {
  DefaultExceptionHandler() = std::move(handler);
}

void FormsApplication::SetDefaultNoteHandler(NoteEvent handler) { DefaultNoteHandler() = std::move(handler); }

void FormsApplication::AddForm(Form* form) { forms_.push_back(form); }

// The form is dropped from every list, and MainForm and active_form_ are cleared, so that no
// pointer to it is left behind.
void FormsApplication::RemoveForm(Form* form) {
  EraseValue(forms_, form);
  EraseValue(modal_stack_, form);
  EraseValue(released_forms_, form);
  if (MainForm == form) MainForm = nullptr;
  if (active_form_ == form) active_form_ = nullptr;
}

void FormsApplication::ProcessMessages() {
  // Delete the released forms whose events and loops have all returned.
  for (;;) {
    // The search restarts after every deletion, because Free runs handlers that may change
    // released_forms_ and would leave a stale iterator.
    auto it = std::find_if(released_forms_.begin(), released_forms_.end(),
                           [](const Form* f) { return f->busy_ == 0 && !f->modal_; });
    if (it == released_forms_.end()) break;
    Form* f = *it;
    released_forms_.erase(it);
    // free_pending_ is cleared so that Free deletes the form now instead of queueing it again.
    f->free_pending_ = false;
    f->Free();
  }
}

void FormsApplication::HandleException(Component* sender, const std::exception& error) {
  try {
    if (OnException) {
      OnException(sender, error);
    } else if (DefaultExceptionHandler()) {
      DefaultExceptionHandler()(sender, error);
    } else {
      MessageBox(error.what(), Title, MB_OK | MB_ICONERROR);
    }
  } catch (...) {
    // The handler of last resort never throws: it is called from destructors (a modal loop's clean-up), where
    // an escaping exception ends the process, and from the loops. An error of the handler itself is dropped.
  }
}

void FormsApplication::Note(const std::string& note) {
  try {
    if (OnNote)
      OnNote(note);
    else if (DefaultNoteHandler())
      DefaultNoteHandler()(note);
    else
      std::cerr << "numbra: " << note << "\n";
  } catch (...) {
    // Note is called on error paths and must never throw: a note that cannot be shown is dropped.
  }
}

std::vector<Form*> FormsApplication::ReachableForms() const {
  // Forms shown before the topmost modal form sit behind it. With main shown at 1, a modal form at
  // 5 and a form it opens at 6, only 6 and 5 are reachable, with 6 first.
  std::uint64_t from = 0;
  if (!modal_stack_.empty()) from = modal_stack_.back()->show_seq_;
  std::vector<Form*> out;
  for (Form* f : forms_)
    if (f->Visible() && !f->free_pending_ && !f->released_ && f->show_seq_ >= from) out.push_back(f);
  std::stable_sort(out.begin(), out.end(), [](const Form* a, const Form* b) {
    if ((a->Style == fsStayOnTop) != (b->Style == fsStayOnTop)) return a->Style == fsStayOnTop;
    return a->show_seq_ > b->show_seq_;
  });
  return out;
}

Form* FormsApplication::ActiveForm() const {
  auto forms = ReachableForms();
  return forms.empty() ? nullptr : forms.front();
}

Control* FormsApplication::FocusedControl() const {
  Form* f = ActiveForm();
  return f ? f->ActiveControl() : nullptr;
}

void FormsApplication::UpdateActiveForm() {
  Form* now = ActiveForm();
  if (now == active_form_) return;
  Form* old = active_form_;
  active_form_ = now;
  // The old form is told it is deactivated only if it is still open. OnActivate runs only if the
  // deactivate handler did not change active_form_ again.
  if (old && std::find(forms_.begin(), forms_.end(), old) != forms_.end() && old->OnDeactivate) old->OnDeactivate(old);
  if (now && active_form_ == now && now->OnActivate) now->OnActivate(now);
}

void FormsApplication::Run() {
  if (!MainForm) return;
  if (running_) throw EInvalidOperation("The application is already running");
  running_ = true;
  // Clears running_ on every exit from Run, including by an exception.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{running_};
  MainForm->SetVisible(true);
  int empty_presses = 0;
  for (;;) {
    ProcessMessages();
    if (terminated_ || !MainForm) break;
    if (!LoopTurn(MainForm, empty_presses)) {
      Terminate();
      break;
    }
  }
  // Hides the main form on the way out, then one more ProcessMessages deletes the forms released
  // by that.
  if (MainForm && MainForm->Visible()) MainForm->SetVisible(false);
  ProcessMessages();
}

bool FormsApplication::LoopTurn(Form* loop_form, int& empty_presses) {
  // Each empty turn presses the close box again. Pops 1 to 3 each call Close; on the fourth empty
  // pop the counter reaches 4, which is over the limit, so the loop ends. Any popped action resets
  // the count.
  constexpr int kMaxEmptyPresses = 3;
  std::optional<ScriptAction> action = Script().Pop();
  if (!action) {
    Form* target = ActiveForm();
    if (!target) target = loop_form;
    if (++empty_presses > kMaxEmptyPresses) {
      HandleException(target, EScriptError("The script ended while the form '" + loop_form->Name +
                                           "' is still open and refuses to close"));
      return false;
    }
    try {
      target->Close();
    } catch (const std::exception& e) {
      HandleException(target, e);
    }
    return true;
  }
  empty_presses = 0;
  try {
    Execute(*action);
  } catch (const EScriptError& e) {
    HandleException(nullptr, e);
    // Dropping the queue makes the following turns empty, so the open forms get their close boxes
    // pressed.
    Script().Clear();
  } catch (const std::exception& e) {
    HandleException(nullptr, e);
  } catch (...) {
    HandleException(nullptr, std::runtime_error("Unknown exception in an event handler"));
  }
  // After each action the clock advances by the script's per-action time when it is not zero. An
  // exception from that advance goes to the handler like any other.
  if (std::uint32_t t = Script().ActionTime()) {
    try {
      VirtualClock::Instance().Advance(t);
    } catch (const std::exception& e) {
      HandleException(nullptr, e);
    }
  }
  return true;
}

}  // namespace numbra::platform

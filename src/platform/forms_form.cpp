/*
 * Implements frames and forms: a form registers with its application when constructed, parents its
 * controls and tracks one active control. Showing, closing and freeing cooperate through a busy
 * count and flags. While busy_ is raised by one of its events or by ShowModal, Free only marks the
 * form free_pending_. Release always just marks it released_ and queues it for the application's
 * ProcessMessages to delete. ShowModal runs its own loop of ProcessMessages and application loop
 * turns until the form is freed, the application terminates, the loop gives up, or a modal result
 * survives CloseQuery and OnClose. Tab order and default and cancel buttons come from walks of the
 * parent tree over showing, enabled controls.
 */
#include "platform/forms_form.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms_application.h"
#include "platform/forms_buttons.h"
#include "platform/forms_internal.h"

namespace numbra::platform {

using forms_internal::EraseValue;
using forms_internal::IsInside;
using forms_internal::LiveForms;

// ---------------------------------------------------------------------------------------------------------------
// Frame

Frame::Frame(Component* owner, std::string class_name, Control* parent) : Control(owner, parent) {
  SetKind(std::move(class_name), 320, 240);
}

// ---------------------------------------------------------------------------------------------------------------
// Form

namespace {
// Increments a form's busy count for the length of a scope, so Free() inside its events waits.
struct BusyScope {
  int& count;
  explicit BusyScope(int& c) : count(c) { ++count; }
  ~BusyScope() { --count; }
};
}  // namespace

Form::Form(Component* owner, std::string class_name)
    : Control(owner ? owner : &FormsApplication::Current(), nullptr) {
  SetKind(std::move(class_name), 320, 240);
  // Forms start hidden, unlike other controls.
  visible_ = false;
  Component* o = Owner();
  if (auto* app = dynamic_cast<FormsApplication*>(o))
    app_ = app;
  else if (auto* f = dynamic_cast<Form*>(o))
    app_ = &f->App();
  else
    app_ = &FormsApplication::Current();
  app_->AddForm(this);
  // LiveForms lets a dying control reach every form that might hold it as active control.
  LiveForms().push_back(this);
}

Form::~Form() {
  if (app_) app_->RemoveForm(this);
  EraseValue(LiveForms(), this);
}

FormsApplication& Form::App() const { return app_ ? *app_ : FormsApplication::Current(); }

// Exceptions from OnDestroy go to the handler instead of propagating, since Free goes on to delete
// the form after this returns.
void Form::BeforeDestruction() {
  if (!OnDestroy) return;
  try {
    OnDestroy(this);
  } catch (const std::exception& e) {
    App().HandleException(this, e);
  }
}

void Form::DoCreate() {
  // created_ makes OnCreate fire at most once per form.
  if (created_) return;
  created_ = true;
  if (OnCreate) OnCreate(this);
}

void Form::SetActiveControl(Control* control) {
  if (control == active_control_) return;
  if (control && control->ParentForm() != this)
    throw EInvalidOperation("Control '" + control->Name + "' is not on form '" + Name + "'");
  // A hidden form only records the control, with no CanFocus check and no OnExit or OnEnter.
  if (!Visible()) {
    active_control_ = control;
    return;
  }
  if (control && !control->CanFocus())
    throw EInvalidOperation("Cannot focus a disabled or invisible window ('" + control->Name + "')");
  BusyScope busy(busy_);
  Control* old = active_control_;
  if (old) old->DoExit();  // an exception here keeps the focus where it was
  active_control_ = control;
  if (control) control->DoEnter();
}

void Form::FocusFirst() {
  // The remembered active control is kept if it can still take focus; otherwise the first TabList
  // entry is used, or none.
  Control* target = active_control_ && active_control_->CanFocus() ? active_control_ : nullptr;
  if (!target) {
    auto list = TabList();
    if (!list.empty()) target = list.front();
  }
  active_control_ = target;
  // active_control_ is set directly, so no DoExit fires for a previous control.
  if (target) target->DoEnter();
}

void Form::SetVisible(bool visible) {
  if (visible == Visible()) return;
  FormsApplication& app = App();
  BusyScope busy(busy_);
  if (visible) {
    // Showing a form whose Free or Release is pending is ignored.
    if (free_pending_ || released_) return;
    // OnShow runs while the form is still hidden, and an exception from it leaves the form hidden;
    // show_seq_ then ranks the form as the most recently shown.
    if (OnShow) OnShow(this);
    visible_ = true;
    show_seq_ = app.next_show_seq_++;
    FocusFirst();
  } else {
    visible_ = false;
    if (OnHide) OnHide(this);
  }
  app.UpdateActiveForm();
}

int Form::ShowModal() {
  if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal ('" + Name + "')");
  if (free_pending_ || released_) throw EInvalidOperation("Cannot show a released form ('" + Name + "')");
  FormsApplication& app = App();
  BusyScope busy(busy_);
  modal_ = true;
  // The reset keeps a result left over from an earlier run from ending the loop at once.
  ModalResult = mrNone;
  app.modal_stack_.push_back(this);
  // Cleanup runs on every exit, including exceptions from events, so the form leaves the modal
  // stack and is hidden. An exception while hiding goes to the handler, because throwing from a
  // destructor during unwinding would terminate the process.
  struct Cleanup {
    Form* form;
    FormsApplication& app;
    ~Cleanup() {
      form->modal_ = false;
      EraseValue(app.modal_stack_, form);
      if (form->Visible()) {
        try {
          form->SetVisible(false);
        } catch (const std::exception& e) {
          app.HandleException(form, e);
        }
      }
      app.UpdateActiveForm();
    }
  } cleanup{this, app};

  SetVisible(true);
  int empty_presses = 0;
  for (;;) {
    // Each turn first deletes released forms, then checks in order: freed, terminated, a result
    // set by a button or Close, and otherwise one application loop turn.
    app.ProcessMessages();
    if (free_pending_) {
      ModalResult = mrCancel;
      break;
    }
    if (app.terminated_) {
      ModalResult = mrCancel;
      break;
    }
    // A result still has to pass CloseModal, which resets it to mrNone when CloseQuery or OnClose
    // refuses, and the loop goes on.
    if (ModalResult != mrNone) {
      CloseModal();
      if (ModalResult != mrNone) break;
      continue;
    }
    if (!app.LoopTurn(this, empty_presses)) {
      ModalResult = mrCancel;
      break;
    }
  }
  return ModalResult;
}

void Form::CloseModal() {
  try {
    CloseAction action = caNone;
    // A refused CloseQuery leaves caNone, which cancels the result. caFree releases the form, and
    // plain hiding is left to ShowModal's cleanup.
    if (CloseQuery()) {
      action = caHide;
      if (OnClose) OnClose(this, action);
    }
    if (action == caNone)
      ModalResult = mrNone;
    else if (action == caFree)
      Release();
  } catch (const std::exception& e) {
    // An exception in the close handlers also cancels the close.
    ModalResult = mrNone;
    App().HandleException(this, e);
  }
}

bool Form::CloseQuery() {
  BusyScope busy(busy_);
  bool can_close = true;
  if (OnCloseQuery) OnCloseQuery(this, can_close);
  return can_close;
}

void Form::Close() {
  // On a modal form Close only sets mrCancel; the modal loop then runs CloseQuery and OnClose
  // through CloseModal.
  if (modal_) {
    ModalResult = mrCancel;
    return;
  }
  BusyScope busy(busy_);
  if (!CloseQuery()) return;
  CloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  FormsApplication& app = App();
  // Closing the main form while Run is active terminates the application and only hides the form,
  // even when OnClose chose caFree.
  if (app.MainForm == this && app.running_) {
    app.Terminate();
    if (Visible()) SetVisible(false);
    return;
  }
  if (action == caFree)
    Release();
  else if (Visible())
    SetVisible(false);
}

void Form::Release() {
  // A second Release, or one after a deferred Free, is ignored.
  if (released_ || free_pending_) return;
  released_ = true;
  App().released_forms_.push_back(this);
}

std::vector<Control*> Form::TabList() const {
  std::vector<Control*> out;
  std::function<void(const Control*)> walk = [&](const Control* container) {
    // Children are copied and stable-sorted by TabOrder, so equal orders keep insertion order. A
    // hidden or disabled container's whole subtree is skipped.
    std::vector<Control*> children = container->Controls();
    std::stable_sort(children.begin(), children.end(),
                     [](const Control* a, const Control* b) { return a->TabOrder < b->TabOrder; });
    for (Control* c : children) {
      if (!c->Showing() || !c->Enabled()) continue;
      if (c->Focusable() && c->TabStop) out.push_back(c);
      walk(c);
    }
  };
  walk(this);
  return out;
}

void Form::SelectNext(bool forward) {
  auto list = TabList();
  if (list.empty()) return;
  auto it = std::find(list.begin(), list.end(), active_control_);
  std::size_t n = list.size();
  std::size_t next;
  // Without a focused entry, forward starts at the first and backward at the last. Otherwise the
  // index wraps; with 3 entries, backward from 0 gives (0+3-1)%3 = 2.
  if (it == list.end())
    next = forward ? 0 : n - 1;
  else {
    std::size_t i = static_cast<std::size_t>(it - list.begin());
    next = forward ? (i + 1) % n : (i + n - 1) % n;
  }
  SetActiveControl(list[next]);
}

namespace {
Button* FindButton(const Control* container, bool want_default) {
  for (Control* c : container->Controls()) {
    // The search is depth first in child order and the first match wins; a hidden or disabled
    // container hides every button inside it.
    if (!c->Showing() || !c->Enabled()) continue;
    if (auto* b = dynamic_cast<Button*>(c))
      if (want_default ? b->Default : b->Cancel) return b;
    if (Button* inner = FindButton(c, want_default)) return inner;
  }
  return nullptr;
}
}  // namespace

Button* Form::DefaultButton() const { return FindButton(this, true); }
Button* Form::CancelButton() const { return FindButton(this, false); }

void Form::KeyPress(char32_t& key) { Control::KeyPress(key); }
void Form::KeyDown(std::uint16_t& key, std::uint8_t shift) { Control::KeyDown(key, shift); }

void Form::ForgetControl(Control* control) {
  // Only the pointer is cleared, with no DoExit, since the control may be mid-destruction.
  if (active_control_ && IsInside(active_control_, control)) active_control_ = nullptr;
}

}  // namespace numbra::platform

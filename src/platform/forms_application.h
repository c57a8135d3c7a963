#pragma once
// The application object: its forms, the message loop and the handlers of exceptions and notes.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms_form.h"
#include "platform/user_script.h"

namespace numbra::platform {

using ExceptionEvent = std::function<void(Component* sender, const std::exception& error)>;
using NoteEvent = std::function<void(const std::string& note)>;

class FormsApplication : public Component {
 public:
  FormsApplication();
  ~FormsApplication() override;

  // The process's current application object; one is created on first use.
  static FormsApplication& Current();
  static bool HasCurrent();
  // Destroys the current application object (its components with it) and makes a fresh one current.
  static FormsApplication& CreateFresh();
  // Destroys the current application object, if any (process shut-down, tests).
  static void DestroyCurrent();

  // Process-wide handlers, used by every application object whose own handler is empty. Default exception
  // handling: a message box with the exception's text (error icon, the application's title as caption).
  static void SetDefaultExceptionHandler(ExceptionEvent handler);
  static void SetDefaultNoteHandler(NoteEvent handler);

  std::string Title = "numbra";
  bool ShowHint = true;
  Form* MainForm = nullptr;
  ExceptionEvent OnException;
  NoteEvent OnNote;

  // Creates a form owned by this application, fires its OnCreate; the first one becomes the main form.
  template <class T, class... Args>
  T* CreateForm(Args&&... args) {
    T* form = new T(this, std::forward<Args>(args)...);
    if (!MainForm) MainForm = form;
    form->DoCreate();
    return form;
  }

  // Deletes the forms released since the last call. Called by every loop turn.
  void ProcessMessages();
  // Ends Run and every modal loop (their forms end with mrCancel).
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Shows the main form and runs the loop until the application terminates (closing the main form does that).
  void Run();
  // Marks the application as being torn down (its forms no longer take actions).
  bool Destroying = false;

  // Passes an exception to OnException (or the process-wide handler); never throws.
  void HandleException(Component* sender, const std::exception& error);
  void Note(const std::string& note);

  // The queue the loops take actions from (default: UserScript::Global()).
  UserScript& Script() const { return script_ ? *script_ : UserScript::Global(); }
  void SetScript(UserScript* script) { script_ = script; }

  // Forms of this application: every form that exists, and the shown ones the user can reach, the active first
  // (stay-on-top ones before normal ones, most recently shown first; none behind the innermost modal form).
  const std::vector<Form*>& Forms() const { return forms_; }
  std::vector<Form*> ReachableForms() const;
  Form* ActiveForm() const;
  Control* FocusedControl() const;
  // The modal forms, innermost last.
  const std::vector<Form*>& ModalStack() const { return modal_stack_; }

  // Carries out one user action against the forms (what the loops do with each action they take). Exceptions of
  // event handlers and script errors propagate to the caller.
  void Execute(const ScriptAction& action);

 private:
  friend class Form;
  friend class Component;
  void AddForm(Form* form);
  void RemoveForm(Form* form);
  void UpdateActiveForm();
  // One loop turn: takes and carries out one action, or presses the close box when the queue is empty.
  // Returns false when the loop of loop_form has to give up (its form refuses to close with the queue empty).
  bool LoopTurn(Form* loop_form, int& empty_presses);
  Control* ResolveTarget(const ScriptAction& action, bool need_reachable) const;
  void PressKey(std::uint16_t key, std::uint8_t shift);
  void SendChar(char32_t ch);

  std::vector<Form*> forms_;
  std::vector<Form*> modal_stack_;
  std::vector<Form*> released_forms_;
  Form* active_form_ = nullptr;
  UserScript* script_ = nullptr;
  bool terminated_ = false;
  bool running_ = false;
  std::uint64_t next_show_seq_ = 1;
};

}  // namespace numbra::platform

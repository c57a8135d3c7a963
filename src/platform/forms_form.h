#pragma once
// Forms (shown modelessly or in their modal loop, the close protocol, focus and tab order) and frames.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms_control.h"

namespace numbra::platform {

class Button;

// A group of components designed together and placed on a form; its class name names its catalogue section.
class Frame : public Control {
 public:
  Frame(Component* owner, std::string class_name, Control* parent = nullptr);
};

enum FormStyle { fsNormal, fsStayOnTop };
enum FormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum BorderIcon : std::uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
enum FormPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter, poOwnerFormCenter };

class Form : public Control {
 public:
  // Owner: the application (nullptr: the current application) or another form. A derived dialog passes its
  // class name ("TfrmSelectSource"); call DoCreate() at the end of its constructor, or create it with
  // FormsApplication::CreateForm, to fire OnCreate.
  explicit Form(Component* owner, std::string class_name = "TForm");
  ~Form() override;

  int ModalResult = mrNone;  // set non-zero while modal: the loop closes the form with the close protocol
  FormStyle Style = fsNormal;
  FormBorderStyle BorderStyle = bsSizeable;
  std::uint8_t BorderIcons = biSystemMenu | biMinimize | biMaximize;
  FormPosition Position = poDesigned;
  bool KeyPreview = false;  // the form's key events see keys before the focused control
  int ClientWidth = 0, ClientHeight = 0;
  Form* PopupParent = nullptr;

  NotifyEvent OnCreate;
  NotifyEvent OnShow;
  NotifyEvent OnHide;
  NotifyEvent OnActivate;
  NotifyEvent OnDeactivate;
  CloseQueryEvent OnCloseQuery;
  CloseEvent OnClose;
  NotifyEvent OnDestroy;

  // The focused control of this form (nullptr: none). Setting it on a shown form moves the focus.
  Control* ActiveControl() const { return active_control_; }
  void SetActiveControl(Control* control);

  FormsApplication& App() const;

  void DoCreate();  // fires OnCreate once
  // Shows the form modelessly: OnShow, visible, active (OnActivate), focus to ActiveControl or the first control.
  void SetVisible(bool visible) override;
  bool Showing() const override { return Visible(); }
  // Runs the form's message loop until it closes; returns ModalResult. Throws EInvalidOperation for a visible
  // or already modal form.
  int ShowModal();
  bool Modal() const { return modal_; }
  // The close box, or Close() in code. A modal form gets ModalResult mrCancel and closes in its loop; a modeless
  // one runs CloseQuery, then OnClose (caHide hides, caFree releases, caNone keeps it open); closing the main
  // form of a running application terminates it.
  void Close();
  // OnCloseQuery; true when the form may close.
  virtual bool CloseQuery();
  // Deletes the form at the application's next ProcessMessages (after its loop has ended).
  void Release();
  bool Released() const { return released_; }

  // Moves the focus to the next (or previous) focusable control in tab order, wrapping around.
  void SelectNext(bool forward = true);
  // Focusable controls in tab order (depth first through containers, by TabOrder, then creation).
  std::vector<Control*> TabList() const;
  Button* DefaultButton() const;  // the visible, enabled default button, if any
  Button* CancelButton() const;

  // The form's own key events when KeyPreview is set (fire OnKeyPress / OnKeyDown of the form).
  void KeyPress(char32_t& key) override;
  void KeyDown(std::uint16_t& key, std::uint8_t shift) override;

 protected:
  void BeforeDestruction() override;

 private:
  friend class FormsApplication;
  friend class Component;
  friend class Control;
  friend class PageControl;
  void CloseModal();      // the close protocol of a modal form
  void FocusFirst();
  void ForgetControl(Control* control);  // a control of this form is going away or moving out
  Control* active_control_ = nullptr;
  FormsApplication* app_ = nullptr;
  bool created_ = false;
  bool modal_ = false;
  bool released_ = false;
  bool free_pending_ = false;
  int busy_ = 0;
  std::uint64_t show_seq_ = 0;
};

}  // namespace numbra::platform

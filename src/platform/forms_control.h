#pragma once
// Components (owners, names, destruction) and controls (parents, visibility, focus, clicks and keys): the base
// of every widget.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms_types.h"

namespace numbra::platform {

class Component {
 public:
  explicit Component(Component* owner);
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  std::string Name;
  int Tag = 0;

  // The class name that localisation and logs see ("TButton", or a frame's own class "TframeBottom").
  const std::string& ClassName() const { return class_name_; }

  Component* Owner() const { return owner_; }
  const std::vector<Component*>& Components() const { return components_; }  // in order of creation
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  Component* ComponentAt(int index) const { return components_.at(static_cast<std::size_t>(index)); }

  // A component owned directly by this one, by name without regard to case (nullptr when none).
  Component* FindComponent(std::string_view name) const;
  // Searches everything this component owns, depth first in ownership order (so inside frames and the forms
  // it owns). The name may be a path "frameTTest2.seMean" and end in "#N" for the N-th match (from 1).
  Component* FindNamed(std::string_view path) const;
  template <class T>
  T* FindNamedAs(std::string_view path) const { return dynamic_cast<T*>(FindNamed(path)); }

  // Owner names joined by "." from the outermost named owner down to this one.
  std::string NamePath() const;

  // Destroys the component and everything it owns (a form's OnDestroy first). Never use the pointer afterwards.
  void Free();
  // Destroys the components this one owns, last created first.
  void DestroyComponents();

  // Moves this component to another owner (nullptr: none).
  void SetOwner(Component* owner);

 protected:
  void SetClassName(std::string name) { class_name_ = std::move(name); }
  // Runs before the deletion by Free(), while the most derived object is still whole.
  virtual void BeforeDestruction() {}

 private:
  friend class Form;
  Component* owner_ = nullptr;
  std::vector<Component*> components_;
  std::string class_name_ = "TComponent";
};

// ---------------------------------------------------------------------------------------------------------------

class Control : public Component {
 public:
  Control(Component* owner, Control* parent = nullptr);
  ~Control() override;

  // Caption and Text are the same window text.
  const std::string& Caption() const { return text_; }
  void SetCaption(std::string text) { SetText(std::move(text)); }
  const std::string& Text() const { return text_; }
  virtual void SetText(std::string text);

  std::string Hint;
  bool ShowHint = false;
  Font ControlFont;
  Color BackColor = clBtnFace;
  int Left = 0, Top = 0, Width = 75, Height = 25;
  Align ControlAlign = alNone;
  std::uint8_t Anchors = akLeft | akTop;
  int TabOrder = 0;
  bool TabStop = false;
  int HelpContext = 0;
  bool AutoSize = false;

  NotifyEvent OnClick;
  NotifyEvent OnEnter;
  NotifyEvent OnExit;
  KeyPressEvent OnKeyPress;
  KeyEvent OnKeyDown;

  void SetBounds(int left, int top, int width, int height);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);

  // Visible with every parent visible (a tab sheet only while it is the active page), up to a shown form.
  virtual bool Showing() const;
  // Showing, enabled with every parent enabled, and a kind that takes the focus.
  bool CanFocus() const;
  // Whether this kind of control takes the focus at all (edits, buttons, check boxes, lists ...).
  virtual bool Focusable() const { return false; }
  bool Focused() const;
  // Moves the focus here; throws EInvalidOperation when the control cannot take it. On a form that is not shown
  // the control only becomes the form's ActiveControl.
  void SetFocus();

  Control* Parent() const { return parent_; }
  void SetParent(Control* parent);  // moves the control to another container (nullptr: none)
  const std::vector<Control*>& Controls() const { return controls_; }
  // The form that holds this control through its parents (nullptr when none); a form answers itself.
  Form* ParentForm() const;

  // What a user's click does; fires OnClick. Overridden by buttons, check boxes and so on.
  virtual void Click();
  // Key handling of the focused control: KeyDown sees every key first (set key to 0 to consume it), KeyPress
  // every character. The defaults fire OnKeyDown / OnKeyPress.
  virtual void KeyDown(std::uint16_t& key, std::uint8_t shift);
  virtual void KeyPress(char32_t& key);
  // Focus changes; the defaults fire OnEnter / OnExit.
  virtual void DoEnter();
  virtual void DoExit();

 protected:
  // Stores the window text without any of the effects of SetText (no change event).
  void StoreText(std::string text) { text_ = std::move(text); }
  // The class name and the size a kind of control starts with.
  void SetKind(std::string class_name, int width, int height) {
    SetClassName(std::move(class_name));
    Width = width;
    Height = height;
  }

 private:
  friend class Form;
  // The form that holds this control stops taking it as its active control (when it hides, is disabled or moves
  // out).
  void LeaveParentForm();

  std::string text_;
  Control* parent_ = nullptr;
  std::vector<Control*> controls_;
  bool visible_ = true;
  bool enabled_ = true;
};

}  // namespace numbra::platform

#pragma once
// A headless widget model: an application object, components with owners, controls with parents, forms with a
// scripted message loop, frames and the standard controls the library's dialogs are built from.
//
// Ownership: a component constructed with an owner is destroyed by that owner (in reverse order of creation).
// Destroy components with Free(), which fires OnDestroy of a form first and defers the deletion of a form that is
// inside one of its own events or loops. Release() deletes a form at the application's next ProcessMessages.
//
// Message loop: Form::ShowModal and FormsApplication::Run take the user's actions from a UserScript queue (see
// user_script.h). An exception thrown by an event handler during an action is handed to the application's
// exception handler (OnException, else the process-wide default) and the loop goes on with the next action. A
// script action that names no control of the open forms, or a control of the wrong kind, is a script error: it
// goes to the same handler and the rest of the queue is dropped, so the open forms are closed with their close
// boxes. A click or key on a control the user cannot reach (hidden, disabled, on a form behind a modal one) does
// nothing; the loop reports it through the application's note hook. When the queue is empty while a loop runs,
// the active form's close box is pressed (its close query still runs); a form that still refuses after three
// presses ends its loop with mrCancel and a script error.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"  // DecodeUtf8 and EncodeUtf8 of the edits
#include "platform/user_script.h"
#include "platform/virtual_clock.h"

namespace numbra::platform {

class Component;
class Control;
class Form;
class FormsApplication;

// Misuse of the model (showing a visible form modally, focusing a hidden control, ...).
class EInvalidOperation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using NotifyEvent = std::function<void(Component* sender)>;
using KeyPressEvent = std::function<void(Component* sender, char32_t& key)>;  // set key to 0 to swallow it
using KeyEvent = std::function<void(Component* sender, std::uint16_t& key, std::uint8_t shift)>;
using CloseQueryEvent = std::function<void(Component* sender, bool& can_close)>;
enum CloseAction { caNone, caHide, caFree, caMinimize };
using CloseEvent = std::function<void(Component* sender, CloseAction& action)>;
using ChangingEvent = std::function<void(Component* sender, bool& allow_change)>;

// Modal results.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// Colours are 0x00BBGGRR values; system colours have the high byte 0xFF.
using Color = std::uint32_t;
constexpr Color clBlack = 0x000000, clWhite = 0xFFFFFF, clRed = 0x0000FF, clBlue = 0xFF0000, clNavy = 0x800000,
                clMaroon = 0x000080, clGray = 0x808080, clWindowText = 0xFF000008, clBtnFace = 0xFF00000F,
                clHighlight = 0xFF00000D, clBtnShadow = 0xFF000010, clWindow = 0xFF000005;

// Font style bits.
enum FontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct Font {
  std::string Name = "Tahoma";
  int Size = 8;               // points
  std::uint8_t Style = 0;     // FontStyle bits
  Color FontColor = clWindowText;
  std::uint8_t Charset = 1;   // DEFAULT_CHARSET
  int Height() const { return -(Size * 96 + 36) / 72; }  // pixels at 96 dpi, negative as the platform gives it
  bool operator==(const Font&) const = default;
};

// Width in pixels of a text in a font. The model has no renderer: every character counts as wide as the font's
// average glyph (about 0.6 of the pixel height, one more for bold), so measurements are stable across machines.
int TextWidth(const Font& font, std::string_view text);
int TextHeight(const Font& font);

// The screen the forms are placed on.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

enum Align { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum Anchor : std::uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
enum TextAlignment { taLeftJustify, taRightJustify, taCenter };

// ---------------------------------------------------------------------------------------------------------------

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

 private:
  friend class Form;
  std::string text_;
  Control* parent_ = nullptr;
  std::vector<Control*> controls_;
  bool visible_ = true;
  bool enabled_ = true;
};

// A plain container: panels, scroll boxes and group boxes are controls that hold others.
class Panel : public Control {
 public:
  Panel(Component* owner, Control* parent = nullptr);
  int BevelOuter = 1;  // 0 none, 1 raised, 2 lowered
};

class ScrollBox : public Control {
 public:
  ScrollBox(Component* owner, Control* parent = nullptr);
};

class GroupBox : public Control {
 public:
  GroupBox(Component* owner, Control* parent = nullptr);
};

// A line or frame drawn on a form.
class Bevel : public Control {
 public:
  Bevel(Component* owner, Control* parent = nullptr);
};

class Label : public Control {
 public:
  Label(Component* owner, Control* parent = nullptr);
  bool WordWrap = false;
  bool Transparent = true;
  TextAlignment Alignment = taLeftJustify;
  Control* FocusControl = nullptr;
};

// A picture: the bytes of an image resource (JPEG, BMP, GIF ...) with its format name.
class Image : public Control {
 public:
  Image(Component* owner, Control* parent = nullptr);
  std::string Picture;        // the encoded bytes
  std::string PictureFormat;  // "JPG", "BMP", "GIF", ...
  int PictureWidth = 0, PictureHeight = 0;  // decoded size when the loader knows it
  bool Stretch = false;
  bool Transparent = false;
  bool Animated = false;      // an animated picture (runs while visible)
  int FrameCount = 1;
  void LoadPicture(std::string bytes, std::string format);
  bool Empty() const { return Picture.empty(); }
};

class Button : public Control {
 public:
  Button(Component* owner, Control* parent = nullptr);
  int ModalResult = mrNone;
  bool Default = false;
  bool Cancel = false;
  std::string Glyph;  // picture bytes of a picture button
  bool Focusable() const override { return true; }
  // Sets the form's ModalResult to this button's (when it has one), then fires OnClick.
  void Click() override;
};

class CheckBox : public Control {
 public:
  CheckBox(Component* owner, Control* parent = nullptr);
  bool Checked() const { return checked_; }
  // Fires OnClick when the state changes, as a click does.
  void SetChecked(bool checked);
  bool Focusable() const override { return true; }
  void Click() override;  // toggles
  void KeyPress(char32_t& key) override;  // Space toggles

 private:
  bool checked_ = false;
};

class Edit : public Control {
 public:
  Edit(Component* owner, Control* parent = nullptr);

  int MaxLength = 0;  // 0: no limit (in characters)
  bool ReadOnly = false;
  bool AutoSelect = true;  // focus by the user selects the whole text
  bool Modified = false;   // set by the user's typing, cleared when the text is set in code
  TextAlignment Alignment = taLeftJustify;
  NotifyEvent OnChange;

  // Caret and selection in characters (code points) of Text.
  int SelStart() const { return sel_start_; }
  int SelLength() const { return sel_length_; }
  void SetSelStart(int start);
  void SetSelLength(int length);
  void SelectAll();
  std::string SelText() const;
  void Clear() { SetText({}); }

  // Setting the text in code fires Change when it differs; caret to 0, Modified cleared.
  void SetText(std::string text) override;
  // The user's typing: replaces the selection by the text (Modified set, Change fired); false when read-only or
  // MaxLength forbids it.
  bool ReplaceSelection(std::string_view text);

  bool Focusable() const override { return true; }
  // OnKeyPress first (it may swallow or change the key); then a printable key replaces the selection and
  // Backspace deletes before the caret, unless read-only.
  void KeyPress(char32_t& key) override;
  // Delete, Left, Right, Home, End move and edit the text.
  void KeyDown(std::uint16_t& key, std::uint8_t shift) override;
  void DoEnter() override;
  // Fires OnChange.
  virtual void Change();

 private:
  int sel_start_ = 0;
  int sel_length_ = 0;
};

// Combo boxes and list boxes share the item list.
class ListControl : public Control {
 public:
  ListControl(Component* owner, Control* parent);
  std::vector<std::string> Items;
  NotifyEvent OnChange;
  int ItemIndex() const { return item_index_; }
  // In code: no event. -1 for none; an index outside the items gives -1.
  virtual void SetItemIndex(int index);
  // The user's choice: selects the item and fires OnChange (a list box fires OnClick too).
  virtual void ChooseItem(int index);
  int IndexOfItem(std::string_view text) const;  // without regard to case, -1 when absent
  bool Focusable() const override { return true; }
  void KeyDown(std::uint16_t& key, std::uint8_t shift) override;  // Up, Down, Home, End choose

 protected:
  int item_index_ = -1;
};

enum ComboStyle { csDropDown, csDropDownList };

class ComboBox : public ListControl {
 public:
  ComboBox(Component* owner, Control* parent = nullptr);
  ComboStyle Style = csDropDown;
  int MaxLength = 0;
  // The text follows the chosen item; in an editable combo (csDropDown) it may be any text.
  void SetItemIndex(int index) override;
  void ChooseItem(int index) override;
  // Editable combo: typed characters change the text (OnKeyPress first) and fire OnChange. List style: a key
  // chooses the first item starting with it.
  void KeyPress(char32_t& key) override;
  // The user's edit of the whole text (csDropDown): sets the text, the item index of an equal item, OnChange.
  void UserSetText(const std::string& text);
  void DoEnter() override;  // the first typed key then replaces the whole text

 private:
  bool replace_on_type_ = false;
};

class ListBox : public ListControl {
 public:
  ListBox(Component* owner, Control* parent = nullptr);
  void ChooseItem(int index) override;
};

class PageControl;

class TabSheet : public Control {
 public:
  TabSheet(Component* owner, PageControl* page_control = nullptr);
  ~TabSheet() override;
  PageControl* GetPageControl() const { return page_control_; }
  void SetPageControl(PageControl* page_control);
  int PageIndex() const;
  bool TabVisible = true;
  bool Showing() const override;  // only the active page of a showing page control shows

 private:
  friend class PageControl;
  PageControl* page_control_ = nullptr;
};

class PageControl : public Control {
 public:
  PageControl(Component* owner, Control* parent = nullptr);
  ~PageControl() override;
  const std::vector<TabSheet*>& Pages() const { return pages_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TabSheet* ActivePage() const { return active_; }
  int ActivePageIndex() const;
  // In code: no event.
  void SetActivePage(TabSheet* page);
  void SetActivePageIndex(int index);
  // The user's click on a tab: OnChanging may refuse, then the page changes and OnChange fires.
  void SelectPage(int index);
  ChangingEvent OnChanging;
  NotifyEvent OnChange;
  bool Focusable() const override { return true; }

 private:
  friend class TabSheet;
  std::vector<TabSheet*> pages_;
  TabSheet* active_ = nullptr;
};

// A two-column property grid: items with a name and a value, category rows, read-only rows, pick lists, and the
// validation of typed text by the item's type.
enum InspectorEditStyle { esPlain, esPickList };
enum InspectorTypeKind { tkString, tkInteger, tkFloat };

struct InspectorItem {
  std::string Name;
  std::string Value;
  std::vector<std::string> PickList;
  Font ItemFont;
  bool Category = false;
  bool ReadOnly = false;
  InspectorEditStyle EditStyle = esPlain;
  InspectorTypeKind TypeKind = tkString;
  bool Changed = false;  // the user changed the value
};

class ItemListEditor : public Control {
 public:
  ItemListEditor(Component* owner, Control* parent = nullptr);
  std::vector<InspectorItem> Items;
  int NameColumnWidth = 100;
  int ValueColumnWidth = 100;
  Font NameFont;
  Font ValueFont;
  int DefaultRowHeight = 16;
  NotifyEvent OnChange;  // an item's value changed by the user

  InspectorItem& AddItem(std::string name);
  void ClearItems() { Items.clear(); item_index_ = -1; }
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int index);  // -1 for none
  InspectorItem* CurrentItem();

  // The user's entry of a value for item index: the item becomes current; a pick-list item takes the line
  // equal to text (without regard to case), a plain one the text when it passes its type (integer, floating
  // point). Returns false and changes nothing for a category, read-only or unknown item, a line not in the pick
  // list or a text of the wrong type.
  bool UserSetValue(int index, const std::string& text);

  bool Focusable() const override { return true; }
  // OnKeyPress first; then a key edits the current plain item's value (Backspace deletes its last character).
  void KeyPress(char32_t& key) override;

 private:
  int item_index_ = -1;
};

class Timer : public Component {
 public:
  explicit Timer(Component* owner);
  ~Timer() override;
  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  NotifyEvent OnTimer;
  // Runs OnTimer once; an exception goes to the application's exception handler.
  void Fire();

 private:
  void Rearm();
  std::uint32_t interval_ = 1000;
  bool enabled_ = true;
  VirtualClock::TimerId id_ = 0;
};

// A group of components designed together and placed on a form; its class name names its catalogue section.
class Frame : public Control {
 public:
  Frame(Component* owner, std::string class_name, Control* parent = nullptr);
};

// ---------------------------------------------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------------------------------------------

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

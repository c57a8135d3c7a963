/*
 * Simulates a desktop forms toolkit inside the process so that scripted user actions can drive
 * forms without a real window system. Components form an ownership tree that frees its children,
 * and controls form a separate parent tree that decides visibility, enabled state, focus and tab
 * order. Each form remembers its focused control, and a process-wide application object keeps the
 * forms, a modal stack and a list of released forms. That list is emptied by ProcessMessages once
 * a form is no longer inside its own events or modal loop. Run and ShowModal loop through
 * LoopTurn, which pops script actions, executes them as clicks, keys or typing and then advances a
 * virtual clock.
 */
#include "platform/forms.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "platform/message_box.h"
#include "platform/text.h"

namespace numbra::platform {

// ---------------------------------------------------------------------------------------------------------------
// Text helpers

int TextHeight(const Font& font) { return -font.Height(); }

// Estimates width rather than measuring it. The pixel size is the negated font height, the average
// glyph is six tenths of it rounded, plus one when bold, and the result is that times the code
// point count: Height -13 gives 13, (78+5)/10 = 8, so "abc" is 24 pixels, or 27 in bold.
int TextWidth(const Font& font, std::string_view text) {
  const int px = -font.Height();
  const int average = (px * 6 + 5) / 10 + ((font.Style & fsBold) ? 1 : 0);
  return static_cast<int>(DecodeUtf8(text).size()) * average;
}

namespace {

// Every form alive in the process, so a control that goes away can be dropped as any form's focused control.
std::vector<Form*>& LiveForms() {
  // A function-local static, so it exists before the first form registers in its constructor and
  // remains until the last form deregisters in its destructor.
  static std::vector<Form*> forms;
  return forms;
}

// Created lazily by Current(), replaced by CreateFresh() and cleared by the application's
// destructor when it is this object.
FormsApplication* g_current_app = nullptr;
// Process-wide fallback used when the current application's OnException is empty; being static
// outside any application, it survives CreateFresh.
ExceptionEvent& DefaultExceptionHandler() {
  static ExceptionEvent handler;
  return handler;
}
// Process-wide fallback for Note when the application's OnNote is empty, kept across application
// replacement like the exception handler.
NoteEvent& DefaultNoteHandler() {
  static NoteEvent handler;
  return handler;
}

// Removes every occurrence of value, and does nothing when it is absent, so callers may unlink
// unconditionally.
template <class T>
void EraseValue(std::vector<T*>& v, const T* value) {
  v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

// A control counts as enabled only if it and each of its parents are enabled; a null pointer ends
// the walk and yields true.
bool EnabledChain(const Control* c) {
  for (; c; c = c->Parent())
    if (!c->Enabled()) return false;
  return true;
}

// The walk starts at c itself, so a control counts as inside itself; focus clearing therefore also
// catches the container when it is the focused control.
bool IsInside(const Control* c, const Control* container) {
  for (; c; c = c->Parent())
    if (c == container) return true;
  return false;
}

// Depth-first search of what root owns, in ownership order, for components named name. Forms owned by another
// form are looked through only when the search starts at an application.
void CollectNamed(const Component* root, std::string_view name, bool into_forms, std::vector<Component*>& out,
                  std::size_t limit) {
  // The limit is checked before and after each match so the search stops as soon as the nth match
  // needed by FindNamed has been found.
  for (Component* c : root->Components()) {
    if (out.size() >= limit) return;
    // Components with an empty Name never match, even though the caller has already rejected an
    // empty segment.
    if (!c->Name.empty() && SameText(c->Name, name)) out.push_back(c);
    if (out.size() >= limit) return;
    // A nested form is still tested as a match above, but its own components are skipped unless
    // the search began at an application.
    if (!into_forms && dynamic_cast<Form*>(c)) continue;
    CollectNamed(c, name, into_forms, out, limit);
  }
}

// Accepts only one to six decimal digits with a value of at least 1, so the value cannot overflow:
// "3" gives 3, "007" gives 7, and "0", "", "-1" and "1234567" are refused.
bool ParsePositive(std::string_view s, std::size_t& out) {
  if (s.empty() || s.size() > 6) return false;
  std::size_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  if (v == 0) return false;
  out = v;
  return true;
}

// Optional sign followed by one to ten digits; the length cap keeps strtoll from overflowing, and
// the range check then limits the value to 32 bits, so "-2147483648" passes while "2147483648" and
// a lone "+" do not.
bool IsIntegerText(const std::string& s) {
  if (s.empty()) return false;
  std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i >= s.size() || s.size() - i > 10) return false;
  for (std::size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  return v >= -2147483648LL && v <= 2147483647LL;
}

// A decimal number as the fixed locale writes it: sign, digits with one ".", optional exponent. No "inf", "nan",
// hexadecimal or blanks.
bool IsFloatText(const std::string& s) {
  // For example "-1.5e+3", ".5" and "5." pass, while ".", "1e", "1e+" and "1.5x" fail.
  std::size_t i = 0, n = s.size();
  if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // digits counts the integer and the fraction part together, so one digit on either side of the
  // point is enough.
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
    std::size_t exp_digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  // Any character left over after the optional exponent makes the whole text invalid.
  return i == n;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Component

Component::Component(Component* owner) {
  // Registration goes through SetOwner so the new component is appended to the owner's list and is
  // destroyed with it.
  if (owner) SetOwner(owner);
}

// Owned components are destroyed first, while this object still exists, and only then is this one
// unlinked from its own owner.
Component::~Component() {
  DestroyComponents();
  if (owner_) EraseValue(owner_->components_, this);
  owner_ = nullptr;
}

void Component::SetOwner(Component* owner) {
  if (owner == owner_) return;
  // Walks up from the proposed owner, so both a component owning itself and a longer cycle through
  // its descendants are refused before anything changes.
  for (const Component* o = owner; o; o = o->owner_)
    if (o == this) throw EInvalidOperation("A component cannot own itself");
  if (owner_) EraseValue(owner_->components_, this);
  owner_ = owner;
  // Appending means ownership order is attachment order, which is the order CollectNamed searches
  // and the reverse of the order DestroyComponents frees.
  if (owner_) owner_->components_.push_back(this);
}

// Searches direct children only and returns the first match; an empty name returns null so it
// never matches unnamed components.
Component* Component::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (Component* c : components_)
    if (SameText(c->Name, name)) return c;
  return nullptr;
}

// The path is split at dots, and each segment is searched depth-first below the previous match,
// not only among its direct children. A "#n" suffix picks the nth match: "Main.OK#2" finds the
// first "Main" and then the second "OK" beneath it.
Component* Component::FindNamed(std::string_view path) const {
  // Decided once by the starting object: only a search from the application looks inside forms
  // owned by other forms.
  const bool into_forms = dynamic_cast<const FormsApplication*>(this) != nullptr;
  const Component* root = this;
  while (!path.empty()) {
    std::size_t dot = path.find('.');
    std::string_view segment = path.substr(0, dot);
    path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
    std::size_t nth = 1;
    std::size_t hash = segment.find('#');
    if (hash != std::string_view::npos) {
      if (!ParsePositive(segment.substr(hash + 1), nth)) return nullptr;
      segment = segment.substr(0, hash);
    }
    // Rejects empty segments such as those produced by "a..b", "#2" or a trailing dot.
    if (segment.empty()) return nullptr;
    std::vector<Component*> found;
    CollectNamed(root, segment, into_forms, found, nth);
    if (found.size() < nth) return nullptr;
    root = found[nth - 1];
    if (path.empty()) return const_cast<Component*>(root);
  }
  // Reached only when the path was empty from the start.
  return nullptr;
}

// Unnamed owners and the application are left out. A form "Main" owning an unnamed panel that owns
// "OK" gives "Main.OK", which FindNamed resolves again because its search is depth-first.
std::string Component::NamePath() const {
  std::vector<const Component*> chain;
  for (const Component* c = this; c; c = c->owner_)
    if (!c->Name.empty() && !dynamic_cast<const FormsApplication*>(c)) chain.push_back(c);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '.';
    out += (*it)->Name;
  }
  return out;
}

// Frees the most recently attached child first. A child's Free normally deletes it, and its
// destructor erases it from this list, so the loop shrinks by itself.
void Component::DestroyComponents() {
  while (!components_.empty()) {
    Component* c = components_.back();
    c->Free();
    // A form that cannot go yet has left the list by itself (it waits for the application); make sure the
    // loop moves on in any case.
    if (!components_.empty() && components_.back() == c) {
      components_.pop_back();
      c->owner_ = nullptr;
    }
  }
}

// Deletes the component at once unless it is a form inside one of its own events or its modal
// loop, in which case deletion is deferred to ProcessMessages.
void Component::Free() {
  if (auto* form = dynamic_cast<Form*>(this)) {
    // A form already waiting for deletion ignores a repeated Free.
    if (form->free_pending_) return;
    if (form->busy_ > 0 || form->modal_) {
      // Inside one of its own events or loops: hide it now, delete it once that has returned.
      form->free_pending_ = true;
      // Detaching from the owner keeps the owner's DestroyComponents loop from meeting this form
      // again.
      SetOwner(nullptr);
      if (form->Visible()) form->SetVisible(false);
      form->App().released_forms_.push_back(form);
      return;
    }
  }
  // BeforeDestruction runs while the object is still complete, so overrides such as Form's
  // OnDestroy still see it and its children.
  BeforeDestruction();
  DestroyComponents();
  delete this;
}

// ---------------------------------------------------------------------------------------------------------------
// Control

Control::Control(Component* owner, Control* parent) : Component(owner) {
  SetClassName("TControl");
  if (parent) SetParent(parent);
}

// Every live form is checked, because focus must be dropped even where the parent link is already
// gone; a focused control inside this one is cleared as well.
Control::~Control() {
  for (Form* f : LiveForms())
    if (f->active_control_ && IsInside(f->active_control_, this)) f->active_control_ = nullptr;
  // Children are only orphaned, not deleted; their lifetime belongs to their owners.
  for (Control* child : controls_) child->parent_ = nullptr;
  controls_.clear();
  if (parent_) EraseValue(parent_->controls_, this);
  parent_ = nullptr;
}

void Control::SetText(std::string text) { text_ = std::move(text); }

void Control::SetBounds(int left, int top, int width, int height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  if (!visible) {
    Form* f = ParentForm();
    // The form itself is excluded, so hiding a form keeps its remembered control for FocusFirst to
    // reuse when it is shown again.
    if (f && f != this && f->active_control_ && IsInside(f->active_control_, this)) f->active_control_ = nullptr;
  }
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled) {
    Form* f = ParentForm();
    // As with hiding: disabling drops the focus if it lies on or inside this control, but a form
    // keeps its own remembered control.
    if (f && f != this && f->active_control_ && IsInside(f->active_control_, this)) f->active_control_ = nullptr;
  }
}

// The recursion stops at a control with no parent, which reports false under this rule; TabSheet
// replaces it with its page control's state.
bool Control::Showing() const { return visible_ && parent_ && parent_->Showing(); }

// A form cannot focus itself, and nothing can be focused while its form is hidden.
bool Control::CanFocus() const {
  if (!Focusable() || !Showing() || !EnabledChain(this)) return false;
  Form* f = ParentForm();
  return f && f != this && f->Visible();
}

// A control remembered by a hidden form is not Focused, although ActiveControl still returns it.
bool Control::Focused() const {
  Form* f = ParentForm();
  return f && f->Visible() && f->active_control_ == this;
}

// On a hidden form the control is only remembered, with no checks and no enter or exit events;
// FocusFirst checks it again when the form is shown.
void Control::SetFocus() {
  Form* f = ParentForm();
  if (!f || f == this) throw EInvalidOperation("Control '" + Name + "' has no parent window");
  if (!f->Visible()) {
    f->active_control_ = this;
    return;
  }
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window ('" + Name + "')");
  f->SetActiveControl(this);
}

void Control::SetParent(Control* parent) {
  if (parent == parent_) return;
  for (const Control* p = parent; p; p = p->parent_)
    if (p == this) throw EInvalidOperation("A control cannot be placed inside itself");
  if (parent_) {
    // The old form is found before unlinking, because after the move ParentForm may name a
    // different form or none.
    Form* old_form = ParentForm();
    if (old_form && old_form != this && old_form->active_control_ && IsInside(old_form->active_control_, this))
      old_form->active_control_ = nullptr;
    EraseValue(parent_->controls_, this);
  }
  parent_ = parent;
  // Appended at the end, so among siblings with equal TabOrder the stable sort in TabList keeps
  // the order of parenting.
  if (parent_) parent_->controls_.push_back(this);
}

// The walk starts at this control, so a form returns itself.
Form* Control::ParentForm() const {
  for (const Control* c = this; c; c = c->parent_)
    if (auto* f = dynamic_cast<const Form*>(c)) return const_cast<Form*>(f);
  return nullptr;
}

void Control::Click() {
  if (OnClick) OnClick(this);
}

void Control::KeyDown(std::uint16_t& key, std::uint8_t shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void Control::KeyPress(char32_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void Control::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void Control::DoExit() {
  if (OnExit) OnExit(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Simple controls

Panel::Panel(Component* owner, Control* parent) : Control(owner, parent) {
  SetClassName("TPanel");
  Width = 185;
  Height = 41;
}

ScrollBox::ScrollBox(Component* owner, Control* parent) : Control(owner, parent) {
  SetClassName("TScrollBox");
  Width = 185;
  Height = 41;
}

GroupBox::GroupBox(Component* owner, Control* parent) : Control(owner, parent) {
  SetClassName("TGroupBox");
  Width = 185;
  Height = 105;
}

Bevel::Bevel(Component* owner, Control* parent) : Control(owner, parent) {
  SetClassName("TBevel");
  Width = 50;
  Height = 50;
}

Label::Label(Component* owner, Control* parent) : Control(owner, parent) {
  SetClassName("TLabel");
  Width = 65;
  Height = 13;
}

Image::Image(Component* owner, Control* parent) : Control(owner, parent) {
  SetClassName("TImage");
  Width = 105;
  Height = 105;
}

// Stores the bytes and the format name as given; nothing is decoded here.
void Image::LoadPicture(std::string bytes, std::string format) {
  Picture = std::move(bytes);
  PictureFormat = std::move(format);
}

Button::Button(Component* owner, Control* parent) : Control(owner, parent) {
  SetClassName("TButton");
  TabStop = true;
}

void Button::Click() {
  // The form's result is set before the handler runs, so the handler may still change it.
  if (ModalResult != mrNone)
    if (Form* f = ParentForm()) f->ModalResult = ModalResult;
  Control::Click();
}

CheckBox::CheckBox(Component* owner, Control* parent) : Control(owner, parent) {
  SetClassName("TCheckBox");
  TabStop = true;
  Width = 97;
  Height = 17;
}

// OnClick fires only on a real change, whether the change comes from code or from the user.
void CheckBox::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Control::Click();
}

// The toggle goes through SetChecked, so OnClick fires exactly once per click.
void CheckBox::Click() { SetChecked(!checked_); }

void CheckBox::KeyPress(char32_t& key) {
  Control::KeyPress(key);
  // The key is passed by reference, so an OnKeyPress handler that sets it to something other than
  // a space prevents the toggle.
  if (key == U' ') Click();
}

// ---------------------------------------------------------------------------------------------------------------
// Edit

Edit::Edit(Component* owner, Control* parent) : Control(owner, parent) {
  SetClassName("TEdit");
  TabStop = true;
  Width = 121;
  Height = 21;
}

// A programmatic change resets the caret to the start with no selection and clears Modified; only
// ReplaceSelection marks the text as edited.
void Edit::SetText(std::string text) {
  if (text == Text()) return;
  StoreText(std::move(text));
  sel_start_ = 0;
  sel_length_ = 0;
  Modified = false;
  Change();
}

// Positions count code points, not bytes, and are clamped into 0..length, so -1 becomes 0.
void Edit::SetSelStart(int start) {
  const int len = static_cast<int>(DecodeUtf8(Text()).size());
  sel_start_ = std::clamp(start, 0, len);
  sel_length_ = 0;
}

// The start is clamped first, so the length always stays within the text: with 5 code points,
// start 3 and a request of 10, the length becomes 2.
void Edit::SetSelLength(int length) {
  const int len = static_cast<int>(DecodeUtf8(Text()).size());
  sel_start_ = std::clamp(sel_start_, 0, len);
  sel_length_ = std::clamp(length, 0, len - sel_start_);
}

void Edit::SelectAll() {
  sel_start_ = 0;
  sel_length_ = static_cast<int>(DecodeUtf8(Text()).size());
}

// The stored positions are clamped again here because the text may have changed since they were
// set.
std::string Edit::SelText() const {
  std::u32string cps = DecodeUtf8(Text());
  const int len = static_cast<int>(cps.size());
  const int start = std::clamp(sel_start_, 0, len);
  const int count = std::clamp(sel_length_, 0, len - start);
  return EncodeUtf8(std::u32string_view(cps).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

bool Edit::ReplaceSelection(std::string_view text) {
  if (ReadOnly) return false;
  std::u32string cps = DecodeUtf8(Text());
  const int len = static_cast<int>(cps.size());
  const int start = std::clamp(sel_start_, 0, len);
  const int count = std::clamp(sel_length_, 0, len - start);
  std::u32string insert = DecodeUtf8(text);
  // A positive MaxLength caps the result in code points. The room left is MaxLength minus the code
  // points that stay, so with MaxLength 5, text "abcd", an empty selection and "xyz", only "x" is
  // inserted.
  if (MaxLength > 0) {
    const int room = std::max(0, MaxLength - (len - count));
    if (static_cast<int>(insert.size()) > room) insert.resize(static_cast<std::size_t>(room));
    // When nothing fits but something was asked for, the edit refuses and leaves the text alone.
    if (insert.empty() && !text.empty()) return false;
  }
  // Deleting an empty selection counts as success but changes nothing and fires no OnChange.
  if (insert.empty() && count == 0) return true;
  cps.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(count), insert);
  StoreText(EncodeUtf8(cps));
  // The caret ends just after the inserted text, with no selection.
  sel_start_ = start + static_cast<int>(insert.size());
  sel_length_ = 0;
  Modified = true;
  Change();
  return true;
}

void Edit::KeyPress(char32_t& key) {
  Control::KeyPress(key);
  // An OnKeyPress handler can set the key to 0 to suppress its effect.
  if (key == 0 || ReadOnly) return;
  // Backspace with no selection first selects the code point before the caret; at the start of the
  // text it does nothing.
  if (key == 8) {
    if (sel_length_ == 0) {
      if (sel_start_ == 0) return;
      --sel_start_;
      sel_length_ = 1;
    }
    ReplaceSelection({});
    return;
  }
  if (key < 32 || key == 127) return;  // Enter, Escape and other control characters insert nothing
  ReplaceSelection(EncodeUtf8(std::u32string(1, key)));
}

// Runs OnKeyDown first, and the switch uses the key it may have changed; the length is read after
// that handler has run.
void Edit::KeyDown(std::uint16_t& key, std::uint8_t shift) {
  Control::KeyDown(key, shift);
  const int len = static_cast<int>(DecodeUtf8(Text()).size());
  switch (key) {
    case VK_DELETE:
      if (ReadOnly) return;
      if (sel_length_ == 0) {
        if (sel_start_ >= len) return;
        // Delete with no selection removes the code point after the caret, and does nothing at the
        // end of the text.
        sel_length_ = 1;
      }
      ReplaceSelection({});
      break;
    case VK_LEFT:
      // With a selection, Left and Right collapse it to its start or end; otherwise they move by
      // one, with SetSelStart clamping the result at both ends.
      SetSelStart(sel_length_ > 0 ? sel_start_ : sel_start_ - 1);
      break;
    case VK_RIGHT:
      SetSelStart(sel_length_ > 0 ? sel_start_ + sel_length_ : sel_start_ + 1);
      break;
    case VK_HOME:
      SetSelStart(0);
      break;
    case VK_END:
      SetSelStart(len);
      break;
    default:
      break;
  }
}

void Edit::DoEnter() {
  // The text is selected before OnEnter runs, so the handler already sees the selection.
  if (AutoSelect) SelectAll();
  Control::DoEnter();
}

void Edit::Change() {
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Lists

ListControl::ListControl(Component* owner, Control* parent) : Control(owner, parent) { TabStop = true; }

void ListControl::SetItemIndex(int index) {
  // An index outside the items means no selection (-1), not a clamped index.
  item_index_ = (index >= 0 && index < static_cast<int>(Items.size())) ? index : -1;
}

// The user path fires OnChange even when the index stays the same; callers such as KeyDown and
// Execute check for that themselves.
void ListControl::ChooseItem(int index) {
  SetItemIndex(index);
  if (OnChange) OnChange(this);
}

int ListControl::IndexOfItem(std::string_view text) const {
  for (std::size_t i = 0; i < Items.size(); ++i)
    if (SameText(Items[i], text)) return static_cast<int>(i);
  return -1;
}

// Up and Down move by one and stop at the ends, and from no selection either of them picks item 0.
// With 3 items and index 2, Down gives min(2, 3) = 2, so no event fires.
void ListControl::KeyDown(std::uint16_t& key, std::uint8_t shift) {
  Control::KeyDown(key, shift);
  const int n = static_cast<int>(Items.size());
  if (n == 0) return;
  int target = item_index_;
  switch (key) {
    case VK_UP: target = item_index_ <= 0 ? 0 : item_index_ - 1; break;
    case VK_DOWN: target = item_index_ < 0 ? 0 : std::min(n - 1, item_index_ + 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    default: return;
  }
  if (target != item_index_) ChooseItem(target);
}

ComboBox::ComboBox(Component* owner, Control* parent) : ListControl(owner, parent) {
  SetClassName("TComboBox");
  Width = 145;
  Height = 21;
}

void ComboBox::SetItemIndex(int index) {
  ListControl::SetItemIndex(index);
  // The text mirrors the chosen item, and an invalid index empties it.
  StoreText(item_index_ >= 0 ? Items[static_cast<std::size_t>(item_index_)] : std::string());
}

void ComboBox::ChooseItem(int index) {
  SetItemIndex(index);
  // After a choice the next typed character starts new text instead of appending to the item.
  replace_on_type_ = true;
  if (OnChange) OnChange(this);
}

void ComboBox::UserSetText(const std::string& text) {
  StoreText(text);
  // The item index follows the text: it is -1 when no item matches.
  item_index_ = IndexOfItem(text);
  replace_on_type_ = false;
  if (OnChange) OnChange(this);
}

void ComboBox::DoEnter() {
  replace_on_type_ = true;
  Control::DoEnter();
}

void ComboBox::KeyPress(char32_t& key) {
  Control::KeyPress(key);
  if (key == 0) return;
  // In a drop-down list a printable character jumps to the first non-empty item whose beginning
  // matches its UTF-8 bytes, and typing never edits the text.
  if (Style == csDropDownList) {
    if (key < 32) return;
    std::string first = EncodeUtf8(std::u32string(1, key));
    for (std::size_t i = 0; i < Items.size(); ++i)
      if (!Items[i].empty() && SameText(std::string_view(Items[i]).substr(0, first.size()), first)) {
        if (static_cast<int>(i) != item_index_) ChooseItem(static_cast<int>(i));
        return;
      }
    return;
  }
  // In replace mode the first key starts from empty text: with "Apple" chosen, typing "b" gives
  // "b", and backspace gives "".
  std::u32string cps = replace_on_type_ ? std::u32string() : DecodeUtf8(Text());
  if (key == 8) {
    if (!cps.empty()) cps.pop_back();
  } else if (key < 32 || key == 127) {
    return;
  } else {
    // A positive MaxLength stops appending once the text holds that many code points.
    if (MaxLength > 0 && static_cast<int>(cps.size()) >= MaxLength) return;
    cps.push_back(key);
  }
  UserSetText(EncodeUtf8(cps));
}

ListBox::ListBox(Component* owner, Control* parent) : ListControl(owner, parent) {
  SetClassName("TListBox");
  Width = 121;
  Height = 97;
}

// A list box fires OnClick and then OnChange for each choice.
void ListBox::ChooseItem(int index) {
  SetItemIndex(index);
  Control::Click();
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Pages

TabSheet::TabSheet(Component* owner, PageControl* page_control) : Control(owner, nullptr) {
  SetClassName("TTabSheet");
  if (page_control) SetPageControl(page_control);
}

// Detaching moves the active page to the first remaining page when this page was active.
TabSheet::~TabSheet() { SetPageControl(nullptr); }

void TabSheet::SetPageControl(PageControl* page_control) {
  if (page_control == page_control_) return;
  if (page_control_) {
    PageControl* old = page_control_;
    EraseValue(old->pages_, this);
    // Removing the active page activates the first remaining page, or none when no pages are left.
    if (old->active_ == this) old->active_ = old->pages_.empty() ? nullptr : old->pages_.front();
  }
  page_control_ = page_control;
  // The page also becomes a child control of the page control, so ParentForm, TabList and
  // FindButton reach its contents.
  SetParent(page_control);
  if (page_control_) {
    page_control_->pages_.push_back(this);
    // The first page added becomes the active one.
    if (!page_control_->active_) page_control_->active_ = this;
  }
}

int TabSheet::PageIndex() const {
  if (!page_control_) return -1;
  const auto& pages = page_control_->pages_;
  auto it = std::find(pages.begin(), pages.end(), this);
  return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

// Only the active page shows, so controls on the other pages drop out of TabList, FindButton and
// UserCanReach.
bool TabSheet::Showing() const {
  return Visible() && page_control_ && page_control_->active_ == this && page_control_->Showing();
}

PageControl::PageControl(Component* owner, Control* parent) : Control(owner, parent) {
  SetClassName("TPageControl");
  TabStop = true;
  Width = 289;
  Height = 193;
}

// Pages are detached but not deleted, because their lifetime belongs to their owners.
PageControl::~PageControl() {
  for (TabSheet* page : pages_) page->page_control_ = nullptr;
  pages_.clear();
  active_ = nullptr;
}

int PageControl::ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }

void PageControl::SetActivePage(TabSheet* page) {
  // A page belonging to another page control is ignored; null means no active page.
  if (page && page->page_control_ != this) return;
  if (page == active_) return;
  active_ = page;
  // A focused control on the page that went away leaves the focus with the page control.
  if (Form* f = ParentForm())
    if (f->active_control_ && IsInside(f->active_control_, this) && !f->active_control_->Showing())
      f->active_control_ = this;
}

void PageControl::SetActivePageIndex(int index) {
  // An index out of range clears the active page instead of being refused.
  if (index < 0 || index >= PageCount()) {
    SetActivePage(nullptr);
    return;
  }
  SetActivePage(pages_[static_cast<std::size_t>(index)]);
}

// The user path: no event for an invalid or current index, OnChanging can veto by clearing allow,
// and OnChange fires after the switch.
void PageControl::SelectPage(int index) {
  if (index < 0 || index >= PageCount() || index == ActivePageIndex()) return;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return;
  SetActivePageIndex(index);
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Property grid

ItemListEditor::ItemListEditor(Component* owner, Control* parent) : Control(owner, parent) {
  SetClassName("TItemListEditor");
  TabStop = true;
  Width = 475;
  Height = 200;
}

// The returned reference points into Items and, as with any vector, becomes invalid once a later
// AddItem reallocates.
InspectorItem& ItemListEditor::AddItem(std::string name) {
  InspectorItem item;
  item.Name = std::move(name);
  // The item copies the control's font at the time it is added; later font changes do not reach
  // it.
  item.ItemFont = ControlFont;
  Items.push_back(std::move(item));
  return Items.back();
}

void ItemListEditor::SetItemIndex(int index) {
  item_index_ = (index >= 0 && index < static_cast<int>(Items.size())) ? index : -1;
}

InspectorItem* ItemListEditor::CurrentItem() {
  return item_index_ >= 0 && item_index_ < static_cast<int>(Items.size()) ? &Items[static_cast<std::size_t>(item_index_)]
                                                                           : nullptr;
}

// Returns true when the value is accepted. A pick list value must match one of its lines, and the
// line as stored is kept rather than the text as given; integer and float items are validated in
// full.
bool ItemListEditor::UserSetValue(int index, const std::string& text) {
  if (index < 0 || index >= static_cast<int>(Items.size())) return false;
  InspectorItem& item = Items[static_cast<std::size_t>(index)];
  if (item.Category || item.ReadOnly) return false;
  std::string value;
  if (item.EditStyle == esPickList) {
    auto it = std::find_if(item.PickList.begin(), item.PickList.end(),
                           [&](const std::string& line) { return SameText(line, text); });
    if (it == item.PickList.end()) return false;
    value = *it;
  } else {
    if (item.TypeKind == tkInteger && !IsIntegerText(text)) return false;
    if (item.TypeKind == tkFloat && !IsFloatText(text)) return false;
    value = text;
  }
  // Acceptance selects the item even when its value does not change.
  item_index_ = index;
  // Changed and OnChange follow only from a real change of value.
  if (item.Value != value) {
    item.Value = value;
    item.Changed = true;
    if (OnChange) OnChange(this);
  }
  return true;
}

void ItemListEditor::KeyPress(char32_t& key) {
  Control::KeyPress(key);
  InspectorItem* item = CurrentItem();
  // Typing edits only plain items. It filters single characters by type but does not check the
  // whole value the way UserSetValue does.
  if (key == 0 || !item || item->Category || item->ReadOnly || item->EditStyle != esPlain) return;
  std::u32string cps = DecodeUtf8(item->Value);
  if (key == 8) {
    if (cps.empty()) return;
    cps.pop_back();
  } else {
    if (key < 32 || key == 127) return;
    const bool digit = key >= U'0' && key <= U'9';
    if (item->TypeKind == tkInteger && !(digit || key == U'-' || key == U'+')) return;
    if (item->TypeKind == tkFloat && !(digit || key == U'-' || key == U'+' || key == U'.' || key == U'e' || key == U'E'))
      return;
    cps.push_back(key);
  }
  item->Value = EncodeUtf8(cps);
  item->Changed = true;
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Timer

Timer::Timer(Component* owner) : Component(owner) {
  SetClassName("TTimer");
  // Arms the timer with whatever interval and enabled state it starts with.
  Rearm();
}

Timer::~Timer() {
  // Cancelling here means the scheduled callback, which captures this, cannot run after deletion.
  if (id_) VirtualClock::Instance().Cancel(id_);
}

void Timer::SetInterval(std::uint32_t ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Rearm();
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Rearm();
}

// Any earlier schedule is cancelled, and a repeating one is made only when the timer is enabled
// with a non-zero interval; id 0 means nothing is scheduled.
void Timer::Rearm() {
  auto& clock = VirtualClock::Instance();
  if (id_) clock.Cancel(id_);
  id_ = 0;
  if (enabled_ && interval_ > 0) id_ = clock.Schedule(interval_, [this] { Fire(); }, true);
}

// Exceptions from OnTimer go to the application handler, so they never leave the clock's Advance.
void Timer::Fire() {
  if (!OnTimer) return;
  try {
    OnTimer(this);
  } catch (const std::exception& e) {
    FormsApplication::Current().HandleException(nullptr, e);
  } catch (...) {
    FormsApplication::Current().HandleException(nullptr, std::runtime_error("Unknown exception in a timer event"));
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Frame

Frame::Frame(Component* owner, std::string class_name, Control* parent) : Control(owner, parent) {
  SetClassName(std::move(class_name));
  Width = 320;
  Height = 240;
}

// ---------------------------------------------------------------------------------------------------------------
// Form

namespace {
// Increments a form's busy count for the length of a scope, so Free() inside its events waits.
struct BusyScope {
  // Held by reference so nested scopes on the same form stack correctly; ProcessMessages deletes a
  // released form only once the count is back at 0.
  int& count;
  explicit BusyScope(int& c) : count(c) { ++count; }
  ~BusyScope() { --count; }
};
}  // namespace

Form::Form(Component* owner, std::string class_name)
    : Control(owner ? owner : &FormsApplication::Current(), nullptr) {
  SetClassName(std::move(class_name));
  // Forms start hidden; only SetVisible, ShowModal or Run shows them.
  visible_ = false;
  Width = 320;
  Height = 240;
  // The application comes from the owner: the owner itself, the owner form's application, or
  // otherwise the current one.
  Component* o = Owner();
  if (auto* app = dynamic_cast<FormsApplication*>(o))
    app_ = app;
  else if (auto* f = dynamic_cast<Form*>(o))
    app_ = &f->App();
  else
    app_ = &FormsApplication::Current();
  app_->AddForm(this);
  LiveForms().push_back(this);
}

Form::~Form() {
  // app_ is null when the application destructor has already cut the link, so no freed application
  // is touched.
  if (app_) app_->RemoveForm(this);
  EraseValue(LiveForms(), this);
}

// When the link has been cut this falls back to Current, which creates a fresh application if none
// exists.
FormsApplication& Form::App() const { return app_ ? *app_ : FormsApplication::Current(); }

// Exceptions from OnDestroy are reported rather than thrown, because Free goes on to destroy the
// form in any case.
void Form::BeforeDestruction() {
  if (!OnDestroy) return;
  try {
    OnDestroy(this);
  } catch (const std::exception& e) {
    App().HandleException(this, e);
  }
}

void Form::DoCreate() {
  // OnCreate runs at most once per form.
  if (created_) return;
  created_ = true;
  if (OnCreate) OnCreate(this);
}

void Form::SetActiveControl(Control* control) {
  if (control == active_control_) return;
  if (control && control->ParentForm() != this)
    throw EInvalidOperation("Control '" + control->Name + "' is not on form '" + Name + "'");
  // A hidden form only remembers the control, with no enter or exit events.
  if (!Visible()) {
    active_control_ = control;
    return;
  }
  if (control && !control->CanFocus())
    throw EInvalidOperation("Cannot focus a disabled or invisible window ('" + control->Name + "')");
  // The busy count makes a Free from DoExit or DoEnter wait until they return.
  BusyScope busy(busy_);
  Control* old = active_control_;
  if (old) old->DoExit();  // an exception here keeps the focus where it was
  active_control_ = control;
  if (control) control->DoEnter();
}

// Keeps the remembered control if it can still take the focus, otherwise takes the first tab stop.
// Only DoEnter fires, with no DoExit for a control that lost its place.
void Form::FocusFirst() {
  Control* target = active_control_ && active_control_->CanFocus() ? active_control_ : nullptr;
  if (!target) {
    auto list = TabList();
    if (!list.empty()) target = list.front();
  }
  active_control_ = target;
  if (target) target->DoEnter();
}

// OnShow runs before the form counts as visible and OnHide after it stops counting, and the active
// form is worked out again in both cases.
void Form::SetVisible(bool visible) {
  if (visible == Visible()) return;
  FormsApplication& app = App();
  BusyScope busy(busy_);
  if (visible) {
    // A released form, or one waiting for deletion, cannot be shown again.
    if (free_pending_ || released_) return;
    if (OnShow) OnShow(this);
    visible_ = true;
    // The show stamp only grows, and ReachableForms uses it for stacking order and for cutting off
    // forms behind a modal one.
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
  // While modal_ is set, Free and Release only queue the form; ProcessMessages waits for this loop
  // to end.
  modal_ = true;
  ModalResult = mrNone;
  // The modal stack limits ReachableForms to this form and those shown after it. The Cleanup
  // object below undoes this on every exit, exceptions included, and hides the form.
  app.modal_stack_.push_back(this);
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
  // Counts consecutive loop turns with no script action; LoopTurn resets it whenever an action
  // runs.
  int empty_presses = 0;
  for (;;) {
    app.ProcessMessages();
    if (free_pending_) {
      ModalResult = mrCancel;
      break;
    }
    if (app.terminated_) {
      ModalResult = mrCancel;
      break;
    }
    // A result set by a button starts the close query; if OnCloseQuery or OnClose refuses, the
    // result is reset and the loop goes on.
    if (ModalResult != mrNone) {
      CloseModal();
      if (ModalResult != mrNone) break;
      continue;
    }
    // LoopTurn returns false only when the script has run out and the form keeps refusing to
    // close.
    if (!app.LoopTurn(this, empty_presses)) {
      ModalResult = mrCancel;
      break;
    }
  }
  return ModalResult;
}

// A refusal, or caNone from OnClose, resets ModalResult; caFree also releases the form. Other
// actions keep the result so the loop ends, and ShowModal's cleanup hides the form.
void Form::CloseModal() {
  try {
    CloseAction action = caNone;
    if (CloseQuery()) {
      action = caHide;
      if (OnClose) OnClose(this, action);
    }
    if (action == caNone)
      ModalResult = mrNone;
    else if (action == caFree)
      Release();
  } catch (const std::exception& e) {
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

// A modal form is only given mrCancel, and its loop then runs the close query. Closing the main
// form while Run is active ends the application.
void Form::Close() {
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
  if (app.MainForm == this && app.running_) {
    app.Terminate();
    if (Visible()) SetVisible(false);
    return;
  }
  // caFree only queues the form. It stays visible until ProcessMessages deletes it, but
  // ReachableForms already leaves it out.
  if (action == caFree)
    Release();
  else if (Visible())
    SetVisible(false);
}

// Deletion waits in ProcessMessages until the form is neither busy nor modal; a second call does
// nothing.
void Form::Release() {
  if (released_ || free_pending_) return;
  released_ = true;
  App().released_forms_.push_back(this);
}

// Depth-first by TabOrder, with ties kept in parenting order; a container's tab stops follow it
// directly. A hidden or disabled container hides its whole subtree, but non-focusable containers
// are still searched.
std::vector<Control*> Form::TabList() const {
  std::vector<Control*> out;
  std::function<void(const Control*)> walk = [&](const Control* container) {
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
  if (it == list.end())
    next = forward ? 0 : n - 1;
  else {
    std::size_t i = static_cast<std::size_t>(it - list.begin());
    // Wraps around: with 3 stops, forward from index 2 gives 0 and backward from 0 gives 2.
    // Without a focused stop it starts at the first or the last.
    next = forward ? (i + 1) % n : (i + n - 1) % n;
  }
  SetActiveControl(list[next]);
}

namespace {
// Depth-first in child order, not TabOrder; the first showing, enabled match wins, and hidden or
// disabled subtrees are skipped.
Button* FindButton(const Control* container, bool want_default) {
  for (Control* c : container->Controls()) {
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
  if (active_control_ && IsInside(active_control_, control)) active_control_ = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Application

FormsApplication::FormsApplication() : Component(nullptr) { SetClassName("TApplication"); }

FormsApplication::~FormsApplication() {
  // The deferred forms are taken out of the list first, so their deletion cannot change it while
  // it is walked.
  Destroying = true;
  // Forms released or freed while busy wait here; nothing of this application runs any more.
  std::vector<Form*> pending;
  pending.swap(released_forms_);
  for (Form* f : pending) {
    // The flags are cleared so Free deletes each form at once instead of deferring it again.
    f->free_pending_ = false;
    f->busy_ = 0;
    f->modal_ = false;
    f->Free();
  }
  DestroyComponents();
  // Forms still listed lose their application link, so their destructors do not call RemoveForm on
  // this object.
  for (Form* f : forms_) f->app_ = nullptr;
  forms_.clear();
  if (g_current_app == this) g_current_app = nullptr;
}

// Creates an application on first use; DestroyCurrent or CreateFresh deletes it again.
FormsApplication& FormsApplication::Current() {
  if (!g_current_app) g_current_app = new FormsApplication();
  return *g_current_app;
}

bool FormsApplication::HasCurrent() { return g_current_app != nullptr; }

// Throws through DestroyCurrent, leaving the old application in place, if one of its loops is
// running.
FormsApplication& FormsApplication::CreateFresh() {
  DestroyCurrent();
  g_current_app = new FormsApplication();
  return *g_current_app;
}

void FormsApplication::DestroyCurrent() {
  if (!g_current_app) return;
  if (!g_current_app->modal_stack_.empty() || g_current_app->running_)
    throw EInvalidOperation("The application object cannot be replaced while one of its loops runs");
  FormsApplication* app = g_current_app;
  g_current_app = nullptr;
  delete app;
}

void FormsApplication::SetDefaultExceptionHandler(ExceptionEvent handler) {
  DefaultExceptionHandler() = std::move(handler);
}

void FormsApplication::SetDefaultNoteHandler(NoteEvent handler) { DefaultNoteHandler() = std::move(handler); }

void FormsApplication::AddForm(Form* form) { forms_.push_back(form); }

// Removes the form from every list and pointer that could name it, so a deleted form is never
// reached through the application.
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
    auto it = std::find_if(released_forms_.begin(), released_forms_.end(),
                           [](const Form* f) { return f->busy_ == 0 && !f->modal_; });
    if (it == released_forms_.end()) break;
    Form* f = *it;
    released_forms_.erase(it);
    // Clearing the flag lets Free go ahead instead of returning at its first check.
    f->free_pending_ = false;
    f->Free();
  }
}

// Tries OnException, then the process-wide handler, then a message box with the application title;
// anything they throw is swallowed.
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
    // The handler of last resort never throws.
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

// With a modal form open, only forms shown at or after it count: with the modal stamped 5, a form
// stamped 7 is reachable and one stamped 1 is not. Stay-on-top forms come first, then the most
// recently shown.
std::vector<Form*> FormsApplication::ReachableForms() const {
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

// The active form is the first reachable one, so a stay-on-top form beats a more recently shown
// ordinary form.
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
  // The old form may already have been deleted, so its events fire only if it is still registered.
  if (old && std::find(forms_.begin(), forms_.end(), old) != forms_.end() && old->OnDeactivate) old->OnDeactivate(old);
  // OnDeactivate may have changed the active form, in which case OnActivate is skipped.
  if (now && active_form_ == now && now->OnActivate) now->OnActivate(now);
}

void FormsApplication::Run() {
  // Without a main form there is nothing to run.
  if (!MainForm) return;
  if (running_) throw EInvalidOperation("The application is already running");
  running_ = true;
  // Resets running_ on every exit, exceptions included, so the application can be replaced
  // afterwards.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{running_};
  MainForm->SetVisible(true);
  int empty_presses = 0;
  for (;;) {
    ProcessMessages();
    // MainForm becomes null once the main form has been deleted, which also ends the loop.
    if (terminated_ || !MainForm) break;
    if (!LoopTurn(MainForm, empty_presses)) {
      Terminate();
      break;
    }
  }
  if (MainForm && MainForm->Visible()) MainForm->SetVisible(false);
  // A last pass deletes the forms released during the final turn.
  ProcessMessages();
}

// With the script empty, each turn asks the active form, or the loop's own form, to close. The
// fourth empty turn in a row reports an error and returns false, so a form that refuses gets three
// chances.
bool FormsApplication::LoopTurn(Form* loop_form, int& empty_presses) {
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
  // Any action restores the full allowance of empty turns.
  empty_presses = 0;
  try {
    Execute(*action);
  } catch (const EScriptError& e) {
    HandleException(nullptr, e);
    Script().Clear();
  } catch (const std::exception& e) {
    HandleException(nullptr, e);
  } catch (...) {
    HandleException(nullptr, std::runtime_error("Unknown exception in an event handler"));
  }
  // The action's time is added to the virtual clock afterwards, which is when due timers fire.
  if (std::uint32_t t = Script().ActionTime()) {
    try {
      VirtualClock::Instance().Advance(t);
    } catch (const std::exception& e) {
      HandleException(nullptr, e);
    }
  }
  return true;
}

namespace {
// Gives "where: action: " when the action has a location and "action: " otherwise.
std::string Prefix(const ScriptAction& a) {
  std::string where = a.Where();
  return where.empty() ? a.ToString() + ": " : where + ": " + a.ToString() + ": ";
}

// The form itself needs only to be reachable and enabled; any other control must also be showing.
bool UserCanReach(const Control* c, const std::vector<Form*>& reachable) {
  Form* f = c->ParentForm();
  if (!f || std::find(reachable.begin(), reachable.end(), f) == reachable.end()) return false;
  return (c == f || c->Showing()) && EnabledChain(c);
}
}  // namespace

// Forms are searched reachable first; a form matches by its own name, otherwise FindNamed searches
// its components. Unknown names and non-controls throw, and an unreachable control gives null only
// when need_reachable is set.
Control* FormsApplication::ResolveTarget(const ScriptAction& action, bool need_reachable) const {
  const auto reachable = ReachableForms();
  // Reachable forms first, then the others: a control owned by a hidden form may sit on a reachable one.
  std::vector<Form*> order = reachable;
  for (Form* f : forms_)
    if (std::find(order.begin(), order.end(), f) == order.end()) order.push_back(f);
  Component* found = nullptr;
  for (Form* f : order) {
    if (SameText(f->Name, action.target) && !f->Name.empty()) {
      found = f;
      break;
    }
    if ((found = f->FindNamed(action.target))) break;
  }
  if (!found) throw EScriptError(Prefix(action) + "no control named '" + action.target + "' on the open forms", action.line);
  auto* control = dynamic_cast<Control*>(found);
  if (!control) throw EScriptError(Prefix(action) + "'" + action.target + "' is not a control", action.line);
  if (need_reachable && !UserCanReach(control, reachable)) return nullptr;
  return control;
}

void FormsApplication::SendChar(char32_t ch) {
  Form* f = ActiveForm();
  if (!f) return;
  Control* c = f->ActiveControl();
  // With KeyPreview the form sees the character first and may change it or cancel it with 0.
  if (f->KeyPreview) f->KeyPress(ch);
  if (ch == 0) return;
  // The form's handler may have moved the focus.
  c = f->ActiveControl();
  if (c) c->KeyPress(ch);
}

void FormsApplication::PressKey(std::uint16_t key, std::uint8_t shift) {
  Form* f = ActiveForm();
  if (!f) return;
  // A copy so that the form's and the focused control's handlers can change or cancel the key.
  std::uint16_t k = key;
  if (f->KeyPreview) f->KeyDown(k, shift);
  if (k && f->ActiveControl()) f->ActiveControl()->KeyDown(k, shift);
  if (!k) return;
  // The active form is read again because the handlers may have shown, hidden or closed forms.
  f = ActiveForm();
  if (!f) return;
  Control* c = f->ActiveControl();
  switch (k) {
    case VK_TAB:
      f->SelectNext(!(shift & ssShift));
      return;
    // Enter clicks a focused button, otherwise the default button, and otherwise is typed as a
    // carriage return; Escape likewise prefers the cancel button.
    case VK_RETURN:
      if (auto* b = dynamic_cast<Button*>(c)) {
        b->Click();
        return;
      }
      if (Button* b = f->DefaultButton()) {
        b->Click();
        return;
      }
      SendChar(U'\r');
      return;
    case VK_ESCAPE:
      if (Button* b = f->CancelButton()) {
        b->Click();
        return;
      }
      SendChar(27);
      return;
    case VK_SPACE:
      if (auto* b = dynamic_cast<Button*>(c)) {
        b->Click();
        return;
      }
      SendChar(U' ');
      return;
    case VK_BACK:
      SendChar(8);
      return;
    default:
      return;
  }
}

void FormsApplication::Execute(const ScriptAction& action) {
  auto& clock = VirtualClock::Instance();
  // Actions the user could not perform give a note instead of an error, and the script continues.
  auto unreachable = [&](const std::string& what) {
    Note(Prefix(action) + "'" + action.target + "' " + what + "; nothing happens");
  };
  auto focus_if_possible = [](Control* c) {
    if (c->Focusable() && c->CanFocus() && !c->Focused()) c->SetFocus();
  };
  switch (action.kind) {
    case ScriptActionKind::Click: {
      Control* c = ResolveTarget(action, true);
      if (!c) return unreachable("cannot be clicked (hidden, disabled or behind a modal form)");
      focus_if_possible(c);
      c->Click();
      return;
    }
    case ScriptActionKind::Focus: {
      Control* c = ResolveTarget(action, false);
      if (!c->Focusable()) throw EScriptError(Prefix(action) + "'" + action.target + "' cannot take the focus", action.line);
      // A control that can never take the focus is a script error, while one that only cannot take
      // it now gets a note.
      if (!c->CanFocus() || !ResolveTarget(action, true)) return unreachable("cannot take the focus now");
      c->SetFocus();
      return;
    }
    case ScriptActionKind::Type: {
      if (!FocusedControl()) {
        Note(Prefix(action) + "no control has the focus; nothing is typed");
        return;
      }
      // Each code point goes through SendChar, so key preview, MaxLength and read-only rules apply
      // as if it were typed.
      for (char32_t ch : DecodeUtf8(action.text)) SendChar(ch);
      return;
    }
    case ScriptActionKind::Key:
      if (!ActiveForm()) {
        Note(Prefix(action) + "no form is open; the key goes nowhere");
        return;
      }
      PressKey(action.key, action.shift);
      return;
    case ScriptActionKind::SetText: {
      Control* target = ResolveTarget(action, false);
      auto* edit = dynamic_cast<Edit*>(target);
      auto* combo = dynamic_cast<ComboBox*>(target);
      if (!edit && !combo)
        throw EScriptError(Prefix(action) + "'" + action.target + "' is not an edit or a combo box", action.line);
      if (!ResolveTarget(action, true)) return unreachable("cannot be edited (hidden, disabled or behind a modal form)");
      focus_if_possible(target);
      if (edit) {
        if (edit->ReadOnly) return unreachable("is read-only");
        // Selecting everything and replacing it counts as a user edit: MaxLength applies, Modified
        // becomes true and OnChange fires.
        edit->SelectAll();
        edit->ReplaceSelection(action.text);
        return;
      }
      if (combo->Style == csDropDownList) {
        int index = combo->IndexOfItem(action.text);
        if (index < 0)
          throw EScriptError(Prefix(action) + "'" + action.target + "' has no item '" + action.text + "'", action.line);
        if (index != combo->ItemIndex()) combo->ChooseItem(index);
        return;
      }
      combo->UserSetText(action.text);
      return;
    }
    case ScriptActionKind::Check: {
      Control* target = ResolveTarget(action, false);
      auto* box = dynamic_cast<CheckBox*>(target);
      if (!box) throw EScriptError(Prefix(action) + "'" + action.target + "' is not a check box", action.line);
      if (!ResolveTarget(action, true)) return unreachable("cannot be ticked (hidden, disabled or behind a modal form)");
      // A box already in the wanted state is left alone, so no OnClick fires.
      if (box->Checked() == (action.number != 0)) return;
      focus_if_possible(box);
      box->Click();
      return;
    }
    case ScriptActionKind::Choose: {
      Control* target = ResolveTarget(action, false);
      auto* list = dynamic_cast<ListControl*>(target);
      if (!list) throw EScriptError(Prefix(action) + "'" + action.target + "' is not a combo or list box", action.line);
      // A non-negative number selects by index; otherwise the item is looked up by text.
      int index = action.number >= 0 ? action.number : list->IndexOfItem(action.text);
      if (index < 0 || index >= static_cast<int>(list->Items.size()))
        throw EScriptError(Prefix(action) + "'" + action.target + "' has no such item (it has " +
                               std::to_string(list->Items.size()) + ")",
                           action.line);
      if (!ResolveTarget(action, true)) return unreachable("cannot be used (hidden, disabled or behind a modal form)");
      focus_if_possible(list);
      list->ChooseItem(index);
      return;
    }
    case ScriptActionKind::Page: {
      Control* target = ResolveTarget(action, false);
      auto* pages = dynamic_cast<PageControl*>(target);
      if (!pages) throw EScriptError(Prefix(action) + "'" + action.target + "' is not a page control", action.line);
      int index = action.number;
      // When the number is negative, the page is looked up by caption; the loop does not stop
      // early, so the last matching caption wins.
      if (index < 0)
        for (int i = 0; i < pages->PageCount(); ++i)
          if (SameText(pages->Pages()[static_cast<std::size_t>(i)]->Caption(), action.text)) index = i;
      if (index < 0 || index >= pages->PageCount())
        throw EScriptError(Prefix(action) + "'" + action.target + "' has no such page (it has " +
                               std::to_string(pages->PageCount()) + ")",
                           action.line);
      if (!ResolveTarget(action, true)) return unreachable("cannot be used (hidden, disabled or behind a modal form)");
      if (!pages->Pages()[static_cast<std::size_t>(index)]->TabVisible) return unreachable("does not show that page's tab");
      pages->SelectPage(index);
      return;
    }
    case ScriptActionKind::Item: {
      Control* target = ResolveTarget(action, false);
      auto* grid = dynamic_cast<ItemListEditor*>(target);
      if (!grid) throw EScriptError(Prefix(action) + "'" + action.target + "' is not a property grid", action.line);
      if (!ResolveTarget(action, true)) return unreachable("cannot be used (hidden, disabled or behind a modal form)");
      focus_if_possible(grid);
      if (!grid->UserSetValue(action.number, action.text)) {
        std::string why = "item " + std::to_string(action.number) + " of '" + action.target + "' does not take '" +
                          action.text + "'";
        if (action.number >= 0 && action.number < static_cast<int>(grid->Items.size())) {
          const InspectorItem& item = grid->Items[static_cast<std::size_t>(action.number)];
          if (item.Category || item.ReadOnly)
            why += " (it cannot be changed)";
          else if (item.EditStyle == esPickList) {
            why += " (choices:";
            for (const auto& line : item.PickList) why += " \"" + line + "\"";
            why += ")";
          } else
            why += item.TypeKind == tkInteger ? " (an integer is needed)" : " (a number is needed)";
        } else {
          why += " (it has " + std::to_string(grid->Items.size()) + " items)";
        }
        throw EScriptError(Prefix(action) + why, action.line);
      }
      return;
    }
    case ScriptActionKind::Close: {
      Form* form = nullptr;
      // Without a target, the active form is closed, or else the top modal form when none is
      // reachable.
      if (action.target.empty()) {
        form = ActiveForm();
        if (!form && !modal_stack_.empty()) form = modal_stack_.back();
        if (!form) {
          Note(Prefix(action) + "no form is open");
          return;
        }
      } else {
        for (Form* f : ReachableForms())
          if (SameText(f->Name, action.target)) form = f;
        if (!form) {
          for (Form* f : forms_)
            if (SameText(f->Name, action.target)) return unreachable("is not a form the user can reach");
          throw EScriptError(Prefix(action) + "no open form named '" + action.target + "'", action.line);
        }
      }
      form->Close();
      return;
    }
    case ScriptActionKind::Wait:
      // Negative waits count as zero.
      clock.Advance(static_cast<std::uint64_t>(std::max(0, action.number)));
      return;
    case ScriptActionKind::Select: {
      const auto& hook = UserScript::GetSelectHook();
      if (!hook) throw EScriptError(Prefix(action) + "no spreadsheet is attached to select in", action.line);
      hook(action.text);
      return;
    }
    case ScriptActionKind::Call: {
      // A callback stored on the action takes precedence over one looked up by name.
      std::function<void()> fn = action.callback ? action.callback : UserScript::FindCall(action.text);
      if (!fn) throw EScriptError(Prefix(action) + "no callback named '" + action.text + "'", action.line);
      fn();
      return;
    }
  }
}

}  // namespace numbra::platform

/*
 * Implements two separate trees: ownership between components, which decides lifetime and name
 * lookup, and parenting between controls, which decides visibility, enablement and which form
 * holds the focus. Destruction goes through Free. A form that is inside its own event or modal
 * loop is only hidden, detached and queued on the application's released list. Everything else
 * loses its owned components last-created first and is then deleted. Name lookup walks the
 * ownership tree depth first and accepts dotted paths with a "#N" suffix, and hiding, disabling,
 * reparenting or destroying a control makes the form holding it drop it as active control.
 */
#include "platform/forms_control.h"

#include <string>
#include <vector>

#include "platform/forms_application.h"
#include "platform/forms_form.h"
#include "platform/forms_internal.h"
#include "platform/text.h"

namespace numbra::platform {

using forms_internal::EnabledChain;
using forms_internal::EraseValue;
using forms_internal::LiveForms;

namespace {

// Depth-first search of what root owns, in ownership order, for components named name. Forms owned by another
// form are looked through only when the search starts at an application.
void CollectNamed(const Component* root, std::string_view name, bool into_forms, std::vector<Component*>& out,
                  std::size_t limit) {
  for (Component* c : root->Components()) {
    // Stops as soon as limit matches are collected, so a search for "x#2" goes no further than the
    // second match.
    if (out.size() >= limit) return;
    if (!c->Name.empty() && SameText(c->Name, name)) out.push_back(c);
    if (out.size() >= limit) return;
    // A form that is not searched into can still match by its own name; only its contents are
    // skipped.
    if (!into_forms && dynamic_cast<Form*>(c)) continue;
    CollectNamed(c, name, into_forms, out, limit);
  }
}

// Accepts one to six decimal digits with a value of at least 1, so "", "0", "1a" and "1234567"
// fail, while "007" gives 7; six digits keep the sum from overflowing.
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

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Component

Component::Component(Component* owner) {
  if (owner) SetOwner(owner);
}

Component::~Component() {
  DestroyComponents();
  // After the owned components are gone, the component leaves its owner's list. DestroyComponents
  // does the work here when the object is deleted without Free; after Free the list is already
  // empty.
  if (owner_) EraseValue(owner_->components_, this);
  owner_ = nullptr;
}

void Component::SetOwner(Component* owner) {
  if (owner == owner_) return;
  // Walks up from the new owner; meeting this component would make the ownership tree a cycle.
  for (const Component* o = owner; o; o = o->owner_)
    if (o == this) throw EInvalidOperation("A component cannot own itself");
  if (owner_) EraseValue(owner_->components_, this);
  owner_ = owner;
  if (owner_) owner_->components_.push_back(this);
}

Component* Component::FindComponent(std::string_view name) const {
  // An empty name matches nothing, not even components whose Name is empty too.
  if (name.empty()) return nullptr;
  for (Component* c : components_)
    if (SameText(c->Name, name)) return c;
  return nullptr;
}

Component* Component::FindNamed(std::string_view path) const {
  const bool into_forms = dynamic_cast<const FormsApplication*>(this) != nullptr;
  const Component* root = this;
  // Each segment is searched for under the previous match. For example, "frameTTest2.seMean#2"
  // finds the first "frameTTest2" under this component, then the second "seMean" under that frame.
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
    // An empty segment, as from a leading dot, "a..b" or a bare "#3", fails the whole lookup.
    if (segment.empty()) return nullptr;
    std::vector<Component*> found;
    CollectNamed(root, segment, into_forms, found, nth);
    if (found.size() < nth) return nullptr;
    root = found[nth - 1];
    if (path.empty()) return const_cast<Component*>(root);
  }
  // Reached only when the path was empty to begin with.
  return nullptr;
}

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

void Component::DestroyComponents() {
  // Taking the back each time destroys in reverse creation order; Free normally removes c from
  // this list through its destructor.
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

void Component::Free() {
  // free_pending_ turns a second Free of a deferred form into a no-op.
  if (auto* form = dynamic_cast<Form*>(this)) {
    if (form->free_pending_) return;
    if (form->busy_ > 0 || form->modal_) {
      // Inside one of its own events or loops: hide it now, delete it once that has returned.
      form->free_pending_ = true;
      // Detaching from the owner keeps the owner's DestroyComponents from reaching it again; the
      // application deletes it later from released_forms_.
      SetOwner(nullptr);
      if (form->Visible()) form->SetVisible(false);
      form->App().released_forms_.push_back(form);
      return;
    }
  }
  // BeforeDestruction comes before DestroyComponents, so a form's OnDestroy still sees its owned
  // components.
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

Control::~Control() {
  // Every live form, not only the current ParentForm, is asked to drop this control before the
  // pointer dangles.
  for (Form* f : LiveForms()) f->ForgetControl(this);
  // Children are only unlinked, not deleted, because deletion follows ownership, not parenting.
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
  // Only hiding affects focus: the parent form stops holding this control as its active control.
  if (!visible) LeaveParentForm();
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Disabling, like hiding, makes the form drop this control as its focus.
  if (!enabled) LeaveParentForm();
}

void Control::LeaveParentForm() {
  Form* f = ParentForm();
  // A form is its own ParentForm; the check keeps a hidden or disabled form from clearing its own
  // active control.
  if (f && f != this) f->ForgetControl(this);
}

// A control with no parent is not showing, whatever its own visibility.
bool Control::Showing() const { return visible_ && parent_ && parent_->Showing(); }

bool Control::CanFocus() const {
  if (!Focusable() || !Showing() || !EnabledChain(this)) return false;
  Form* f = ParentForm();
  // A form itself never counts as focusable on its own behalf, and a hidden form's controls cannot
  // take the focus.
  return f && f != this && f->Visible();
}

bool Control::Focused() const {
  Form* f = ParentForm();
  return f && f->Visible() && f->active_control_ == this;
}

void Control::SetFocus() {
  Form* f = ParentForm();
  if (!f || f == this) throw EInvalidOperation("Control '" + Name + "' has no parent window");
  // On a hidden form the control is only recorded; FocusFirst takes it when the form is shown, if
  // it can focus then.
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
    // The old form is left before unlinking, while ParentForm can still reach it through the old
    // parent.
    LeaveParentForm();
    EraseValue(parent_->controls_, this);
  }
  parent_ = parent;
  if (parent_) parent_->controls_.push_back(this);
}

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

}  // namespace numbra::platform

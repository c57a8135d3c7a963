// The application's handling of one user action: the control it names, the keys it presses and the characters
// it types.
#include "platform/forms.h"

#include <algorithm>
#include <functional>
#include <string>

#include "platform/forms_internal.h"
#include "platform/text.h"
#include "platform/virtual_clock.h"

namespace numbra::platform {

using forms_internal::EnabledChain;

namespace {
// Builds the head of every script error and note: "where: action: " when the action knows its
// place in the script, else "action: ".
std::string Prefix(const ScriptAction& a) {
  std::string where = a.Where();
  return where.empty() ? a.ToString() + ": " : where + ": " + a.ToString() + ": ";
}

// The control an action names as a T; a control of another kind is a script error that says which kind is wanted.
template <class T>
T* TargetAs(Control* target, const ScriptAction& action, const char* kind) {
  auto* typed = dynamic_cast<T*>(target);
  if (!typed) throw EScriptError(Prefix(action) + "'" + action.target + "' is not " + kind, action.line);
  return typed;
}

// An item or page index past the end of a control that has count of them.
[[noreturn]] void ThrowNoSuch(const ScriptAction& action, const char* what, std::size_t count) {
  throw EScriptError(Prefix(action) + "'" + action.target + "' has no such " + what + " (it has " +
                         std::to_string(count) + ")",
                     action.line);
}

// A form counts by being among the reachable forms alone; any other control must also be showing.
// Either way the control must pass EnabledChain.
bool UserCanReach(const Control* c, const std::vector<Form*>& reachable) {
  Form* f = c->ParentForm();
  if (!f || std::find(reachable.begin(), reachable.end(), f) == reachable.end()) return false;
  return (c == f || c->Showing()) && EnabledChain(c);
}
}  // namespace

// Searches the reachable forms before the others. A form matches by its own name, else through
// FindNamed. An unknown name or a component that is not a control is a script error even when
// need_reachable is set. A control the user cannot reach gives nullptr instead, so callers can
// note it rather than throw.
Control* FormsApplication::ResolveTarget(const ScriptAction& action, bool need_reachable) const {
  const auto reachable = ReachableForms();
  // Reachable forms first, then the others: a control owned by a hidden form may sit on a reachable one.
  std::vector<Form*> order = reachable;
  for (Form* f : forms_)
    if (std::find(order.begin(), order.end(), f) == order.end()) order.push_back(f);
  Component* found = nullptr;
  for (Form* f : order) {
    // The empty-name check keeps an unnamed form from matching an action with an empty target.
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

// With KeyPreview the form sees the character first. A zero character stops after that preview and
// never reaches a control.
void FormsApplication::SendChar(char32_t ch) {
  Form* f = ActiveForm();
  if (!f) return;
  Control* c = f->ActiveControl();
  if (f->KeyPreview) f->KeyPress(ch);
  if (ch == 0) return;
  // The form's handler may have moved the focus.
  c = f->ActiveControl();
  if (c) c->KeyPress(ch);
}

// Key down goes to the form (with KeyPreview), then to its focused control, each through the local
// copy k. A zero k stops the key before the built-in handling below.
void FormsApplication::PressKey(std::uint16_t key, std::uint8_t shift) {
  Form* f = ActiveForm();
  if (!f) return;
  std::uint16_t k = key;
  if (f->KeyPreview) f->KeyDown(k, shift);
  if (k && f->ActiveControl()) f->ActiveControl()->KeyDown(k, shift);
  if (!k) return;
  // The active form is read again because the key handlers may have opened, shown or closed forms.
  f = ActiveForm();
  if (!f) return;
  Control* c = f->ActiveControl();
  switch (k) {
    case VK_TAB:
      // Without Shift the focus moves forward, with Shift backward.
      f->SelectNext(!(shift & ssShift));
      return;
    case VK_RETURN:
      // Return clicks a focused button, else the form's default button, else it is typed as a
      // carriage return.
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
      // Escape clicks the cancel button if there is one, else it is typed as character 27.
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

// Most actions resolve their target twice. The first lookup ignores reachability, so a wrong name
// or kind is a script error. The second checks reachability, so a hidden, disabled or blocked
// target only gives a note.
void FormsApplication::Execute(const ScriptAction& action) {
  auto& clock = VirtualClock::Instance();
  auto unreachable = [&](const std::string& what) {
    Note(Prefix(action) + "'" + action.target + "' " + what + "; nothing happens");
  };
  // Moves the focus onto the target first, when it can take it, so its handlers run with it
  // focused.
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
      // A control that can never take the focus is a script error; one that cannot take it at this
      // moment is only noted.
      if (!c->Focusable()) throw EScriptError(Prefix(action) + "'" + action.target + "' cannot take the focus", action.line);
      if (!c->CanFocus() || !ResolveTarget(action, true)) return unreachable("cannot take the focus now");
      c->SetFocus();
      return;
    }
    case ScriptActionKind::Type: {
      if (!FocusedControl()) {
        Note(Prefix(action) + "no control has the focus; nothing is typed");
        return;
      }
      // DecodeUtf8 turns the text into code points, so a two-byte UTF-8 character reaches SendChar
      // as one character.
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
        // A read-only edit is only noted. Otherwise everything is selected first, so the new text
        // replaces the old instead of being inserted into it.
        if (edit->ReadOnly) return unreachable("is read-only");
        edit->SelectAll();
        edit->ReplaceSelection(action.text);
        return;
      }
      // A drop-down list takes only the text of one of its items. ChooseItem is skipped when that
      // item is already chosen.
      if (combo->Style == csDropDownList) {
        int index = combo->IndexOfItem(action.text);
        if (index < 0)
          throw EScriptError(Prefix(action) + "'" + action.target + "' has no item '" + action.text + "'", action.line);
        if (index != combo->ItemIndex()) combo->ChooseItem(index);
        return;
      }
      // The other combo styles take any text.
      combo->UserSetText(action.text);
      return;
    }
    case ScriptActionKind::Check: {
      auto* box = TargetAs<CheckBox>(ResolveTarget(action, false), action, "a check box");
      if (!ResolveTarget(action, true)) return unreachable("cannot be ticked (hidden, disabled or behind a modal form)");
      // Clicks only when the state differs, so ticking a box that is already ticked does nothing.
      if (box->Checked() == (action.number != 0)) return;
      focus_if_possible(box);
      box->Click();
      return;
    }
    case ScriptActionKind::Choose: {
      auto* list = TargetAs<ListControl>(ResolveTarget(action, false), action, "a combo or list box");
      // A number of zero or more is an index; otherwise the text picks the item. For items {A, B},
      // number -1 with text "B" gives index 1, and number 5 fails with "it has 2". The range is
      // checked before reachability.
      int index = action.number >= 0 ? action.number : list->IndexOfItem(action.text);
      if (index < 0 || index >= static_cast<int>(list->Items.size())) ThrowNoSuch(action, "item", list->Items.size());
      if (!ResolveTarget(action, true)) return unreachable("cannot be used (hidden, disabled or behind a modal form)");
      focus_if_possible(list);
      list->ChooseItem(index);
      return;
    }
    case ScriptActionKind::Page: {
      auto* pages = TargetAs<PageControl>(ResolveTarget(action, false), action, "a page control");
      int index = action.number;
      // With no index, the caption decides. The loop has no break, so when captions repeat the
      // last match wins.
      if (index < 0)
        for (int i = 0; i < pages->PageCount(); ++i)
          if (SameText(pages->Pages()[static_cast<std::size_t>(i)]->Caption(), action.text)) index = i;
      if (index < 0 || index >= pages->PageCount())
        ThrowNoSuch(action, "page", static_cast<std::size_t>(pages->PageCount()));
      if (!ResolveTarget(action, true)) return unreachable("cannot be used (hidden, disabled or behind a modal form)");
      // The user cannot pick a page whose tab is hidden, so this is a note rather than a change.
      if (!pages->Pages()[static_cast<std::size_t>(index)]->TabVisible) return unreachable("does not show that page's tab");
      pages->SelectPage(index);
      return;
    }
    case ScriptActionKind::Item: {
      auto* grid = TargetAs<ItemListEditor>(ResolveTarget(action, false), action, "a property grid");
      if (!ResolveTarget(action, true)) return unreachable("cannot be used (hidden, disabled or behind a modal form)");
      focus_if_possible(grid);
      // When the grid refuses the value, the message says why: the item cannot be changed, the
      // list of its choices, the kind of number it needs, or how many items the grid has when the
      // index is out of range.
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
      if (action.target.empty()) {
        form = ActiveForm();
        // Without a target, Close falls back to the topmost modal form when no form is reachable.
        if (!form && !modal_stack_.empty()) form = modal_stack_.back();
        if (!form) {
          Note(Prefix(action) + "no form is open");
          return;
        }
      } else {
        // The last reachable form with that name wins. A form that is open but not reachable is
        // only noted; a name no open form has is a script error.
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
      // Advances the virtual clock by the action's number; a negative number is clamped to zero.
      clock.Advance(static_cast<std::uint64_t>(std::max(0, action.number)));
      return;
    case ScriptActionKind::Select: {
      const auto& hook = UserScript::GetSelectHook();
      if (!hook) throw EScriptError(Prefix(action) + "no spreadsheet is attached to select in", action.line);
      hook(action.text);
      return;
    }
    case ScriptActionKind::Call: {
      // A callback attached to the action wins over a callback looked up by the action's text.
      std::function<void()> fn = action.callback ? action.callback : UserScript::FindCall(action.text);
      if (!fn) throw EScriptError(Prefix(action) + "no callback named '" + action.text + "'", action.line);
      fn();
      return;
    }
  }
}

}  // namespace numbra::platform

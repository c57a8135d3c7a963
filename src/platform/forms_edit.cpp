/*
 * Implements a one-line edit whose caret and selection count code points, decoding the UTF-8 text
 * for each operation. Code sets the text through SetText, which resets the caret, clears Modified
 * and fires Change. Typing and Delete go through ReplaceSelection, which applies ReadOnly and
 * MaxLength, sets Modified and fires Change. KeyPress and KeyDown run the user's handlers first,
 * which may change or zero the key.
 */
#include "platform/forms_edit.h"

#include <algorithm>
#include <string>

#include "platform/text.h"
#include "platform/user_script.h"

namespace numbra::platform {

Edit::Edit(Component* owner, Control* parent) : Control(owner, parent) {
  SetKind("TEdit", 121, 21);
  TabStop = true;
}

void Edit::SetText(std::string text) {
  // Setting the same text does nothing: the selection stays and no Change fires.
  if (text == Text()) return;
  StoreText(std::move(text));
  sel_start_ = 0;
  sel_length_ = 0;
  Modified = false;
  Change();
}

void Edit::SetSelStart(int start) {
  const int len = static_cast<int>(DecodeUtf8(Text()).size());
  // This collapses the selection; with the 5-code-point text "héllo", SetSelStart(9) puts the
  // caret at 5.
  sel_start_ = std::clamp(start, 0, len);
  sel_length_ = 0;
}

void Edit::SetSelLength(int length) {
  const int len = static_cast<int>(DecodeUtf8(Text()).size());
  sel_start_ = std::clamp(sel_start_, 0, len);
  // The length is cut to what follows the start; with a text of 5, a start of 3 and
  // SetSelLength(10), the length is 2.
  sel_length_ = std::clamp(length, 0, len - sel_start_);
}

void Edit::SelectAll() {
  sel_start_ = 0;
  sel_length_ = static_cast<int>(DecodeUtf8(Text()).size());
}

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
  if (MaxLength > 0) {
    // room is MaxLength minus the characters that remain once the selection is gone. With
    // MaxLength 5, a text of 4 and 1 selected, room is 2, so typing "xyz" inserts "xy".
    const int room = std::max(0, MaxLength - (len - count));
    if (static_cast<int>(insert.size()) > room) insert.resize(static_cast<std::size_t>(room));
    // Fails only when non-empty input was cut to nothing; an empty insert, a pure deletion, still
    // goes through.
    if (insert.empty() && !text.empty()) return false;
  }
  // With nothing to insert and nothing to delete, this reports success without setting Modified or
  // firing Change.
  if (insert.empty() && count == 0) return true;
  cps.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(count), insert);
  StoreText(EncodeUtf8(cps));
  sel_start_ = start + static_cast<int>(insert.size());
  sel_length_ = 0;
  Modified = true;
  Change();
  return true;
}

void Edit::KeyPress(char32_t& key) {
  Control::KeyPress(key);
  if (key == 0 || ReadOnly) return;
  // Backspace with no selection first selects the character before the caret, then deletes it
  // through ReplaceSelection; at position 0 it does nothing.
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

void Edit::KeyDown(std::uint16_t& key, std::uint8_t shift) {
  Control::KeyDown(key, shift);
  // len is measured after OnKeyDown ran; a key it set to 0 falls to the default case and does
  // nothing.
  const int len = static_cast<int>(DecodeUtf8(Text()).size());
  switch (key) {
    case VK_DELETE:
      if (ReadOnly) return;
      if (sel_length_ == 0) {
        if (sel_start_ >= len) return;
        sel_length_ = 1;
      }
      ReplaceSelection({});
      break;
    case VK_LEFT:
      // With a selection, Left collapses to its start and Right to its end; otherwise they move
      // one character, clamped by SetSelStart.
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
  // Selecting before the base fires OnEnter lets that handler see or change the selection.
  if (AutoSelect) SelectAll();
  Control::DoEnter();
}

void Edit::Change() {
  if (OnChange) OnChange(this);
}

}  // namespace numbra::platform

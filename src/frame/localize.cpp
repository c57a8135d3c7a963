/*
 * Walks a form's or frame's owned components and sets their captions, hints, list items and
 * charsets from catalogue keys built as prefix + component name + "." + suffix. LocalizeForm and
 * LocalizeFrame push a section name for the span of the walk. LocalizeComponentItem dispatches by
 * class and recurses through LocalizeOwned or LocalizeFrame. The font helpers set a form's
 * typeface whether or not a catalogue is loaded.
 */
#include "frame/localize.h"

#include <exception>

#include "frame/catalogue.h"
#include "platform/text.h"

namespace numbra {

using namespace numbra::platform;

namespace {

// The icon-title font of this platform: the model's default user-interface font.
const platform::Font kIconTitleFont{};
// Fonts the system offers; the model renders none, so only the default one counts as installed.
bool SystemHasFont(std::string_view name) { return SameText(name, kIconTitleFont.Name); }

// The text starts empty and is returned as GetLangValue leaves it.
std::string Value(const std::string& key) {
  std::string text;
  GetLangValue({}, key, text);
  return text;
}

void LocalizeCaption(Control& c, const std::string& p) { c.SetCaption(Value(p + "caption")); }
void LocalizeHint(Control& c, const std::string& p) { c.Hint = Value(p + "hint"); }
void LocalizeCharset(Control& c) { c.ControlFont.Charset = CatalogueCharset; }

void LocalizeItems(std::vector<std::string>& items, const std::string& p) {
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = Value(p + "item" + std::to_string(i));
}

// Iterates a copy of the owned list, so a change to that list during localisation does not disturb
// the loop.
void LocalizeOwned(Component& c, const std::string& prefix) {
  for (Component* owned : std::vector<Component*>(c.Components())) LocalizeComponentItem(*owned, prefix);
}

// Pushes a section for its lifetime and pops it in the destructor, so the stack is restored even
// when localisation raises; copying is deleted so one push is never popped twice.
struct SectionScope {
  explicit SectionScope(std::string name) { SectionStack.push_back(std::move(name)); }
  ~SectionScope() { SectionStack.pop_back(); }
  SectionScope(const SectionScope&) = delete;
  SectionScope& operator=(const SectionScope&) = delete;
};

}  // namespace

void LocalizeComponentItem(Component& C, const std::string& Prefix) {
  if (C.Tag & kKeepDesignTexts) return;
  // Example: with Prefix "Opts." and a check box named Bold, the caption key is
  // "Opts.Bold.caption".
  const std::string p = Prefix + C.Name + ".";
  auto* control = dynamic_cast<Control*>(&C);

  // A frame with Tag below 64 uses its own class section; from 64 up, its components stay in the
  // owner's section and take the frame's name as prefix. Either way the frame's own hint is not
  // set here, because of the return.
  if (auto* frame = dynamic_cast<Frame*>(&C)) {
    if (frame->Tag < kInlineFrameTag)
      LocalizeFrame(*frame);
    else
      LocalizeOwned(*frame, p);
    return;
  }
  if (auto* check = dynamic_cast<CheckBox*>(&C)) {
    LocalizeCharset(*check);
    LocalizeCaption(*check, p);
  } else if (auto* label = dynamic_cast<Label*>(&C)) {
    // A label with a positive Tag is left entirely as designed, hint included.
    if (label->Tag > 0) return;
    LocalizeCharset(*label);
    LocalizeCaption(*label, p);
  } else if (auto* button = dynamic_cast<Button*>(&C)) {
    LocalizeCharset(*button);
    LocalizeCaption(*button, p);
  } else if (auto* group = dynamic_cast<GroupBox*>(&C)) {
    LocalizeCaption(*group, p);
    LocalizeOwned(*group, group->Name + ".");
  } else if (auto* panel = dynamic_cast<Panel*>(&C)) {
    LocalizeCharset(*panel);
    LocalizeCaption(*panel, p);
  } else if (auto* list = dynamic_cast<ListBox*>(&C)) {
    LocalizeCharset(*list);
    // Items become item0, item1 ... by position; the selected index is saved and set again after
    // the items are replaced.
    const int index = list->ItemIndex();
    LocalizeItems(list->Items, p);
    list->SetItemIndex(index);
  } else if (auto* combo = dynamic_cast<ComboBox*>(&C)) {
    LocalizeCharset(*combo);
    if (!(combo->Tag & kKeepComboItems)) {
      const int index = combo->ItemIndex();
      LocalizeItems(combo->Items, p);
      combo->SetItemIndex(index);
    }
  } else if (auto* pages = dynamic_cast<PageControl*>(&C)) {
    LocalizeCharset(*pages);
    for (int i = 0; i < pages->PageCount(); ++i)
      pages->Pages()[static_cast<std::size_t>(i)]->SetCaption(Value(p + "item" + std::to_string(i)));
  } else if (auto* sheet = dynamic_cast<TabSheet*>(&C)) {
    LocalizeCharset(*sheet);
  }

  // This is not an else branch, so it runs in addition to any branch above; item names that are
  // empty stay empty.
  if (auto* editor = dynamic_cast<ItemListEditor*>(&C)) {
    for (std::size_t i = 0; i < editor->Items.size(); ++i)
      if (!editor->Items[i].Name.empty()) editor->Items[i].Name = Value(p + "item" + std::to_string(i));
    LocalizeCharset(*editor);
  }
  if (control != nullptr && control->ShowHint) LocalizeHint(*control, p);
}

void LocalizeFrame(Component& Component) {
  SectionScope scope(Component.ClassName());
  if (auto* control = dynamic_cast<Control*>(&Component)) {
    LocalizeHint(*control, "");
    LocalizeCharset(*control);
  }
  for (platform::Component* owned : std::vector<platform::Component*>(Component.Components())) {
    try {
      LocalizeComponentItem(*owned, "");
    } catch (const std::exception&) {
      // A component the catalogue cannot localize keeps its design texts; the others are still localized.
    }
  }
}

void LocalizeForm(Form& Form, bool WithCaption) {
  SetIconTitleFont(Form.ControlFont);
  if (!Catalogue || (Form.Tag & kKeepDesignTexts)) return;
  SectionScope scope(Form.Name);
  if (WithCaption) LocalizeCaption(Form, "");
  LocalizeHint(Form, "");
  LocalizeCharset(Form);
  LocalizeOwned(Form, "");
}

void SetIconTitleFont(platform::Font& Font) {
  Font.Name = kIconTitleFont.Name;
  Font.Size = kIconTitleFont.Size;
  Font.Style = kIconTitleFont.Style;
  Font.Charset = kIconTitleFont.Charset;
}

void SetVistaFont(Form& Form) {
  // Returning when the name is already Segoe UI keeps a second call from growing the size again: 9
  // points becomes 10 only once.
  if (SameText(Form.ControlFont.Name, "Segoe UI") || !SystemHasFont("Segoe UI")) return;
  Form.ControlFont.Size += 1;
  Form.ControlFont.Name = "Segoe UI";
}

}  // namespace numbra

#pragma once
// Localisation of forms and frames from the catalogue: a form takes its texts from the section named after its
// Name, a frame from the section named after its class. A key the section lacks empties that caption or hint;
// a component whose Tag has bit 0x80 keeps its designed texts.
#include <string>
#include <string_view>

#include "platform/forms.h"

namespace numbra {

inline constexpr int kKeepDesignTexts = 0x80;   // Tag bit: the component keeps its designed texts
inline constexpr int kKeepComboItems = 0x40;    // combo box Tag bit: the items keep their designed texts
inline constexpr int kInlineFrameTag = 64;      // a frame with a Tag from here up is localised inside its owner

// Gives the font the system's icon-title font (this happens even without a catalogue); then, with a catalogue
// and without bit 0x80 in Form.Tag: the caption (when WithCaption), the hint, the charset and every component
// the form owns, from the form's section. An exception reaches the caller.
void LocalizeForm(platform::Form& Form, bool WithCaption);
// Localises a frame (or any component) from the section named after its class; an exception of one component
// is swallowed and the next one is done.
void LocalizeFrame(platform::Component& Component);
// Localises one component by its class with keys Prefix + Name + "." + ...
void LocalizeComponentItem(platform::Component& C, const std::string& Prefix);

// The system's icon-title font.
void SetIconTitleFont(platform::Font& Font);
// "Segoe UI" one point larger for a form, where the system has that font.
void SetVistaFont(platform::Form& Form);

}  // namespace numbra

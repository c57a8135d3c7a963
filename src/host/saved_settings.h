#pragma once
// The general options a run saves: the Advanced Options window saves those changed in it, so later runs start
// from them. The host says which a run changed, by the flags that set them.
#include <optional>
#include <string>
#include <ostream>
#include <vector>

#include "host/command_line.h"
#include "platform/registry.h"

namespace numbra::host {

// The saved general options as they stand in the user's settings (nothing for one not saved there).
using SavedOptions = std::vector<std::optional<platform::RegValue>>;
SavedOptions ReadSavedOptions();

// One line naming each option whose saved value differs between the two readings, with its flag and the value
// given (or "as the script set it"), and that later runs start from them; nothing when none changed.
void NoteChangedOptions(const SavedOptions& before, const SavedOptions& after, const HostOptions& o,
                        std::ostream& err);

// The general options the next run starts from, from the user's settings or else the product's defaults, one
// "FLAG VALUE" each, with " (the default is VALUE)" where it differs from the default.
std::vector<std::string> OptionsInForce();
// One line naming the options in force that differ from the defaults; nothing when none does.
void NoteOptionsInForce(std::ostream& err);

}  // namespace numbra::host

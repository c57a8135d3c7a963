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

#include "platform/forms_types.h"
#include "platform/forms_control.h"
#include "platform/forms_panels.h"
#include "platform/forms_static.h"
#include "platform/forms_buttons.h"
#include "platform/forms_edit.h"
#include "platform/forms_lists.h"
#include "platform/forms_grid.h"
#include "platform/forms_timer.h"
#include "platform/forms_form.h"
#include "platform/forms_application.h"

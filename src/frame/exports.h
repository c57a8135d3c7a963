#pragma once
// The exports of libnumbra.so, called by name by the host (which loads the library with dlopen). None of them
// lets a C++ exception out. The calling order is fixed: nb_init once first, nb_free last, the others in between.
#include <cstdint>

extern "C" {

// Start-up: settings, catalogue, output buffer, spreadsheet connection, event hooks. When start-up fails it
// shows the "ERROR_LOADING" box and leaves the library inert: the later exports then do nothing.
void nb_init();
// Shut-down: releases what nb_init created and writes the run log when something was logged.
void nb_free();
// Opens the help file of the loaded language through the shell.
void nb_showhelp();
// Shows the About box.
void nb_showabout();
// Runs the procedure whose number *number holds; a number without a handler (or a null pointer) does nothing.
void nb_run(const std::int32_t* number);

// Calls cb once per procedure that has a handler, in ascending number order, with its number and title (the
// catalogue text in UTF-8, valid only during the call) and ctx. Returns the number of calls made.
typedef void (*nb_procedure_cb)(std::int32_t number, const char* title, void* ctx);
int nb_list_procedures(nb_procedure_cb cb, void* ctx);

}  // extern "C"

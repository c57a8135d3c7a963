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

// Calls cb once with a UTF-8 text about procedure number (valid only during the call) and ctx, and returns 1; 0
// without a call when there is no such procedure. nb_procedure_help: what its dialog shows a user (rows, labels
// switch, advanced options) and an example command line; nb_procedure_note: the few words the procedure list adds
// to a title that several procedures share (an empty text for the others).
typedef void (*nb_text_cb)(const char* text, void* ctx);
int nb_procedure_help(std::int32_t number, nb_text_cb cb, void* ctx);
int nb_procedure_note(std::int32_t number, nb_text_cb cb, void* ctx);
// After nb_run: 0 when the run's analysis did not stop with an error; else 1, with the error's text (running out of
// memory named as such) handed to cb.
int nb_run_error(nb_text_cb cb, void* ctx);
// After nb_run: 1 when it left rows out as a whole because a matched column was missing (blank or text) there,
// with the rows that held a value, those left out and the first left out (from 0, in the columns as read); else 0.
int nb_rows_left_out(std::int64_t* total, std::int64_t* leftOut, std::int64_t* first);

// Whether input row `row` (from 1) of the last data-source dialog reads its cells as texts: 1 it does, 0 it reads
// numbers, -1 there is no such row. Valid after nb_run, before nb_free.
int nb_input_row_reads_text(std::int32_t row);

}  // extern "C"

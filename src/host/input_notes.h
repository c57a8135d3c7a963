#pragma once
// What the host tells the user about the cells of the ranges it picked: text cells skipped where numbers are read,
// and, for a run that ended without a report, the input rows that gave nothing it could use.
#include <functional>
#include <ostream>

#include "host/command_line.h"
#include "platform/spreadsheet.h"

namespace numbra::host {

// Whether input row ROW (from 1) reads its cells as texts; false when unknown.
using RowReadsText = std::function<bool(int row)>;

// For each picked range of a row that reads numbers: its text cells (below the label row when labels are on), by
// count and first cell.
void NoteSkippedTexts(platform::Application& app, const HostOptions& o, bool labelsOn, const RowReadsText& readsText,
                      std::ostream& err);

// For a run that ended without a report: names each picked row that gave no values (no numbers where numbers are
// read, no cell at all where texts are) and why (an empty range, a range of text, a range past the sheet's data, a
// label row alone), each column of text in a row that reads numbers with its first text cell, and a row whose
// values lie in one row; where the data are texts, names the procedure that takes them. Returns whether it named
// a row.
bool ExplainRows(platform::Application& app, const HostOptions& o, bool labelsOn, const RowReadsText& readsText,
                 std::ostream& err);

}  // namespace numbra::host

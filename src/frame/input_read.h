#pragma once
// The readers behind IOutBufSheet's reading operations. While the data-source dialog is open, each picked range
// is read into its input row of SelSources; at OK the row's Reference becomes "@" followed by the row's position.
// These functions turn such a reference text back into series. Any other text (a typed number, an empty text) is
// not a reference: the readers then produce nothing and the caller reads the number itself.
#include <string>
#include <string_view>
#include <vector>

#include "frame/shared_types.h"
#include "numeric/arrays.h"

namespace numbra {

// The row that Ref names, or null when Ref does not begin with "@" or its index names no row. A text that
// begins with "@" and goes on with anything but a decimal integer raises platform::EConvertError.
const recSelSource* FindSourceRow(const std::vector<recSelSource>& Sources, std::string_view Ref);

// True when Ref names a row whose first numeric column is not empty: Values := that column, NaN included.
// Otherwise False and Values unchanged.
bool ReadSourceValues(const std::vector<recSelSource>& Sources, std::string_view Ref, a1d& Values);

// When Ref names a row whose first numeric column is not empty: Values := its values (NaN left out unless
// KeepMissing) and Name := the row's first name, or Ref itself when the row has no names. Otherwise both stay.
void ReadSourceSeries(const std::vector<recSelSource>& Sources, std::string_view Ref, a1d& Values,
                      std::string& Name, bool KeepMissing);

// The same over the row's single text column: its non-empty texts.
void ReadSourceTextSeries(const std::vector<recSelSource>& Sources, std::string_view Ref, a1s& Values,
                          std::string& Name);

// Every numeric column of the row with its name, each at its place in the selection: a column without any value
// stays, empty (or all missing with KeepMissing). With CutToShortest every column is cut to the shortest one that
// holds a value (its first values kept). True when some column came back with a cell (a value, or a missing
// one with KeepMissing); False (Data and Names unchanged) when Ref names no row with data.
bool ReadSourceSeriesList(const std::vector<recSelSource>& Sources, std::string_view Ref, a2d& Data, a1s& Names,
                          bool CutToShortest, bool KeepMissing);

// The same over the row's text columns; an empty text counts as missing.
bool ReadSourceTextSeriesList(const std::vector<recSelSource>& Sources, std::string_view Ref, a2s& Data,
                              a1s& Names, bool CutToShortest, bool KeepMissing);

// True when the value at position Index of column Column of Row came from a cell that held something other than
// a number or a blank (a text, a Boolean, an error).
bool IsNonNumericCell(const recSelSource& Row, std::size_t Column, std::size_t Index);

// The address of the cell behind that value, with its sheet: "Sheet1!B7", "'My data'!C2".
std::string SourceCellAddress(const recSelSource& Row, std::size_t Column, std::size_t Index);

}  // namespace numbra

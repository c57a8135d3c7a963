#pragma once
// The input rows of a run as every procedure reads them: a row's Reference, the columns of the first row, and
// the names given to the series read from it.
#include <cstddef>
#include <string>

#include "numeric/arrays.h"
#include "numeric/sdata.h"

namespace numbra {

// The Reference of input row Row (0-based); "" when the run has fewer rows.
std::string RowReference(std::size_t Row);

// True when input row Row was filled in: its Reference holds more than spaces.
bool RowGiven(std::size_t Row);

// The columns of input row 0, each with its missing cells left out, and their labels. False when the read was
// refused (the run is cancelled) or no column came or the first holds fewer than MinValues values (the
// "qnt.data.read_err" box is shown). With EmptyShowsReadError a range without any number also shows the box
// (the reader alone refuses it, which cancels the run without a word).
bool ReadColumnList(a2d& Data, a1s& Names, std::size_t MinValues, bool EmptyShowsReadError = false);

// One series a column, its values moved out of Data and named by SeriesName with the "Var%d" fallback.
ArrayOfSData NamedSeries(a2d& Data, const a1s& Names);

// The number of values of a column that are not missing (NaN), for columns read with their missing cells kept.
std::size_t CountPresent(const a1d& Values);

// Leaves out the missing cells of columns read with them kept; a column left with no value goes together with
// its name, as the reader drops it.
void DropMissingCells(a2d& Data, a1s& Names);

// What a series without a name of its own is called: "Var%d", the catalogue's "SERIES_N" ("Variable #%d"),
// both numbered Index + 1, or nothing ("").
enum class TUnnamed { VarN, SeriesN, Empty };

// The name of series Index (counted from 0) from the label a reader gave it. The label stands unless it is empty,
// or is Reference (a single-series read answers the row's reference itself when the row has no names), or the
// labels switch LabelsInFirstRow is off and HeedLabelsSwitch says it counts; otherwise the Unnamed fallback.
std::string SeriesName(const std::string& Label, std::size_t Index, TUnnamed Unnamed,
                       const std::string& Reference = {}, bool HeedLabelsSwitch = true);

}  // namespace numbra

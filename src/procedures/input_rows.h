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

// One series a column, its values moved out of Data and named by VarName.
ArrayOfSData NamedSeries(a2d& Data, const a1s& Names);

// A column's name in the catalogue's numbering: its label when labels are read and the label is not empty (and is
// not the reference text the reader gives for an unnamed row), else "SERIES_N" ("Variable #<Index + 1>").
std::string NumberedSeriesName(const std::string& Label, std::size_t Index, const std::string& Reference = {});

// The name of a sample read from a row: the label ReadSeries gave, or "Var%d" with Number when the row has none
// (the reader then answers the reference itself).
std::string SampleName(const std::string& Name, const std::string& Reference, std::size_t Number);

// The number of values of a column that are not missing (NaN), for columns read with their missing cells kept.
std::size_t CountPresent(const a1d& Values);

// Leaves out the missing cells of columns read with them kept; a column left with no value goes together with
// its name, as the reader drops it.
void DropMissingCells(a2d& Data, a1s& Names);

// The name ReadSeries gave a row's series: the reader answers with the reference itself when the row has no
// names, which is no name at all.
std::string ReadSeriesName(const std::string& Name, const std::string& Reference);

// A column's display name: its label when labels are read and the label is not empty, else "Var%d" with the
// column's number counted from 1.
std::string VarName(const std::string& Label, std::size_t Index);

}  // namespace numbra

#pragma once
// The input rows of a procedure: the rows its dialog offers (the kinds and rows several procedures share), and
// the rows of a run as every procedure reads them: a row's Reference, the columns of the first row, and the names
// given to the series read from them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/shared_types.h"
#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "numeric/sdata.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// --- the rows a dialog offers ------------------------------------------------------------------------------

// The two common kinds of row: a required range of one column, and a required range of several columns.
inline constexpr std::uint32_t kColumnRowKind = skRequired | skRange | skDataRange;                  // 0x13
inline constexpr std::uint32_t kColumnsRowKind = skRequired | skRange | skMultiColumn | skDataRange;  // 0x17

// The rows several procedures share. Each is built afresh, so that a setup table at namespace scope may use it.
TInputRowSetup DependentRow();   // "qnt.depvar": the dependent variable, one column
TInputRowSetup PredictorsRow();  // "qnt.indvar": the independent variables, one or more columns
TInputRowSetup ColumnsRow();     // "qnt.in.ranges": the variables for analysis, one or more columns
TInputRowSetup SeriesRow();      // "qnt.series": the series to analyse, one column
// "GROUPS": the group of each value, one column; Extra adds kind flags (skText for group labels).
TInputRowSetup GroupsRow(std::uint32_t Extra = 0);

// --- the rows of a run -------------------------------------------------------------------------------------

// What a reader of a column list does with a column of the selection that holds no value: end the run with the
// message that names it, or keep it (empty, at its place) for a procedure that reports it.
enum class TEmptyColumn { EndsRun, Kept };

// The columns of input row 0 of a run context, each with its missing cells left out, and their labels, every
// column at its place in the selection. False when the read was refused (the run is cancelled) or no column came
// or the first holds fewer than MinValues values (the "qnt.data.read_err" box is shown), or a column is empty and
// Empty is EndsRun (the "qnt.in.empty_col" box names it). With EmptyShowsReadError a range without any number
// also shows the read-error box (the reader alone refuses it, which cancels the run without a word).
bool ReadColumnList(const TRunContext& Context, a2d& Data, a1s& Names, std::size_t MinValues,
                    bool EmptyShowsReadError = false, TEmptyColumn Empty = TEmptyColumn::EndsRun);

// True after the "qnt.in.empty_col" box when a column of Data (read from input row Row, missing cells as NaN or
// left out) holds no value: it is named by its label, else "Var%d" of its place, and the cell it begins at.
bool EndsOnEmptyColumn(const TRunContext& Context, std::size_t Row, const a2d& Data, const a1s& Names);
// The same for a column Index already found empty.
void ShowEmptyColumn(const TRunContext& Context, std::size_t Row, std::size_t Index, const a1s& Names);

// One series a column, its values moved out of Data and named by LabelledSeriesName with the "Var%d" fallback
// (LabelsRead: the run's labels switch).
ArrayOfSData NamedSeries(bool LabelsRead, a2d& Data, const a1s& Names);

// The number of values of a column that are not missing (NaN), for columns read with their missing cells kept.
std::size_t CountPresent(const a1d& Values);

// Leaves out the missing cells of columns read with them kept; a column left with no value stays, empty, at its
// place.
void DropMissingCells(a2d& Data, a1s& Names);

// What a series without a name of its own is called: "Var%d", the catalogue's "SERIES_N" ("Variable #%d"),
// both numbered Index + 1, or nothing ("").
enum class TUnnamed { VarN, SeriesN, Empty };

// The name of series Index (counted from 0) from the label a reader gave it. The label stands unless it is empty,
// or is Reference (a single-series read answers the row's reference itself when the row has no names), or the
// run's labels switch LabelsRead is off; otherwise the Unnamed fallback.
std::string LabelledSeriesName(bool LabelsRead, const std::string& Label, std::size_t Index, TUnnamed Unnamed,
                               const std::string& Reference = {});

}  // namespace numbra

/*
 * Builds the input-row setups that several procedure dialogs share, and reads, checks and names
 * the columns of a run's input rows. ReadColumnList gets row 0's columns from the run context and
 * passes the reader's answer to CheckColumnList. That check cancels a refused read, may drop
 * missing cells, may stop at the first empty column with a message, and rejects a result whose
 * first column is too short. NamedSeries and LabelledSeriesName then turn the columns into series,
 * using a numbered name when no label stands.
 */
#include "procedures/input_rows.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frame/input_read.h"
#include "frame/shared_types.h"
#include "frame/messages.h"
#include "platform/message_box.h"
#include "procedures/empty_columns.h"
#include "platform/format.h"
#include "platform/text.h"
#include "procedures/qnt_methods.h"

namespace numbra {

TInputRowSetup DependentRow() { return {kColumnRowKind, "qnt.depvar", "qnt.depvar.descr"}; }

TInputRowSetup PredictorsRow() { return {kColumnsRowKind, "qnt.indvar", "qnt.indvar.descr.gen"}; }

TInputRowSetup ColumnsRow() { return {kColumnsRowKind, "qnt.in.ranges", "qnt.in.ranges_descr"}; }

TInputRowSetup SeriesRow() { return {kColumnRowKind, "qnt.series", "qnt.series.comment"}; }

TInputRowSetup GroupsRow(std::uint32_t Extra) { return {kColumnRowKind | Extra, "GROUPS", "qnt.anova.grps.descr"}; }

namespace {

// The checks after the columns of row 0 were read (Read: the reader's answer).
bool CheckColumnList(const TRunContext& Context, bool Read, a2d& Data, a1s& Names, std::size_t MinValues,
                     bool EmptyShowsReadError, TEmptyColumn Empty) {
  if (!Read) {
    Context.Out().CancelRun();
    // A refused read cancels the run and shows no message box.
    return false;
  }
  // Dropping comes before the empty-column test, so a column holding only missing cells is left
  // empty and the next step can report it.
  if (EmptyShowsReadError) DropMissingCells(Data, Names);
  if (Empty == TEmptyColumn::EndsRun && EndsOnEmptyColumn(Context, 0, Data, Names)) return false;
  // Only the first column is measured: with MinValues 3, a first column of 2 values shows the
  // read-error box even when later columns are longer.
  if (Data.empty() || Data[0].size() < MinValues) {
    ShowDataReadError();
    return false;
  }
  return true;
}

}  // namespace

bool ReadColumnList(const TRunContext& Context, a2d& Data, a1s& Names, std::size_t MinValues,
                    bool EmptyShowsReadError, TEmptyColumn Empty) {
  const bool read = Context.ReadSeriesList(0, Data, Names, false, EmptyShowsReadError);
  return CheckColumnList(Context, read, Data, Names, MinValues, EmptyShowsReadError, Empty);
}

void ShowEmptyColumn(const TRunContext& Context, std::size_t Row, std::size_t Index, const a1s& Names) {
  // An Index past the end of Names uses an empty label, so the fallback applies: Index 2 gives
  // "Var3".
  const std::string name =
      LabelledSeriesName(Context.LabelsInFirstRow, Index < Names.size() ? Names[Index] : std::string(), Index,
                         TUnnamed::VarN);
  const recSelSource* row = FindSourceRow(Context.Rows, Context.Reference(Row));
  // With no matching source row, the column is shown by its 1-based number instead of a cell
  // address.
  const std::string cell = row ? SourceCellAddress(*row, Index, 0) : std::to_string(Index + 1);
  MsgBoxText(FormatLangText("qnt.in.empty_col", {name, cell}, true), "", platform::MB_ICONINFORMATION);
}

bool EndsOnEmptyColumn(const TRunContext& Context, std::size_t Row, const a2d& Data, const a1s& Names) {
  const std::size_t k = FirstEmptyColumn(Data, [](double v) { return std::isnan(v); });
  if (k == kNoEmptyColumn) return false;
  ShowEmptyColumn(Context, Row, k, Names);
  return true;
}

ArrayOfSData NamedSeries(bool LabelsRead, a2d& Data, const a1s& Names) {
  ArrayOfSData series(Data.size());
  for (std::size_t k = 0; k < Data.size(); ++k) {
    // Each column is moved out, so the caller must not rely on Data's columns afterwards.
    series[k].Values = std::move(Data[k]);
    series[k].Name = LabelledSeriesName(LabelsRead, k < Names.size() ? Names[k] : std::string(), k, TUnnamed::VarN);
  }
  return series;
}

std::size_t CountPresent(const a1d& Values) {
  return static_cast<std::size_t>(std::count_if(Values.begin(), Values.end(), [](double v) { return !std::isnan(v); }));
}

void DropMissingCells(a2d& Data, a1s& Names) {
  a2d data;
  a1s names;
  for (std::size_t i = 0; i < Data.size(); ++i) {
    a1d values;
    for (double v : Data[i])
      if (!std::isnan(v)) values.push_back(v);
    data.push_back(std::move(values));
    // Names is padded or cut to Data's size, keeping each name beside its column.
    names.push_back(i < Names.size() ? Names[i] : std::string());
  }
  Data = std::move(data);
  Names = std::move(names);
}

std::string LabelledSeriesName(bool LabelsRead, const std::string& Label, std::size_t Index, TUnnamed Unnamed,
                               const std::string& Reference) {
  // A label equal to Reference falls back: a single-series read that answers its own reference,
  // say "A1:A10", gets a numbered name.
  if (LabelsRead && !Label.empty() && Label != Reference) return Label;
  // Index counts from 0 and names count from 1: Index 0 gives "Var1".
  const int number = static_cast<int>(Index + 1);
  switch (Unnamed) {
    case TUnnamed::VarN:
      return platform::Format("Var%d", number);
    case TUnnamed::SeriesN:
      return FormatLangText("SERIES_N", {number}, true);
    case TUnnamed::Empty:
      break;
  }
  // TUnnamed::Empty reaches this line and returns an empty name.
  return {};
}

}  // namespace numbra

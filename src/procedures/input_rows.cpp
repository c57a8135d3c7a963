#include "procedures/input_rows.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frame/shared_types.h"
#include "frame/messages.h"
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

// The checks after the columns of row 0 were read (Read: the reader's answer), with Out for a cancelled run.
bool CheckColumnList(bool Read, IOutBufSheet& Out, a2d& Data, a1s& Names, std::size_t MinValues,
                     bool EmptyShowsReadError) {
  if (!Read) {
    Out.CancelRun();
    return false;
  }
  if (EmptyShowsReadError) DropMissingCells(Data, Names);
  if (Data.empty() || Data[0].size() < MinValues) {
    ShowDataReadError();
    return false;
  }
  return true;
}

}  // namespace

bool ReadColumnList(const TRunContext& Context, a2d& Data, a1s& Names, std::size_t MinValues,
                    bool EmptyShowsReadError) {
  const bool read = Context.ReadSeriesList(0, Data, Names, false, EmptyShowsReadError);
  return CheckColumnList(read, Context.Out(), Data, Names, MinValues, EmptyShowsReadError);
}

ArrayOfSData NamedSeries(bool LabelsRead, a2d& Data, const a1s& Names) {
  ArrayOfSData series(Data.size());
  for (std::size_t k = 0; k < Data.size(); ++k) {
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
    if (values.empty()) continue;
    data.push_back(std::move(values));
    names.push_back(i < Names.size() ? Names[i] : std::string());
  }
  Data = std::move(data);
  Names = std::move(names);
}

std::string LabelledSeriesName(bool LabelsRead, const std::string& Label, std::size_t Index, TUnnamed Unnamed,
                               const std::string& Reference) {
  if (LabelsRead && !Label.empty() && Label != Reference) return Label;
  const int number = static_cast<int>(Index + 1);
  switch (Unnamed) {
    case TUnnamed::VarN:
      return platform::Format("Var%d", number);
    case TUnnamed::SeriesN:
      return FormatLangText("SERIES_N", {number}, true);
    case TUnnamed::Empty:
      break;
  }
  return {};
}

}  // namespace numbra

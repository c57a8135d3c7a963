#include "procedures/data_management.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "frame/catalogue.h"
#include "frame/input_read.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "procedures/input_rows.h"
#include "procedures/series_input.h"

namespace numbra {

namespace {

// A sample size or position must stay below a sheet's row count.
constexpr long double kMaxRows = 1048576;

// The columns of row 0 with their names (missing cells left out unless KeepMissing). False after CancelRun when
// the row holds no data.
bool ReadColumns(a2d& Data, a1s& Names, bool CutToShortest, bool KeepMissing) {
  if (!OutBufIntf->ReadSeriesList(RowReference(0), Data, Names, CutToShortest, true, LabelsInFirstRow, KeepMissing)) {
    OutBufIntf->CancelRun();
    return false;
  }
  Names.resize(Data.size());
  return true;
}

// The columns of row 0 with their missing cells kept, so that position i of every column is input row i; a column
// without any value is left out with its name. False after CancelRun when the row holds no data.
bool ReadColumnsByRow(a2d& Data, a1s& Names) {
  a2d data;
  a1s names;
  if (!ReadColumns(data, names, false, true)) return false;
  for (std::size_t k = 0; k < data.size(); ++k) {
    if (CountPresent(data[k]) == 0) continue;
    Data.push_back(std::move(data[k]));
    Names.push_back(names[k]);
  }
  return true;
}

// The number of input rows of columns read by row: through the last row that holds a value in any of them.
std::size_t RowCount(const a2d& Columns) {
  std::size_t rows = 0;
  for (const a1d& c : Columns)
    for (std::size_t i = c.size(); i > rows; --i)
      if (!std::isnan(c[i - 1])) {
        rows = i;
        break;
      }
  return rows;
}

// The cell of column Col at input row Row written at report row Line, when it holds a value: a blank input cell
// stays a blank cell.
void WriteCellOfRow(const a2d& Columns, std::size_t Col, std::size_t Row, std::int32_t Line) {
  if (Row < Columns[Col].size() && !std::isnan(Columns[Col][Row]))
    OutBufIntf->WriteNumber(static_cast<std::int32_t>(Col), Line, Columns[Col][Row], false);
}

// A typed positive whole number of row Row below a sheet's rows (truncated); False when it is none.
bool TypedCount(std::size_t Row, std::size_t& Count) {
  long double v = 0;
  if (!TypedNumber(Row, v) || !(v > 0 && v < kMaxRows) || std::trunc(v) < 1) return false;
  Count = static_cast<std::size_t>(std::trunc(v));
  return true;
}

void ShowInformation(const std::string& Text) { MsgBoxText(Text, "", platform::MB_ICONINFORMATION); }

// The numbers A and B of options 1 and 2; a value that is no number shows its "qnt.param_err" box.
bool ReadOptionsAB(double& A, double& B) {
  std::string text;
  if (!AdvOptReal(1, 0, A, text)) {
    ShowParamError("A", text);
    return false;
  }
  if (!AdvOptReal(2, 0, B, text)) {
    ShowParamError("B", text);
    return false;
  }
  return true;
}

// A random position in Lo .. Hi - 1 from the library's generator.
std::size_t RandomPosition(std::size_t Lo, std::size_t Hi) {
  std::uniform_int_distribution<std::size_t> below(0, Hi - Lo - 1);
  return Lo + below(RandomGenerator);
}

// Begins a sample sheet with one italic name per column at row 0.
void BeginSampleSheet(const std::string& SheetKey, const a1s& Names) {
  IOutBufSheet& out = *OutBufIntf;
  out.BeginSheet(static_cast<std::int32_t>(Names.size()), "$" + SheetKey);
  for (std::size_t c = 0; c < Names.size(); ++c)
    out.WriteLiteralText(static_cast<std::int32_t>(c), 0, SeriesName(Names[c], c, TUnnamed::SeriesN), fsItalic, 0);
}

// A header of bold names (from the user's data) across Names.size() columns.
void WriteNameHeader(const std::string& SheetKey, const a1s& Names) {
  IOutBufSheet& out = *OutBufIntf;
  const auto width = static_cast<std::int32_t>(Names.size());
  out.BeginSheet(width, "$" + SheetKey);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteTitle("", width);
  for (std::int32_t c = 0; c < width; ++c) out.WriteLiteralText(c, 0, Names[c], fsBold, 0);
  out.NextRow(1);
}

// --- setups ------------------------------------------------------------------------------------------------

const TProcedureSetup kStack{20001,
                             "qnt.data.stackcols",
                             "qnt.data.stackcols",
                             "qnt.data.stackcols.descr",
                             3001,
                             {ColumnsRow()},
                             {{"qnt.data.stackcols.numgroups", TVariant(false), 0, {}}},
                             &TQNTMethods::DoDataStackCols};
const TProcedureSetup kUnstack{20002,
                               "qnt.data.unstackcol",
                               "qnt.data.unstackcol",
                               "qnt.data.unstackcol.descr",
                               3002,
                               {{kColumnRowKind, "qnt.in.range", "qnt.in.range_descr"}, GroupsRow(skText)},
                               {{"data.sort", TVariant(std::string("data.sort.opts")), 1, TVariant(std::int32_t{0})}},
                               &TQNTMethods::DoDataUnstackCol};
const TProcedureSetup kStandardize{
    20003,
    "qnt.data.standartize",
    "",
    "qnt.data.standartize.descr",
    3003,
    {ColumnsRow()},
    {{"qnt.method", TVariant(std::string("qnt.data.standartize.opts")), 1, TVariant(std::int32_t{0})},
     {"A", TVariant(0.0), 0, {}},
     {"B", TVariant(0.0), 0, {}}},
    &TQNTMethods::DoDataStandardize};
const TProcedureSetup kRandom{20101,
                              "qnt.data.samp.rand",
                              "qnt.data.samp.rand",
                              "qnt.data.samp.rand.descr",
                              0,
                              {ColumnsRow(), {skRequired, "qnt.data.samp.ssize", "qnt.data.samp.ssize.descr"}},
                              {{"qnt.data.samp.w_replace", TVariant(false), 0, {}}},
                              &TQNTMethods::DoDataSamplingRandom};
const TProcedureSetup kPeriodic{20102,
                                "qnt.data.samp.per",
                                "qnt.data.samp.per",
                                "qnt.data.samp.per.descr",
                                0,
                                {ColumnsRow(),
                                 {skRequired, "qnt.data.samp.per.0", "qnt.data.samp.per.0.descr"},
                                 {skRequired, "qnt.data.samp.per.1", "qnt.data.samp.per.1.descr"}},
                                {},
                                &TQNTMethods::DoDataSamplingPeriodic};
const TProcedureSetup kConditional{
    20103,
    "qnt.data.samp.cond",
    "qnt.data.samp.cond",
    "qnt.data.samp.cond.descr",
    0,
    {ColumnsRow(), {kColumnRowKind, "qnt.data.samp.cond.cond", "qnt.in.range_descr"}},
    {{"qnt.data.samp.cond.cond", TVariant(std::string("qnt.data.samp.cond.items")), 1, TVariant(std::int32_t{0})},
     {"A", TVariant(0.0), 0, {}},
     {"B", TVariant(0.0), 0, {}}},
    &TQNTMethods::DoDataSamplingCondtional};

}  // namespace

const std::vector<const TProcedureSetup*>& DataManagementSetups() {
  static const std::vector<const TProcedureSetup*> setups{&kStack,  &kUnstack,  &kStandardize,
                                                          &kRandom, &kPeriodic, &kConditional};
  return setups;
}

// --- 20001 -------------------------------------------------------------------------------------------------

namespace {

// The stacked columns: one row per value with its group (the column's name, or its number when Numbers).
void WriteStackedColumns(const a2d& data, const a1s& names, bool numbers) {
  IOutBufSheet& out = *OutBufIntf;
  out.BeginSheet(2, "$qnt.data.stackcols");
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteTitle("", 2);
  out.WriteRow({"$GROUP", "$VALUE"}, 0, true);
  std::size_t total = 0;
  for (const a1d& c : data) total += c.size();
  out.ReserveRows(static_cast<std::int32_t>(std::min<std::size_t>(total, kMaxRows)));
  std::int32_t row = 0;
  for (std::size_t k = 0; k < data.size(); ++k) {
    // Without a label the column keeps a name of its own, so the stacked values still tell their groups apart.
    const std::string group = SeriesName(names[k], k, TUnnamed::VarN);
    for (double v : data[k]) {
      if (numbers)
        out.WriteInteger(0, row, static_cast<std::int64_t>(k + 1), false);
      else
        WriteNameCell(0, row, group);
      out.WriteNumber(1, row, v, false);
      ++row;
    }
  }
  out.NextRow(row);
}

}  // namespace

void TQNTMethods::DoDataStackCols(platform::Component*) {
  a2d data;
  a1s names;
  bool numbers = false;
  const auto read = [&] {
    if (!ReadColumns(data, names, false, false)) return false;
    if (data.empty()) {
      ShowDataReadError();
      return false;
    }
    numbers = AdvOptBool(0, false);
    return true;
  };
  RunProcedure(read, {{"qnt::DoDataStackCols()", [&] { WriteStackedColumns(data, names, numbers); }}});
}

// --- 20002 -------------------------------------------------------------------------------------------------

namespace {

// Values and group labels paired by position; an observation missing either is dropped as a whole. False after
// the read error when none remains.
bool ReadValuesAndGroups(a1d& v, a1s& g) {
  a1d values;
  std::string name;
  OutBufIntf->ReadSeries(RowReference(0), values, name, LabelsInFirstRow, true);
  a1s labels;
  if (const recSelSource* row = FindSourceRow(SelSources, RowReference(1))) labels = row->Texts;
  const std::size_t n = std::min(values.size(), labels.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(values[i]) || labels[i].empty()) continue;
    v.push_back(values[i]);
    g.push_back(labels[i]);
  }
  if (!v.empty()) return true;
  ShowDataReadError();
  return false;
}

// One column per group (in Order 0 ascending, 1 descending), each with its values in input order.
void WriteUnstackedColumns(const a1d& v, const a1s& g, std::int32_t order) {
  // The distinct groups in order without regard to case; a group keeps the spelling met first.
  std::map<std::string, std::size_t, platform::CaseInsensitiveLess> column;
  for (const std::string& label : g) column.emplace(label, 0);
  a1s groups;
  for (auto& [label, index] : column) groups.push_back(label);
  if (order == 1) std::reverse(groups.begin(), groups.end());
  for (std::size_t j = 0; j < groups.size(); ++j) column[groups[j]] = j;

  IOutBufSheet& out = *OutBufIntf;
  WriteNameHeader("qnt.data.unstackcol", groups);
  out.ReserveRows(static_cast<std::int32_t>(std::min<std::size_t>(v.size() + 2, kMaxRows)));
  std::vector<std::int32_t> count(groups.size(), 0);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::size_t j = column.find(g[i])->second;
    out.WriteNumber(static_cast<std::int32_t>(j), count[j]++, v[i], false);
  }
}

}  // namespace

void TQNTMethods::DoDataUnstackCol(platform::Component*) {
  a1d v;
  a1s g;
  std::int32_t order = 0;
  const auto read = [&] {
    if (!ReadValuesAndGroups(v, g)) return false;
    order = AdvOptItemIndex(0, 0);
    if (order >= 0 && order <= 1) return true;
    ShowParamError("data.sort", platform::IntToStr(order));
    return false;
  };
  RunProcedure(read, {{"qnt::DoDataUnstackCol()", [&] { WriteUnstackedColumns(v, g, order); }}});
}

// --- 20003 -------------------------------------------------------------------------------------------------

void StandardizeColumn(a1d& x, TStandardizeMethod Method, double A, double B) {
  a1d present;
  std::copy_if(x.begin(), x.end(), std::back_inserter(present), [](double v) { return !std::isnan(v); });
  const std::size_t n = present.size();
  if (n == 0) return;
  const TMeanAndSS s = MeanAndSS(present);
  const bool needsSD = Method == TStandardizeMethod::MeanAndSD || Method == TStandardizeMethod::SD;
  const Extended sd = n > 1 ? std::sqrt(s.SS / static_cast<Extended>(n - 1)) : 0;
  const auto [mn, mx] = std::minmax_element(present.begin(), present.end());
  const Extended lo = *mn, range = static_cast<Extended>(*mx) - *mn;
  if ((needsSD && sd == 0) || (Method == TStandardizeMethod::Range && range == 0)) {
    std::fill(x.begin(), x.end(), kNaN);
    return;
  }
  for (double& v : x) {
    if (std::isnan(v)) continue;
    Extended y = v;
    switch (Method) {
      case TStandardizeMethod::MeanAndSD:
        y = (y - s.Mean) / sd;
        break;
      case TStandardizeMethod::Mean:
        y = y - s.Mean;
        break;
      case TStandardizeMethod::SD:
        y = y / sd;
        break;
      case TStandardizeMethod::AandB:
        y = (y - A) / B;
        break;
      case TStandardizeMethod::Range:
        y = A + (y - lo) * (static_cast<Extended>(B) - A) / range;
        break;
    }
    v = static_cast<double>(y);
  }
}

namespace {

// The columns of 20003 with the method and its numbers A and B; False after the message.
struct TStandardizeInput {
  a2d Data;
  a1s Names;
  std::int32_t Method = 0;
  double A = 0, B = 0;
};

bool ReadStandardize(TStandardizeInput& In) {
  if (!ReadColumnsByRow(In.Data, In.Names)) return false;
  if (In.Data.empty()) {
    ShowDataReadError();
    return false;
  }
  In.Method = AdvOptItemIndex(0, 0);
  if (In.Method < 0 || In.Method >= 5) {
    ShowParamError("qnt.method", platform::IntToStr(In.Method));
    return false;
  }
  if (!ReadOptionsAB(In.A, In.B)) return false;
  if (In.Method == 3 && In.B == 0) {
    ShowParamError("B", platform::FloatToStr(In.B));
    return false;
  }
  if (In.Method == 4 && !(In.B > In.A)) {
    MsgBoxText(FormatLangText(
                   "qnt.param_err",
                   {std::string("A >= B : "), platform::FloatToStr(In.A) + " >= " + platform::FloatToStr(In.B)}, true),
               "", platform::MB_ICONERROR);
    return false;
  }
  return true;
}

// Standardizes and writes one column at a time, each freed once written. Output row j is input row j: a blank
// input cell stays blank, a value the method cannot standardize shows as missing.
void WriteStandardized(TStandardizeInput& In) {
  IOutBufSheet& out = *OutBufIntf;
  WriteNameHeader("qnt.data.standartize", In.Names);
  out.ReserveRows(static_cast<std::int32_t>(std::min<std::size_t>(RowCount(In.Data) + 20, kMaxRows)));
  for (std::size_t c = 0; c < In.Data.size(); ++c) {
    a1d z = In.Data[c];
    StandardizeColumn(z, static_cast<TStandardizeMethod>(In.Method), In.A, In.B);
    for (std::size_t j = 0; j < z.size(); ++j)
      if (!std::isnan(In.Data[c][j]))
        out.WriteNumber(static_cast<std::int32_t>(c), static_cast<std::int32_t>(j), z[j], false);
    a1d().swap(In.Data[c]);
  }
}

}  // namespace

void TQNTMethods::DoDataStandardize(platform::Component*) {
  TStandardizeInput in;
  RunProcedure([&] { return ReadStandardize(in); }, {{"qnt::DoDataStandardize()", [&] { WriteStandardized(in); }}});
}

// --- 20101 -------------------------------------------------------------------------------------------------

namespace {

// The cases of the columns for sampling whole rows: row i holds the i-th cell of every column. Columns without
// any value are left out with their names; a row missing a value in any other column is no case.
struct TCaseRows {
  a2d Columns;
  a1s Names;
  std::vector<std::size_t> Rows;  // the positions of the complete rows
};

bool ReadCaseRows(TCaseRows& c) {
  if (!ReadColumnsByRow(c.Columns, c.Names)) return false;
  std::size_t longest = 0;
  for (const a1d& col : c.Columns) longest = std::max(longest, col.size());
  for (std::size_t i = 0; i < longest; ++i)
    if (std::all_of(c.Columns.begin(), c.Columns.end(),
                    [i](const a1d& col) { return i < col.size() && !std::isnan(col[i]); }))
      c.Rows.push_back(i);
  return true;
}

// One sampled case: the cells of input row Row in report row Line.
void WriteCaseRow(const TCaseRows& c, std::size_t Row, std::int32_t Line) {
  for (std::size_t k = 0; k < c.Columns.size(); ++k) WriteCellOfRow(c.Columns, k, Row, Line);
}

// The cases of 20101 with the sample size and whether rows are drawn with replacement; False after the message.
struct TRandomSampleInput {
  TCaseRows Cases;
  std::size_t Size = 0;
  bool Replace = false;
};

bool ReadRandomSample(TRandomSampleInput& In) {
  if (!ReadCaseRows(In.Cases)) return false;
  if (In.Cases.Columns.empty() || In.Cases.Rows.size() < 2) {
    ShowDataReadError();
    return false;
  }
  if (!TypedCount(1, In.Size)) {
    ShowInformation(GetLangText("qnt.data.samp.sspos", true));
    return false;
  }
  In.Replace = AdvOptBool(0, false);
  const std::size_t rows = In.Cases.Rows.size();
  // Without replacement the rows must hold the sample.
  if (!In.Replace && rows < In.Size) {
    ShowInformation(FormatLangText("qnt.data.samp.ssbig", {static_cast<int>(In.Size), static_cast<int>(rows)}, true));
    return false;
  }
  return true;
}

// One set of row numbers for every column, so that each sampled row is a case of the input.
void WriteRandomSample(TRandomSampleInput& In) {
  const TCaseRows& cases = In.Cases;
  std::vector<std::size_t>& rows = In.Cases.Rows;
  BeginSampleSheet("qnt.data.samp.rand", cases.Names);
  for (std::size_t i = 0; i < In.Size; ++i) {
    std::size_t row = 0;
    if (In.Replace) {
      row = rows[RandomPosition(0, rows.size())];
    } else {
      std::swap(rows[i], rows[RandomPosition(i, rows.size())]);
      row = rows[i];
    }
    WriteCaseRow(cases, row, static_cast<std::int32_t>(i + 1));
  }
}

}  // namespace

void TQNTMethods::DoDataSamplingRandom(platform::Component*) {
  TRandomSampleInput in;
  RunProcedure([&] { return ReadRandomSample(in); }, {{"qnt::DoDataSamplingRandom()", [&] { WriteRandomSample(in); }}});
}

// --- 20102 -------------------------------------------------------------------------------------------------

namespace {

// The columns of 20102, read by row, with their number of rows and the first row and the period (both from 1);
// False after the message.
struct TPeriodicSampleInput {
  a2d Data;
  a1s Names;
  std::size_t Rows = 0, First = 0, Period = 0;
};

bool ReadPeriodicSample(TPeriodicSampleInput& In) {
  if (!ReadColumnsByRow(In.Data, In.Names)) return false;
  if (In.Data.empty() || CountPresent(In.Data[0]) < 2) {
    ShowDataReadError();
    return false;
  }
  In.Rows = RowCount(In.Data);
  const std::size_t count = In.Rows;
  if (!TypedCount(2, In.First)) {
    ShowInformation(GetLangText("qnt.data.samp.svpos", true));
    return false;
  }
  if (In.First > count) {
    ShowInformation(FormatLangText("qnt.data.samp.svbig", {static_cast<int>(In.First), static_cast<int>(count)}, true));
    return false;
  }
  if (!TypedCount(1, In.Period)) {
    ShowInformation(GetLangText("qnt.data.samp.sppos", true));
    return false;
  }
  if (In.Period > count) {
    ShowInformation(FormatLangText("qnt.data.samp.spbig", {static_cast<int>(count)}, true));
    return false;
  }
  return true;
}

// Whole rows: input rows First, First + Period, ... at report rows 1, 2, ..., each with its blank cells.
void WritePeriodicSample(const TPeriodicSampleInput& In) {
  BeginSampleSheet("qnt.data.samp.per", In.Names);
  std::int32_t line = 1;
  for (std::size_t i = In.First - 1; i < In.Rows; i += In.Period, ++line)
    for (std::size_t c = 0; c < In.Data.size(); ++c) WriteCellOfRow(In.Data, c, i, line);
}

}  // namespace

void TQNTMethods::DoDataSamplingPeriodic(platform::Component*) {
  TPeriodicSampleInput in;
  RunProcedure([&] { return ReadPeriodicSample(in); },
               {{"qnt::DoDataSamplingPeriodic()", [&] { WritePeriodicSample(in); }}});
}

// --- 20103 -------------------------------------------------------------------------------------------------

a1d CompetitionRanks(const a1d& Values, bool Descending) {
  a1d sorted;
  sorted.reserve(Values.size());
  for (double v : Values)
    if (!std::isnan(v)) sorted.push_back(v);
  std::sort(sorted.begin(), sorted.end());
  a1d ranks(Values.size(), 0);
  for (std::size_t i = 0; i < Values.size(); ++i) {
    if (std::isnan(Values[i])) continue;
    // 1 + the number of values before it in sort order, equal values not counted.
    const auto before = Descending ? sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), Values[i])
                                   : std::lower_bound(sorted.begin(), sorted.end(), Values[i]) - sorted.begin();
    ranks[i] = static_cast<double>(before + 1);
  }
  return ranks;
}

std::vector<bool> SelectByCondition(const a1d& C, std::int32_t Cond, double A, double B) {
  std::vector<bool> s(C.size(), false);
  const bool descending = Cond >= 10 && Cond <= 17 && Cond % 2 == 1;
  a1d ranks;
  std::size_t n = 0;
  for (double c : C) n += std::isnan(c) ? 0 : 1;
  if (Cond >= 10) ranks = CompetitionRanks(C, descending);
  const double r = std::trunc(A);
  for (std::size_t i = 0; i < C.size(); ++i) {
    const double c = C[i];
    if (std::isnan(c)) continue;
    bool pick = false;
    if (Cond >= 18) {
      const double q = (ranks[i] - 1) / static_cast<double>(n - 1);
      pick = Cond == 18 ? q < A : Cond == 19 ? q <= A : Cond == 20 ? q > A : q >= A;
    } else if (Cond >= 10) {
      const double R = ranks[i];
      pick = Cond <= 11 ? R < r : Cond <= 13 ? R <= r : Cond <= 15 ? R > r : R >= r;
    } else {
      switch (Cond) {
        case 0:
          pick = c == A;
          break;
        case 1:
          pick = c != A;
          break;
        case 2:
          pick = c < A;
          break;
        case 3:
          pick = c <= A;
          break;
        case 4:
          pick = c > A;
          break;
        case 5:
          pick = c >= A;
          break;
        case 6:
          pick = c >= A && c <= B;
          break;
        case 7:
          pick = c > A && c < B;
          break;
        case 8:
          pick = !(c >= A && c <= B);
          break;
        case 9:
          pick = !(c > A && c < B);
          break;
        default:
          break;
      }
    }
    s[i] = pick;
  }
  return s;
}

namespace {

// The columns and the condition of 20103 with the condition's kind and numbers A and B; False after the message.
// Data columns and the condition pair by position: their missing cells are kept so that position i of the
// condition decides on observation i of every column.
struct TConditionalSampleInput {
  a2d Data;
  a1s Names;
  a1d C;
  std::int32_t Cond = 0;
  double A = 0, B = 0;
};

// The condition's numbers suit its kind: a range needs B above A, a rank lies in 1 .. n (the condition's values),
// a quantile in 0 .. 1. False after the message.
bool ConditionNumbersSuit(std::int32_t Cond, double A, double B, std::size_t n) {
  if (Cond >= 6 && Cond <= 9 && !(B > A)) {
    MsgBoxKey("qnt.data.cond.inc.0", platform::MB_OK, platform::MB_ICONINFORMATION);
    return false;
  }
  if (Cond >= 10 && Cond <= 17 && !(std::trunc(A) >= 1 && std::trunc(A) <= static_cast<double>(n))) {
    ShowInformation(FormatLangText("qnt.data.cond.inc.1", {static_cast<int>(n)}, true));
    return false;
  }
  if (Cond >= 18 && !(A >= 0 && A <= 1)) {
    MsgBoxKey("qnt.data.cond.inc.2", platform::MB_OK, platform::MB_ICONINFORMATION);
    return false;
  }
  return true;
}

bool ReadConditionalSample(TConditionalSampleInput& In) {
  if (!ReadColumns(In.Data, In.Names, true, true)) return false;
  if (In.Data.empty() || CountPresent(In.Data[0]) < 2) {
    ShowDataReadError();
    return false;
  }
  std::string conditionName;
  OutBufIntf->ReadSeries(RowReference(1), In.C, conditionName, LabelsInFirstRow, true);
  const std::size_t n = CountPresent(In.C);
  if (n < 2 || In.C.size() < In.Data[0].size()) {
    ShowDataReadError();
    return false;
  }
  In.Cond = AdvOptItemIndex(0, 0);
  if (!ReadOptionsAB(In.A, In.B)) return false;
  if (In.Cond < 0 || In.Cond > 21) {
    ShowParamError("qnt.data.samp.cond.cond", platform::IntToStr(In.Cond));
    return false;
  }
  return ConditionNumbersSuit(In.Cond, In.A, In.B, n);
}

// One row per selected observation; a cell missing in a column stays empty in that row.
void WriteConditionalSample(const TConditionalSampleInput& In, const std::vector<bool>& Selected) {
  IOutBufSheet& out = *OutBufIntf;
  BeginSampleSheet("qnt.data.samp.cond", In.Names);
  std::int32_t row = 1;
  for (std::size_t i = 0; i < Selected.size() && i < In.Data[0].size(); ++i) {
    if (!Selected[i]) continue;
    for (std::size_t c = 0; c < In.Data.size(); ++c)
      if (!std::isnan(In.Data[c][i])) out.WriteNumber(static_cast<std::int32_t>(c), row, In.Data[c][i], false);
    ++row;
  }
}

}  // namespace

void TQNTMethods::DoDataSamplingCondtional(platform::Component*) {
  TConditionalSampleInput in;
  std::vector<bool> selected;
  const auto select = [&] { selected = SelectByCondition(in.C, in.Cond, in.A, in.B); };
  RunProcedure([&] { return ReadConditionalSample(in); },
               {{"qnt::DoDataSamplingCondtional()::Pre", select},
                {"qnt::DoDataSamplingCondtional()", [&] { WriteConditionalSample(in, selected); }}});
}

}  // namespace numbra

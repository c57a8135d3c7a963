#include "procedures/data_management.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
#include "numeric/series_stats.h"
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
bool ReadColumns(const TRunContext& Context, a2d& Data, a1s& Names, bool CutToShortest, bool KeepMissing) {
  if (!Context.ReadSeriesList(0, Data, Names, CutToShortest, KeepMissing)) {
    Context.Out().CancelRun();
    return false;
  }
  Names.resize(Data.size());
  return true;
}

// The columns of row 0 with their missing cells kept, so that position i of every column is input row i; a column
// without any value keeps its place and its name (its output column stays blank). False after CancelRun when the
// row holds no data.
bool ReadColumnsByRow(const TRunContext& Context, a2d& Data, a1s& Names) {
  return ReadColumns(Context, Data, Names, false, true);
}

// The number of values of the first column that holds any, 0 when none does.
std::size_t FirstColumnCount(const a2d& Columns) {
  for (const a1d& c : Columns)
    if (const std::size_t n = CountPresent(c)) return n;
  return 0;
}

// The names a sample sheet heads its columns with: a column without a label of its own is "Variable #k".
a1s SampleSheetNames(const TRunContext& Context, const a1s& Names) {
  a1s shown(Names.size());
  for (std::size_t c = 0; c < Names.size(); ++c)
    shown[c] = LabelledSeriesName(Context.LabelsInFirstRow, Names[c], c, TUnnamed::SeriesN);
  return shown;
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

// A typed positive whole number of row Row below a sheet's rows (truncated); False when it is none.
bool TypedCount(const TRunContext& Context, std::size_t Row, std::size_t& Count) {
  long double v = 0;
  if (!TypedNumber(Context, Row, v) || !(v > 0 && v < kMaxRows) || std::trunc(v) < 1) return false;
  Count = static_cast<std::size_t>(std::trunc(v));
  return true;
}

void ShowInformation(const std::string& Text) { MsgBoxText(Text, "", platform::MB_ICONINFORMATION); }

// The numbers A and B of options 1 and 2; a value that is no number shows its "qnt.param_err" box.
bool ReadOptionsAB(const std::vector<TAdvOptValue>& Options, double& A, double& B) {
  std::string text;
  if (!AdvOptReal(Options, 1, 0, A, text)) {
    ShowParamError("A", text);
    return false;
  }
  if (!AdvOptReal(Options, 2, 0, B, text)) {
    ShowParamError("B", text);
    return false;
  }
  return true;
}

// A random position in Lo .. Hi - 1 from Generator.
std::size_t RandomPosition(std::mt19937& Generator, std::size_t Lo, std::size_t Hi) {
  std::uniform_int_distribution<std::size_t> below(0, Hi - Lo - 1);
  return Lo + below(Generator);
}

// A sample sheet: one italic name per column at row 0, then from row 1 the sampled input rows of every column,
// a blank input cell staying blank.
void WriteSampleSheet(IOutBufSheet& out, const std::string& SheetKey, const a1s& Names, const a2d& Columns,
                      const TSampleRows& Sample) {
  out.BeginSheet(static_cast<std::int32_t>(Names.size()), "$" + SheetKey);
  for (std::size_t c = 0; c < Names.size(); ++c)
    out.WriteLiteralText(static_cast<std::int32_t>(c), 0, Names[c], fsItalic, 0);
  std::int32_t line = 1;
  for (std::size_t row : Sample.Rows) {
    for (std::size_t c = 0; c < Columns.size(); ++c)
      if (row < Columns[c].size() && !std::isnan(Columns[c][row]))
        out.WriteNumber(static_cast<std::int32_t>(c), line, Columns[c][row], false);
    ++line;
  }
}

// A header of bold names (from the user's data) across Names.size() columns.
void WriteNameHeader(IOutBufSheet& out, const std::string& SheetKey, const a1s& Names) {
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
                             &DoDataStackCols};
const TProcedureSetup kUnstack{20002,
                               "qnt.data.unstackcol",
                               "qnt.data.unstackcol",
                               "qnt.data.unstackcol.descr",
                               3002,
                               {{kColumnRowKind, "qnt.in.range", "qnt.in.range_descr"}, GroupsRow(skText)},
                               {{"data.sort", TVariant(std::string("data.sort.opts")), 1, TVariant(std::int32_t{0})}},
                               &DoDataUnstackCol};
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
    &DoDataStandardize};
const TProcedureSetup kRandom{20101,
                              "qnt.data.samp.rand",
                              "qnt.data.samp.rand",
                              "qnt.data.samp.rand.descr",
                              0,
                              {ColumnsRow(), {skRequired, "qnt.data.samp.ssize", "qnt.data.samp.ssize.descr"}},
                              {{"qnt.data.samp.w_replace", TVariant(false), 0, {}}},
                              &DoDataSamplingRandom};
const TProcedureSetup kPeriodic{20102,
                                "qnt.data.samp.per",
                                "qnt.data.samp.per",
                                "qnt.data.samp.per.descr",
                                0,
                                {ColumnsRow(),
                                 {skRequired, "qnt.data.samp.per.0", "qnt.data.samp.per.0.descr"},
                                 {skRequired, "qnt.data.samp.per.1", "qnt.data.samp.per.1.descr"}},
                                {},
                                &DoDataSamplingPeriodic};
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
    &DoDataSamplingCondtional};

}  // namespace

const std::vector<const TProcedureSetup*>& DataManagementSetups() {
  static const std::vector<const TProcedureSetup*> setups{&kStack,  &kUnstack,  &kStandardize,
                                                          &kRandom, &kPeriodic, &kConditional};
  return setups;
}

// --- 20001 -------------------------------------------------------------------------------------------------

TStackedColumns ComputeStackedColumns(const a2d& Data) {
  TStackedColumns s;
  for (std::size_t k = 0; k < Data.size(); ++k) {
    // A column without any value stands as one missing value of its group, so that it is named, not lost.
    const a1d& values = Data[k].empty() ? a1d{kNaN} : Data[k];
    s.Values.insert(s.Values.end(), values.begin(), values.end());
    s.Columns.insert(s.Columns.end(), values.size(), k);
  }
  return s;
}

namespace {

// The columns of 20001 with the names of their groups and whether the groups are shown by number.
struct TStackInput {
  a2d Data;
  a1s Groups;
  bool Numbers = false;
};

bool ReadStack(const TRunContext& Context, TStackInput& In) {
  if (!ReadColumns(Context, In.Data, In.Groups, false, false)) return false;
  if (In.Data.empty()) {
    ShowDataReadError();
    return false;
  }
  In.Numbers = AdvOptBool(Context.Options, 0, false);
  // Without a label the column keeps a name of its own, so the stacked values still tell their groups apart.
  for (std::size_t k = 0; k < In.Groups.size(); ++k)
    In.Groups[k] = LabelledSeriesName(Context.LabelsInFirstRow, In.Groups[k], k, TUnnamed::VarN);
  return true;
}

// The stacked columns: one row per value with its group (the column's name, or its number when Numbers).
void WriteStackedColumns(IOutBufSheet& out, const TStackInput& In, const TStackedColumns& Stack) {
  out.BeginSheet(2, "$qnt.data.stackcols");
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteTitle("", 2);
  out.WriteRow({"$GROUP", "$VALUE"}, 0, true);
  out.ReserveRows(static_cast<std::int32_t>(std::min<std::size_t>(Stack.Values.size(), kMaxRows)));
  std::int32_t row = 0;
  for (std::size_t i = 0; i < Stack.Values.size(); ++i, ++row) {
    const std::size_t k = Stack.Columns[i];
    if (In.Numbers)
      out.WriteInteger(0, row, static_cast<std::int64_t>(k + 1), false);
    else
      WriteNameCell(out, 0, row, In.Groups[k]);
    out.WriteNumber(1, row, Stack.Values[i], false);
  }
  out.NextRow(row);
}

}  // namespace

void DoDataStackCols(const TRunContext& Context) {
  TStackInput in;
  RunProcedure(Context, [&] { return ReadStack(Context, in); },
               {{"qnt::DoDataStackCols()",
                 [&] { WriteStackedColumns(Context.Out(), in, ComputeStackedColumns(in.Data)); }}});
}

// --- 20002 -------------------------------------------------------------------------------------------------

TUnstackedColumns ComputeUnstackedColumns(const a1s& Groups, std::int32_t Order) {
  // The distinct groups in order without regard to case; a group keeps the spelling met first.
  std::map<std::string, std::size_t, platform::CaseInsensitiveLess> column;
  for (const std::string& label : Groups) column.emplace(label, 0);
  TUnstackedColumns u;
  for (auto& [label, index] : column) u.Groups.push_back(label);
  if (Order == 1) std::reverse(u.Groups.begin(), u.Groups.end());
  for (std::size_t j = 0; j < u.Groups.size(); ++j) column[u.Groups[j]] = j;
  u.Columns.reserve(Groups.size());
  for (const std::string& label : Groups) u.Columns.push_back(column.find(label)->second);
  return u;
}

namespace {

// Values and group labels paired by position; an observation missing either is dropped as a whole. False after
// the read error when none remains.
bool ReadValuesAndGroups(const TRunContext& Context, a1d& v, a1s& g) {
  a1d values;
  std::string name;
  Context.ReadSeries(0, values, name, true);
  a1s labels;
  if (const recSelSource* row = FindSourceRow(Context.Rows, Context.Reference(1))) labels = row->Texts;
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

// One column per group, each with its values in input order.
void WriteUnstackedColumns(IOutBufSheet& out, const a1d& v, const TUnstackedColumns& u) {
  WriteNameHeader(out, "qnt.data.unstackcol", u.Groups);
  out.ReserveRows(static_cast<std::int32_t>(std::min<std::size_t>(v.size() + 2, kMaxRows)));
  std::vector<std::int32_t> count(u.Groups.size(), 0);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::size_t j = u.Columns[i];
    out.WriteNumber(static_cast<std::int32_t>(j), count[j]++, v[i], false);
  }
}

}  // namespace

void DoDataUnstackCol(const TRunContext& Context) {
  a1d v;
  a1s g;
  std::int32_t order = 0;
  const auto read = [&] {
    if (!ReadValuesAndGroups(Context, v, g)) return false;
    order = AdvOptItemIndex(Context.Options, 0, 0);
    if (order >= 0 && order <= 1) return true;
    ShowParamError("data.sort", platform::IntToStr(order));
    return false;
  };
  RunProcedure(Context, read,
               {{"qnt::DoDataUnstackCol()",
                 [&] { WriteUnstackedColumns(Context.Out(), v, ComputeUnstackedColumns(g, order)); }}});
}

// --- 20003 -------------------------------------------------------------------------------------------------

void StandardizeColumn(a1d& x, TStandardizeMethod Method, double A, double B) {
  a1d present;
  std::copy_if(x.begin(), x.end(), std::back_inserter(present), [](double v) { return !std::isnan(v); });
  const std::size_t n = present.size();
  if (n == 0) return;
  TMeanAndSS s = MeanAndSS(present);
  const bool needsSD = Method == TStandardizeMethod::MeanAndSD || Method == TStandardizeMethod::SD;
  const Extended sd = n > 1 ? std::sqrt(s.SS / static_cast<Extended>(n - 1)) : 0;
  const auto [mn, mx] = std::minmax_element(present.begin(), present.end());
  const Extended lo = *mn, range = static_cast<Extended>(*mx) - *mn;
  // A column without spread has no standard deviation to divide by, however many rows it has: the rounding of
  // its mean is no spread.
  SData spread;
  spread.Count = static_cast<std::int32_t>(std::min<std::size_t>(n, INT32_MAX));
  spread.Min = lo;
  spread.Max = *mx;
  spread.Range = range;
  // The mean of a constant column is that constant, not its rounding: subtracting it leaves exactly 0.
  if (range == 0) s.Mean = lo;
  if ((needsSD && (HasNoSpread(spread) || sd == 0)) || (Method == TStandardizeMethod::Range && range == 0)) {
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

TStandardizedColumns ComputeStandardizedColumns(a2d Data, TStandardizeMethod Method, double A, double B) {
  TStandardizedColumns s;
  s.Rows = RowCount(Data);
  for (a1d& column : Data) {
    std::vector<bool> present(column.size());
    for (std::size_t j = 0; j < column.size(); ++j) present[j] = !std::isnan(column[j]);
    s.Present.push_back(std::move(present));
    StandardizeColumn(column, Method, A, B);
  }
  s.Values = std::move(Data);
  return s;
}

namespace {

// The columns of 20003 with the method and its numbers A and B; False after the message.
struct TStandardizeInput {
  a2d Data;
  a1s Names;
  std::int32_t Method = 0;
  double A = 0, B = 0;
};

bool ReadStandardize(const TRunContext& Context, TStandardizeInput& In) {
  if (!ReadColumnsByRow(Context, In.Data, In.Names)) return false;
  if (FirstColumnCount(In.Data) == 0) {  // no column holds a value
    ShowDataReadError();
    return false;
  }
  In.Method = AdvOptItemIndex(Context.Options, 0, 0);
  if (In.Method < 0 || In.Method >= 5) {
    ShowParamError("qnt.method", platform::IntToStr(In.Method));
    return false;
  }
  if (!ReadOptionsAB(Context.Options, In.A, In.B)) return false;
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

// Output row j is input row j: a blank input cell stays blank, a value the method cannot standardize shows as
// missing.
void WriteStandardized(IOutBufSheet& out, const a1s& Names, const TStandardizedColumns& s) {
  WriteNameHeader(out, "qnt.data.standartize", Names);
  out.ReserveRows(static_cast<std::int32_t>(std::min<std::size_t>(s.Rows + 20, kMaxRows)));
  for (std::size_t c = 0; c < s.Values.size(); ++c)
    for (std::size_t j = 0; j < s.Values[c].size(); ++j)
      if (s.Present[c][j])
        out.WriteNumber(static_cast<std::int32_t>(c), static_cast<std::int32_t>(j), s.Values[c][j], false);
}

}  // namespace

void DoDataStandardize(const TRunContext& Context) {
  TStandardizeInput in;
  const auto standardize = [&] {
    const auto method = static_cast<TStandardizeMethod>(in.Method);
    WriteStandardized(Context.Out(), in.Names, ComputeStandardizedColumns(std::move(in.Data), method, in.A, in.B));
  };
  RunProcedure(Context, [&] { return ReadStandardize(Context, in); }, {{"qnt::DoDataStandardize()", standardize}});
}

// --- 20101 -------------------------------------------------------------------------------------------------

TSampleRows DrawRandomSample(std::vector<std::size_t> Cases, std::size_t Size, bool Replace,
                             std::mt19937& Generator) {
  TSampleRows s;
  s.Rows.reserve(Size);
  for (std::size_t i = 0; i < Size; ++i) {
    if (Replace) {
      s.Rows.push_back(Cases[RandomPosition(Generator, 0, Cases.size())]);
    } else {
      std::swap(Cases[i], Cases[RandomPosition(Generator, i, Cases.size())]);
      s.Rows.push_back(Cases[i]);
    }
  }
  return s;
}

namespace {

// The cases of the columns for sampling whole rows: row i holds the i-th cell of every column. A column without
// any value keeps its place (its sample column stays blank) and decides no case; a row missing a value in any
// other column is no case.
struct TCaseRows {
  a2d Columns;
  a1s Names;
  std::vector<std::size_t> Rows;  // the positions of the complete rows
};

bool ReadCaseRows(const TRunContext& Context, TCaseRows& c) {
  if (!ReadColumnsByRow(Context, c.Columns, c.Names)) return false;
  c.Names = SampleSheetNames(Context, c.Names);
  std::size_t longest = 0;
  for (const a1d& col : c.Columns) longest = std::max(longest, col.size());
  for (std::size_t i = 0; i < longest; ++i)
    if (std::all_of(c.Columns.begin(), c.Columns.end(), [i](const a1d& col) {
          return (i < col.size() && !std::isnan(col[i])) || CountPresent(col) == 0;
        }))
      c.Rows.push_back(i);
  return true;
}

// The cases of 20101 with the sample size and whether rows are drawn with replacement; False after the message.
struct TRandomSampleInput {
  TCaseRows Cases;
  std::size_t Size = 0;
  bool Replace = false;
};

bool ReadRandomSample(const TRunContext& Context, TRandomSampleInput& In) {
  if (!ReadCaseRows(Context, In.Cases)) return false;
  if (FirstColumnCount(In.Cases.Columns) == 0 || In.Cases.Rows.size() < 2) {
    ShowDataReadError();
    return false;
  }
  if (!TypedCount(Context, 1, In.Size)) {
    ShowInformation(GetLangText("qnt.data.samp.sspos", true));
    return false;
  }
  In.Replace = AdvOptBool(Context.Options, 0, false);
  const std::size_t rows = In.Cases.Rows.size();
  // Without replacement the rows must hold the sample.
  if (!In.Replace && rows < In.Size) {
    ShowInformation(FormatLangText("qnt.data.samp.ssbig", {static_cast<int>(In.Size), static_cast<int>(rows)}, true));
    return false;
  }
  return true;
}

}  // namespace

// One set of row numbers for every column, so that each sampled row is a case of the input.
void DoDataSamplingRandom(const TRunContext& Context) {
  TRandomSampleInput in;
  const auto sample = [&] {
    const TCaseRows& cases = in.Cases;
    WriteSampleSheet(Context.Out(), "qnt.data.samp.rand", cases.Names, cases.Columns,
                     DrawRandomSample(cases.Rows, in.Size, in.Replace, *Context.Random));
  };
  RunProcedure(Context, [&] { return ReadRandomSample(Context, in); }, {{"qnt::DoDataSamplingRandom()", sample}});
}

// --- 20102 -------------------------------------------------------------------------------------------------

TSampleRows ComputePeriodicSample(std::size_t Rows, std::size_t First, std::size_t Period) {
  TSampleRows s;
  for (std::size_t i = First - 1; i < Rows; i += Period) s.Rows.push_back(i);
  return s;
}

namespace {

// The columns of 20102, read by row, with their number of rows and the first row and the period (both from 1);
// False after the message.
struct TPeriodicSampleInput {
  a2d Data;
  a1s Names;
  std::size_t Rows = 0, First = 0, Period = 0;
};

bool ReadPeriodicSample(const TRunContext& Context, TPeriodicSampleInput& In) {
  if (!ReadColumnsByRow(Context, In.Data, In.Names)) return false;
  In.Names = SampleSheetNames(Context, In.Names);
  if (FirstColumnCount(In.Data) < 2) {
    ShowDataReadError();
    return false;
  }
  In.Rows = RowCount(In.Data);
  const std::size_t count = In.Rows;
  if (!TypedCount(Context, 2, In.First)) {
    ShowInformation(GetLangText("qnt.data.samp.svpos", true));
    return false;
  }
  if (In.First > count) {
    ShowInformation(FormatLangText("qnt.data.samp.svbig", {static_cast<int>(In.First), static_cast<int>(count)}, true));
    return false;
  }
  if (!TypedCount(Context, 1, In.Period)) {
    ShowInformation(GetLangText("qnt.data.samp.sppos", true));
    return false;
  }
  if (In.Period > count) {
    ShowInformation(FormatLangText("qnt.data.samp.spbig", {static_cast<int>(count)}, true));
    return false;
  }
  return true;
}

}  // namespace

// Whole rows: input rows First, First + Period, ... at report rows 1, 2, ..., each with its blank cells.
void DoDataSamplingPeriodic(const TRunContext& Context) {
  TPeriodicSampleInput in;
  const auto sample = [&] {
    WriteSampleSheet(Context.Out(), "qnt.data.samp.per", in.Names, in.Data,
                     ComputePeriodicSample(in.Rows, in.First, in.Period));
  };
  RunProcedure(Context, [&] { return ReadPeriodicSample(Context, in); },
               {{"qnt::DoDataSamplingPeriodic()", sample}});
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

TSampleRows ComputeConditionalSample(const std::vector<bool>& Selected, std::size_t Rows) {
  TSampleRows s;
  for (std::size_t i = 0; i < Selected.size() && i < Rows; ++i)
    if (Selected[i]) s.Rows.push_back(i);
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

bool ReadConditionalSample(const TRunContext& Context, TConditionalSampleInput& In) {
  if (!ReadColumns(Context, In.Data, In.Names, true, true)) return false;
  In.Names = SampleSheetNames(Context, In.Names);
  if (FirstColumnCount(In.Data) < 2) {
    ShowDataReadError();
    return false;
  }
  std::string conditionName;
  Context.ReadSeries(1, In.C, conditionName, true);
  const std::size_t n = CountPresent(In.C);
  if (n < 2 || In.C.size() < In.Data[0].size()) {
    ShowDataReadError();
    return false;
  }
  In.Cond = AdvOptItemIndex(Context.Options, 0, 0);
  if (!ReadOptionsAB(Context.Options, In.A, In.B)) return false;
  if (In.Cond < 0 || In.Cond > 21) {
    ShowParamError("qnt.data.samp.cond.cond", platform::IntToStr(In.Cond));
    return false;
  }
  return ConditionNumbersSuit(In.Cond, In.A, In.B, n);
}

}  // namespace

// One row per selected observation; a cell missing in a column stays empty in that row.
void DoDataSamplingCondtional(const TRunContext& Context) {
  TConditionalSampleInput in;
  TSampleRows sample;
  const auto select = [&] {
    sample = ComputeConditionalSample(SelectByCondition(in.C, in.Cond, in.A, in.B), in.Data[0].size());
  };
  const auto write = [&] { WriteSampleSheet(Context.Out(), "qnt.data.samp.cond", in.Names, in.Data, sample); };
  RunProcedure(Context, [&] { return ReadConditionalSample(Context, in); },
               {{"qnt::DoDataSamplingCondtional()::Pre", select}, {"qnt::DoDataSamplingCondtional()", write}});
}

}  // namespace numbra

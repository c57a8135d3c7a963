#include "procedures/chi_square.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "frame/catalogue.h"
#include "frame/input_read.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/chi_square.h"
#include "numeric/distributions.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "platform/spreadsheet.h"
#include "platform/text.h"
#include "procedures/input_rows.h"
#include "procedures/labelled_matrix.h"

namespace numbra {

namespace {

// A typed total must lie below 2^20.
constexpr double kMaxTotal = 1048576.0;

enum class TChiInput { Labels, Frequencies, Proportions };

// The texts of a text row with its blank cells kept in place, so that the i-th row label meets the i-th column
// label whatever either column holds elsewhere.
a1s RawTexts(const TRunContext& Context, std::size_t Row) {
  const recSelSource* row = FindSourceRow(Context.Rows, Context.Reference(Row));
  return row ? row->Texts : a1s{};
}

bool IsBlank(const std::string& s) { return platform::TrimChars(s, " ").empty(); }

// The typed total of 4004: a whole number of at least 1 below 2^20, else 0.
std::int64_t TypedTotal(const TRunContext& Context) {
  a1d picked;
  double total = kNaN;
  if (ReadSourceValues(Context.Rows, TCellValue(Context.Reference(3)).ToText(), picked) && !picked.empty()) {
    total = picked[0];
  } else {
    long double typed = 0;
    if (platform::TryStrToFloat(platform::TrimChars(Context.Reference(3), " "), typed))
      total = static_cast<double>(typed);
  }
  if (std::isnan(total) || total <= 0 || total >= kMaxTotal) return 0;
  return static_cast<std::int64_t>(std::trunc(total));
}

// Reads the pairs of a run. False after its message box (too few values, a bad total, a negative count).
bool ReadChiCases(const TRunContext& Context, TChiInput Input, std::vector<TChiCase>& Cases,
                  std::int32_t& CaseCount, double& Total) {
  const a1s rows = RawTexts(Context, 0);
  const a1s cols = RawTexts(Context, 1);
  std::size_t rowLabels = 0;
  for (const std::string& s : rows) rowLabels += s.empty() ? 0 : 1;
  std::size_t n = std::min(rows.size(), cols.size());
  a1d values;
  if (Input != TChiInput::Labels) {
    std::string name;
    Context.ReadSeries(2, values, name, true);
    n = std::min(n, values.size());
  }
  if (rowLabels < 2 || n < 2) {
    ShowDataReadError();
    return false;
  }
  Total = 0;
  if (Input == TChiInput::Proportions) {
    const std::int64_t total = TypedTotal(Context);
    if (total < 1) {
      ShowParamError("qnt.nps.chi.total", platform::IntToStr(total));
      return false;
    }
    Total = static_cast<double>(total);
  }
  CaseCount = static_cast<std::int32_t>(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A pair with a blank label or a missing value is dropped as a whole.
    if (IsBlank(rows[i]) || IsBlank(cols[i])) continue;
    double count = 1;
    if (Input != TChiInput::Labels) {
      if (std::isnan(values[i])) continue;
      count = Input == TChiInput::Frequencies ? std::trunc(values[i]) : std::nearbyint(Total * values[i]);
      // A negative count has no meaning in a contingency table.
      if (count < 0) {
        ShowParamError(Input == TChiInput::Frequencies ? "qnt.nps.chi.freq_var" : "qnt.nps.chi.prop_var",
                       platform::FloatToStr(values[i]));
        return false;
      }
      if (count == 0) count = 0;  // no negative zero in the table
    }
    Cases.push_back({rows[i], cols[i], count});
  }
  if (Cases.empty()) {
    ShowDataReadError();
    return false;
  }
  return true;
}

// The distinct labels without regard to case (the first spelling kept), ordered by CompareLabels, with the
// position of each.
struct TLabelSet {
  a1s Labels;
  std::map<std::string, std::int32_t, platform::CaseInsensitiveLess> Position;

  void Add(const std::string& Label) {
    if (Position.emplace(Label, 0).second) Labels.push_back(Label);
  }
  void Order() {
    SortLabelsSafely(Labels, [](const std::string& a, const std::string& b) { return CompareLabels(a, b) < 0; });
    for (std::size_t i = 0; i < Labels.size(); ++i) Position[Labels[i]] = static_cast<std::int32_t>(i);
  }
};

// The headings of a block's rows or columns: Key's text with each label, then "Total".
a1s Headings(const a1s& Labels, const std::string& Key) {
  const std::string prefix = GetLangText(Key, true);
  a1s out;
  out.reserve(Labels.size() + 1);
  for (const std::string& l : Labels) out.push_back(prefix + " \"" + l + "\"");
  out.push_back(GetLangText("TOTAL", true));
  return out;
}

a2d Zeros(std::size_t Rows, std::size_t Cols) { return a2d(Rows, a1d(Cols, 0.0)); }

// Whether the six blocks of an R x C table fit a report sheet and hold a number of cells a report can take (many
// distinct labels, such as measurements given as categories, would need tables of billions of cells).
bool TableFitsReport(std::size_t Rows, std::size_t Cols) {
  constexpr double kMaxCells = 1e7;
  const double r = static_cast<double>(Rows) + 1, c = static_cast<double>(Cols) + 1;
  return c + 1 <= platform::kMaxCols && 6 * (r + 3) <= platform::kMaxRows && 6 * r * c <= kMaxCells;
}

// Reads and counts the pairs of a run into Table, guarded under the procedure's name Where like its report.
// False after a message box or an error.
bool CountChiCases(const TRunContext& Context, TChiInput Input, const std::string& Where, qnt_chi_data& Table) {
  bool counted = false;
  RunGuardedStageLogged(Context.Report.get(), Where, [&](TStageFlag&) {
    std::vector<TChiCase> cases;
    std::int32_t caseCount = 0;
    double total = 0;
    if (!ReadChiCases(Context, Input, cases, caseCount, total)) return;
    if (!CountChiTable(cases, caseCount, Table)) {
      ShowDataReadError();
      return;
    }
    counted = true;
  });
  return counted;
}

// One of the six blocks: an empty row, a heading across the table over a thin border, the matrix.
// The headings of the rows and columns of every block.
struct TChiHeadings {
  a1s Rows, Cols;
};

void WriteChiBlock(IOutBufSheet& out, const qnt_chi_data& d, const TChiHeadings& Headings, const std::string& Key,
                   const a2d& Matrix, std::int32_t Rows, std::int32_t Cols) {
  out.NextRow(1);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteRow({TCellValue("@" + std::to_string(d.ColCount + 2) + "@$" + Key)}, 0, true);
  WriteLabelledMatrix(out, Matrix, Rows, Cols, "", Headings.Cols, Headings.Rows);
}

double Share(double Part, double Whole) { return Whole > 0 ? Part / Whole : 0.0; }

}  // namespace

bool CountChiTable(const std::vector<TChiCase>& Cases, std::int32_t CaseCount, qnt_chi_data& Table) {
  TLabelSet rows, cols;
  for (const TChiCase& c : Cases) {
    rows.Add(c.Row);
    cols.Add(c.Col);
  }
  if (!TableFitsReport(rows.Labels.size(), cols.Labels.size())) return false;
  rows.Order();
  cols.Order();
  qnt_chi_data& d = Table;
  d = qnt_chi_data{};
  d.CaseCount = CaseCount;
  d.RowCount = static_cast<std::int32_t>(rows.Labels.size());
  d.ColCount = static_cast<std::int32_t>(cols.Labels.size());
  d.RowHi = d.RowCount - 1;
  d.ColHi = d.ColCount - 1;
  d.RowLabels = rows.Labels;
  d.ColLabels = cols.Labels;
  d.Observed = Zeros(d.RowCount + 1, d.ColCount + 1);
  d.Expected = Zeros(d.RowCount, d.ColCount);
  d.Contributions = Zeros(d.RowCount, d.ColCount);
  for (const TChiCase& c : Cases) {
    d.CurRow = rows.Position.find(c.Row)->second;
    d.CurCol = cols.Position.find(c.Col)->second;
    d.LastCount = c.Count;
    d.Observed[d.CurRow][d.CurCol] += c.Count;
  }
  return true;
}

qnt_chi_data ComputeChiSquare(qnt_chi_data Counted) {
  qnt_chi_data& d = Counted;
  const std::int32_t r = d.RowCount, c = d.ColCount;
  a2d& o = d.Observed;
  for (std::int32_t i = 0; i < r; ++i) {
    o[i][c] = 0;
    for (std::int32_t j = 0; j < c; ++j) o[i][c] += o[i][j];
  }
  for (std::int32_t j = 0; j < c; ++j) {
    o[r][j] = 0;
    for (std::int32_t i = 0; i < r; ++i) o[r][j] += o[i][j];
  }
  o[r][c] = 0;
  for (std::int32_t i = 0; i < r; ++i) o[r][c] += o[i][c];
  const double grand = o[r][c];

  // Rows and columns whose total is 0 take no part in the statistic (their expected counts are 0) or its
  // degrees of freedom.
  std::int32_t rowsTaking = 0, colsTaking = 0;
  for (std::int32_t i = 0; i < r; ++i) rowsTaking += o[i][c] > 0 ? 1 : 0;
  for (std::int32_t j = 0; j < c; ++j) colsTaking += o[r][j] > 0 ? 1 : 0;
  d.ChiSquare = 0;
  bool zeroExpected = false;
  for (std::int32_t i = 0; i < r; ++i)
    for (std::int32_t j = 0; j < c; ++j) {
      d.Expected[i][j] = grand > 0 ? o[r][j] * o[i][c] / grand : 0.0;
      if (d.Expected[i][j] > 0) {
        const Extended diff = o[i][j] - d.Expected[i][j];
        d.Contributions[i][j] = static_cast<double>(diff * diff / d.Expected[i][j]);
      } else {
        d.Contributions[i][j] = 0;
        zeroExpected = true;
      }
      d.ChiSquare += d.Contributions[i][j];
    }
  d.ZeroExpected = zeroExpected;
  const bool testable = rowsTaking >= 2 && colsTaking >= 2;
  d.DF = testable ? (rowsTaking - 1) * (colsTaking - 1) : 0;
  // With a single row or column there is nothing to test.
  d.PValue = d.DF > 0 ? ChiSquareProbability(d.ChiSquare, TDf(d.DF), TTail::Upper) : kNaN;
  if (!testable) d.ChiSquare = kNaN;

  d.RowShares = Zeros(r + 1, c + 1);
  d.ColShares = Zeros(r + 1, c + 1);
  d.TotalShares = Zeros(r + 1, c + 1);
  for (std::int32_t i = 0; i <= r; ++i) {
    for (std::int32_t j = 0; j < c; ++j) d.RowShares[i][j] = Share(o[i][j], o[i][c]);
    d.RowShares[i][c] = o[i][c] > 0 ? 1 : 0;
  }
  for (std::int32_t j = 0; j <= c; ++j) {
    for (std::int32_t i = 0; i < r; ++i) d.ColShares[i][j] = Share(o[i][j], o[r][j]);
    d.ColShares[r][j] = o[r][j] > 0 ? 1 : 0;
  }
  for (std::int32_t i = 0; i <= r; ++i)
    for (std::int32_t j = 0; j <= c; ++j) d.TotalShares[i][j] = grand > 0 ? o[i][j] / grand : kNaN;
  d.TotalShares[r][c] = 1;
  return Counted;
}

namespace {

// The report: the six blocks and the summary of the statistic.
void WriteChiSquare(IOutBufSheet& out, const qnt_chi_data& d) {
  const std::int32_t r = d.RowCount, c = d.ColCount;
  // One box for the table, however many of its cells expect nothing.
  if (d.ZeroExpected) MsgBoxKey("qnt.nps.chi.err0", platform::MB_OK, platform::MB_ICONINFORMATION);
  const TChiHeadings headings{Headings(d.RowLabels, "qnt.chi.row.c"), Headings(d.ColLabels, "qnt.chi.col.c")};
  out.BeginSheet(c + 2, "$qnt.nps.chi");
  out.WriteTitle("$qnt.nps.chi", 0);
  WriteChiBlock(out, d, headings, "qnt.chi.obs_freq", d.Observed, r + 1, c + 1);
  WriteChiBlock(out, d, headings, "qnt.chi.exp_freq", d.Expected, r, c);
  WriteChiBlock(out, d, headings, "qnt.chi.row_prop", d.RowShares, r + 1, c + 1);
  WriteChiBlock(out, d, headings, "qnt.chi.col_prop", d.ColShares, r + 1, c + 1);
  WriteChiBlock(out, d, headings, "qnt.chi.tot_prop", d.TotalShares, r + 1, c + 1);
  WriteChiBlock(out, d, headings, "qnt.chi.vals", d.Contributions, r, c);

  out.NextRow(1);
  out.SetRowBorder(2, 0, bsBottom);
  out.SetNextFontStyle(fsBold);
  out.WriteRow({TCellValue("@6@$SUMMARY")}, 0, true);
  out.WriteRow({TCellValue("$qnt.chi2"), TCellValue(static_cast<double>(d.ChiSquare))}, 0, true);
  out.WriteRow({TCellValue("d.f."), TCellValue(d.DF)}, 0, true);
  out.SetRowBorder(2, 0, bsBottom);
  out.WriteRow({TCellValue(GetLangText("PROB", true) + " > X"), TCellValue(static_cast<double>(d.PValue))}, 0,
               true);
}

void RunChiSquare(const TRunContext& Context, TChiInput Input, const std::string& Where) {
  qnt_chi_data table;
  RunProcedure(Context, [&] { return CountChiCases(Context, Input, Where, table); },
               {{Where, [&] { WriteChiSquare(Context.Out(), ComputeChiSquare(std::move(table))); }}});
}

}  // namespace

// --- procedures and their run handlers --------------------------------------------------------------------

void DoNPSChiSq_Pre1(const TRunContext& Context) { RunChiSquare(Context, TChiInput::Labels, "qnt::DoNPSChiSq_Pre1()"); }
void DoNPSChiSq_Pre2(const TRunContext& Context) {
  RunChiSquare(Context, TChiInput::Frequencies, "qnt::DoNPSChiSq_Pre2()");
}
void DoNPSChiSq_Pre3(const TRunContext& Context) {
  RunChiSquare(Context, TChiInput::Proportions, "qnt::DoNPSChiSq_Pre3()");
}

namespace {

std::vector<TInputRowSetup> LabelRows() {
  return {{kColumnRowKind | skText, "qnt.nps.chi.row_var", ""},
          {kColumnRowKind | skText, "qnt.nps.chi.col_var", ""}};
}

TProcedureSetup ChiSetup(std::int32_t Number, std::vector<TInputRowSetup> Extra, TContextProcedure Procedure) {
  std::vector<TInputRowSetup> rows = LabelRows();
  rows.insert(rows.end(), Extra.begin(), Extra.end());
  return TProcedureSetup{Number, "qnt.nps.chi", "qnt.nps.chi", "qnt.nps.chi.descr", 0, std::move(rows), {},
                         Procedure};
}

}  // namespace

const TProcedureSetup& ChiSquareSetup4002() {
  static const TProcedureSetup setup = ChiSetup(4002, {}, &DoNPSChiSq_Pre1);
  return setup;
}

const TProcedureSetup& ChiSquareSetup4003() {
  static const TProcedureSetup setup =
      ChiSetup(4003, {{kColumnRowKind, "qnt.nps.chi.freq_var", ""}}, &DoNPSChiSq_Pre2);
  return setup;
}

const TProcedureSetup& ChiSquareSetup4004() {
  static const TProcedureSetup setup =
      ChiSetup(4004,
               {{kColumnRowKind, "qnt.nps.chi.prop_var", ""}, {skRequired, "qnt.nps.chi.total", ""}},
               &DoNPSChiSq_Pre3);
  return setup;
}

}  // namespace numbra

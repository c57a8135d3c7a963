#include "procedures/crosstab.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "frame/catalogue.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/spreadsheet.h"
#include "platform/text.h"
#include "procedures/input_rows.h"

namespace numbra {

namespace {

// The four columns of the working table: row variable, column variable, weights, layer.
enum : std::size_t { kRowVar, kColVar, kWeights, kLayer };

struct TCrossData {
  a2d Columns;  // [kRowVar .. kLayer][case]
  a1s Names;
  bool HasLayer = false;
};

// Reads the four rows; a case missing in any of them is dropped as a whole. False after the read-error box.
bool ReadCrossData(const TRunContext& Context, TCrossData& D) {
  D.Columns.assign(4, {});
  D.Names.assign(4, GetLangText("N_A", true));
  auto read = [&](std::size_t Row) {
    Context.ReadSeries(Row, D.Columns[Row], D.Names[Row], true);
    // A range without its label row has no name of its own.
    if (D.Names[Row] == Context.Reference(Row)) D.Names[Row] = platform::Format("Var%d", static_cast<int>(Row + 1));
    return D.Columns[Row].size();
  };
  std::size_t n = read(kRowVar);
  n = std::min(n, read(kColVar));
  if (n <= 1) {
    ShowDataReadError();
    return false;
  }
  for (std::size_t row : {kWeights, kLayer}) {
    if (!Context.Given(row)) continue;
    n = std::min(n, read(row));
    if (n < 2) {
      ShowDataReadError();
      return false;
    }
  }
  D.HasLayer = Context.Given(kLayer);
  if (!Context.Given(kWeights)) D.Columns[kWeights].assign(n, 1.0);
  if (!D.HasLayer) D.Columns[kLayer].assign(n, 1.0);
  for (a1d& c : D.Columns) c.resize(n);
  if (RemoveMissing(D.Columns) == 0) {
    ShowDataReadError();
    return false;
  }
  for (double& w : D.Columns[kWeights]) w = w < 0 ? 0.0 : w;
  return true;
}

a1d SortedDistinct(const a1d& Values, const std::vector<std::size_t>& Cases) {
  a1d v;
  v.reserve(Cases.size());
  for (std::size_t i : Cases) v.push_back(Values[i]);
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

std::size_t IndexOf(const a1d& Sorted, double Value) {
  return static_cast<std::size_t>(std::lower_bound(Sorted.begin(), Sorted.end(), Value) - Sorted.begin());
}

void WriteNameRow(IOutBufSheet& out, const char* LeftKey, const std::string& LeftName, const char* RightKey,
                  const std::string& RightName) {
  out.WriteText(0, 0, std::string("$") + LeftKey, fsItalic, 0);
  WriteNameCell(out, 1, 0, LeftName);
  out.WriteText(2, 0, std::string("$") + RightKey, fsItalic, 0);
  WriteNameCell(out, 3, 0, RightName);
  out.NextRow(1);
}

void WriteHead(IOutBufSheet& out, const TCrossData& D, std::size_t N) {
  out.BeginSheet(6, "$qnt.bst.crosstab");
  out.WriteTitle("$qnt.bst.crosstab", 0);
  out.WriteRow({TCellValue("@3@$qnt.bst.nocases"), TCellValue(static_cast<std::int64_t>(N))}, 0, true);
  WriteNameRow(out, "qnt.nps.chi.row_var", D.Names[kRowVar], "qnt.nps.chi.col_var", D.Names[kColVar]);
  out.SetRowBorder(2, 0, bsBottom);
  WriteNameRow(out, "qnt.bst.freq.freqvar", D.Names[kWeights], "qnt.bst.freq.layervar", D.Names[kLayer]);
  out.NextRow(1);
  const std::string count = GetLangText("qnt.bst.count", true);
  const std::string cols = GetLangText("T22_COL_TOTAL", true), rows = GetLangText("T22_ROW_TOTAL", true),
                    total = GetLangText("qnt.nps.chi.total", true);
  // In the order of each band's rows: the count, its share of the row's total, of the column's, of the layer's.
  out.WriteLiteralTextColumn(1, 0, {count, "% / " + rows, "% / " + cols, "% / " + total}, fsItalic, 0);
  out.NextRow(4);
  out.SetRowBorder(2, 0, bsBottom);
}

void WriteShare(IOutBufSheet& out, std::int32_t Col, std::int32_t Row, Extended Part, Extended Whole) {
  if (Whole > 0)
    out.WriteNumber(Col, Row, Part / Whole, true);
  else
    out.WriteNumber(Col, Row, kNaN, false);
  out.SetFontStyle(Col, Row, fsItalic);
}

// The table of the layer of Cases.
TCrossLayer CrossLayer(const a2d& Columns, const std::vector<std::size_t>& Cases) {
  TCrossLayer t;
  t.Name = platform::FloatToStr(Columns[kLayer][Cases.front()]);
  t.Cols = SortedDistinct(Columns[kColVar], Cases);
  t.Rows = SortedDistinct(Columns[kRowVar], Cases);
  const std::size_t c = t.Cols.size(), r = t.Rows.size();
  std::vector<std::vector<Extended>>& m = t.Counts;
  m.assign(r + 1, std::vector<Extended>(c + 1, 0));
  for (std::size_t i : Cases) {
    const std::size_t j = IndexOf(t.Rows, Columns[kRowVar][i]);
    const std::size_t k = IndexOf(t.Cols, Columns[kColVar][i]);
    const Extended w = Columns[kWeights][i];
    m[j][k] += w;
    m[j][c] += w;
    m[r][k] += w;
    m[r][c] += w;
  }
  return t;
}

void WriteLayer(IOutBufSheet& out, const a1s& Names, const TCrossLayer& t) {
  out.NextRow(1);
  out.WriteTitle(FormatLangText("qnt.bst.freq.rep.layer", {t.Name}, true), 0);
  const a1d& cols = t.Cols;
  const a1d& rows = t.Rows;
  const std::size_t c = cols.size(), r = rows.size();
  out.NextRow(1);
  const std::string all = GetLangText("ALL", true);
  for (std::size_t k = 0; k <= c; ++k) {
    const auto col = static_cast<std::int32_t>(k + 1);
    WriteNameCell(out, col, 0, k < c ? platform::Format("%s=%g", Names[kColVar], cols[k]) : all);
  }
  out.NextRow(1);

  const std::vector<std::vector<Extended>>& m = t.Counts;
  const std::string count = GetLangText("qnt.bst.count", true);
  const a1s notes = {count, "% (" + GetLangText("T22_ROW_TOTAL", true) + ")",
                     "% (" + GetLangText("T22_COL_TOTAL", true) + ")",
                     "% (" + GetLangText("qnt.nps.chi.total", true) + ")"};
  for (std::size_t j = 0; j <= r; ++j) {
    out.WriteLiteralText(0, 0, j < r ? platform::Format("%s=%g", Names[kRowVar], rows[j]) : all, fsBold, 0);
    for (std::size_t k = 0; k <= c; ++k) {
      const auto col = static_cast<std::int32_t>(k + 1);
      out.WriteNumber(col, 0, m[j][k], false);
      out.SetFontStyle(col, 0, fsBold);
      WriteShare(out, col, 1, m[j][k], m[j][c]);
      WriteShare(out, col, 2, m[j][k], m[r][k]);
      WriteShare(out, col, 3, m[j][k], m[r][c]);
      if (j == 0 && k == 0)
        for (std::int32_t n = 0; n < 4; ++n) out.SetCellNote(1, n, notes[static_cast<std::size_t>(n)]);
    }
    out.NextRow(5);
  }
}

// The cases of each layer, layers in ascending order.
std::vector<std::vector<std::size_t>> LayerCases(const a2d& Columns) {
  const a1d& layer = Columns[kLayer];
  std::vector<std::size_t> order(layer.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&layer](std::size_t a, std::size_t b) { return layer[a] < layer[b]; });
  std::vector<std::vector<std::size_t>> layers;
  for (std::size_t first = 0; first < order.size();) {
    std::size_t last = first;
    while (last < order.size() && layer[order[last]] == layer[order[first]]) ++last;
    layers.emplace_back(order.begin() + first, order.begin() + last);
    first = last;
  }
  return layers;
}

// Tables whose report would not fit a sheet or would hold more cells than a report can take in reasonable time
// (columns of measurements given as categories, say): each layer writes a title and heading, and four cells in
// five rows for every cell of its table, totals included.
bool TooLargeTables(const TCrossData& D, const std::vector<std::vector<std::size_t>>& Layers) {
  constexpr double kMaxCells = 1e7;
  double rows = 16, cells = 0;
  for (const auto& cases : Layers) {
    const double r = static_cast<double>(SortedDistinct(D.Columns[kRowVar], cases).size());
    const double c = static_cast<double>(SortedDistinct(D.Columns[kColVar], cases).size());
    if (c + 2 > platform::kMaxCols) return true;
    rows += 3 + 5 * (r + 1);
    cells += 4 * (r + 1) * (c + 1);
  }
  return rows > platform::kMaxRows || cells > kMaxCells;
}

// The cases of a run grouped by layer. False after the read-error box (too few cases, or tables too large for a
// report).
bool ReadCrossTables(const TRunContext& Context, TCrossData& D) {
  if (!ReadCrossData(Context, D)) return false;
  if (TooLargeTables(D, LayerCases(D.Columns))) {
    ShowDataReadError();
    return false;
  }
  return true;
}

// The head of the report, then one table per layer.
void WriteCrossTables(IOutBufSheet& out, const TCrossData& D, const std::vector<TCrossLayer>& Layers) {
  WriteHead(out, D, D.Columns[kRowVar].size());
  for (const TCrossLayer& layer : Layers) WriteLayer(out, D.Names, layer);
}

}  // namespace

std::vector<TCrossLayer> CrossTables(const a2d& Columns) {
  std::vector<TCrossLayer> tables;
  for (const auto& cases : LayerCases(Columns)) tables.push_back(CrossLayer(Columns, cases));
  return tables;
}

void DoBSTCrossTab(const TRunContext& Context) {
  TCrossData d;
  RunProcedureSteps(Context, [&] { return ReadCrossTables(Context, d); },
                    {{"qnt::DoBSTCrossTab()", [&] { WriteCrossTables(Context.Out(), d, CrossTables(d.Columns)); }}});
}

const TProcedureSetup& CrossTabSetup1010() {
  static const TProcedureSetup setup{
      1010,
      "qnt.bst.crosstab",
      "qnt.bst.crosstab",
      "qnt.bst.crosstab.descr",
      1009,
      {{kColumnRowKind, "qnt.nps.chi.row_var", ""},
       {kColumnRowKind, "qnt.nps.chi.col_var", ""},
       {skRange | skDataRange, "qnt.bst.freq.freqvar", "qnt.bst.freq.freqvar.descr"},
       {skRange | skDataRange, "qnt.bst.freq.layervar", "qnt.bst.freq.layervar.descr"}},
      {},
      &DoBSTCrossTab};
  return setup;
}

}  // namespace numbra

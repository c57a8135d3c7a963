#pragma once
// A saved report read back as cells, and the comparisons the invariance tests make of two reports: cell by cell
// (the same layout), or as a multiset of rows or of cells (where only the order or the place may change).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/spreadsheet.h"

namespace numbra::test {

struct ReportCell {
  int sheet = 0, row = 0, col = 0;
  bool number = false;
  double value = 0;
  std::string text;  // a text, or the shown text of an error ("#N/A")
};

struct ReportCells {
  std::vector<ReportCell> cells;
  // The largest magnitude of the numbers of each column of each sheet: the scale of a figure that is 0 in exact
  // arithmetic and rounding noise in a computation.
  std::map<std::pair<int, int>, double> columnScale, rowScale;
  // The title of the block each row stands in: the last row above it (or it) that holds one text in column 1 alone.
  std::map<std::pair<int, int>, std::string> blockTitle;

  // The first text of the cell's row left of it: the label of a figure in the report's usual "label, value" rows.
  std::string RowLabel(const ReportCell& c) const {
    std::string label;
    for (const ReportCell& o : cells)
      if (o.sheet == c.sheet && o.row == c.row && o.col < c.col && !o.number && !o.text.empty()) label = o.text;
    return label;
  }
  // The text heading the cell's column above it.
  std::string ColumnHead(const ReportCell& c) const {
    std::string head;
    for (const ReportCell& o : cells)
      if (o.sheet == c.sheet && o.col == c.col && o.row < c.row && !o.number && !o.text.empty()) head = o.text;
    return head;
  }
  std::string Block(const ReportCell& c) const {
    auto it = blockTitle.find({c.sheet, c.row});
    return it == blockTitle.end() ? std::string() : it->second;
  }
  // The largest magnitude of the figures of the cell's row and column.
  double Scale(const ReportCell& c) const {
    auto col = columnScale.find({c.sheet, c.col});
    auto row = rowScale.find({c.sheet, c.row});
    return std::max(col == columnScale.end() ? 0.0 : col->second, row == rowScale.end() ? 0.0 : row->second);
  }
};

inline ReportCells ReadReport(const std::string& path) {
  ReportCells r;
  platform::Application app;
  platform::Workbook& wb = app.OpenWorkbook(path);
  for (int s = 1; s <= wb.WorksheetsCount(); ++s) {
    platform::Worksheet& ws = wb.Worksheets(s);
    for (int row = 1; row <= ws.LastRow(); ++row)
      for (int col = 1; col <= ws.LastColumn(); ++col) {
        if (!ws.FindCell(row, col)) continue;
        const platform::Variant v = ws.Cells(row, col).Value();
        if (v.IsEmpty()) continue;
        ReportCell c;
        c.sheet = s;
        c.row = row;
        c.col = col;
        if (v.IsNumber()) {
          c.number = true;
          c.value = v.AsDouble();
          double &colScale = r.columnScale[{s, col}], &rowScale = r.rowScale[{s, row}];
          if (std::isfinite(c.value)) {
            colScale = std::max(colScale, std::fabs(c.value));
            rowScale = std::max(rowScale, std::fabs(c.value));
          }
        } else {
          c.text = v.ToText();
        }
        r.cells.push_back(std::move(c));
      }
  }
  std::map<std::pair<int, int>, int> cellsOfRow;
  for (const ReportCell& c : r.cells) ++cellsOfRow[{c.sheet, c.row}];
  std::string title;
  int sheet = 0;
  for (const ReportCell& c : r.cells) {
    if (c.sheet != sheet) title.clear();
    sheet = c.sheet;
    if (c.col == 1 && !c.number && cellsOfRow[{c.sheet, c.row}] == 1) title = c.text;
    r.blockTitle[{c.sheet, c.row}] = title;
  }
  return r;
}

// Where a cell stands, for a failure message.
inline std::string Where(const ReportCells& r, const ReportCell& c) {
  std::string where = "sheet " + std::to_string(c.sheet) + " R" + std::to_string(c.row) + "C" + std::to_string(c.col);
  const std::string label = r.RowLabel(c), head = r.ColumnHead(c);
  if (!label.empty()) where += " [" + label + "]";
  if (!head.empty()) where += " under [" + head + "]";
  return where;
}

inline std::string Digits(double x, int digits = 17) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*g", digits, x);
  return buf;
}

// A text with each number in it (sign, digits, separators, exponent) replaced by "#": a text that shows figures is
// compared by its words, its figures being checked in their own cells.
inline std::string Skeleton(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i;
    if ((text[j] == '-' || text[j] == '+') && j + 1 < text.size()) {
      std::size_t k = j + 1;
      while (k < text.size() && text[k] == ' ') ++k;
      if (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) j = k;
    }
    if (std::isdigit(static_cast<unsigned char>(text[j]))) {
      while (j < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.' || text[j] == ',' ||
              ((text[j] == 'E' || text[j] == 'e') && j + 1 < text.size() &&
               (std::isdigit(static_cast<unsigned char>(text[j + 1])) || text[j + 1] == '-' || text[j + 1] == '+'))))
        j += (text[j] == 'E' || text[j] == 'e') ? 2 : 1;
      out += '#';
      i = j;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Whether b is a to `rel` relative, or within `floor` of it (a figure that is 0 up to rounding).
inline bool Close(double a, double b, double rel, double floor) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (std::isinf(a) || std::isinf(b)) return a == b;
  return std::fabs(a - b) <= rel * std::max(std::fabs(a), std::fabs(b)) + floor;
}

// A row of a report as a text whose numbers are rounded to `digits`, for comparing reports as multisets of rows.
inline std::vector<std::string> RowTexts(const ReportCells& r, int digits) {
  std::map<std::pair<int, int>, std::string> rows;
  for (const ReportCell& c : r.cells)
    rows[{c.sheet, c.row}] += (c.number ? Digits(c.value == 0 ? 0.0 : c.value, digits) : c.text) + "\t";
  std::vector<std::string> texts;
  for (auto& [at, text] : rows) texts.push_back(std::to_string(at.first) + ":" + text);
  std::sort(texts.begin(), texts.end());
  return texts;
}

// The cells of a report as texts (numbers rounded to `digits`), sorted: for comparing reports as multisets.
inline std::vector<std::string> CellTexts(const ReportCells& r, int digits) {
  std::vector<std::string> texts;
  for (const ReportCell& c : r.cells) texts.push_back(c.number ? Digits(c.value == 0 ? 0.0 : c.value, digits) : c.text);
  std::sort(texts.begin(), texts.end());
  return texts;
}

}  // namespace numbra::test

#pragma once
// A saved report read back as cells, and the comparisons the invariance tests make of two reports: cell by cell
// (the same layout), or as a multiset of rows or of cells (where only the order or the place may change).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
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
  std::map<int, std::string> sheetNames;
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
    r.sheetNames[s] = ws.Name();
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

// The words of a text, sorted: a text whose terms follow the order of the groups ("y = 1.2 + 0.5 * x2 - 0.3 * x1")
// reads the same in any order of them.
inline std::string SortedWords(const std::string& text) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = std::min(text.find(' ', i), text.size());
    if (end > i) words.push_back(text.substr(i, end - i));
    i = end + 1;
  }
  std::sort(words.begin(), words.end());
  std::string out;
  for (const std::string& w : words) out += w + " ";
  return out;
}

// The figures of a report by where they stand, sorted, for comparing reports whose groups may change their order:
// each number as the words of its block's title, its row's first label and the head of its column within the
// block (as an unordered pair, so that a matrix shown in half keeps each figure under its two names) and its value
// rounded to `digits` (`shown` may give it a text of its own, an empty answer keeping the value); each text as its
// block's title and its words. A row named by a pair of groups ("1 vs 3") holds their difference, whose sign and
// name follow their order: its figures stand by their column head and magnitude alone. With `byPlace` false the
// figures stand by their block alone (a layout whose heads move with the groups). `text` maps every text first (a
// relabelled group named back, a group's ordinal left out); `left` tells the figures to leave out.
inline std::vector<std::string> PlacedFigures(const ReportCells& r, int digits,
                                              const std::function<std::string(const std::string&)>& text,
                                              const std::function<std::string(double)>& shown,
                                              const std::function<bool(const ReportCell&)>& left, bool byPlace) {
  std::vector<std::string> placed;
  std::map<std::pair<int, int>, std::string> head;  // the last text met in each column of each sheet's block
  std::pair<int, int> row{-1, -1};
  std::string label, block;
  for (const ReportCell& c : r.cells) {
    const std::string b = SortedWords(text(r.Block(c)));
    if (b != block || (!placed.empty() && c.sheet != row.first)) head.clear();
    block = b;
    if (std::pair{c.sheet, c.row} != row) label.clear();
    row = {c.sheet, c.row};
    if (!c.number) {
      const std::string t = text(c.text);
      if (t.empty()) continue;
      if (label.empty()) label = t;
      head[{c.sheet, c.col}] = t;
      if (!left(c)) placed.push_back(block + "\t" + SortedWords(t));
      continue;
    }
    if (left(c)) continue;
    const bool pair = label.find(" vs") != std::string::npos;
    std::string value = shown(c.value);
    if (value.empty()) value = Digits(c.value == 0 || pair ? std::fabs(c.value) : c.value, digits);
    const std::string& above = head[{c.sheet, c.col}];
    if (!byPlace)
      placed.push_back(block + "\t" + value);
    else if (pair)
      placed.push_back(block + "\t" + above + "\t" + value);
    else
      placed.push_back(block + "\t" + std::min(label, above) + "\t" + std::max(label, above) + "\t" + value);
  }
  std::sort(placed.begin(), placed.end());
  return placed;
}

// The cells of a report as texts (numbers rounded to `digits`), sorted: for comparing reports as multisets.
inline std::vector<std::string> CellTexts(const ReportCells& r, int digits) {
  std::vector<std::string> texts;
  for (const ReportCell& c : r.cells) texts.push_back(c.number ? Digits(c.value == 0 ? 0.0 : c.value, digits) : c.text);
  std::sort(texts.begin(), texts.end());
  return texts;
}

}  // namespace numbra::test

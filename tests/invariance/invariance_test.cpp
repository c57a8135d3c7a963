// The invariances of every procedure (see invariance_table.h), run through `numbra run` as a user would, on seeded
// random data of several shapes. Each procedure is one test; a failure names the property, the shape and the cell.
// A property the table marks off is skipped (NUMBRA_INVARIANCE_ALL=1 runs it too, to see whether a mend has made
// it hold).
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "frame/report_writer.h"
#include "host/numbra_program.h"
#include "host/zip_writer.h"
#include "invariance/invariance_table.h"
#include "invariance/report_cells.h"

namespace numbra::test {
namespace {

// The shapes of the data. The counts of values are powers of two and the values multiples of 1/8, so a mean, and
// the data with an offset of 1e9, are exact in binary: what an offset moves is then the procedure's own doing.
struct Shape {
  const char* name;
  int n;       // values in each measured column
  bool ties;   // values from six levels only
  int blanks;  // blank cells in each measured column, on rows of their own
  std::uint32_t seed;
};
constexpr Shape kShapes[] = {{"16 rows with ties", 16, true, 0, 11u},
                             {"64 rows and 8 blanks", 64, false, 8, 22u},
                             {"1024 rows", 1024, false, 0, 33u}};
// The shape of the checks made once per procedure (d to g).
constexpr const Shape& kPlainShape = kShapes[1];

struct Cell {
  bool blank = true;
  bool isText = false;
  double x = 0;
  std::string s;
};
struct Column {
  std::string label;
  bool measured = false;
  bool fixed = false;  // one value under its label: stays where it is when rows move
  std::vector<Cell> cells;
  char codes = 0;  // 'g' group codes 1..levels, 't' text labels of `levels` groups
  int levels = 0;
};
// One input row of the dialog: the columns it picks, or the text typed into it.
struct Input {
  int first = -1, width = 0;
  bool oneCell = false;  // the range is the label and one value
  char typedKind = 0;    // '=' plain, 'L' a location, 'S' a scale, 'V' a variance
  std::string typed;
  double typedValue = 0;
};
struct Data {
  std::vector<Column> columns;
  std::vector<Input> inputs;
  std::size_t Rows() const { return columns.empty() ? 0 : columns[0].cells.size(); }
};

// The text labels of the groups of a "t" row.
constexpr const char* kGroupNames[] = {"a", "b", "c", "d", "e"};

// A text with the labels of the first two groups swapped where they stand as words of their own ("a" for "b",
// 'Row "b"' for 'Row "a"').
std::string SwappedGroupName(const std::string& s) {
  std::string out = s;
  auto alnum = [&](std::size_t i) { return i < s.size() && std::isalnum(static_cast<unsigned char>(s[i])); };
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((s[i] == kGroupNames[0][0] || s[i] == kGroupNames[1][0]) && (i == 0 || !alnum(i - 1)) && !alnum(i + 1))
      out[i] = s[i] == kGroupNames[0][0] ? kGroupNames[1][0] : kGroupNames[0][0];
  return out;
}

// A text with the codes 1 and 2 swapped where a label names a group by its code: a code alone or ending the text
// ("2", "g1 (A) - 1") or after "=" ("g1=2"). A pair of codes ("1 vs 3") stays: it stands by its figures'
// magnitude, not by its name.
std::string SwappedCodes(const std::string& s) {
  if (s.find(" vs") != std::string::npos) return s;
  std::string out = s;
  auto word = [&](std::size_t i) { return i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.'); };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool code = (s[i] == '1' || s[i] == '2') && (i == 0 || !word(i - 1)) && !word(i + 1);
    if (code && (i + 1 == s.size() || (i > 0 && s[i - 1] == '='))) out[i] = s[i] == '1' ? '2' : '1';
  }
  return out;
}

// A text with the ordinal of each "#k" left out: "Variable #2 (m3)" reads "Variable # (m3)".
std::string WithoutOrdinals(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == '#')
      while (i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) ++i;
  }
  return out;
}

Cell Number(double x) { return {false, false, x, {}}; }
Cell Text(std::string s) { return {false, true, 0, std::move(s)}; }

// Full 53-bit values for the copy check, multiples of 1/8 otherwise.
double Measured(std::mt19937& rng, const Shape& shape, bool fullDigits) {
  if (fullDigits) return 1 + 999 * std::generate_canonical<double, 53>(rng);
  if (shape.ties) return 1 + static_cast<double>(rng() % 6);
  return 1 + static_cast<double>(rng() % 8000) / 8;
}

Data MakeData(const InvarianceCase& ic, const Shape& shape, bool fullDigits) {
  std::mt19937 rng(shape.seed * 7919u + static_cast<std::uint32_t>(ic.number));
  const int rows = shape.n + shape.blanks;
  // The blank cells of the measured columns, spread over the column; group codes count the other rows, so that
  // each group holds as many values.
  std::vector<bool> blank(static_cast<std::size_t>(rows), false);
  for (int k = 0; k < shape.blanks; ++k)
    blank[static_cast<std::size_t>((2 * k + 1) * rows / (2 * shape.blanks))] = true;
  std::vector<int> valueIndex(static_cast<std::size_t>(rows));
  for (int i = 0, v = 0; i < rows; ++i)
    valueIndex[static_cast<std::size_t>(i)] = blank[static_cast<std::size_t>(i)] ? v : v++;

  Data d;
  for (const std::string& token : ic.rows) {
    Input in;
    const char kind = token[0];
    if (token.find('=') != std::string::npos) {
      in.typedKind = kind == '=' ? '=' : kind;
      in.typed = token.substr(token.find('=') + 1);
      in.typedValue = std::strtod(in.typed.c_str(), nullptr);
      d.inputs.push_back(in);
      continue;
    }
    if (kind == 'x') {
      d.inputs.push_back(in);
      continue;
    }
    const int param = token.size() > 1 ? std::atoi(token.c_str() + 1) : 1;
    const int width = kind == 'm' || kind == 'b' ? param : 1;
    in.oneCell = kind == 'h';
    in.first = static_cast<int>(d.columns.size());
    in.width = width;
    for (int w = 0; w < width; ++w) {
      Column col;
      col.label = std::string(1, kind) + std::to_string(d.columns.size() + 1);
      col.measured = kind == 'm' || kind == 'h';
      col.fixed = kind == 'h';
      if (kind == 'g' || kind == 't') {
        col.codes = kind;
        col.levels = param;
      }
      for (int i = 0; i < rows; ++i) {
        const int v = valueIndex[static_cast<std::size_t>(i)];

        switch (kind) {
          case 'm':
            col.cells.push_back(blank[static_cast<std::size_t>(i)] ? Cell{} : Number(Measured(rng, shape, fullDigits)));
            break;
          case 'h':
            col.cells.push_back(i == 0 ? Number(Measured(rng, shape, fullDigits)) : Cell{});
            break;
          case 'g':
            col.cells.push_back(Number(v % param + 1));
            break;
          case 'k':
            col.cells.push_back(Number(v / param + 1));
            break;
          case 't':
            col.cells.push_back(Text(kGroupNames[v % param]));
            break;
          case 'f':
            col.cells.push_back(Number((v >> param) % 2 + 1));
            break;
          case 'b':
            col.cells.push_back(Number(static_cast<double>((rng() >> 7) % 2)));
            break;
          case 'c':
            col.cells.push_back(Number(1 + static_cast<double>(rng() % 5)));
            break;
          case 's':
            col.cells.push_back(Number(d.columns.back().cells[static_cast<std::size_t>(i)].x + 1 + rng() % 5));
            break;
          case 'p':
            col.cells.push_back(Number(static_cast<double>(1 + rng() % 8) / 16));
            break;
          default:
            ADD_FAILURE() << "unknown input token " << token;
        }
      }
      d.columns.push_back(std::move(col));
    }
    d.inputs.push_back(in);
  }
  return d;
}

// The measured values moved and scaled: x * scale + offset; a typed variance by the square of the scale.
Data Transformed(Data d, double offset, double scale) {
  for (Column& c : d.columns)
    if (c.measured)
      for (Cell& cell : c.cells)
        if (!cell.blank) cell.x = cell.x * scale + offset;
  for (Input& in : d.inputs) {
    if (in.typedKind == 'L') in.typed = Digits(in.typedValue * scale + offset);
    if (in.typedKind == 'S') in.typed = Digits(in.typedValue * scale);
    if (in.typedKind == 'V') in.typed = Digits(in.typedValue * scale * scale);
  }
  return d;
}

Data Permuted(Data d, std::uint32_t seed) {
  std::vector<std::size_t> order(d.Rows());
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(seed));
  for (Column& c : d.columns) {
    if (c.fixed) continue;
    std::vector<Cell> cells;
    for (std::size_t i : order) cells.push_back(c.cells[i]);
    c.cells = std::move(cells);
  }
  return d;
}

// A permutation of 0..n-1 other than the identity (n >= 2), drawn with `rng`.
std::vector<int> OtherOrder(int n, std::mt19937& rng) {
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  while (std::is_sorted(order.begin(), order.end())) std::shuffle(order.begin(), order.end(), rng);
  return order;
}

// The groups in another order: the columns of every range of several columns reordered (each with its label),
// and the first two groups of every row of group codes or text labels swapped (one swap serves rows of any number
// of groups alike, so that a label in the report names the same group in each of them). The report of the
// relabelled data, its labels swapped back, must show each group's figures under its own name; codes are numbers
// in the report, told from counts by nothing, so `codes` says that the report's 1s and 2s are not to be told
// apart; `labels` that text labels were swapped.
Data GroupsPermuted(Data d, std::uint32_t seed, bool& codes, bool& labels) {
  std::mt19937 rng(seed);
  codes = labels = false;
  for (const Input& in : d.inputs) {
    if (in.width < 2) continue;
    const std::vector<int> order = OtherOrder(in.width, rng);
    std::vector<Column> moved;
    for (int k : order) moved.push_back(d.columns[static_cast<std::size_t>(in.first + k)]);
    std::copy(moved.begin(), moved.end(), d.columns.begin() + in.first);
  }
  for (Column& c : d.columns) {
    if (!c.codes || c.levels < 2) continue;
    codes = codes || c.codes == 'g';
    labels = labels || c.codes == 't';
    for (Cell& cell : c.cells) {
      if (cell.blank) continue;
      if (c.codes == 'g' && cell.x <= 2) cell.x = 3 - cell.x;
      if (c.codes == 't') cell.s = SwappedGroupName(cell.s);
    }
  }
  return d;
}

// Whether the data have groups to put in another order: a range of several columns, or codes of several groups.
bool HasGroups(const Data& d) {
  return std::any_of(d.inputs.begin(), d.inputs.end(), [](const Input& in) { return in.width >= 2; }) ||
         std::any_of(d.columns.begin(), d.columns.end(), [](const Column& c) { return c.codes && c.levels >= 2; });
}

// An empty column at position `at` (0..width) of input row `row`'s range.
Data WithEmptyColumn(Data d, std::size_t row, int at) {
  Input& in = d.inputs[row];
  const int place = in.first + at;
  Column empty{"empty", false, false, std::vector<Cell>(d.Rows())};
  d.columns.insert(d.columns.begin() + place, empty);
  ++in.width;
  for (Input& other : d.inputs)
    if (&other != &in && other.first >= place) ++other.first;
  return d;
}

Data WithBlankRow(Data d, std::size_t at) {
  for (Column& c : d.columns)
    c.cells.insert(c.fixed ? c.cells.end() : c.cells.begin() + static_cast<std::ptrdiff_t>(at), Cell{});
  return d;
}

std::string ColumnName(int c) {
  std::string name;
  for (++c; c > 0; c = (c - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return name;
}

std::string CellText(const Cell& c) { return c.blank ? "" : c.isText ? c.s : Digits(c.x); }

std::string Csv(const Data& d) {
  std::string csv;
  for (std::size_t c = 0; c < d.columns.size(); ++c) csv += (c ? "," : "") + d.columns[c].label;
  csv += "\n";
  for (std::size_t r = 0; r < d.Rows(); ++r) {
    for (std::size_t c = 0; c < d.columns.size(); ++c) csv += (c ? "," : "") + CellText(d.columns[c].cells[r]);
    csv += "\n";
  }
  return csv;
}

void WriteXlsx(const Data& d, const std::string& path) {
  lxw_workbook* wb = workbook_new(path.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, "data");
  for (std::size_t c = 0; c < d.columns.size(); ++c) {
    const auto col = static_cast<lxw_col_t>(c);
    worksheet_write_string(ws, 0, col, d.columns[c].label.c_str(), nullptr);
    for (std::size_t r = 0; r < d.Rows(); ++r) {
      const Cell& cell = d.columns[c].cells[r];
      const auto row = static_cast<lxw_row_t>(r + 1);
      if (cell.blank) continue;
      if (cell.isText)
        worksheet_write_string(ws, row, col, cell.s.c_str(), nullptr);
      else
        worksheet_write_number(ws, row, col, cell.x, nullptr);
    }
  }
  ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

void WriteOds(const Data& d, const std::string& path) {
  std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\"><office:body>"
      "<office:spreadsheet><table:table table:name=\"data\">";
  auto text = [](const std::string& s) {
    return "<table:table-cell office:value-type=\"string\"><text:p>" + s + "</text:p></table:table-cell>";
  };
  content += "<table:table-row>";
  for (const Column& c : d.columns) content += text(c.label);
  content += "</table:table-row>";
  for (std::size_t r = 0; r < d.Rows(); ++r) {
    content += "<table:table-row>";
    for (const Column& c : d.columns) {
      const Cell& cell = c.cells[r];
      if (cell.blank)
        content += "<table:table-cell/>";
      else if (cell.isText)
        content += text(cell.s);
      else
        content += "<table:table-cell office:value-type=\"float\" office:value=\"" + Digits(cell.x) + "\"/>";
    }
    content += "</table:table-row>";
  }
  content += "</table:table></office:spreadsheet></office:body></office:document-content>";
  WriteZip(path,
           {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false}, {"content.xml", content, true}});
}

struct Outcome {
  Result run;
  ReportCells report;
  bool ok = false;  // a report was saved
};

bool Enabled(const InvarianceCase& ic, char property) {
  for (const Exception& e : ic.notApplying)
    if (e.property == property) return false;
  const char* all = std::getenv("NUMBRA_INVARIANCE_ALL");
  if (all && *all == '1') return true;
  for (const Exception& e : ic.off)
    if (e.property == property) return false;
  return true;
}

// Whether the cell's row label, column head or block title is one of `names`.
bool Bound(const std::vector<std::string>& names, const ReportCells& r, const ReportCell& c) {
  if (names.empty()) return false;
  const std::string label = r.RowLabel(c), head = r.ColumnHead(c);
  const std::string block = r.Block(c);
  for (const std::string& name : names)
    if (label == name || head == name || block == name) return true;
  return false;
}

// At most this many failing cells are shown for one comparison.
constexpr int kShownFailures = 6;

class Invariance : public NumbraProgram, public testing::WithParamInterface<InvarianceCase> {
 protected:
  void SetUp() override {
    NumbraProgram::SetUp();
    InstallSettings();
  }

  // Runs the procedure on `d`, read from a workbook of the given kind ("csv", "xlsx", "ods").
  Outcome RunOn(const Data& d, const std::string& kind = "csv") {
    const InvarianceCase& ic = GetParam();
    const std::string book = dir_ + "/data." + kind, report = dir_ + "/report.xlsx";
    std::filesystem::remove(report);
    if (kind == "csv") WriteFile("data.csv", Csv(d));
    if (kind == "xlsx") WriteXlsx(d, book);
    if (kind == "ods") WriteOds(d, book);
    std::vector<std::string> args{"run", std::to_string(ic.number), "--workbook", book, "--labels", "--print", "--out",
                                  report};
    if (!ic.answer.empty()) args.insert(args.end(), {"--answer", ic.answer});
    args.insert(args.end(), ic.arguments.begin(), ic.arguments.end());
    const std::string sheet = kind == "csv" ? "" : "data!";
    for (std::size_t i = 0; i < d.inputs.size(); ++i) {
      const Input& in = d.inputs[i];
      const std::string row = std::to_string(i + 1);
      if (in.first >= 0)
        args.insert(args.end(),
                    {"--select", row + "=" + sheet + ColumnName(in.first) + "1:" + ColumnName(in.first + in.width - 1) +
                                     std::to_string(in.oneCell ? 2 : d.Rows() + 1)});
      else if (in.typedKind)
        args.insert(args.end(), {"--type", row + "=" + in.typed});
    }
    Outcome o;
    o.run = Run(args, 120);
    o.ok = o.run.status == 0 && std::filesystem::exists(report);
    if (o.ok) o.report = ReadReport(report);
    // The printed report names the workbook it was read from.
    for (std::size_t at = o.run.out.find(book); at != std::string::npos; at = o.run.out.find(book, at))
      o.run.out.replace(at, book.size(), "DATA");
    return o;
  }

  // The same cells in the same places, texts the same but for the figures they show; `exempt` names the cells
  // whose text may change too.
  static bool SameLayout(const Outcome& a, const Outcome& b, const std::string& what,
                         const std::function<bool(const ReportCell&)>& exempt = {}) {
    if (!b.ok) {
      ADD_FAILURE() << what << ": no report (status " << b.run.status << ")\n" << b.run.err.substr(0, 1500);
      return false;
    }
    bool same = a.report.cells.size() == b.report.cells.size();
    for (std::size_t i = 0; same && i < a.report.cells.size(); ++i) {
      const ReportCell &x = a.report.cells[i], &y = b.report.cells[i];
      same = x.sheet == y.sheet && x.row == y.row && x.col == y.col && (x.number == y.number || (exempt && exempt(x)));
      if (same && !x.number && Skeleton(x.text) != Skeleton(y.text) && !(exempt && exempt(x))) {
        ADD_FAILURE() << what << ": " << Where(a.report, x) << " shows \"" << y.text << "\" for \"" << x.text << "\"";
        return false;
      }
    }
    if (!same) ADD_FAILURE() << what << ": the report's cells are not where they were";
    return same;
  }

  // The same report bit for bit: the layout and every figure.
  static void ExpectSameFigures(const Outcome& base, const Outcome& o, const std::string& what) {
    if (!SameLayout(base, o, what)) return;
    int failures = 0;
    for (std::size_t i = 0; i < base.report.cells.size() && failures < kShownFailures; ++i) {
      const ReportCell &x = base.report.cells[i], &y = o.report.cells[i];
      if (!x.number || x.value == y.value || (std::isnan(x.value) && std::isnan(y.value))) continue;
      ADD_FAILURE() << what << ": " << Where(base.report, x) << " is " << Digits(y.value) << " for " << Digits(x.value);
      ++failures;
    }
  }

  // (a) Each figure either stays (to 1e-9 relative, or within rounding of its column's scale) or moves linearly
  // with the offset: its move at 1e9 is a thousand times its move at 1e6.
  void CheckOffset(const Outcome& base, const Data& d, const Shape& shape) {
    const InvarianceCase& ic = GetParam();
    const Outcome o6 = RunOn(Transformed(d, 1e6, 1)), o9 = RunOn(Transformed(d, 1e9, 1));
    const std::string what = std::string("offset, ") + shape.name;
    auto bound = [&](const ReportCell& c) { return Bound(ic.offsetBound, base.report, c); };
    if (!SameLayout(base, o6, what + " 1e6", bound) || !SameLayout(base, o9, what + " 1e9", bound)) return;
    int failures = 0;
    for (std::size_t i = 0; i < base.report.cells.size() && failures < kShownFailures; ++i) {
      const ReportCell& c = base.report.cells[i];
      if (!c.number || Bound(ic.offsetBound, base.report, c)) continue;
      const double v6 = o6.report.cells[i].value, v9 = o9.report.cells[i].value;
      const double floor = 1e-12 * base.report.Scale(c);
      if (Close(c.value, v6, 1e-9, floor) && Close(c.value, v9, 1e-9, floor)) continue;
      const double m6 = v6 - c.value, m9 = v9 - c.value;
      if (m6 != 0 && Close(m9, 1000 * m6, 1e-9, 0)) continue;
      ADD_FAILURE() << what << ": " << Where(base.report, c) << " is " << Digits(c.value) << ", with 1e6 " << Digits(v6)
                    << ", with 1e9 " << Digits(v9);
      ++failures;
    }
  }

  // (b) Each figure scales by a whole power of the factor, the same power for 1e8 and 1e-8.
  void CheckUnits(const Outcome& base, const Data& d, const Shape& shape) {
    const InvarianceCase& ic = GetParam();
    const Outcome up = RunOn(Transformed(d, 0, 1e8)), down = RunOn(Transformed(d, 0, 1e-8));
    const std::string what = std::string("units, ") + shape.name;
    auto bound = [&](const ReportCell& c) { return Bound(ic.unitsBound, base.report, c); };
    if (!SameLayout(base, up, what + " x 1e8", bound) || !SameLayout(base, down, what + " x 1e-8", bound)) return;
    int failures = 0;
    for (std::size_t i = 0; i < base.report.cells.size() && failures < kShownFailures; ++i) {
      const ReportCell& c = base.report.cells[i];
      if (!c.number || bound(c)) continue;
      const double u = up.report.cells[i].value, w = down.report.cells[i].value;
      const double scale = base.report.Scale(c);
      const double upScale = up.report.Scale(up.report.cells[i]), downScale = down.report.Scale(down.report.cells[i]);
      bool ok = false;
      // A determinant of m variables scales by the 2m-th power.
      for (int p = -8; p <= 8 && !ok; ++p) {
        const double k = std::pow(1e8, p);
        ok = Close(u, c.value * k, 1e-9, 1e-12 * std::max(scale * k, upScale)) &&
             Close(w, c.value / k, 1e-9, 1e-12 * std::max(scale / k, downScale));
      }
      if (ok) continue;
      ADD_FAILURE() << what << ": " << Where(base.report, c) << " is " << Digits(c.value) << ", in units x 1e8 "
                    << Digits(u) << ", x 1e-8 " << Digits(w) << ": not one power of the factor";
      ++failures;
    }
  }

  // (c) The same rows, or where the report lists the cases (in their order) the same cells.
  void ExpectSameRows(const Outcome& base, const Outcome& other, const std::string& what) {
    if (!other.ok) {
      ADD_FAILURE() << what << ": no report (status " << other.run.status << ")\n" << other.run.err.substr(0, 1500);
      return;
    }
    const bool cells = GetParam().listsCases;
    const std::vector<std::string> a = cells ? CellTexts(base.report, 9) : RowTexts(base.report, 9),
                                   b = cells ? CellTexts(other.report, 9) : RowTexts(other.report, 9);
    if (a == b) return;
    std::vector<std::string> lost, gained;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(lost));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(gained));
    ADD_FAILURE() << what << ": " << (cells ? "cells" : "rows") << " no longer in the report:\n  "
                  << (lost.empty() ? "" : lost.front().substr(0, 300)) << "\n(" << lost.size()
                  << " in all), new in it:\n  " << (gained.empty() ? "" : gained.front().substr(0, 300)) << "\n("
                  << gained.size() << " in all)";
  }

  // (h) The groups in another order: every figure stands in the same block under the same row label and column
  // head, the relabelled groups named back; a label's ordinal of a group ("Variable #2") is its place, left out.
  void CheckGroupOrder(const Outcome& base, const Data& d, const Shape& shape) {
    if (!HasGroups(d)) return;
    bool codes = false, labels = false;
    const Outcome o = RunOn(GroupsPermuted(d, shape.seed, codes, labels));
    const std::string what = std::string("groups in another order, ") + shape.name;
    if (!o.ok) {
      ADD_FAILURE() << what << ": no report (status " << o.run.status << ")\n" << o.run.err.substr(0, 1500);
      return;
    }
    auto shown = [codes](double x) { return codes && (x == 1 || x == 2) ? std::string("code 1 or 2") : std::string(); };
    // Figures of the groups' order by nature, and the hidden sheet of chart data (each group drawn at its place).
    auto left = [&](const ReportCells& r) {
      return [&](const ReportCell& c) {
        const std::vector<std::string>& bound = GetParam().orderBound;
        return r.sheetNames.at(c.sheet) == kChartsDataSheet || Bound(bound, r, c) ||
               std::find(bound.begin(), bound.end(), WithoutOrdinals(r.Block(c))) != bound.end();
      };
    };
    const bool byPlace = !GetParam().groupFiguresAsMultisets;
    const std::vector<std::string> a =
        PlacedFigures(base.report, 9, WithoutOrdinals, shown, left(base.report), byPlace);
    const std::vector<std::string> b = PlacedFigures(
        o.report, 9,
        [codes, labels](const std::string& t) {
          const std::string named = codes ? SwappedCodes(t) : t;
          return WithoutOrdinals(labels ? SwappedGroupName(named) : named);
        },
        shown, left(o.report), byPlace);
    if (a == b) return;
    std::vector<std::string> lost, gained;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(lost));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(gained));
    ADD_FAILURE() << what << ": figures no longer in the report:\n  "
                  << (lost.empty() ? "" : lost.front().substr(0, 400)) << "\n(" << lost.size()
                  << " in all), new in it:\n  " << (gained.empty() ? "" : gained.front().substr(0, 400)) << "\n("
                  << gained.size() << " in all)";
  }

  // (d) Every cell of the report without the empty column is still in the report with it.
  void CheckEmptyColumn(const Outcome& base, const Data& d) {
    for (std::size_t row = 0; row < d.inputs.size(); ++row) {
      const Input& in = d.inputs[row];
      if (in.width < 2) continue;
      for (int at : {0, 1, in.width}) {
        const std::string what =
            "empty column at place " + std::to_string(at + 1) + " of input row " + std::to_string(row + 1);
        const Outcome o = RunOn(WithEmptyColumn(d, row, at));
        if (o.run.status == 3) continue;  // a message naming the empty column: nothing shown moved
        if (!o.ok) {
          ADD_FAILURE() << what << ": status " << o.run.status << "\n" << o.run.err.substr(0, 1500);
          continue;
        }
        std::vector<std::string> a = CellTexts(base.report, 12), b = CellTexts(o.report, 12), lost;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(lost));
        if (!lost.empty())
          ADD_FAILURE() << what << ": " << lost.size() << " figures of the report are gone, e.g. " << lost.front();
      }
    }
  }

  // (e) Rows that are cases: the same report. Rows that are times: the run names the cell, or the report shows
  // the gap (more cells that do not exist).
  void CheckBlankRow(const Outcome& base, const Data& d) {
    const InvarianceCase& ic = GetParam();
    const std::size_t at = d.Rows() / 2;
    const Outcome o = RunOn(WithBlankRow(d, at));
    const std::string what = "a blank row at row " + std::to_string(at + 2);
    if (!ic.times) {
      ExpectSameFigures(base, o, what);
      return;
    }
    // A report the same as the one without the blank row has closed up over it in silence.
    const std::string cell = std::to_string(at + 2);
    if (o.run.status == 3 && Contains(o.run.err, cell)) return;
    auto placed = [](const ReportCells& r) {
      std::vector<std::string> cells;
      for (const ReportCell& c : r.cells)
        cells.push_back(std::to_string(c.sheet) + "R" + std::to_string(c.row) + "C" + std::to_string(c.col) + "=" +
                        (c.number ? Digits(c.value) : c.text));
      return cells;
    };
    if (o.ok && placed(o.report) != placed(base.report)) return;
    ADD_FAILURE() << what << " of a series: neither named (status " << o.run.status << ") nor shown as a gap\n"
                  << o.run.err.substr(0, 1000);
  }

  // (f) xlsx and ods give the report csv gives, bit for bit.
  void CheckFormats(const Outcome& base, const Data& d) {
    for (const char* kind : {"xlsx", "ods"}) {
      const Outcome o = RunOn(d, kind);
      const std::string what = std::string("read from ") + kind;
      EXPECT_EQ(o.run.out, base.run.out) << what << ": the printed report differs";
      ExpectSameFigures(base, o, what);
    }
  }

  // (g) On data of full 17-digit values, a report figure within 1e-12 of a value of the data is that value.
  void CheckCopies(const Shape& shape) {
    const InvarianceCase& ic = GetParam();
    const Data d = MakeData(ic, shape, true);
    const Outcome o = RunOn(d);
    if (!o.ok) {
      ADD_FAILURE() << "copies: no report (status " << o.run.status << ")\n" << o.run.err.substr(0, 1500);
      return;
    }
    std::set<double> values;
    for (const Column& c : d.columns)
      if (c.measured)
        for (const Cell& cell : c.cells)
          if (!cell.blank) values.insert(cell.x);
    int copied = 0, failures = 0;
    for (const ReportCell& c : o.report.cells) {
      if (!c.number || c.value == 0 || !std::isfinite(c.value)) continue;
      auto it = values.lower_bound(c.value * (1 - 1e-12));
      if (it == values.end() || !Close(*it, c.value, 1e-12, 0)) continue;
      ++copied;
      if (*it == c.value || failures >= kShownFailures) continue;
      ADD_FAILURE() << "copies: " << Where(o.report, c) << " reads back as " << Digits(c.value) << " for the value "
                    << Digits(*it);
      ++failures;
    }
    if (ic.copies) {
      EXPECT_GT(copied, 0) << "copies: the report shows no value of the data";
    }
  }
};

TEST_P(Invariance, HoldsAsTheTableSays) {
  const InvarianceCase& ic = GetParam();
  for (const Shape& shape : kShapes) {
    if (ic.times && shape.blanks > 0) continue;  // a blank in a series is the blank-row check's business
    SCOPED_TRACE(shape.name);
    const Data d = MakeData(ic, shape, false);
    const Outcome base = RunOn(d);
    if (!base.ok && !Enabled(ic, 'r')) continue;
    ASSERT_TRUE(base.ok) << "procedure " << ic.number << " reaches no report on " << shape.name << " (status "
                         << base.run.status << ")\n"
                         << base.run.err.substr(0, 2000);
    if (Enabled(ic, 'a')) CheckOffset(base, d, shape);
    if (Enabled(ic, 'b')) CheckUnits(base, d, shape);
    if (Enabled(ic, 'c')) ExpectSameRows(base, RunOn(Permuted(d, shape.seed)), "rows reordered");
    if (Enabled(ic, 'h')) CheckGroupOrder(base, d, shape);
    if (&shape != &kPlainShape && !(ic.times && &shape == &kShapes[0])) continue;
    if (Enabled(ic, 'd')) CheckEmptyColumn(base, d);
    if (Enabled(ic, 'e')) CheckBlankRow(base, d);
    if (Enabled(ic, 'f')) CheckFormats(base, d);
    if (Enabled(ic, 'g')) CheckCopies(shape);
  }
}

std::string CaseName(const testing::TestParamInfo<InvarianceCase>& info) { return std::to_string(info.param.number); }

INSTANTIATE_TEST_SUITE_P(EveryProcedure, Invariance, testing::ValuesIn(InvarianceTable()), CaseName);

class InvarianceTable : public NumbraProgram {};

// Every procedure of the program is in the table, once.
TEST_F(InvarianceTable, NamesEveryProcedureOnce) {
  InstallSettings();
  const Result r = Run({"list"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::multiset<std::int32_t> listed, tabled;
  for (std::size_t at = 0; at < r.out.size(); at = r.out.find('\n', at) + 1) {
    listed.insert(std::atoi(r.out.c_str() + at));
    if (r.out.find('\n', at) == std::string::npos) break;
  }
  listed.erase(0);
  for (const InvarianceCase& ic : numbra::test::InvarianceTable()) tabled.insert(ic.number);
  EXPECT_EQ(tabled, listed);
}

}  // namespace
}  // namespace numbra::test

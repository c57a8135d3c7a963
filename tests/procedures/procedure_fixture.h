#pragma once
// Shared fixtures of the procedure tests: the built-in English catalogue, an output buffer behind a spy (which
// records LogError and can fail on a chosen block title), flushed reports captured as cell maps, input rows filled
// as the selection bridge fills them, and the CSV data sets. ContextProcedureTest runs a procedure on a run context
// and touches no global; DialogBoundaryTest is for the dialogs' side of a run (the callbacks that build the context,
// the run handlers), which reads and fills the exchange globals: it saves and restores them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/out_buf_sheet.h"
#include "frame/run_context.h"
#include "frame/utils.h"
#include "numeric/reliability.h"
#include "platform/recording_message_boxes.h"
#include "procedures/qnt_methods.h"
#include "exchange_globals.h"
#include "test_compare.h"

namespace numbra::test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Forwards every operation to a TOutBufSheet; records LogError calls and raises on the block title number
// FailOnTitle (1-based; 0 never).
class TSpyOutBuf final : public IOutBufSheet {
 public:
  explicit TSpyOutBuf(TOutBufSheet& inner) : in_(inner) {}
  struct TLogged {
    std::string Where;
    std::string Message;  // empty without an error object
    bool HasError = false;
  };
  std::vector<TLogged> Logged;
  int FailOnTitle = 0;
  int Titles = 0;
  int CancelRuns = 0;

  void BeginSheet(std::int32_t c, const std::string& n) override { in_.BeginSheet(c, n); }
  void BeginSheetAt(std::int32_t c, TCellPoint o) override { in_.BeginSheetAt(c, o); }
  void EndSheetAt() override { in_.EndSheetAt(); }
  void Flush(Extended f) override { in_.Flush(f); }
  bool IsAccepted() override { return in_.IsAccepted(); }
  void BeginWork() override { in_.BeginWork(); }
  void NextRow(std::int32_t n) override { in_.NextRow(n); }
  void WriteRow(const std::vector<TCellValue>& v, std::int32_t r, bool a) override { in_.WriteRow(v, r, a); }
  void WriteTitle(const std::string& t, std::int32_t w) override {
    if (++Titles == FailOnTitle) throw std::runtime_error("injected failure");
    in_.WriteTitle(t, w);
  }
  void BeginChart(const std::string& t, std::uint8_t l) override { in_.BeginChart(t, l); }
  void SetChartAxis(std::uint8_t a, const std::string& t, std::uint8_t m, double lo, double hi) override {
    in_.SetChartAxis(a, t, m, lo, hi);
  }
  void SetChartCategories(std::uint8_t a, const a1s& l) override { in_.SetChartCategories(a, l); }
  void SetChartAxisUnit(std::uint8_t a, double u) override { in_.SetChartAxisUnit(a, u); }
  void AddLineSeries(const a1d& y, const a1d& x, const std::string& n, std::uint8_t s1, std::uint8_t s2,
                     std::uint8_t s3, std::uint8_t sm, std::int32_t f, std::int32_t t) override {
    in_.AddLineSeries(y, x, n, s1, s2, s3, sm, f, t);
  }
  void AddScatterSeries(const a1d& y, const a1d& x, const std::string& n, std::uint8_t s1) override {
    in_.AddScatterSeries(y, x, n, s1);
  }
  void AddColumnSeries(const a1d& y, const a1d& x, const std::string& n, std::uint8_t s1, std::uint8_t s2,
                       std::uint8_t s3) override {
    in_.AddColumnSeries(y, x, n, s1, s2, s3);
  }
  void SetSeriesKind(std::uint8_t k, std::int32_t i) override { in_.SetSeriesKind(k, i); }
  void SetSeriesColor(std::int32_t c, std::int32_t i) override { in_.SetSeriesColor(c, i); }
  void EndChart(TBufRect r) override { in_.EndChart(r); }
  void CancelRun() override {
    ++CancelRuns;
    in_.CancelRun();
  }
  void LogError(const std::string& w, const std::exception* e, std::int32_t c) override {
    Logged.push_back({w, e ? e->what() : "", e != nullptr});
    in_.LogError(w, e, c);
  }
  void ReserveRows(std::int32_t n) override { in_.ReserveRows(n); }
  void Reserved22() override { in_.Reserved22(); }
  void SetProgress(std::int32_t p) override { in_.SetProgress(p); }
  bool ReadValues(const TCellValue& r, a1d& v) override { return in_.ReadValues(r, v); }
  void ReadSeries(const std::string& r, a1d& v, std::string& n, bool l, bool k) override {
    in_.ReadSeries(r, v, n, l, k);
  }
  void ReadTextSeries(const std::string& r, a1s& v, std::string& n, bool l) override {
    in_.ReadTextSeries(r, v, n, l);
  }
  bool ReadSeriesList(const std::string& r, a2d& d, a1s& n, bool c, bool f, bool l, bool k) override {
    return in_.ReadSeriesList(r, d, n, c, f, l, k);
  }
  bool ReadTextSeriesList(const std::string& r, a2s& d, a1s& n, bool c, bool f, bool l, bool k) override {
    return in_.ReadTextSeriesList(r, d, n, c, f, l, k);
  }
  void SetCellColors(std::int32_t c, std::int32_t r, std::int32_t f, std::int32_t t) override {
    in_.SetCellColors(c, r, f, t);
  }
  void StyleRange(TBufRect r, std::int32_t f, std::int8_t h, TFontStyles s) override { in_.StyleRange(r, f, h, s); }
  void SetRangeBorders(TBufRect r, TBorderSides s, TBorderLine l) override { in_.SetRangeBorders(r, s, l); }
  void WriteInteger(std::int32_t c, std::int32_t r, std::int64_t v, bool p) override { in_.WriteInteger(c, r, v, p); }
  void WriteNumber(std::int32_t c, std::int32_t r, Extended v, bool p) override { in_.WriteNumber(c, r, v, p); }
  void WriteText(std::int32_t c, std::int32_t r, const std::string& t, TFontStyles s, std::int32_t f) override {
    in_.WriteText(c, r, t, s, f);
  }
  void SetCellNote(std::int32_t c, std::int32_t r, const std::string& t) override { in_.SetCellNote(c, r, t); }
  void WriteTextColumn(std::int32_t c, std::int32_t r, const a1s& t, TFontStyles s, std::int32_t f,
                       bool k) override {
    in_.WriteTextColumn(c, r, t, s, f, k);
  }
  void SetRowBorder(std::uint8_t w, std::int32_t c, TBorderSides s) override { in_.SetRowBorder(w, c, s); }
  void SetNextFontStyle(TFontStyles s) override { in_.SetNextFontStyle(s); }
  void SetNextAlign(std::uint8_t a) override { in_.SetNextAlign(a); }
  void SetFontStyle(std::int32_t c, std::int32_t r, TFontStyles s) override { in_.SetFontStyle(c, r, s); }
  void SetHAlign(std::int32_t c, std::int32_t r, std::uint8_t a) override { in_.SetHAlign(c, r, a); }
  void SetFontColor(std::int32_t c, std::int32_t r, std::int32_t k) override { in_.SetFontColor(c, r, k); }
  void EnsureColumns(std::int32_t n) override { in_.EnsureColumns(n); }
  void WriteLiteralText(std::int32_t c, std::int32_t r, const std::string& t, TFontStyles s,
                        std::int32_t f) override {
    in_.WriteLiteralText(c, r, t, s, f);
  }
  void WriteLiteralTextColumn(std::int32_t c, std::int32_t r, const a1s& t, TFontStyles s,
                              std::int32_t f) override {
    in_.WriteLiteralTextColumn(c, r, t, s, f);
  }
  bool SheetPending() const override { return in_.SheetPending(); }

 private:
  TOutBufSheet& in_;
};

// A flushed report: the last value written at each absolute (row, column), with the buffer's other lists.
struct TReport {
  std::string SheetName;
  std::map<std::pair<int, int>, TCellValue> Cells;
  std::vector<TBufFormatRec> Formats;
  std::vector<TBufChartRec> Charts;
  double Scale = 0;
  std::int32_t ColCount = 0;  // the columns the writer fits to their contents

  const TCellValue& At(int Row, int Col) const {
    auto it = Cells.find({Row, Col});
    if (it == Cells.end()) throw std::out_of_range("no cell at " + std::to_string(Row) + "," + std::to_string(Col));
    return it->second;
  }
  bool Has(int Row, int Col) const { return Cells.count({Row, Col}) != 0; }
  double Number(int Row, int Col) const {
    const TCellValue& v = At(Row, Col);
    return v.IsInteger() ? static_cast<double>(v.AsInteger()) : v.AsFloat();
  }
  std::string Text(int Row, int Col) const { return At(Row, Col).AsText(); }
};

// Input rows as the selection bridge stores them, appended to Rows; a picked row's Reference is "@" + its position.
inline void AppendNumericRow(std::vector<recSelSource>& Rows, a2d Columns, a1s Names = {}) {
  recSelSource row;
  row.Kind = skRequired | skRange | skDataRange;
  row.Numbers = std::move(Columns);
  row.Names = std::move(Names);
  row.Reference = "@" + std::to_string(Rows.size());
  Rows.push_back(std::move(row));
}
// A one-column text row.
inline void AppendTextRow(std::vector<recSelSource>& Rows, a1s Texts, std::string Name = {}) {
  recSelSource row;
  row.Kind = skRequired | skRange | skDataRange | skText;
  row.Texts = std::move(Texts);
  if (!Name.empty()) row.Names = {std::move(Name)};
  row.Reference = "@" + std::to_string(Rows.size());
  Rows.push_back(std::move(row));
}
// A row the user typed into: its Reference is the text itself (a number, or anything else).
inline void AppendTypedRow(std::vector<recSelSource>& Rows, std::string Text) {
  recSelSource row;
  row.Kind = skRequired;
  row.Reference = std::move(Text);
  Rows.push_back(std::move(row));
}

// The catalogue, the spied buffer and the captured reports, without any exchange global.
class ReportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadLanguageFromText(LoadResourceStream("LANG_0", "EXEFILE"), "LANG_0");
    buffer_.FlushEvent = [this](TOutBufSheet& b) {
      TReport r;
      r.SheetName = b.SheetName();
      for (const TBufCellRec& c : b.Cells()) r.Cells[{c.Row, c.Col}] = c.Value;
      r.Formats = b.Formats();
      r.Charts = b.Charts();
      r.Scale = b.Scale();
      r.ColCount = b.ColCount();
      Reports.push_back(std::move(r));
    };
    spy_ = std::make_shared<TSpyOutBuf>(buffer_);
  }
  void TearDown() override { FreeLanguage(); }

  // The texts of the boxes shown so far.
  std::string BoxText(std::size_t i = 0) const { return i < Boxes.count() ? Boxes.boxes()[i].text : "<no box>"; }

  TOutBufSheet buffer_;
  std::shared_ptr<TSpyOutBuf> spy_;
  std::vector<TReport> Reports;
  platform::RecordingMessageBoxes Boxes;
};

// The exchange globals as the dialog leaves them at OK, the spied buffer as the run's buffer.
class DialogBoundaryTest : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    saved_ = std::make_unique<TSavedExchangeGlobals>();
    OutBufIntf = spy_;
    SelSources.clear();
    LabelsInFirstRow = true;
    SelSourceResult = 1;
    ReliabilityLevel = 1;
    SetDescriptiveOptions(false, false, std::int32_t{10});
  }
  void TearDown() override {
    saved_.reset();
    ReportFixture::TearDown();
  }

  // The three options of the descriptive statistics, as the Advanced Options dialog leaves them.
  static void SetDescriptiveOptions(bool Histogram, bool Overlay, TVariant Intervals) {
    AdvOptValues.assign(3, TAdvOptValue{});
    AdvOptValues[0].Value = Histogram;
    AdvOptValues[1].Value = Overlay;
    AdvOptValues[2].Value = std::move(Intervals);
  }

  static void AddNumericRow(a2d Columns, a1s Names = {}) {
    AppendNumericRow(SelSources, std::move(Columns), std::move(Names));
  }
  static void AddTextRow(a1s Texts, std::string Name = {}) {
    AppendTextRow(SelSources, std::move(Texts), std::move(Name));
  }
  static void AddTypedRow(std::string Text) { AppendTypedRow(SelSources, std::move(Text)); }
  // A row left empty.
  static void AddEmptyRow() { SelSources.emplace_back(); }
  // One numeric row of the four columns of mtcars.csv (mpg, hp, wt, qsec) with their names.
  static void AddMtcars();

 private:
  std::unique_ptr<TSavedExchangeGlobals> saved_;
};

// A procedure run on a run context: the test fills Rows and Options (and the choices below) and passes Context().
class ContextProcedureTest : public ReportFixture {
 protected:
  TRunContext Context() const {
    TRunContext context;
    context.Rows = Rows;
    context.Options = Options;
    context.Alpha = Alpha;
    context.LabelsInFirstRow = Labels;
    context.IgnoreNonNumeric = IgnoreNonNumeric;
    context.Report = spy_;
    context.Random = &Random;
    return context;
  }

  void AddNumericRow(a2d Columns, a1s Names = {}) { AppendNumericRow(Rows, std::move(Columns), std::move(Names)); }
  void AddTextRow(a1s Texts, std::string Name = {}) { AppendTextRow(Rows, std::move(Texts), std::move(Name)); }
  void AddTypedRow(std::string Text) { AppendTypedRow(Rows, std::move(Text)); }
  void AddEmptyRow() { Rows.emplace_back(); }
  // The columns of the CSV file FileName of tests/procedures/data as one row, named by its header.
  void AddCsvAsOneRow(const std::string& FileName);
  // Each column of the CSV file FileName as a row of its own, named by its header.
  void AddCsvColumnsAsRows(const std::string& FileName);
  // Runs Procedure on Context() and returns its report; the test ends unless the run wrote exactly one.
  const TReport& RunToOneReport(TContextProcedure Procedure) {
    Procedure(Context());
    if (Reports.size() != 1)
      throw std::runtime_error(std::to_string(Reports.size()) + " reports where one was due; box: " + BoxText());
    return Reports[0];
  }

  std::vector<recSelSource> Rows;
  mutable std::mt19937 Random{20101};  // the generator of the context's random sampling
  std::vector<TAdvOptValue> Options;
  double Alpha = 0.05;
  bool Labels = true;
  bool IgnoreNonNumeric = false;
};

// A CSV data set of tests/procedures/data: the header's names and the columns as texts.
struct TCsv {
  a1s Names;
  a2s Columns;
  a1d Numbers(std::size_t Col) const {
    a1d v;
    for (const std::string& s : Columns.at(Col)) v.push_back(std::stod(s));
    return v;
  }
};

inline TCsv ReadCsv(const std::string& FileName) {
  std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/" + FileName);
  if (!in) throw std::runtime_error("cannot open " + FileName);
  TCsv csv;
  std::string line;
  auto split = [](const std::string& l) {
    a1s fields;
    std::stringstream ss(l);
    std::string f;
    while (std::getline(ss, f, ',')) fields.push_back(f);
    return fields;
  };
  std::getline(in, line);
  csv.Names = split(line);
  csv.Columns.resize(csv.Names.size());
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    a1s fields = split(line);
    for (std::size_t i = 0; i < csv.Names.size(); ++i) csv.Columns[i].push_back(i < fields.size() ? fields[i] : "");
  }
  return csv;
}

inline void ContextProcedureTest::AddCsvAsOneRow(const std::string& FileName) {
  const TCsv csv = ReadCsv(FileName);
  a2d columns;
  for (std::size_t v = 0; v < csv.Names.size(); ++v) columns.push_back(csv.Numbers(v));
  AddNumericRow(std::move(columns), csv.Names);
}

inline void ContextProcedureTest::AddCsvColumnsAsRows(const std::string& FileName) {
  const TCsv csv = ReadCsv(FileName);
  for (std::size_t v = 0; v < csv.Names.size(); ++v) AddNumericRow({csv.Numbers(v)}, {csv.Names[v]});
}

inline void DialogBoundaryTest::AddMtcars() {
  const TCsv csv = ReadCsv("mtcars.csv");
  AddNumericRow({csv.Numbers(0), csv.Numbers(1), csv.Numbers(2), csv.Numbers(3)}, csv.Names);
}

}  // namespace numbra::test

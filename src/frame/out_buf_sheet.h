#pragma once
// The output buffer of one report sheet. Procedures never talk to the spreadsheet while they compute: they write
// cells, cell formats and charts into this buffer through IOutBufSheet, read their inputs through it, and end with
// Flush, which hands the whole buffer to the flush handler (the report writer) in one pass.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "frame/shared_types.h"
#include "numeric/arrays.h"

namespace numbra {

// A rectangle of report positions: it covers the columns Left..Right-1 and the rows Top..Bottom-1.
struct TBufRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  bool operator==(const TBufRect&) const = default;
};

// Font-style set: bit 0 bold, bit 1 italic, bit 2 underline.
using TFontStyles = std::uint8_t;
inline constexpr TFontStyles fsBold = 0x1;
inline constexpr TFontStyles fsItalic = 0x2;
inline constexpr TFontStyles fsUnderline = 0x4;

// Border-side set: bit 0 left, 1 top, 2 right, 3 bottom (bits 4-7 are accepted and draw nothing).
using TBorderSides = std::uint8_t;
inline constexpr TBorderSides bsLeft = 0x1;
inline constexpr TBorderSides bsTop = 0x2;
inline constexpr TBorderSides bsRight = 0x4;
inline constexpr TBorderSides bsBottom = 0x8;

// Horizontal alignments of the buffer (not the host's constants).
inline constexpr std::uint8_t haLeft = 0;
inline constexpr std::uint8_t haRight = 1;
inline constexpr std::uint8_t haCenter = 2;

// Colour values are 0x00BBGGRR; two markers stand for "no colour, automatic" and "the default colour".
inline constexpr std::int32_t clAutomatic = 0x1FFFFFFF;
inline constexpr std::int32_t clDefault = 0x20000000;

// Border weights of TBorderLine: 0 none, 1 thin, 2 medium, 3 thick.

// A value of a report cell or of a WriteRow entry: empty, integer, floating point or text. A text is either a
// system text (it may carry a "$" catalogue key and "@...@" tags) or a literal, a text that came from the user's
// data (a label, a group name), which is written exactly as it stands.
class TCellValue {
 public:
  enum class TKind : std::uint8_t { Empty, Integer, Float, Text };

  TCellValue() = default;
  template <class T>
    requires std::is_integral_v<T>
  TCellValue(T v) : v_(static_cast<std::int64_t>(v)) {}
  template <class T>
    requires std::is_floating_point_v<T>
  TCellValue(T v) : v_(static_cast<double>(v)) {}
  TCellValue(const char* s) : v_(std::string(s)) {}
  TCellValue(std::string s) : v_(std::move(s)) {}
  TCellValue(std::string_view s) : v_(std::string(s)) {}

  // A text from the user's data: never taken as a catalogue key or a tag.
  static TCellValue Literal(std::string s) {
    TCellValue v(std::move(s));
    v.literal_ = true;
    return v;
  }

  TKind Kind() const { return static_cast<TKind>(v_.index()); }
  bool IsEmpty() const { return v_.index() == 0; }
  bool IsInteger() const { return v_.index() == 1; }
  bool IsFloat() const { return v_.index() == 2; }
  bool IsText() const { return v_.index() == 3; }
  bool IsLiteral() const { return literal_ && IsText(); }

  std::int64_t AsInteger() const { return std::get<1>(v_); }
  double AsFloat() const { return std::get<2>(v_); }
  const std::string& AsText() const { return std::get<3>(v_); }
  // The value as text: a text as it is, an integer in decimal, a float with up to 17 significant digits.
  std::string ToText() const;

  bool operator==(const TCellValue& o) const { return v_ == o.v_ && literal_ == o.literal_; }

 private:
  std::variant<std::monostate, std::int64_t, double, std::string> v_;
  bool literal_ = false;
};

// Shorthand for procedures: TCellValue::Literal.
inline TCellValue UserText(std::string s) { return TCellValue::Literal(std::move(s)); }

// One buffered cell (absolute zero-based position).
struct TBufCellRec {
  std::int32_t Row = 0;
  std::int32_t Col = 0;
  TCellValue Value;  // Integer, Float or Text
};

// Format kinds of TBufFormatRec.
enum : std::uint8_t {
  fkMerge = 1,     // Extra 0 across columns, 1 down rows; Value = number of cells merged
  fkFont = 2,      // Extra 0 style set, 1 colour
  fkFill = 3,      // Value = colour
  fkHAlign = 4,    // Value 0 left, 1 right, 2 centre
  fkVAlign = 5,    // Value 0 top, 1 bottom, 2 centre (no operation produces it; the writer knows it)
  fkBorder = 6,    // Extra = side number 0..7; Value = packed border line
  fkPercent = 7,   // append "%" to the cell's number format
};

// One buffered cell format (absolute zero-based position).
struct TBufFormatRec {
  std::int32_t Row = 0;
  std::int32_t Col = 0;
  std::uint8_t Kind = 0;
  std::int32_t Extra = 0;
  std::int64_t Value = 0;
  bool operator==(const TBufFormatRec&) const = default;
};

// Series kinds: 0 line, 1 XY scatter, 2 columns, 3 XY scatter, 4 XY scatter drawn with lines and no markers.
inline constexpr std::uint8_t serLine = 0;
inline constexpr std::uint8_t serScatter = 1;
inline constexpr std::uint8_t serColumn = 2;
inline constexpr std::uint8_t serScatter3 = 3;
inline constexpr std::uint8_t serScatterLines = 4;

// Bit 10 of TChartSeries::Style: a smoothed line.
inline constexpr std::int32_t kSeriesSmoothBit = 0x400;

struct TChartSeries {
  std::uint8_t Kind = serLine;
  std::int32_t Color = clAutomatic;
  a1d X;  // may be empty
  a1d Y;  // NaN is a missing point (not plotted)
  std::string Name;
  std::int32_t Style = 0;
};

struct TChartAxis {
  std::uint8_t HasUnit = 0;
  std::string Title;
  std::uint8_t Mark = 255;
  double Min;   // NaN = automatic
  double Max;   // NaN = automatic
  double Unit;  // NaN = automatic
  TChartAxis();
};

// Axis numbers of SetChartAxis and SetChartAxisUnit.
inline constexpr std::uint8_t kCategoryAxis = 0;
inline constexpr std::uint8_t kValueAxis = 2;

struct TBufChartRec {
  TBufRect Rect;  // absolute cell positions of the chart's corners
  std::string Title;
  std::uint8_t Legend = 0;  // non-zero shows a legend
  TChartAxis ValueAxis;
  TChartAxis CategoryAxis;
  std::vector<TChartSeries> Series;
  a1s Categories;  // SetChartCategories: the texts under the columns of a series given no x values
};

// Packing of a border line into a format value, and back.
std::int64_t PackBorderLine(const TBorderLine& Line);
TBorderLine UnpackBorderLine(std::int64_t Value);

// Set by IsAccepted; the data-source dialog refuses to close until a procedure has asked it.
extern bool AllowDialogClose;

// The interface through which procedures read their inputs and write one report sheet. Operations 1 to 44 keep
// a fixed order, appended to and never reordered; 45 and 46 write texts of the user's data as they stand; 47 tells
// the procedure runner whether a report is waiting for its flush.
class IOutBufSheet {
 public:
  virtual ~IOutBufSheet() = default;

  virtual void BeginSheet(std::int32_t ColCount, const std::string& SheetName) = 0;               // 1
  virtual void BeginSheetAt(std::int32_t ColCount, TCellPoint Origin) = 0;                         // 2
  virtual void EndSheetAt() = 0;                                                                  // 3
  virtual void Flush(Extended Factor) = 0;                                                        // 4
  virtual bool IsAccepted() = 0;                                                                  // 5
  virtual void BeginWork() = 0;                                                                   // 6
  virtual void NextRow(std::int32_t Count) = 0;                                                   // 7
  virtual void WriteRow(const std::vector<TCellValue>& Values, std::int32_t Row, bool Advance) = 0;  // 8
  virtual void WriteTitle(const std::string& Title, std::int32_t Width) = 0;                      // 9
  virtual void BeginChart(const std::string& Title, std::uint8_t Legend) = 0;                     // 10
  virtual void SetChartAxis(std::uint8_t Axis, const std::string& Title, std::uint8_t Mark, double Min,
                            double Max) = 0;                                                      // 11
  virtual void SetChartCategories(std::uint8_t Axis, const a1s& Labels) = 0;                      // 12
  virtual void SetChartAxisUnit(std::uint8_t Axis, double Unit) = 0;                              // 13
  // X empty = no x values. From/To -1 = first/last point; points outside From..To are missing.
  virtual void AddLineSeries(const a1d& Y, const a1d& X, const std::string& Name, std::uint8_t S1,
                             std::uint8_t S2, std::uint8_t S3, std::uint8_t Smooth, std::int32_t From,
                             std::int32_t To) = 0;                                                // 14
  virtual void AddScatterSeries(const a1d& Y, const a1d& X, const std::string& Name,
                                std::uint8_t S1) = 0;                                             // 15
  virtual void AddColumnSeries(const a1d& Y, const a1d& X, const std::string& Name, std::uint8_t S1,
                               std::uint8_t S2, std::uint8_t S3) = 0;                             // 16
  virtual void SetSeriesKind(std::uint8_t Kind, std::int32_t Index) = 0;                          // 17
  virtual void SetSeriesColor(std::int32_t Color, std::int32_t Index) = 0;                        // 18
  virtual void EndChart(TBufRect Rect) = 0;                                                       // 19
  virtual void CancelRun() = 0;                                                                   // 20
  virtual void LogError(const std::string& Where, const std::exception* E, std::int32_t Code) = 0;  // 21
  virtual void ReserveRows(std::int32_t Count) = 0;                                               // 22
  virtual void Reserved22() = 0;                                                                  // 23
  virtual void SetProgress(std::int32_t Percent) = 0;                                             // 24
  virtual bool ReadValues(const TCellValue& Ref, a1d& Values) = 0;                                  // 25
  virtual void ReadSeries(const std::string& Ref, a1d& Values, std::string& Name, bool LabelsInFirstRow,
                          bool KeepMissing) = 0;                                                  // 26
  virtual void ReadTextSeries(const std::string& Ref, a1s& Values, std::string& Name,
                              bool LabelsInFirstRow) = 0;                                         // 27
  virtual bool ReadSeriesList(const std::string& Ref, a2d& Data, a1s& Names, bool CutToShortest, bool Flag,
                              bool LabelsInFirstRow, bool KeepMissing) = 0;                       // 28
  virtual bool ReadTextSeriesList(const std::string& Ref, a2s& Data, a1s& Names, bool CutToShortest, bool Flag,
                                  bool LabelsInFirstRow, bool KeepMissing) = 0;                   // 29
  virtual void SetCellColors(std::int32_t Col, std::int32_t Row, std::int32_t FillColor,
                             std::int32_t FontColor) = 0;                                         // 30
  virtual void StyleRange(TBufRect Rect, std::int32_t Flags, std::int8_t HAlign, TFontStyles FontStyle) = 0;  // 31
  virtual void SetRangeBorders(TBufRect Rect, TBorderSides Sides, TBorderLine Line) = 0;      // 32
  virtual void WriteInteger(std::int32_t Col, std::int32_t Row, std::int64_t Value, bool Percent) = 0;  // 33
  virtual void WriteNumber(std::int32_t Col, std::int32_t Row, Extended Value, bool Percent) = 0;        // 34
  virtual void WriteText(std::int32_t Col, std::int32_t Row, const std::string& Text, TFontStyles FontStyle,
                         std::int32_t FontColor) = 0;                                             // 35
  virtual void SetCellNote(std::int32_t Col, std::int32_t Row, const std::string& Text) = 0;     // 36
  virtual void WriteTextColumn(std::int32_t Col, std::int32_t Row, const a1s& Texts, TFontStyles FontStyle,
                               std::int32_t FontColor, bool AreKeys) = 0;                         // 37
  virtual void SetRowBorder(std::uint8_t Weight, std::int32_t Color, TBorderSides Sides) = 0;    // 38
  virtual void SetNextFontStyle(TFontStyles Style) = 0;                                           // 39
  virtual void SetNextAlign(std::uint8_t Align) = 0;                                              // 40
  virtual void SetFontStyle(std::int32_t Col, std::int32_t Row, TFontStyles Style) = 0;          // 41
  virtual void SetHAlign(std::int32_t Col, std::int32_t Row, std::uint8_t Align) = 0;            // 42
  virtual void SetFontColor(std::int32_t Col, std::int32_t Row, std::int32_t Color) = 0;         // 43
  virtual void EnsureColumns(std::int32_t Count) = 0;                                             // 44
  // A text of the user's data (a label, a group name), written as it stands: no catalogue key, no tags.
  virtual void WriteLiteralText(std::int32_t Col, std::int32_t Row, const std::string& Text,
                                TFontStyles FontStyle, std::int32_t FontColor) = 0;               // 45
  virtual void WriteLiteralTextColumn(std::int32_t Col, std::int32_t Row, const a1s& Texts,
                                      TFontStyles FontStyle, std::int32_t FontColor) = 0;         // 46
  // True from BeginSheet or BeginSheetAt until the next Flush.
  virtual bool SheetPending() const = 0;                                                          // 47
};

// The interface reference: the buffer lives until its last reference goes.
using IOutBufSheetRef = std::shared_ptr<IOutBufSheet>;

class TOutBufSheet;
// The flush handler: called by Flush with the buffer (nb_init binds it to the report writer).
using TFlushEvent = std::function<void(TOutBufSheet& Buffer)>;

class TOutBufSheet final : public IOutBufSheet {
 public:
  TOutBufSheet();

  // The flush handler; Flush only stores its factor when none is set.
  TFlushEvent FlushEvent;

  void BeginSheet(std::int32_t ColCount, const std::string& SheetName) override;
  void BeginSheetAt(std::int32_t ColCount, TCellPoint Origin) override;
  void EndSheetAt() override;
  void Flush(Extended Factor) override;
  bool IsAccepted() override;
  void BeginWork() override;
  void NextRow(std::int32_t Count) override;
  void WriteRow(const std::vector<TCellValue>& Values, std::int32_t Row, bool Advance) override;
  void WriteTitle(const std::string& Title, std::int32_t Width) override;
  void BeginChart(const std::string& Title, std::uint8_t Legend) override;
  void SetChartAxis(std::uint8_t Axis, const std::string& Title, std::uint8_t Mark, double Min,
                    double Max) override;
  void SetChartCategories(std::uint8_t Axis, const a1s& Labels) override;
  void SetChartAxisUnit(std::uint8_t Axis, double Unit) override;
  void AddLineSeries(const a1d& Y, const a1d& X, const std::string& Name, std::uint8_t S1, std::uint8_t S2,
                     std::uint8_t S3, std::uint8_t Smooth, std::int32_t From, std::int32_t To) override;
  void AddScatterSeries(const a1d& Y, const a1d& X, const std::string& Name, std::uint8_t S1) override;
  void AddColumnSeries(const a1d& Y, const a1d& X, const std::string& Name, std::uint8_t S1, std::uint8_t S2,
                       std::uint8_t S3) override;
  void SetSeriesKind(std::uint8_t Kind, std::int32_t Index) override;
  void SetSeriesColor(std::int32_t Color, std::int32_t Index) override;
  void EndChart(TBufRect Rect) override;
  void CancelRun() override;
  void LogError(const std::string& Where, const std::exception* E, std::int32_t Code) override;
  void ReserveRows(std::int32_t Count) override;
  void Reserved22() override;
  void SetProgress(std::int32_t Percent) override;
  bool ReadValues(const TCellValue& Ref, a1d& Values) override;
  void ReadSeries(const std::string& Ref, a1d& Values, std::string& Name, bool LabelsInFirstRow,
                  bool KeepMissing) override;
  void ReadTextSeries(const std::string& Ref, a1s& Values, std::string& Name, bool LabelsInFirstRow) override;
  bool ReadSeriesList(const std::string& Ref, a2d& Data, a1s& Names, bool CutToShortest, bool Flag,
                      bool LabelsInFirstRow, bool KeepMissing) override;
  bool ReadTextSeriesList(const std::string& Ref, a2s& Data, a1s& Names, bool CutToShortest, bool Flag,
                          bool LabelsInFirstRow, bool KeepMissing) override;
  void SetCellColors(std::int32_t Col, std::int32_t Row, std::int32_t FillColor, std::int32_t FontColor) override;
  void StyleRange(TBufRect Rect, std::int32_t Flags, std::int8_t HAlign, TFontStyles FontStyle) override;
  void SetRangeBorders(TBufRect Rect, TBorderSides Sides, TBorderLine Line) override;
  void WriteInteger(std::int32_t Col, std::int32_t Row, std::int64_t Value, bool Percent) override;
  void WriteNumber(std::int32_t Col, std::int32_t Row, Extended Value, bool Percent) override;
  void WriteText(std::int32_t Col, std::int32_t Row, const std::string& Text, TFontStyles FontStyle,
                 std::int32_t FontColor) override;
  void SetCellNote(std::int32_t Col, std::int32_t Row, const std::string& Text) override;
  void WriteTextColumn(std::int32_t Col, std::int32_t Row, const a1s& Texts, TFontStyles FontStyle,
                       std::int32_t FontColor, bool AreKeys) override;
  void SetRowBorder(std::uint8_t Weight, std::int32_t Color, TBorderSides Sides) override;
  void SetNextFontStyle(TFontStyles Style) override;
  void SetNextAlign(std::uint8_t Align) override;
  void SetFontStyle(std::int32_t Col, std::int32_t Row, TFontStyles Style) override;
  void SetHAlign(std::int32_t Col, std::int32_t Row, std::uint8_t Align) override;
  void SetFontColor(std::int32_t Col, std::int32_t Row, std::int32_t Color) override;
  void EnsureColumns(std::int32_t Count) override;
  void WriteLiteralText(std::int32_t Col, std::int32_t Row, const std::string& Text, TFontStyles FontStyle,
                        std::int32_t FontColor) override;
  void WriteLiteralTextColumn(std::int32_t Col, std::int32_t Row, const a1s& Texts, TFontStyles FontStyle,
                              std::int32_t FontColor) override;
  bool SheetPending() const override { return SheetPending_; }

  // What the report writer reads.
  const std::string& SheetName() const { return SheetName_; }
  std::int32_t ColCount() const { return ColCount_; }
  std::size_t CellCount() const { return CellList_.size(); }
  const TBufCellRec& Cell(std::size_t i) const { return CellList_.at(i); }
  std::size_t FormatCount() const { return FormatList_.size(); }
  const TBufFormatRec& Format(std::size_t i) const { return FormatList_.at(i); }
  std::size_t ChartCount() const { return ChartList_.size(); }
  TBufChartRec Chart(std::size_t i) const { return ChartList_.at(i); }
  const std::vector<TBufCellRec>& Cells() const { return CellList_; }
  const std::vector<TBufFormatRec>& Formats() const { return FormatList_; }
  const std::vector<TBufChartRec>& Charts() const { return ChartList_; }

  // State that nothing in the report depends on, open for inspection.
  double Scale() const { return Scale_; }
  std::uint8_t Mode() const { return Mode_; }
  TCellPoint Origin() const { return Origin_; }
  std::int32_t OffsetCol() const { return OffsetCol_; }
  std::int32_t OffsetRow() const { return OffsetRow_; }
  const TBufChartRec& CurChart() const { return CurChart_; }

  // A text beginning with "$" names a catalogue key: its text with escapes applied (an unknown key gives the
  // key itself); any other text is returned unchanged.
  static std::string TranslateText(const std::string& S);

 private:
  void AddCell(std::int32_t Col, std::int32_t Row, TCellValue Value);
  void AddFormat(std::int32_t Col, std::int32_t Row, std::uint8_t Kind, std::int32_t Extra, std::int64_t Value);
  void PutText(std::int32_t Col, std::int32_t Row, std::string Text, TFontStyles FontStyle,
               std::int32_t FontColor);
  TChartSeries* SeriesAt(std::int32_t Index);
  // A sheet of ColCount columns pending in mode Mode (0 a new sheet, 1 at an origin), with no offset yet.
  void StartPending(std::uint8_t Mode, std::int32_t ColCount);
  void AppendSeries(std::uint8_t Kind, const a1d& Y, const a1d& X, const std::string& Name, std::int32_t Style);

  double Scale_ = 1.0;
  bool SheetPending_ = false;
  std::uint8_t Mode_ = 0;
  std::string SheetName_;
  std::vector<TBufFormatRec> FormatList_;
  std::vector<TBufCellRec> CellList_;
  std::vector<TBufChartRec> ChartList_;
  std::int32_t ColCount_ = 0;
  TCellPoint Origin_;
  std::int32_t OffsetCol_ = 0;
  std::int32_t OffsetRow_ = 0;
  TBufChartRec CurChart_;
  std::uint8_t PendingFlags_ = 0;
  TFontStyles PendingStyle_ = 0;
  std::uint8_t PendingAlign_ = 0;
};

// Raised by the chart operations for a series whose x values are fewer than its y values.
class EOutBufError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace numbra

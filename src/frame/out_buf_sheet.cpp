/*
 * Collects one report sheet in memory instead of writing to the spreadsheet. Each write converts
 * its column and row into absolute positions by adding the current offsets, then appends a cell or
 * format record to a flat list. Charts are assembled in CurChart_ and copied into the chart list
 * by EndChart. Flush passes the whole buffer to FlushEvent. BeginSheet empties all lists, while
 * BeginSheetAt only resets the offsets. The readers forward to the input-read functions over
 * SelSources, and a style or alignment set with SetNextFontStyle or SetNextAlign applies only to
 * the next WriteRow.
 */
#include "frame/out_buf_sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/input_read.h"
#include "numeric/arrays.h"

namespace numbra {

// Set to true by IsAccepted; nothing in this file sets it back to false.
bool AllowDialogClose = false;

namespace {

// Bits 29 and 30 of a packed border line hold the weight.
constexpr std::uint32_t kWeightMask = 0x60000000u;
// The weight sits in bits 29 and 30, so only weights 0 to 3 fit: weight 3 shifted gives
// 0x60000000, exactly the mask.
constexpr int kWeightShift = 29;

// "VAL|" in the tag letters of a WriteRow text: a bold, centred header cell.
constexpr std::string_view kValueHeaderTag = "VAL|";

}  // namespace

// ReadValues uses this text as a source reference. Empty gives "", and a float is written by
// to_chars in its shortest round-trip form, so 0.1 gives "0.1".
std::string TCellValue::ToText() const {
  switch (Kind()) {
    case TKind::Empty:
      return {};
    case TKind::Integer:
      return std::to_string(AsInteger());
    case TKind::Float: {
      char buf[64];
      auto res = std::to_chars(buf, buf + sizeof buf, AsFloat());
      return std::string(buf, res.ptr);
    }
    case TKind::Text:
      return AsText();
  }
  return {};
}

TChartAxis::TChartAxis() : Min(kNaN), Max(kNaN), Unit(kNaN) {}

// The automatic colour or weight 0 packs as 0, which UnpackBorderLine maps back to automatic with
// weight 0. Bits 29 and 30 of the colour are cleared to make room for the weight, so colour
// 0x808080 with weight 2 packs to 0x40808080.
std::int64_t PackBorderLine(const TBorderLine& Line) {
  if (Line.Color == static_cast<std::uint32_t>(clAutomatic) || Line.Weight == 0) return 0;
  std::uint32_t packed = (Line.Color & ~kWeightMask) |
                         ((static_cast<std::uint32_t>(Line.Weight) << kWeightShift) & kWeightMask);
  // A colour with bit 31 set yields a negative value; UnpackBorderLine keeps only the low 32 bits,
  // so the round trip still holds.
  return static_cast<std::int64_t>(static_cast<std::int32_t>(packed));  // sign-extended from 32 bits
}

TBorderLine UnpackBorderLine(std::int64_t Value) {
  if (Value == 0) return MakeBorderLine(static_cast<std::uint32_t>(clAutomatic), 0);
  auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(Value) & 0xFFFFFFFFu);
  return MakeBorderLine(low & ~kWeightMask, static_cast<std::uint8_t>((low & kWeightMask) >> kWeightShift));
}

TOutBufSheet::TOutBufSheet() = default;

// An empty text or one without a leading "$" is returned as is; "$key" is looked up without its
// "$".
std::string TOutBufSheet::TranslateText(const std::string& S) {
  if (S.empty() || S[0] != '$') return S;
  return GetLangText(std::string_view(S).substr(1), true);
}

void TOutBufSheet::AddCell(std::int32_t Col, std::int32_t Row, TCellValue Value) {
  // Col and Row are relative to the current offsets: with OffsetRow_ 5, Row 1 is stored as
  // absolute row 6.
  CellList_.push_back(TBufCellRec{Row + OffsetRow_, Col + OffsetCol_, std::move(Value)});
}

void TOutBufSheet::AddFormat(std::int32_t Col, std::int32_t Row, std::uint8_t Kind, std::int32_t Extra,
                             std::int64_t Value) {
  FormatList_.push_back(TBufFormatRec{Row + OffsetRow_, Col + OffsetCol_, Kind, Extra, Value});
}

// --- sheet -------------------------------------------------------------------------------------------------

void TOutBufSheet::StartPending(std::uint8_t Mode, std::int32_t ColCount) {
  // Both sheet starts reset the offsets, so the first write at row 0 lands on the sheet's first
  // row.
  SheetPending_ = true;
  Mode_ = Mode;
  ColCount_ = ColCount;
  OffsetCol_ = 0;
  OffsetRow_ = 0;
}

// Empties all three lists, so the buffer holds only this sheet; BeginSheetAt keeps whatever is
// already buffered and adds to it.
void TOutBufSheet::BeginSheet(std::int32_t ColCount, const std::string& SheetName) {
  StartPending(0, ColCount);
  SheetName_ = SheetName;
  CellList_.clear();
  FormatList_.clear();
  ChartList_.clear();
}

void TOutBufSheet::BeginSheetAt(std::int32_t ColCount, TCellPoint Origin) {
  StartPending(1, ColCount);
  Origin_ = Origin;
}

void TOutBufSheet::EndSheetAt() {}

void TOutBufSheet::Flush(Extended Factor) {
  // Scale_ is only stored; nothing in the buffered report depends on it.
  Scale_ = static_cast<double>(Factor);
  // Cleared first: a flush handler that fails has still taken this report, and a later run must not write it.
  SheetPending_ = false;
  if (FlushEvent) FlushEvent(*this);
}

bool TOutBufSheet::IsAccepted() {
  // A side effect of every call, whatever the result; the run counts as accepted only when
  // SelSourceResult is 1.
  AllowDialogClose = true;
  return SelSourceResult == 1;
}

void TOutBufSheet::BeginWork() {}

// Moves the row offset, so later writes at row 0 go Count rows further down.
void TOutBufSheet::NextRow(std::int32_t Count) { OffsetRow_ += Count; }

void TOutBufSheet::EnsureColumns(std::int32_t Count) {
  // Only ever widens; the title merge and row borders span ColCount_ columns.
  if (Count > ColCount_) ColCount_ = Count;
}

// --- rows and titles ---------------------------------------------------------------------------------------

void TOutBufSheet::WriteRow(const std::vector<TCellValue>& Values, std::int32_t Row, bool Advance) {
  // Entry i goes to column i plus the extra columns taken by earlier merged texts, so a text
  // spanning 3 columns pushes the next entry 2 columns right. Entries that are empty write nothing
  // but still take a column.
  std::int32_t shift = 0;
  for (std::size_t i = 0; i < Values.size(); ++i) {
    const TCellValue& v = Values[i];
    const std::int32_t c = static_cast<std::int32_t>(i) + shift;
    if (v.IsInteger()) {
      WriteInteger(c, Row, v.AsInteger(), false);
    } else if (v.IsFloat()) {
      WriteNumber(c, Row, v.AsFloat(), false);
    } else if (v.IsLiteral()) {
      // The user's own text: no tags, no catalogue key.
      WriteLiteralText(c, Row, v.AsText(), fsItalic, 0);
    } else if (v.IsText()) {
      std::string s = v.AsText();
      std::string letters;
      std::int32_t span = 1;
      // Tag form "@LETTERSn@text": letters up to the first digit, n the span. "@VAL|3@$key" writes
      // the key's text bold and centred, merged over 3 columns.
      if (!s.empty() && s[0] == '@') {
        std::string rest = s.substr(1);
        std::size_t at = rest.find('@');
        // Without a closing "@", or with an empty field, only the leading "@" is dropped and the
        // rest is written.
        if (at != std::string::npos && at > 0) {
          std::string field = rest.substr(0, at);
          s = rest.substr(at + 1);
          std::size_t digit = field.find_first_of("0123456789");
          letters = field.substr(0, digit);
          if (digit != std::string::npos) {
            std::int32_t n = 0;
            const char* first = field.data() + digit;
            const char* last = field.data() + field.size();
            auto res = std::from_chars(first, last, n);
            // The span is taken only when the whole digit tail parses, so "VAL|2x" keeps span 1; a
            // span of 0 or 1 merges nothing.
            if (res.ec == std::errc() && res.ptr == last) span = n;
          }
        } else {
          s = std::move(rest);
        }
      }
      WriteText(c, Row, TranslateText(s), fsItalic, 0);
      if (letters.find(kValueHeaderTag) != std::string::npos) {
        SetFontStyle(c, Row, fsBold);
        SetHAlign(c, Row, haCenter);
      }
      if (span > 1) {
        AddFormat(c, Row, fkMerge, 0, span);
        shift += span - 1;
      }
    }
    // Pending formats are added after each entry's own formats, for every column the row uses.
    if (PendingFlags_ & 0x1) SetHAlign(c, Row, PendingAlign_);
    if (PendingFlags_ & 0x2) SetFontStyle(c, Row, PendingStyle_);
  }
  // Cleared even when Values is empty, so a pending style never outlives one WriteRow.
  PendingFlags_ = 0;
  if (Advance) NextRow(1);
}

void TOutBufSheet::WriteTitle(const std::string& Title, std::int32_t Width) {
  // Width 0 or -1 writes a bold title in column 0 of the current row, merged across ColCount_
  // columns, centred and underlined in medium grey, then advances one row; only 0 adds the fill.
  if (Width == 0 || Width == -1) {
    WriteText(0, 0, TranslateText(Title), fsBold, 0);
    if (Width == 0) SetCellColors(0, 0, 0x9FEAFD, clDefault);
    AddFormat(0, 0, fkMerge, 0, ColCount_);
    SetHAlign(0, 0, haCenter);
    SetRowBorder(2, 0x808080, bsBottom);
    NextRow(1);
  } else {
    // Any other Width writes no text and does not advance: it only centres and italicises the
    // first Width columns of the current row.
    StyleRange(TBufRect{0, 0, Width, 1}, 1, static_cast<std::int8_t>(haCenter), fsItalic);
  }
}

// --- cells -------------------------------------------------------------------------------------------------

void TOutBufSheet::WriteInteger(std::int32_t Col, std::int32_t Row, std::int64_t Value, bool Percent) {
  AddCell(Col, Row, TCellValue(Value));
  if (Percent) AddFormat(Col, Row, fkPercent, 0, 0);
}

void TOutBufSheet::WriteNumber(std::int32_t Col, std::int32_t Row, Extended Value, bool Percent) {
  AddCell(Col, Row, TCellValue(static_cast<double>(Value)));
  if (Percent) AddFormat(Col, Row, fkPercent, 0, 0);
}

// A style record is always added, even for style 0; a FontColor of 0 adds no colour record.
void TOutBufSheet::PutText(std::int32_t Col, std::int32_t Row, std::string Text, TFontStyles FontStyle,
                           std::int32_t FontColor) {
  AddCell(Col, Row, TCellValue(std::move(Text)));
  AddFormat(Col, Row, fkFont, 0, FontStyle);
  if (FontColor != 0) AddFormat(Col, Row, fkFont, 1, FontColor);
}

void TOutBufSheet::WriteText(std::int32_t Col, std::int32_t Row, const std::string& Text, TFontStyles FontStyle,
                             std::int32_t FontColor) {
  PutText(Col, Row, TranslateText(Text), FontStyle, FontColor);
}

void TOutBufSheet::WriteLiteralText(std::int32_t Col, std::int32_t Row, const std::string& Text,
                                    TFontStyles FontStyle, std::int32_t FontColor) {
  PutText(Col, Row, Text, FontStyle, FontColor);
}

// With AreKeys each text is looked up as a key without a "$". One text per row downward from Row;
// the offsets do not move.
void TOutBufSheet::WriteTextColumn(std::int32_t Col, std::int32_t Row, const a1s& Texts, TFontStyles FontStyle,
                                   std::int32_t FontColor, bool AreKeys) {
  for (std::size_t i = 0; i < Texts.size(); ++i) {
    std::string t = AreKeys ? GetLangText(Texts[i], true) : Texts[i];
    WriteText(Col, Row + static_cast<std::int32_t>(i), t, FontStyle, FontColor);
  }
}

void TOutBufSheet::WriteLiteralTextColumn(std::int32_t Col, std::int32_t Row, const a1s& Texts,
                                          TFontStyles FontStyle, std::int32_t FontColor) {
  for (std::size_t i = 0; i < Texts.size(); ++i)
    WriteLiteralText(Col, Row + static_cast<std::int32_t>(i), Texts[i], FontStyle, FontColor);
}

// Notes are accepted and dropped; the buffer has no record for them.
void TOutBufSheet::SetCellNote(std::int32_t, std::int32_t, const std::string&) {}

// --- formats -----------------------------------------------------------------------------------------------

void TOutBufSheet::SetCellColors(std::int32_t Col, std::int32_t Row, std::int32_t FillColor,
                                 std::int32_t FontColor) {
  AddFormat(Col, Row, fkFill, 0, FillColor);
  AddFormat(Col, Row, fkFont, 1, FontColor);
}

void TOutBufSheet::StyleRange(TBufRect Rect, std::int32_t Flags, std::int8_t HAlign, TFontStyles FontStyle) {
  // Only bit 0 of Flags enables the styling; without it the call adds nothing.
  if (!(Flags & 1)) return;
  // All alignment records come first, then all font records, one of each per cell of the
  // rectangle.
  for (std::int32_t r = Rect.Top; r < Rect.Bottom; ++r)
    for (std::int32_t c = Rect.Left; c < Rect.Right; ++c) AddFormat(c, r, fkHAlign, 0, HAlign);
  for (std::int32_t r = Rect.Top; r < Rect.Bottom; ++r)
    for (std::int32_t c = Rect.Left; c < Rect.Right; ++c) AddFormat(c, r, fkFont, 0, FontStyle);
}

void TOutBufSheet::SetRangeBorders(TBufRect Rect, TBorderSides Sides, TBorderLine Line) {
  // Packed once; one record per cell and per set bit, with the bit number as Extra, so bsBottom
  // (0x8) gives side 3.
  const std::int64_t packed = PackBorderLine(Line);
  for (std::int32_t r = Rect.Top; r < Rect.Bottom; ++r)
    for (std::int32_t c = Rect.Left; c < Rect.Right; ++c)
      for (int side = 0; side < 8; ++side)
        if (Sides & (1u << side)) AddFormat(c, r, fkBorder, side, packed);
}

void TOutBufSheet::SetRowBorder(std::uint8_t Weight, std::int32_t Color, TBorderSides Sides) {
  // Covers columns 0 to ColCount_-1 of the current row only.
  SetRangeBorders(TBufRect{0, 0, ColCount_, 1}, Sides, MakeBorderLine(static_cast<std::uint32_t>(Color), Weight));
}

void TOutBufSheet::SetNextFontStyle(TFontStyles Style) {
  PendingStyle_ = Style;
  // Bit 0x2 marks a pending style and bit 0x1 a pending alignment; the next WriteRow consumes
  // both.
  PendingFlags_ |= 0x2;
}

void TOutBufSheet::SetNextAlign(std::uint8_t Align) {
  PendingAlign_ = Align;
  PendingFlags_ |= 0x1;
}

void TOutBufSheet::SetFontStyle(std::int32_t Col, std::int32_t Row, TFontStyles Style) {
  AddFormat(Col, Row, fkFont, 0, Style);
}

void TOutBufSheet::SetHAlign(std::int32_t Col, std::int32_t Row, std::uint8_t Align) {
  AddFormat(Col, Row, fkHAlign, 0, Align);
}

void TOutBufSheet::SetFontColor(std::int32_t Col, std::int32_t Row, std::int32_t Color) {
  AddFormat(Col, Row, fkFont, 1, Color);
}

// --- charts ------------------------------------------------------------------------------------------------

void TOutBufSheet::BeginChart(const std::string& Title, std::uint8_t Legend) {
  // Resets series, axes and categories; a chart not passed to EndChart is lost at the next
  // BeginChart.
  CurChart_ = TBufChartRec{};
  CurChart_.Title = Title;
  CurChart_.Legend = Legend;
}

void TOutBufSheet::SetChartAxis(std::uint8_t Axis, const std::string& Title, std::uint8_t Mark, double Min,
                                double Max) {
  TChartAxis* a = Axis == kValueAxis ? &CurChart_.ValueAxis : Axis == kCategoryAxis ? &CurChart_.CategoryAxis
                                                                                    : nullptr;
  // Axis numbers other than kValueAxis and kCategoryAxis are ignored.
  if (!a) return;
  a->Title = Title;
  a->Mark = Mark;
  a->Min = Min;
  a->Max = Max;
}

// The labels of the category axis: a column or line series without x values is drawn over them.
void TOutBufSheet::SetChartCategories(std::uint8_t Axis, const a1s& Labels) {
  if (Axis == kCategoryAxis) CurChart_.Categories = Labels;
}

void TOutBufSheet::SetChartAxisUnit(std::uint8_t Axis, double Unit) {
  TChartAxis* a = Axis == kValueAxis ? &CurChart_.ValueAxis : Axis == kCategoryAxis ? &CurChart_.CategoryAxis
                                                                                    : nullptr;
  if (!a) return;
  // HasUnit flags that Unit was given explicitly.
  a->HasUnit = 1;
  a->Unit = Unit;
}

namespace {

// A series with x values must have one for every y value; fewer would plot against nothing (or read past the
// end of the x values).
void CheckXLength(const a1d& Y, const a1d& X, const std::string& Name) {
  // X longer than Y passes, and empty X means no x values; Y of 5 points with 3 x values throws.
  if (!X.empty() && X.size() < Y.size())
    throw EOutBufError("Chart series \"" + Name + "\" has " + std::to_string(X.size()) + " x values for " +
                       std::to_string(Y.size()) + " y values");
}

}  // namespace

void TOutBufSheet::AddLineSeries(const a1d& Y, const a1d& X, const std::string& Name, std::uint8_t S1,
                                 std::uint8_t S2, std::uint8_t S3, std::uint8_t Smooth, std::int32_t From,
                                 std::int32_t To) {
  CheckXLength(Y, X, Name);
  const auto n = static_cast<std::int64_t>(Y.size());
  // -1 selects the ends, then both are clamped to the data: with 5 points, From 1 and To -1 give
  // 1..4 and Y[0] stays NaN. From beyond To leaves every point NaN.
  std::int64_t from = From == -1 ? 0 : From;
  std::int64_t to = To == -1 ? n - 1 : To;
  from = std::max<std::int64_t>(from, 0);
  to = std::min<std::int64_t>(to, n - 1);

  TChartSeries s;
  s.Kind = serLine;
  s.Color = clAutomatic;
  s.Name = Name;
  // The series keeps the full length so its points stay aligned with the input positions; points outside
  // From..To are missing (NaN), so they are not plotted.
  s.Y.assign(Y.size(), kNaN);
  for (std::int64_t j = from; j <= to; ++j) s.Y[j] = Y[j];
  if (!X.empty()) {
    s.X.assign(X.size(), kNaN);
    for (std::int64_t j = from; j <= to; ++j) s.X[j] = X[j];
  }
  // The low byte is S2, and the high byte combines S1, bit 1 from an odd S3 and bit 2 from Smooth.
  // S1 1, S2 3, S3 1, Smooth 1 give high 7 and Style 0x703; Smooth lands on kSeriesSmoothBit.
  const std::int32_t high = S1 | (Smooth << 2) | ((S3 & 1) ? 2 : 0);
  s.Style = S2 | (high << 8);
  CurChart_.Series.push_back(std::move(s));
}

void TOutBufSheet::AddScatterSeries(const a1d& Y, const a1d& X, const std::string& Name, std::uint8_t S1) {
  AppendSeries(serScatter, Y, X, Name, S1);
}

void TOutBufSheet::AddColumnSeries(const a1d& Y, const a1d& X, const std::string& Name, std::uint8_t S1,
                                   std::uint8_t S2, std::uint8_t S3) {
  // S1 1, S2 0, S3 1 give high byte 3 and Style 0x300.
  AppendSeries(serColumn, Y, X, Name, S2 | ((S1 | (S3 << 1)) << 8));
}

// A series over all of its points, in the automatic colour.
void TOutBufSheet::AppendSeries(std::uint8_t Kind, const a1d& Y, const a1d& X, const std::string& Name,
                                std::int32_t Style) {
  // X and Y are copied whole, with no From..To window.
  CheckXLength(Y, X, Name);
  TChartSeries s;
  s.Kind = Kind;
  s.Color = clAutomatic;
  s.X = X;
  s.Y = Y;
  s.Name = Name;
  s.Style = Style;
  CurChart_.Series.push_back(std::move(s));
}

TChartSeries* TOutBufSheet::SeriesAt(std::int32_t Index) {
  auto& list = CurChart_.Series;
  // -1 means the last series added; an empty list or an index out of range gives null, so the
  // setters then do nothing.
  if (Index == -1) return list.empty() ? nullptr : &list.back();
  if (Index < 0 || static_cast<std::size_t>(Index) >= list.size()) return nullptr;
  return &list[static_cast<std::size_t>(Index)];
}

void TOutBufSheet::SetSeriesKind(std::uint8_t Kind, std::int32_t Index) {
  if (TChartSeries* s = SeriesAt(Index)) s->Kind = Kind;
}

void TOutBufSheet::SetSeriesColor(std::int32_t Color, std::int32_t Index) {
  if (TChartSeries* s = SeriesAt(Index)) s->Color = Color;
}

void TOutBufSheet::EndChart(TBufRect Rect) {
  // Rect is relative to the current offsets: with OffsetRow_ 10, {0,0,6,15} becomes {0,10,6,25}.
  CurChart_.Rect = TBufRect{Rect.Left + OffsetCol_, Rect.Top + OffsetRow_, Rect.Right + OffsetCol_,
                            Rect.Bottom + OffsetRow_};
  // A copy is stored, so series calls after EndChart change only CurChart_, not the stored chart.
  ChartList_.push_back(CurChart_);
}

// --- operations without effect on the report ---------------------------------------------------------------

void TOutBufSheet::CancelRun() {}
void TOutBufSheet::LogError(const std::string&, const std::exception*, std::int32_t) {}
void TOutBufSheet::ReserveRows(std::int32_t) {}
void TOutBufSheet::Reserved22() {}
void TOutBufSheet::SetProgress(std::int32_t) {}

// --- readers -----------------------------------------------------------------------------------------------

bool TOutBufSheet::ReadValues(const TCellValue& Ref, a1d& Values) {
  // The reference cell's text is the source reference, so a number reference becomes its decimal
  // text.
  return ReadSourceValues(SelSources, Ref.ToText(), Values);
}

// LabelsInFirstRow is not passed on; only KeepMissing reaches the source reader.
void TOutBufSheet::ReadSeries(const std::string& Ref, a1d& Values, std::string& Name, bool, bool KeepMissing) {
  ReadSourceSeries(SelSources, Ref, Values, Name, KeepMissing);
}

void TOutBufSheet::ReadTextSeries(const std::string& Ref, a1s& Values, std::string& Name, bool) {
  ReadSourceTextSeries(SelSources, Ref, Values, Name);
}

// Flag and LabelsInFirstRow are dropped; CutToShortest and KeepMissing are passed on.
bool TOutBufSheet::ReadSeriesList(const std::string& Ref, a2d& Data, a1s& Names, bool CutToShortest, bool, bool,
                                  bool KeepMissing) {
  return ReadSourceSeriesList(SelSources, Ref, Data, Names, CutToShortest, KeepMissing);
}

bool TOutBufSheet::ReadTextSeriesList(const std::string& Ref, a2s& Data, a1s& Names, bool CutToShortest, bool,
                                      bool, bool KeepMissing) {
  return ReadSourceTextSeriesList(SelSources, Ref, Data, Names, CutToShortest, KeepMissing);
}

}  // namespace numbra

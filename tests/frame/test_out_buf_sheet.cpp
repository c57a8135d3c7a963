// The output buffer: cells, tags, pending styles, formats, borders, charts, flush and acceptance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/out_buf_sheet.h"

namespace numbra {
namespace {

// A quiet NaN passed as an axis bound must come back from the chart record unchanged, as the Min
// of the category axis below shows.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each test gets a fresh buffer over a small catalogue: qnt.twice maps to another "$" key, so it
// needs a second lookup, and qnt.esc holds a backslash escape.
class OutBufSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadLanguageFromText(
        "[MESSAGES]\n"
        "qnt.DS=Descriptive Statistics\n"
        "qnt.mean=Mean\n"
        "qnt.twice=$qnt.mean\n"
        "qnt.esc=a\\nb\n",
        "test");
    // The sheet starts five columns wide; WriteTitle below relies on this, since a width equal to
    // the column count gives the full report title merged over 5 cells.
    buf.BeginSheet(5, "$qnt.DS");
  }
  // The catalogue is freed so that its keys do not leak into other tests.
  void TearDown() override { FreeLanguage(); }

  // The formats recorded at one absolute position, in order.
  std::vector<TBufFormatRec> FormatsAt(int col, int row) const {
    // Records are kept in the buffer's order, so comparing the result against a whole vector also
    // checks the order and the count of records at that cell.
    std::vector<TBufFormatRec> out;
    for (const auto& f : buf.Formats())
      if (f.Col == col && f.Row == row) out.push_back(f);
    return out;
  }
  // Unlike the vector comparisons, this only asks whether any record matches, ignoring order and
  // any other records.
  static bool Has(const std::vector<TBufFormatRec>& fs, std::uint8_t kind, std::int32_t extra, std::int64_t value) {
    for (const auto& f : fs)
      if (f.Kind == kind && f.Extra == extra && f.Value == value) return true;
    return false;
  }

  TOutBufSheet buf;
};

TEST_F(OutBufSheetTest, WriteRowPutsEachValueKindInItsColumnAndAdvances) {
  buf.WriteRow({1, 2.5, "a", TCellValue()}, 0, true);
  ASSERT_EQ(buf.CellCount(), 3u);  // the empty value writes no cell
  EXPECT_TRUE(buf.Cell(0).Value.IsInteger());
  EXPECT_EQ(buf.Cell(0).Value.AsInteger(), 1);
  EXPECT_EQ(buf.Cell(0).Col, 0);
  EXPECT_TRUE(buf.Cell(1).Value.IsFloat());
  EXPECT_EQ(buf.Cell(1).Value.AsFloat(), 2.5);
  EXPECT_EQ(buf.Cell(1).Col, 1);
  EXPECT_EQ(buf.Cell(2).Value.AsText(), "a");
  EXPECT_EQ(buf.Cell(2).Col, 2);
  // Text cells of a row are italic; numbers carry no format of their own.
  EXPECT_EQ(FormatsAt(2, 0), (std::vector<TBufFormatRec>{{0, 2, fkFont, 0, fsItalic}}));
  EXPECT_TRUE(FormatsAt(0, 0).empty());
  // WriteRow with its last argument true moved the cursor down one row.
  EXPECT_EQ(buf.OffsetRow(), 1);
}

// Tagged texts of WriteRow: "@" tag letters and span "@" text.
struct TagCase {
  // The text as passed to WriteRow, tags and "$" key included.
  const char* text;
  // The cell text expected after tag parsing and catalogue lookup.
  const char* shown;
  std::int32_t span;   // merge span (1: no merge)
  bool header;         // bold and centred
};

// Each case gives its cell text and span: "@3@$qnt.DS" is merged over three columns and looked up,
// so the 7 lands in column 3; with span 1 it lands in column 1.
TEST_F(OutBufSheetTest, WriteRowTagsTable) {
  const TagCase cases[] = {
      {"@3@$qnt.DS", "Descriptive Statistics", 3, false},
      {"@VAL|@T", "T", 1, true},
      {"@VAL|2@T", "T", 2, true},
      {"@@x", "@x", 1, false},        // two "@": written without the first
      {"@x", "x", 1, false},          // no closing "@": the text after the first "@"
      {"@@", "@", 1, false},
      {"@ab@c", "c", 1, false},       // letters without a span: span 1
      {"@0@c", "c", 1, false},        // a span below 2 merges nothing
      {"$qnt.twice", "Mean", 1, false},  // a catalogue text starting with "$" is looked up again
      {"$no.such.key", "no.such.key", 1, false},
  };
  for (const TagCase& tc : cases) {
    SCOPED_TRACE(tc.text);
    // BeginSheet clears the cells and formats of the previous case, so each case sees exactly its
    // own two cells.
    buf.BeginSheet(5, "s");
    buf.WriteRow({tc.text, 7}, 0, false);
    ASSERT_EQ(buf.CellCount(), 2u);
    EXPECT_EQ(buf.Cell(0).Value.AsText(), tc.shown);
    EXPECT_EQ(buf.Cell(1).Col, tc.span);  // the next value goes after the merged area
    const auto fs = FormatsAt(0, 0);
    // The merge record carries the span in its value, and none is written for a span of 1.
    EXPECT_EQ(Has(fs, fkMerge, 0, tc.span), tc.span > 1);
    EXPECT_EQ(Has(fs, fkFont, 0, fsBold) && Has(fs, fkHAlign, 0, haCenter), tc.header);
  }
}

TEST_F(OutBufSheetTest, LiteralTextsAreWrittenAsTheyStand) {
  // UserText values skip both the catalogue lookup and the tag parsing, so "@3@x" neither merges
  // nor shifts the next value.
  buf.WriteRow({UserText("$qnt.DS"), UserText("@3@x"), 5}, 0, false);
  ASSERT_EQ(buf.CellCount(), 3u);
  EXPECT_EQ(buf.Cell(0).Value.AsText(), "$qnt.DS");
  EXPECT_EQ(buf.Cell(1).Value.AsText(), "@3@x");
  EXPECT_EQ(buf.Cell(2).Col, 2);  // no merge, no shift
  for (const auto& f : buf.Formats()) EXPECT_NE(f.Kind, fkMerge);

  buf.WriteLiteralTextColumn(0, 1, {"$qnt.mean", "@VAL|@g"}, fsBold, 0);
  EXPECT_EQ(buf.Cell(3).Value.AsText(), "$qnt.mean");
  EXPECT_EQ(buf.Cell(4).Value.AsText(), "@VAL|@g");
  // The second text lands one row below the first.
  EXPECT_EQ(buf.Cell(4).Row, 2);
  // The system's own texts still translate.
  buf.WriteText(0, 3, "$qnt.mean", 0, 0);
  EXPECT_EQ(buf.Cell(5).Value.AsText(), "Mean");
}

// The pending bold and right alignment apply only to the next WriteRow. Here "@3@x" takes columns
// 0 to 2, so 1 and 2.0 go to columns 3 and 4, and column 1, inside the merge, gets no record of
// its own.
TEST_F(OutBufSheetTest, PendingStyleAndAlignmentLastOneRow) {
  buf.SetNextFontStyle(fsBold);
  buf.SetNextAlign(haRight);
  buf.WriteRow({"@3@x", 1, 2.0}, 0, true);
  // The merged text carries italic and bold at its first cell; the next values land at columns 3 and 4.
  auto first = FormatsAt(0, 0);
  EXPECT_TRUE(Has(first, fkFont, 0, fsItalic));
  EXPECT_TRUE(Has(first, fkFont, 0, fsBold));
  EXPECT_TRUE(Has(first, fkHAlign, 0, haRight));
  EXPECT_TRUE(Has(first, fkMerge, 0, 3));
  EXPECT_TRUE(Has(FormatsAt(3, 0), fkFont, 0, fsBold));
  EXPECT_TRUE(Has(FormatsAt(4, 0), fkHAlign, 0, haRight));
  EXPECT_TRUE(FormatsAt(1, 0).empty());

  const std::size_t before = buf.FormatCount();
  buf.WriteRow({1, 2, 3}, 0, false);
  // Both the pending style and the italic flag are off, so plain numbers add no records.
  EXPECT_EQ(buf.FormatCount(), before);  // nothing pending any more
}

// WriteTitle has three outcomes: a width equal to the sheet's column count writes a filled,
// merged, bordered title and advances a row; -1 writes one without fill and advances; any other
// width writes no cell and only styles that many header cells of the current row.
TEST_F(OutBufSheetTest, ReportTitleAndHeaderRow) {
  buf.WriteTitle("$qnt.DS", 0);
  ASSERT_EQ(buf.CellCount(), 1u);
  EXPECT_EQ(buf.Cell(0).Value.AsText(), "Descriptive Statistics");
  const auto fs = FormatsAt(0, 0);
  EXPECT_TRUE(Has(fs, fkFont, 0, fsBold));
  EXPECT_TRUE(Has(fs, fkFill, 0, 0x9FEAFD));
  EXPECT_TRUE(Has(fs, fkFont, 1, clDefault));
  EXPECT_TRUE(Has(fs, fkMerge, 0, 5));
  EXPECT_TRUE(Has(fs, fkHAlign, 0, haCenter));
  // Grey at weight 2 packs to 0x40808080 (see the packing table), the value every title cell's
  // bottom-side border record must carry.
  const std::int64_t greyMedium = PackBorderLine(MakeBorderLine(0x808080, 2));
  for (int c = 0; c < 5; ++c) EXPECT_TRUE(Has(FormatsAt(c, 0), fkBorder, 3, greyMedium)) << c;
  EXPECT_TRUE(FormatsAt(5, 0).empty());
  EXPECT_EQ(buf.OffsetRow(), 1);

  // Width -1: no fill; another width: a header-row style without moving the cursor.
  buf.WriteTitle("t", -1);
  EXPECT_FALSE(Has(FormatsAt(0, 1), fkFill, 0, 0x9FEAFD));
  EXPECT_EQ(buf.OffsetRow(), 2);
  const std::size_t cells = buf.CellCount();
  buf.WriteTitle("ignored", 3);
  EXPECT_EQ(buf.CellCount(), cells);
  EXPECT_EQ(buf.OffsetRow(), 2);
  for (int c = 0; c < 3; ++c) {
    EXPECT_TRUE(Has(FormatsAt(c, 2), fkHAlign, 0, haCenter));
    EXPECT_TRUE(Has(FormatsAt(c, 2), fkFont, 0, fsItalic));
  }
  EXPECT_TRUE(FormatsAt(3, 2).empty());
}

// NextRow(3) then NextRow(-1) leaves the cursor at row 2, since a negative step moves it back.
// Offsets are column then row, so (1, 1) writes row 3 and (2, -2) writes row 0.
TEST_F(OutBufSheetTest, PositionsAreRelativeToTheCursor) {
  buf.NextRow(3);
  buf.NextRow(-1);
  buf.WriteNumber(1, 1, 0.5L, true);
  buf.WriteInteger(2, -2, 9, false);
  buf.SetCellColors(0, 0, 0xFF, 0x00FF00);
  EXPECT_EQ(buf.Cell(0).Row, 3);
  EXPECT_EQ(buf.Cell(0).Col, 1);
  EXPECT_EQ(buf.Cell(1).Row, 0);
  // The true flag of WriteNumber adds a percent format at the cell.
  EXPECT_TRUE(Has(FormatsAt(1, 3), fkPercent, 0, 0));
  // SetCellColors at the cursor gives a fill record and a font record with extra 1 for the text
  // colour.
  EXPECT_EQ(FormatsAt(0, 2), (std::vector<TBufFormatRec>{{2, 0, fkFill, 0, 0xFF}, {2, 0, fkFont, 1, 0x00FF00}}));
  // EnsureColumns only grows the column count: 3 leaves it at 5, 8 raises it to 8.
  buf.EnsureColumns(3);
  EXPECT_EQ(buf.ColCount(), 5);
  buf.EnsureColumns(8);
  EXPECT_EQ(buf.ColCount(), 8);
}

TEST_F(OutBufSheetTest, TextFormatsAndTextColumns) {
  buf.WriteText(0, 0, "x", 0, 0);  // a style format even when empty; no colour format for 0
  EXPECT_EQ(FormatsAt(0, 0), (std::vector<TBufFormatRec>{{0, 0, fkFont, 0, 0}}));
  // The last argument true makes plain keys without "$" go through the catalogue; the second text
  // lands at row 1.
  buf.WriteTextColumn(1, 0, {"qnt.mean", "qnt.esc"}, fsUnderline, 0x0000FF, true);
  EXPECT_EQ(buf.Cell(1).Value.AsText(), "Mean");
  EXPECT_EQ(buf.Cell(2).Value.AsText(), "a\r\nb");  // keys are looked up with escapes
  EXPECT_EQ(buf.Cell(2).Row, 1);
  EXPECT_TRUE(Has(FormatsAt(1, 1), fkFont, 1, 0x0000FF));
}

// The rectangle's right and bottom edges are exclusive: {1, 0, 3, 2} covers 2 x 2 cells, and {1,
// 0, 1, 2} covers none.
TEST_F(OutBufSheetTest, StyleRangeAndBorders) {
  buf.StyleRange({1, 0, 3, 2}, 0, 2, fsBold);  // flag clear: nothing
  EXPECT_EQ(buf.FormatCount(), 0u);
  buf.StyleRange({1, 0, 3, 2}, 1, 1, fsBold);
  EXPECT_EQ(buf.FormatCount(), 8u);  // 4 cells x (alignment, style)
  buf.StyleRange({1, 0, 1, 2}, 1, 1, fsBold);  // empty rectangle
  EXPECT_EQ(buf.FormatCount(), 8u);

  buf.BeginSheet(2, "s");
  // Three mask bits give three border records on each of the two cells, with extras 0, 3 and 4,
  // each holding the same packed line.
  buf.SetRangeBorders({0, 0, 2, 1}, bsLeft | bsBottom | 0x10, MakeBorderLine(0x123456, 1));
  const std::int64_t line = PackBorderLine(MakeBorderLine(0x123456, 1));
  for (int c = 0; c < 2; ++c) {
    const auto fs = FormatsAt(c, 0);
    ASSERT_EQ(fs.size(), 3u);
    EXPECT_TRUE(Has(fs, fkBorder, 0, line));
    EXPECT_TRUE(Has(fs, fkBorder, 3, line));
    EXPECT_TRUE(Has(fs, fkBorder, 4, line));
  }
}

// Packing puts the weight in bits 29-30 above the colour, so weight 2 over 0x808080 gives
// 0x40808080. The 32-bit result is sign-extended, and unpacking gives the colour back with bit 31
// kept. An automatic colour or weight 0 packs to 0, which unpacks as the automatic colour with
// weight 0.
TEST(BorderLinePacking, PackAndUnpackTable) {
  struct Case {
    std::uint32_t color;
    std::uint8_t weight;
    std::int64_t packed;
    std::uint32_t backColor;
    std::uint8_t backWeight;
  };
  const Case cases[] = {
      {0x808080, 2, 0x40808080, 0x808080, 2},
      {0x000000, 1, 0x20000000, 0x000000, 1},
      {0x00FFFFFF, 3, 0x60FFFFFF, 0xFFFFFF, 3},
      {0x1FFFFFFF, 2, 0, 0x1FFFFFFF, 0},   // automatic colour: no line
      {0x123456, 0, 0, 0x1FFFFFFF, 0},     // weight 0: no line
      {0x20000000, 1, 0x20000000, 0, 1},   // the default-colour marker loses its bit to the weight
      {0x80000001, 1, static_cast<std::int32_t>(0xA0000001u), 0x80000001, 1},  // sign-extended
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color);
    EXPECT_EQ(PackBorderLine(MakeBorderLine(c.color, c.weight)), c.packed);
    const TBorderLine back = UnpackBorderLine(c.packed);
    EXPECT_EQ(back.Color, c.backColor);
    EXPECT_EQ(back.Weight, c.backWeight);
  }
}

// The chart's rectangle is moved down by the cursor: with the cursor at row 2, {1, 0, 6, 10} is
// stored as {1, 2, 6, 12}. Axis code 1 matches neither axis, so that call changes nothing.
TEST_F(OutBufSheetTest, ChartRecordWithAxesAndSeries) {
  buf.NextRow(2);
  buf.BeginChart("Chart", 1);
  buf.SetChartAxis(kValueAxis, "Y", 3, 0.0, 10.0);
  buf.SetChartAxis(kCategoryAxis, "X", 1, kNaN, 5.0);
  buf.SetChartAxis(1, "ignored", 0, 1.0, 2.0);
  buf.SetChartAxisUnit(kValueAxis, 2.5);
  buf.AddScatterSeries({1, 2, 3}, {4, 5, 6}, "s", 7);
  buf.AddColumnSeries({1, 2}, {}, "c", 1, 0x22, 1);
  buf.SetSeriesKind(serScatterLines, 0);
  // Index -1 means the last series; an index past the end, or -2, leaves every series as it was.
  buf.SetSeriesColor(0xFF, -1);
  buf.SetSeriesColor(0xFF00, 5);  // no such series: ignored
  buf.SetSeriesKind(serLine, -2);
  buf.EndChart({1, 0, 6, 10});
  ASSERT_EQ(buf.ChartCount(), 1u);
  const TBufChartRec ch = buf.Chart(0);
  EXPECT_EQ(ch.Rect, (TBufRect{1, 2, 6, 12}));
  EXPECT_EQ(ch.Title, "Chart");
  EXPECT_EQ(ch.Legend, 1);
  EXPECT_EQ(ch.ValueAxis.Title, "Y");
  EXPECT_EQ(ch.ValueAxis.Mark, 3);
  EXPECT_EQ(ch.ValueAxis.Max, 10.0);
  EXPECT_EQ(ch.ValueAxis.HasUnit, 1);
  EXPECT_EQ(ch.ValueAxis.Unit, 2.5);
  EXPECT_TRUE(std::isnan(ch.CategoryAxis.Min));
  EXPECT_EQ(ch.CategoryAxis.Max, 5.0);
  EXPECT_EQ(ch.CategoryAxis.HasUnit, 0);
  EXPECT_EQ(ch.CategoryAxis.Mark, 1);
  ASSERT_EQ(ch.Series.size(), 2u);
  EXPECT_EQ(ch.Series[0].Kind, serScatterLines);
  EXPECT_EQ(ch.Series[0].Style, 7);
  EXPECT_EQ(ch.Series[0].Color, clAutomatic);
  EXPECT_EQ(ch.Series[1].Kind, serColumn);
  EXPECT_EQ(ch.Series[1].Color, 0xFF);
  // The byte argument 0x22 sits in bits 0-7 and the two flag arguments of 1 set bits 8 and 9.
  EXPECT_EQ(ch.Series[1].Style, 0x22 | ((1 | (1 << 1)) << 8));
  EXPECT_TRUE(ch.Series[1].X.empty());

  // A new chart starts from reset axes and no series; a chart without EndChart is not kept.
  buf.BeginChart("", 0);
  EXPECT_TRUE(buf.CurChart().Series.empty());
  EXPECT_EQ(buf.CurChart().ValueAxis.Mark, 255);
  EXPECT_TRUE(std::isnan(buf.CurChart().ValueAxis.Unit));
  EXPECT_EQ(buf.ChartCount(), 1u);
}

TEST_F(OutBufSheetTest, LineSeriesOverPartOfItsPointsLeavesTheOthersMissing) {
  const a1d y = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const a1d x = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};  // longer than y is fine
  buf.BeginChart("", 0);
  // The last two arguments are the first and last point kept, both inclusive: points 2 to 8 keep
  // their values, and the rest of Y and all of X outside them become NaN, including X's extra
  // eleventh point.
  buf.AddLineSeries(y, x, "part", 1, 0x05, 1, 1, 2, 8);
  buf.AddLineSeries(y, {}, "all", 0, 0, 0, 0, -1, -1);
  // The range 7 to 40 is clipped to the last point, 9, so point 6 is missing and 7 to 9 are kept.
  buf.AddLineSeries(y, {}, "beyond", 0, 0, 0, 0, 7, 40);  // never reads past the end
  const auto& s = buf.CurChart().Series;
  ASSERT_EQ(s.size(), 3u);
  ASSERT_EQ(s[0].Y.size(), 10u);
  ASSERT_EQ(s[0].X.size(), 11u);
  for (int j = 0; j < 10; ++j) {
    SCOPED_TRACE(j);
    if (j >= 2 && j <= 8) {
      EXPECT_EQ(s[0].Y[j], y[j]);
      EXPECT_EQ(s[0].X[j], x[j]);
    } else {
      EXPECT_TRUE(std::isnan(s[0].Y[j]));
      EXPECT_TRUE(std::isnan(s[0].X[j]));
    }
  }
  EXPECT_TRUE(std::isnan(s[0].X[10]));
  // S2 in bits 0-7; S1, smoothing (bit 10) and S3 bit 0 (as 2) shifted by 8.
  EXPECT_EQ(s[0].Style, 0x05 | ((1 | (1 << 2) | 2) << 8));
  EXPECT_TRUE(s[0].Style & kSeriesSmoothBit);
  EXPECT_EQ(s[1].Y, y);
  EXPECT_TRUE(std::isnan(s[2].Y[6]));
  EXPECT_EQ(s[2].Y[9], 9);
}

// An X series shorter than Y is refused before anything is added, so the chart keeps no series.
TEST_F(OutBufSheetTest, XValuesShorterThanYValuesAreAnError) {
  buf.BeginChart("", 0);
  EXPECT_THROW(buf.AddLineSeries({1, 2, 3}, {1, 2}, "l", 0, 0, 0, 0, -1, -1), EOutBufError);
  EXPECT_THROW(buf.AddScatterSeries({1, 2, 3}, {1}, "s", 0), EOutBufError);
  EXPECT_THROW(buf.AddColumnSeries({1, 2, 3}, {1}, "c", 0, 0, 0), EOutBufError);
  EXPECT_TRUE(buf.CurChart().Series.empty());
}

// Without a handler Flush only stores the factor. A handler receives the buffer itself and the
// buffer is never cleared, so a repeated flush hands over the same cells. An error of the handler
// reaches the caller with the buffer intact.
TEST_F(OutBufSheetTest, FlushHandsTheBufferToTheHandlerAndKeepsIt) {
  buf.WriteInteger(0, 0, 1, false);
  buf.Flush(1.1L);  // no handler: only the factor
  EXPECT_DOUBLE_EQ(buf.Scale(), 1.1);
  int calls = 0;
  buf.FlushEvent = [&](TOutBufSheet& b) {
    ++calls;
    EXPECT_EQ(&b, &buf);
    EXPECT_EQ(b.CellCount(), 1u);
  };
  buf.Flush(2);
  buf.Flush(2);  // a second flush hands over the same report
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(buf.CellCount(), 1u);

  buf.FlushEvent = [](TOutBufSheet&) { throw std::runtime_error("host failed"); };
  EXPECT_THROW(buf.Flush(1), std::runtime_error);
  EXPECT_EQ(buf.CellCount(), 1u);

  buf.BeginChart("c", 0);
  buf.EndChart({0, 0, 1, 1});
  // Only BeginSheet clears the cells, formats and charts, names the sheet and puts the buffer back
  // in mode 0.
  buf.BeginSheet(2, "next");
  EXPECT_EQ(buf.CellCount(), 0u);
  EXPECT_EQ(buf.FormatCount(), 0u);
  EXPECT_EQ(buf.ChartCount(), 0u);
  EXPECT_EQ(buf.SheetName(), "next");
  EXPECT_EQ(buf.Mode(), 0);
}

// BeginSheetAt switches to mode 1 at the given origin and resets the cursor row from 4 to 0, yet
// keeps the cell already written.
TEST_F(OutBufSheetTest, InPlaceVariantKeepsTheLists) {
  buf.WriteInteger(0, 0, 1, false);
  buf.NextRow(4);
  buf.BeginSheetAt(3, TCellPoint{2, 7});
  EXPECT_EQ(buf.Mode(), 1);
  EXPECT_EQ(buf.Origin(), (TCellPoint{2, 7}));
  EXPECT_EQ(buf.ColCount(), 3);
  EXPECT_EQ(buf.OffsetRow(), 0);
  EXPECT_EQ(buf.CellCount(), 1u);
}

// Of results 0, 1 and 2, only 1 counts as accepted, yet every call sets AllowDialogClose; the
// global result is restored afterwards.
TEST_F(OutBufSheetTest, IsAcceptedAnswersOkAndReleasesTheDialog) {
  const std::int32_t saved = SelSourceResult;
  for (std::int32_t result : {0, 1, 2}) {
    SelSourceResult = result;
    AllowDialogClose = false;
    IOutBufSheetRef intf = std::make_shared<TOutBufSheet>();
    EXPECT_EQ(intf->IsAccepted(), result == 1);
    EXPECT_TRUE(AllowDialogClose);
  }
  SelSourceResult = saved;
}

}  // namespace
}  // namespace numbra

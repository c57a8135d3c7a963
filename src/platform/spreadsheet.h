#pragma once
// The spreadsheet application stand-in: an in-memory model of the automation objects the library drives
// (application, workbooks, worksheets, ranges with font, interior and borders, charts with axes and series,
// workbook names), with loading of xlsx, ods and csv files and saving of xlsx files.
//
// One application object per process (SpreadsheetApplication()). Objects are handed out as pointers owned by
// their parent (application -> workbook -> worksheet -> chart object -> chart); a Range is a small value
// (worksheet and rectangle). Rows and columns are 1-based, as the automation interface counts them.
// Every failure raises ESpreadsheetError with a message naming what went wrong.
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace numbra::platform {

// ---- host constants ------------------------------------------------------------------------------------
constexpr int xlLeft = -4131;      // horizontal alignment
constexpr int xlRight = -4152;
constexpr int xlCenter = -4108;    // horizontal and vertical alignment
constexpr int xlTop = -4160;       // vertical alignment
constexpr int xlBottom = -4107;
constexpr int xlGeneral = 1;       // horizontal alignment: the default
constexpr int xlEdgeLeft = 7;      // border indexes
constexpr int xlEdgeTop = 8;
constexpr int xlEdgeBottom = 9;
constexpr int xlEdgeRight = 10;
constexpr int xlLineStyleNone = -4142;
constexpr int xlContinuous = 1;
constexpr int xlHairline = 1;      // border weights
constexpr int xlThin = 2;
constexpr int xlMedium = -4138;
constexpr int xlThick = 4;
constexpr int xlMarkerStyleNone = -4142;
constexpr int xlMarkerStyleAutomatic = -4105;
constexpr int xlLine = 4;          // chart types
constexpr int xlColumnClustered = 51;
constexpr int xlColumn = 3;
constexpr int xlXYScatter = -4169;
constexpr int xlXYScatterLinesNoMarkers = 75;
constexpr int xlCategory = 1;      // axis types
constexpr int xlValue = 2;
constexpr int xlPrimary = 1;       // axis group
constexpr int xlLocationAsObject = 2;
constexpr int xlLocationAsNewSheet = 1;
constexpr int xlA1 = 1;            // reference style
constexpr int xlDisabled = 0;      // EnableCancelKey
constexpr int xlInterrupt = 1;
constexpr int xlErrorHandler = 2;
constexpr int xlSheetVisible = -1;  // worksheet visibility
constexpr int xlSheetHidden = 0;
constexpr int xlSheetVeryHidden = 2;
// Colours are 0x00BBGGRR values. Values outside 0..0xFFFFFF (0x1FFFFFFF "none", 0x20000000 "default" of the
// report buffer) mean the automatic colour: the cell keeps no colour of its own.
constexpr std::int32_t xlColorAutomatic = -4105;

class ESpreadsheetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- values --------------------------------------------------------------------------------------------
class VariantArray;

// A cell value or a range value: empty, number (double, or a 32-bit integer as the library passes it),
// text, Boolean, error (its text, such as "#N/A"), or a 2-D array of values (Range::Value of several cells).
// Twelve bytes (packed to four, so that a cell with its format is sixteen): a number or Boolean is held in place;
// a text or an array is held once on the heap and shared by copies (it never changes), so that a sheet of numbers
// costs little and copying a text costs no allocation.
#pragma pack(push, 4)
class Variant {
 public:
  enum class Kind : std::uint8_t { Empty, Integer, Double, String, Boolean, Error, Array };

  Variant() = default;
  Variant(int v) : kind_(Kind::Integer) { v_.int_ = v; }
  Variant(std::int64_t v) : kind_(Kind::Double) { v_.dbl_ = static_cast<double>(v); }
  Variant(double v) : kind_(Kind::Double) { v_.dbl_ = v; }
  Variant(long double v) : kind_(Kind::Double) { v_.dbl_ = static_cast<double>(v); }
  Variant(bool v) : kind_(Kind::Boolean) { v_.bool_ = v; }
  Variant(std::string v);
  Variant(const char* v) : Variant(std::string(v)) {}
  Variant(std::string_view v) : Variant(std::string(v)) {}
  explicit Variant(VariantArray array);
  static Variant Error(std::string text);  // "#N/A", "#DIV/0!", ...

  Variant(const Variant& o) : kind_(o.kind_), v_(o.v_) {
    if (HoldsShared()) Retain();
  }
  Variant(Variant&& o) noexcept : kind_(o.kind_), v_(o.v_) { o.kind_ = Kind::Empty; }
  Variant& operator=(const Variant& o) {
    if (this != &o) {
      Variant copy(o);
      Swap(copy);
    }
    return *this;
  }
  Variant& operator=(Variant&& o) noexcept {
    Variant moved(std::move(o));
    Swap(moved);
    return *this;
  }
  ~Variant() {
    if (HoldsShared()) Release();
  }

  Kind kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == Kind::Empty; }
  bool IsNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Double; }
  bool IsInteger() const { return kind_ == Kind::Integer; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsBoolean() const { return kind_ == Kind::Boolean; }
  bool IsError() const { return kind_ == Kind::Error; }
  bool IsArray() const { return kind_ == Kind::Array; }

  double AsDouble() const;               // number (or Boolean as 1/0); raises otherwise
  std::int32_t AsInteger() const;        // an integer, or a double truncated toward zero; raises otherwise
  bool AsBoolean() const;                // raises unless Boolean
  const std::string& AsString() const;   // text or error text; raises otherwise
  std::string ToText() const;            // any scalar as text (numbers in "General" form, TRUE/FALSE)
  const VariantArray& AsArray() const&;  // raises unless Array
  VariantArray AsArray() &&;             // a copy, so that Value().AsArray() of a temporary stays valid

  bool operator==(const Variant& other) const;

 private:
  struct Shared;  // a text or an array with the count of the Variants holding it
  bool HoldsShared() const { return kind_ == Kind::String || kind_ == Kind::Error || kind_ == Kind::Array; }
  void Retain() const;
  void Release();
  void Swap(Variant& o) noexcept {  // by copies: a packed member binds to no reference
    const Kind kind = kind_;
    const Payload v = v_;
    kind_ = o.kind_;
    v_ = o.v_;
    o.kind_ = kind;
    o.v_ = v;
  }

  Kind kind_ = Kind::Empty;
  union Payload {
    std::int32_t int_;
    double dbl_ = 0;
    bool bool_;
    Shared* shared_;
  } v_;
};
#pragma pack(pop)
static_assert(sizeof(Variant) == 12);

// A 2-D array of values with 1-based bounds, rows first.
class VariantArray {
 public:
  VariantArray() = default;
  VariantArray(int rows, int cols) : rows_(rows), cols_(cols), v_(static_cast<size_t>(rows) * cols) {}
  VariantArray(int rows, int cols, std::vector<Variant> values);  // rows first; raises unless rows x cols of them
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  const Variant& operator()(int row, int col) const;  // 1-based; raises when outside
  Variant& operator()(int row, int col);

 private:
  int rows_ = 0, cols_ = 0;
  std::vector<Variant> v_;
};

// ---- cell address helpers -------------------------------------------------------------------------------
struct CellRect {   // 1-based, inclusive
  int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
  int Rows() const { return row2 - row1 + 1; }
  int Cols() const { return col2 - col1 + 1; }
  bool operator==(const CellRect&) const = default;
};
struct ParsedReference {
  std::string sheet;  // empty when the reference names no sheet; quotes removed
  CellRect rect;
};
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
// Parses "A1", "$A$1", "A1:C20", "$A$1:$C$20", "A:A", "3:3", "Sheet!A1:C20", "'My sheet'!A1" (a doubled quote
// inside a quoted name stands for one quote). Raises ESpreadsheetError naming the text when it is not valid.
ParsedReference ParseReference(std::string_view text);
std::string ColumnName(int col);                                       // 1 -> "A", 27 -> "AA"
std::string AbsoluteAddress(const CellRect& r);                        // "$A$1:$C$20" or "$B$3"
std::string QuoteSheetName(std::string_view name);                     // quotes when the name needs it

// ---- number formats -----------------------------------------------------------------------------------------
// The text a spreadsheet shows for a value under a number format ("General", "0.00", "#,##0.0000",
// "#,##0.####", "0.0000E+0", "0.00%", ...). Texts, Booleans and errors show as they are.
std::string FormatValue(const Variant& value, std::string_view number_format);

// ---- object model -----------------------------------------------------------------------------------------
class Application;
class Workbook;
class Worksheet;
class Chart;
class ChartObject;
class Range;
class RangeFont;
class Interior;
class Border;

struct BorderStyle {
  int weight = 0;                      // 0 none, else xlHairline / xlThin / xlMedium / xlThick
  std::int32_t color = xlColorAutomatic;
  bool operator==(const BorderStyle&) const = default;
};

// The format of a cell. Workbooks keep each distinct format once; a cell holds its index.
struct CellFormat {
  std::string number_format = "General";
  bool bold = false, italic = false, underline = false;
  std::int32_t font_color = xlColorAutomatic;
  std::int32_t interior_color = xlColorAutomatic;
  int horizontal_alignment = xlGeneral;  // xlGeneral, xlLeft, xlRight, xlCenter
  int vertical_alignment = xlBottom;     // xlTop, xlBottom, xlCenter
  BorderStyle border_left, border_top, border_bottom, border_right;
  bool operator==(const CellFormat&) const = default;
};

// One change of a cell format, as a setter of a range makes it: what it sets and to what. Colours outside
// 0..0xFFFFFF set the automatic colour.
struct FormatChange {
  enum class Kind : std::uint8_t {
    NumberFormat,         // number_format ("" is "General")
    Bold,                 // value: 1 on, 0 off (so Italic and Underline)
    Italic,
    Underline,
    FontColor,            // value: the colour (so InteriorColor)
    InteriorColor,
    HorizontalAlignment,  // value: the alignment (so VerticalAlignment)
    VerticalAlignment,
    BorderWeight,         // side's weight = value
    BorderColor,          // side's colour = value; a side without a line gets the thin one
    BorderLine,           // side's weight = value (not none), then its colour = color
    BorderNone,           // side without a line
    BorderDrawn,          // side with a line: the thin one unless it has one
  };
  Kind kind = Kind::NumberFormat;
  int side = 0;                     // the border index (xlEdgeLeft ... xlEdgeRight) of a border change
  std::int32_t value = 0;
  std::int32_t color = 0;
  std::string_view number_format = {};  // must outlive the call that takes the change
  void Apply(CellFormat& f) const;
};

struct Cell {
  Variant value;                       // never an Array
  std::uint32_t format = 0;            // index into the workbook's formats; 0 is the default format
};
// A row of a sheet's cells. A loaded sheet's rows share a few large blocks of memory; a row made later takes
// memory of its own.
using CellRow = std::pmr::vector<Cell>;

class Range {
 public:
  Range(platform::Worksheet* sheet, CellRect rect);

  platform::Worksheet& Worksheet() const { return *sheet_; }  // its worksheet
  const CellRect& Rect() const { return rect_; }
  int Row() const { return rect_.row1; }
  int Column() const { return rect_.col1; }
  int RowsCount() const { return rect_.Rows(); }
  int ColumnsCount() const { return rect_.Cols(); }
  int CellsCount() const { return rect_.Rows() * rect_.Cols(); }
  // Each cell of the range with its 1-based row and column, rows first.
  template <class F> void ForEachCell(F f) const {
    for (int r = rect_.row1; r <= rect_.row2; ++r)
      for (int c = rect_.col1; c <= rect_.col2; ++c) f(r, c);
  }
  // A1 style, absolute rows and columns: "$A$1:$C$20", or "$B$3" for one cell.
  std::string Address() const;
  // The sheet name (quoted when needed), "!" and the address.
  std::string ExternalAddress() const;
  Range Cells(int row, int col) const;           // 1-based, relative to this range's top-left cell
  Range EntireColumn() const;

  // One value for one cell, else an Array variant with the range's rows and columns.
  Variant Value() const;
  // A scalar goes to every cell; an Array must match the range's size (or be 1 x 1).
  void SetValue(const Variant& v);
  std::string Text() const;                      // the first cell's shown text
  std::string NumberFormat() const;              // the first cell's
  void SetNumberFormat(std::string_view format);
  int HorizontalAlignment() const;
  void SetHorizontalAlignment(int align);        // xlGeneral, xlLeft, xlRight, xlCenter; raises otherwise
  int VerticalAlignment() const;
  void SetVerticalAlignment(int align);          // xlTop, xlBottom, xlCenter; raises otherwise
  platform::RangeFont Font() const;
  platform::Interior Interior() const;
  platform::Border Borders(int index) const;               // raises for an index other than 7..10
  void Merge();                                  // one merged area; overlapping merges raise
  void UnMerge();
  bool MergeCells() const;                       // the first cell belongs to a merged area
  void AutoFit();                                // width of each column of the range from its shown texts
  void Select();                                 // activates the sheet and makes this range the Selection
  void Clear();
  // Gives the range a workbook name (as assigning Range.Name does).
  void SetName(std::string_view name);
  double Left() const;                           // position of the top-left corner in points
  double Top() const;
  double Width() const;
  double Height() const;

  bool operator==(const Range& o) const { return sheet_ == o.sheet_ && rect_ == o.rect_; }

 private:
  platform::Worksheet* sheet_;
  CellRect rect_;
};

// Font of a range: setting a property sets it on every cell; reading gives the first cell's.
class RangeFont {
 public:
  bool Bold() const;
  void SetBold(bool v);
  bool Italic() const;
  void SetItalic(bool v);
  bool Underline() const;
  void SetUnderline(bool v);
  std::int32_t Color() const;
  void SetColor(std::int32_t v);

 private:
  friend class Range;
  explicit RangeFont(const Range& r) : range_(r) {}
  Range range_;
};

class Interior {
 public:
  std::int32_t Color() const;
  void SetColor(std::int32_t v);

 private:
  friend class Range;
  explicit Interior(const Range& r) : range_(r) {}
  Range range_;
};

// One border side of a range (xlEdgeLeft / Top / Bottom / Right): the outer edge of the range on that side.
class Border {
 public:
  int Weight() const;
  void SetWeight(int weight);          // xlHairline, xlThin, xlMedium, xlThick; raises for other values
  std::int32_t Color() const;
  void SetColor(std::int32_t color);
  int LineStyle() const;               // xlContinuous or xlLineStyleNone
  void SetLineStyle(int style);

 private:
  friend class Range;
  Border(const Range& r, int index) : range_(r), index_(index) {}
  Range range_;
  int index_;
};

// ---- charts -------------------------------------------------------------------------------------------
class Axis {
 public:
  bool HasTitle() const { return has_title_; }
  void SetHasTitle(bool v) { has_title_ = v; }
  const std::string& AxisTitle() const { return title_; }
  void SetAxisTitle(std::string_view text);      // sets HasTitle too
  std::optional<double> MinimumScale() const { return min_; }
  void SetMinimumScale(double v) { min_ = v; }
  std::optional<double> MaximumScale() const { return max_; }
  void SetMaximumScale(double v) { max_ = v; }
  // The interval of the major ticks (MajorUnit); none: automatic.
  std::optional<double> MajorUnit() const { return major_unit_; }
  void SetMajorUnit(double v) { major_unit_ = v; }
  // The number format of the tick labels (TickLabels.NumberFormat); empty: the format of the source data. Only
  // an axis of numbers the chart places itself shows it: the value axis, and the x axis of an XY scatter chart.
  const std::string& TickLabelNumberFormat() const { return tick_format_; }
  void SetTickLabelNumberFormat(std::string_view format) { tick_format_ = format; }
  // Whether the axis shows its tick labels (TickLabelPosition other than none).
  bool TickLabelsShown() const { return tick_labels_shown_; }
  void SetTickLabelsShown(bool v) { tick_labels_shown_ = v; }
  int Type() const { return type_; }

 private:
  friend class Chart;
  explicit Axis(int type) : type_(type) {}
  int type_;
  bool tick_labels_shown_ = true;
  bool has_title_ = false;
  std::string title_;
  std::optional<double> min_, max_, major_unit_;
  std::string tick_format_;
};

class Series {
 public:
  const std::string& Name() const { return name_; }
  void SetName(std::string_view name) { name_ = name; }
  // Values and XValues take a range, or a reference text ("=Sheet!$A$1:$A$9", "Sheet!A1:A9", a workbook name
  // such as "ChartSeries_1" or "=ChartSeries_1"); the reference must resolve to a range of this workbook.
  void SetValues(const Range& r);
  void SetValues(std::string_view reference);
  void SetXValues(const Range& r);
  void SetXValues(std::string_view reference);
  const std::optional<Range>& Values() const { return values_; }
  const std::optional<Range>& XValues() const { return xvalues_; }
  int ChartType() const { return chart_type_; }
  void SetChartType(int type);                   // xlLine, xlColumn(Clustered), xlXYScatter, xlXYScatterLinesNoMarkers
  int MarkerStyle() const { return marker_style_; }
  void SetMarkerStyle(int style) { marker_style_ = style; }
  bool Smooth() const { return smooth_; }
  void SetSmooth(bool v) { smooth_ = v; }
  // Texts shown below the series' points, one a point, the points themselves unmarked and unjoined (the names
  // of a chart's categories at their places); empty: no labels.
  const std::vector<std::string>& PointLabels() const { return point_labels_; }
  void SetPointLabels(std::vector<std::string> labels) { point_labels_ = std::move(labels); }
  void Delete();                                 // removes the series from its chart (the object dies)

 private:
  friend class Chart;
  friend class Worksheet;
  Series(Chart* chart, int type) : chart_(chart), chart_type_(type) {}
  Range Resolve(std::string_view reference) const;
  Chart* chart_;
  std::string name_;
  std::optional<Range> values_, xvalues_;
  int chart_type_;
  int marker_style_ = xlMarkerStyleAutomatic;
  bool smooth_ = false;
  std::vector<std::string> point_labels_;
};

struct ChartGroup {
  int overlap = 0;
  int gap_width = 150;
};

class Chart {
 public:
  ~Chart();
  Workbook& Parent() const { return *workbook_; }
  int ChartType() const { return chart_type_; }
  void SetChartType(int type);                   // also the type of every series the chart holds
  bool HasTitle() const { return has_title_; }
  void SetHasTitle(bool v) { has_title_ = v; }
  const std::string& ChartTitle() const { return title_; }
  void SetChartTitle(std::string_view text);     // sets HasTitle too
  double TitleFontSize() const { return title_size_; }
  void SetTitleFontSize(double points) { title_size_ = points; }
  bool HasLegend() const { return has_legend_; }
  void SetHasLegend(bool v) { has_legend_ = v; }
  Axis& Axes(int type, int group = xlPrimary);   // xlCategory or xlValue; raises otherwise
  ChartGroup& ChartGroups(int index);            // 1; raises otherwise
  int SeriesCount() const { return static_cast<int>(series_.size()); }
  Series& SeriesCollection(int index);           // 1-based; raises when outside
  Series& NewSeries();
  // Moves the chart from its chart sheet onto a worksheet as an embedded chart object (where =
  // xlLocationAsObject, name = the worksheet's name). Returns the chart (this object).
  Chart& Location(int where, std::string_view sheet_name);
  ChartObject* Object() const { return object_; }  // null while the chart stands on a chart sheet

 private:
  friend class Workbook;
  friend class Worksheet;
  friend class Series;
  explicit Chart(Workbook* wb) : workbook_(wb) {}
  void RemoveSeries(const Series* s);
  Workbook* workbook_;
  ChartObject* object_ = nullptr;
  int chart_type_ = xlColumnClustered;
  bool has_title_ = false;
  std::string title_;
  double title_size_ = 14;
  bool has_legend_ = true;
  Axis category_{xlCategory}, value_{xlValue};
  ChartGroup group_;
  std::vector<std::unique_ptr<Series>> series_;
};

// An embedded chart on a worksheet. Position and size in points; the object is anchored to the cells under
// it, so it moves and resizes with them when column widths change afterwards (as AutoFit does).
class ChartObject {
 public:
  platform::Chart& Chart() const { return *chart_; }
  platform::Worksheet& Worksheet() const { return *sheet_; }
  double Left() const;
  void SetLeft(double points);
  double Top() const;
  void SetTop(double points);
  double Width() const;
  void SetWidth(double points);
  double Height() const;
  void SetHeight(double points);
  // The anchor: 1-based cell of each corner and the offset inside it, in points.
  struct Anchor {
    int col = 1, row = 1;
    double dx = 0, dy = 0;
  };
  const Anchor& TopLeft() const { return from_; }
  const Anchor& BottomRight() const { return to_; }

 private:
  friend class Worksheet;
  friend class Chart;
  ChartObject(platform::Worksheet* sheet, std::unique_ptr<platform::Chart> chart);
  void Place(double left, double top, double width, double height);
  platform::Worksheet* sheet_;
  std::unique_ptr<platform::Chart> chart_;
  Anchor from_, to_;
};

// ---- worksheet ------------------------------------------------------------------------------------------
class Worksheet {
 public:
  constexpr static double kDefaultColumnWidth = 8.43;  // characters
  constexpr static double kDefaultRowHeight = 15.0;    // points

  Workbook& Parent() const { return *workbook_; }
  const std::string& Name() const { return name_; }
  // Raises when empty, longer than 31 characters, holding one of : \ / ? * [ ] or already used in the workbook
  // (without regard to case).
  void SetName(std::string_view name);
  int Visible() const { return visible_; }
  void SetVisible(int v);                        // xlSheetVisible, xlSheetHidden, xlSheetVeryHidden
  bool IsHidden() const { return visible_ != xlSheetVisible; }
  int Index() const;                             // 1-based position in the workbook
  void Activate();
  void Delete();                                 // raises when it is the workbook's last visible sheet

  Range GetRange(std::string_view reference);    // "A1:C20", "$A$1", a workbook name; a sheet prefix must be this sheet
  Range Cells(int row, int col);                 // 1-based
  Range Rows(int first, int last);
  Range Columns(int first, int last);
  Range UsedRange();                             // A1 when empty
  // Cells with content, read-only; null for a cell never written.
  const Cell* FindCell(int row, int col) const;
  const CellFormat& FormatAt(int row, int col) const;  // the default format for a cell never written
  Cell& CellAt(int row, int col);                // creates the cell
  // The loader's cells, rows[row-1][col-1], in place of the sheet's (which must still be empty), and the memory
  // they were allocated from, which the sheet keeps as long as them.
  void TakeLoadedCells(std::vector<CellRow>&& rows, std::shared_ptr<std::pmr::memory_resource> memory);
  int LastRow() const;                           // 0 when empty
  int LastColumn() const;
  double ColumnWidth(int col) const;             // characters
  void SetColumnWidth(int col, double chars);
  bool ColumnWidthSet(int col) const;
  double RowHeight(int row) const;               // points
  void SetRowHeight(int row, double points);
  double ColumnLeft(int col) const;              // points from the sheet's left edge
  double RowTop(int row) const;
  const std::vector<CellRect>& MergedAreas() const { return merged_; }
  const CellRect* MergeAreaOf(int row, int col) const;
  std::string ShownText(int row, int col) const;  // empty for a cell never written

  int ChartObjectsCount() const { return static_cast<int>(charts_.size()); }
  ChartObject& ChartObjects(int index);          // 1-based; raises when outside

 private:
  friend class Workbook;
  friend class Range;
  friend class Chart;
  Worksheet(Workbook* wb, std::string name) : workbook_(wb), name_(std::move(name)) {}
  void CheckCell(int row, int col) const;
  Workbook* workbook_;
  std::string name_;
  int visible_ = xlSheetVisible;
  std::shared_ptr<std::pmr::memory_resource> cell_memory_;  // the loaded rows' blocks: outlives rows_
  std::vector<CellRow> rows_;                    // rows_[row-1][col-1], grown on demand
  std::vector<double> col_widths_;               // 0 = default
  std::vector<double> row_heights_;
  std::vector<CellRect> merged_;
  std::vector<std::unique_ptr<ChartObject>> charts_;
};

struct DefinedName {
  std::string name;
  Range refers_to;
};

// ---- workbook -----------------------------------------------------------------------------------------
class Workbook {
 public:
  ~Workbook();
  Application& Parent() const { return *app_; }
  const std::string& Name() const { return name_; }        // "Book1" or the file name
  const std::string& FullName() const { return path_; }    // the file it was opened from or saved to
  bool IsNew() const { return is_new_; }                   // added, not opened from a file
  int CreationOrder() const { return order_; }
  const std::string& Author() const { return author_; }
  void SetAuthor(std::string_view v) { author_ = v; }
  void Activate();

  int WorksheetsCount() const { return static_cast<int>(sheets_.size()); }
  Worksheet& Worksheets(int index);              // 1-based; raises when outside
  Worksheet& Worksheets(std::string_view name);  // without regard to case; raises when missing
  Worksheet* FindWorksheet(std::string_view name);
  // Adds a worksheet after the last one (or after `after`), named "SheetN" with the next free N.
  Worksheet& AddWorksheet(Worksheet* after = nullptr);
  Worksheet* ActiveSheet() const { return active_; }

  // A new chart on a chart sheet of its own, to be moved onto a worksheet with Chart::Location.
  Chart& AddChart();
  int ChartSheetsCount() const { return static_cast<int>(chart_sheets_.size()); }

  // Workbook names. refers_to: "=Sheet!$A$1:$B$2", "Sheet!A1:B2" or a Range. Names compare without case;
  // adding an existing name replaces its range.
  void AddName(std::string_view name, const Range& refers_to);
  void AddName(std::string_view name, std::string_view refers_to);
  const DefinedName* FindName(std::string_view name) const;
  const std::vector<DefinedName>& Names() const { return names_; }
  // The distinct cell formats of the workbook; index 0 is the default one.
  const CellFormat& Format(std::uint32_t index) const { return formats_.at(index); }
  std::uint32_t FormatsCount() const { return static_cast<std::uint32_t>(formats_.size()); }
  std::uint32_t InternFormat(const CellFormat& f);
  // The index of format `from` after `change`: what InternFormat gives for the changed copy, remembered for each
  // (format, change), so that the same change of a column's cells costs a lookup each.
  std::uint32_t ChangedFormat(std::uint32_t from, const FormatChange& change);
  // A reference text of this workbook: "Sheet!A1:B2", "=Sheet!A1", a defined name, or "A1:B2" on the
  // active sheet.
  Range ResolveReference(std::string_view reference);

  std::vector<std::string> SaveAs(const std::string& path);  // xlsx through libxlsxwriter; its notes
  void Close();                                  // removes the workbook from the application

 private:
  friend class Application;
  friend class Worksheet;
  friend class Chart;
  Workbook(Application* app, std::string name, bool is_new, int order)
      : app_(app), name_(std::move(name)), is_new_(is_new), order_(order) {}
  std::string NextSheetName() const;
  Application* app_;
  std::string name_, path_;
  bool is_new_;
  int order_;
  std::string author_;
  std::vector<std::unique_ptr<Worksheet>> sheets_;
  Worksheet* active_ = nullptr;
  std::vector<std::unique_ptr<Chart>> chart_sheets_;
  std::vector<DefinedName> names_;
  std::vector<CellFormat> formats_{CellFormat{}};
  std::unordered_multimap<std::size_t, std::uint32_t> format_index_;  // hash of a format -> its index
  struct FormatChanges;
  std::shared_ptr<FormatChanges> changes_;  // ChangedFormat's results (shared_ptr: FormatChanges is the .cpp's)
};

// ---- application ----------------------------------------------------------------------------------------
// The sheet-selection-change event: the worksheet and the newly selected range.
using SheetSelectionChangeHandler = std::function<void(Worksheet& sheet, const Range& target)>;

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  int WorkbooksCount() const { return static_cast<int>(books_.size()); }
  Workbook& Workbooks(int index);                // 1-based in opening order; raises when outside
  const std::vector<std::unique_ptr<Workbook>>& AllWorkbooks() const { return books_; }
  // A new empty workbook with SheetsInNewWorkbook sheets; it becomes the active workbook.
  Workbook& AddWorkbook();
  // Opens xlsx, ods or csv (format from the content, the extension as a hint); it becomes the active workbook.
  // Raises ESpreadsheetError naming the file when it is missing, empty, truncated or not a spreadsheet.
  Workbook& OpenWorkbook(const std::string& path);
  // The workbooks the program added (not opened), in creation order.
  std::vector<Workbook*> NewWorkbooks() const;
  Workbook* ActiveWorkbook() const { return active_book_; }
  Worksheet* ActiveSheet() const;

  // The current selection; nullopt when nothing is selected (no workbook open).
  std::optional<Range> Selection() const;
  // Plays the user selecting cells: activates the range's workbook and sheet, sets the selection and fires the
  // sheet-selection-change event when a handler is set.
  void Select(const Range& r);
  void SetSheetSelectionChange(SheetSelectionChangeHandler handler) { on_selection_ = std::move(handler); }
  void ClearSheetSelectionChange() { on_selection_ = nullptr; }
  bool HasSheetSelectionChange() const { return static_cast<bool>(on_selection_); }

  int EnableCancelKey() const { return enable_cancel_key_; }
  void SetEnableCancelKey(int v) { enable_cancel_key_ = v; }
  bool ScreenUpdating() const { return screen_updating_; }
  void SetScreenUpdating(bool v) { screen_updating_ = v; }
  int SheetsInNewWorkbook() const { return sheets_in_new_; }
  void SetSheetsInNewWorkbook(int n);            // 1..255; raises otherwise

  // Closes every workbook, clears the event handler and restores the settings (for tests and the host).
  void Reset();

 private:
  friend class Workbook;
  friend class Worksheet;
  friend class Range;
  void Remove(Workbook* wb);
  void SetActive(Workbook* wb, Worksheet* ws);
  std::vector<std::unique_ptr<Workbook>> books_;
  Workbook* active_book_ = nullptr;
  std::optional<Range> selection_;
  SheetSelectionChangeHandler on_selection_;
  int enable_cancel_key_ = xlInterrupt;
  bool screen_updating_ = true;
  int sheets_in_new_ = 3;
  int created_ = 0;
};

// The one application object of the process.
Application& SpreadsheetApplication();

// The workbook loader and writer behind OpenWorkbook and SaveAs, for the host and tests.
void LoadWorkbookFile(const std::string& path, Workbook& into);
// Saving returns its notes: what it had to change to save the workbook (a text cut to what a cell holds).
std::vector<std::string> SaveWorkbookFile(Workbook& wb, const std::string& path);
// The file a save of `path` by this process writes before it renames it over `path` (".NAME.xlsx.tmpPID" beside
// it); while a chart part is replaced, a second one, that name + ".parts" + pid, holds the rewritten package.
std::string TemporarySaveFile(const std::string& path);

// The part names of a zip package (xlsx, ods) and the text of one part; raise ESpreadsheetError naming the
// file when it is no readable package or lacks the part. For tests and diagnostics.
std::vector<std::string> PackagePartNames(const std::string& path);
std::string ReadPackagePart(const std::string& path, const std::string& part);

}  // namespace numbra::platform

// Charts: axes, series, chart groups, the chart sheet or object a chart is placed in.
#include "platform/spreadsheet.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/spreadsheet_internal.h"

namespace numbra::platform {

using namespace spreadsheet_internal;

// ---- charts -----------------------------------------------------------------------------------------------

void Axis::SetAxisTitle(std::string_view text) {
  title_ = text;
  has_title_ = true;
}

void Series::SetValues(const Range& r) { values_ = r; }
void Series::SetValues(std::string_view reference) { values_ = Resolve(reference); }
void Series::SetXValues(const Range& r) { xvalues_ = r; }
void Series::SetXValues(std::string_view reference) { xvalues_ = Resolve(reference); }
// A text reference is resolved through the chart's Parent(), so it is read the same way that
// object reads references.
Range Series::Resolve(std::string_view reference) const { return chart_->Parent().ResolveReference(reference); }

namespace {
// Only these five types are accepted. Any other type throws before the caller assigns anything, so
// the previous type stays in place.
void CheckChartType(int type) {
  if (type != xlLine && type != xlColumn && type != xlColumnClustered && type != xlXYScatter &&
      type != xlXYScatterLinesNoMarkers)
    Fail("Unable to set the ChartType property: chart type " + std::to_string(type) + " is not supported");
}
}  // namespace

void Series::SetChartType(int type) {
  CheckChartType(type);
  chart_type_ = type;
}

// The chart erases the unique_ptr that owns this series, so the series is destroyed and must not
// be touched after this call.
void Series::Delete() { chart_->RemoveSeries(this); }

Chart::~Chart() = default;

void Chart::SetChartType(int type) {
  CheckChartType(type);
  chart_type_ = type;
  // Setting the chart's type overwrites each series' own type. Series added later take chart_type_
  // in NewSeries.
  for (auto& s : series_) s->chart_type_ = type;
}

void Chart::SetChartTitle(std::string_view text) {
  title_ = text;
  has_title_ = true;
}

Axis& Chart::Axes(int type, int group) {
  if (group != xlPrimary) Fail("Unable to get the Axes property: only the primary axis group exists");
  if (type == xlCategory) return category_;
  if (type == xlValue) return value_;
  Fail("Unable to get the Axes property: axis type " + std::to_string(type));
}

ChartGroup& Chart::ChartGroups(int index) {
  if (index != 1) Fail("Unable to get the ChartGroups property: index " + std::to_string(index));
  return group_;
}

Series& Chart::SeriesCollection(int index) {
  // The index is 1-based. With three series, index 3 returns series_[2], while 0 or 4 throws.
  if (index < 1 || index > SeriesCount()) Fail("Unable to get the SeriesCollection property: index " + std::to_string(index));
  return *series_[index - 1];
}

Series& Chart::NewSeries() {
  series_.push_back(std::unique_ptr<Series>(new Series(this, chart_type_)));
  return *series_.back();
}

// Series are matched by address. A pointer the chart does not own leaves the list unchanged.
void Chart::RemoveSeries(const Series* s) {
  std::erase_if(series_, [s](const std::unique_ptr<Series>& p) { return p.get() == s; });
}

// The chart's owner moves from its current place (an embedded ChartObject or the workbook's chart
// sheets) into a new ChartObject on the target sheet. The target is looked up first, so a missing
// sheet throws while the chart is still attached.
Chart& Chart::Location(int where, std::string_view sheet_name) {
  if (where != xlLocationAsObject) Fail("Unable to set the Location: only the location as an object is supported");
  Worksheet* target = workbook_->FindWorksheet(sheet_name);
  if (!target) Fail("Unable to set the Location: the workbook has no sheet \"" + std::string(sheet_name) + "\"");
  std::unique_ptr<Chart> self;
  if (object_) {
    auto& list = object_->sheet_->charts_;
    for (auto& o : list)
      if (o.get() == object_) {
        // Moving the chart out leaves this ChartObject with a null chart_, which the erase
        // removes. The loop then breaks because the erase invalidated its iterators.
        self = std::move(o->chart_);
        std::erase_if(list, [](const std::unique_ptr<ChartObject>& p) { return !p->chart_; });
        break;
      }
  } else {
    auto& list = workbook_->chart_sheets_;
    for (auto& c : list)
      if (c.get() == this) {
        // The moved-from unique_ptr becomes null, and the erase drops that slot from the chart
        // sheets.
        self = std::move(c);
        std::erase_if(list, [](const std::unique_ptr<Chart>& p) { return !p; });
        break;
      }
  }
  if (!self) Fail("Unable to set the Location: the chart is not part of its workbook");
  auto obj = std::unique_ptr<ChartObject>(new ChartObject(target, std::move(self)));
  // The old ChartObject was destroyed above, so object_ is repointed to the new one before
  // ownership passes to the sheet.
  object_ = obj.get();
  target->charts_.push_back(std::move(obj));
  return *this;
}

ChartObject::ChartObject(platform::Worksheet* sheet, std::unique_ptr<platform::Chart> chart)
    : sheet_(sheet), chart_(std::move(chart)) {
  // Placed like a new embedded chart: at the top left, 480 x 288 pixels.
  Place(0, 0, 360, 216);
}

// Negative values are clamped to 0, and each corner is stored as a cell plus an offset. If
// ColumnLeft gives 0, 48 and 96 for columns 1 to 3, then x = 100 yields col 3 with dx 4.
void ChartObject::Place(double left, double top, double width, double height) {
  left = std::max(0.0, left);
  top = std::max(0.0, top);
  width = std::max(0.0, width);
  height = std::max(0.0, height);
  auto anchor = [this](double x, double y) {
    Anchor a;
    a.col = 1;
    while (a.col < kMaxCols && sheet_->ColumnLeft(a.col + 1) <= x) ++a.col;
    a.dx = x - sheet_->ColumnLeft(a.col);
    // The row is first guessed from the default row height and clamped to 1..kMaxRows. It is then
    // walked up or down to the row whose top is at or above y.
    a.row = std::max(1, std::min(kMaxRows, static_cast<int>(y / Worksheet::kDefaultRowHeight) + 1));
    while (a.row > 1 && sheet_->RowTop(a.row) > y) --a.row;
    while (a.row < kMaxRows && sheet_->RowTop(a.row + 1) <= y) ++a.row;
    a.dy = y - sheet_->RowTop(a.row);
    return a;
  };
  from_ = anchor(left, top);
  to_ = anchor(left + width, top + height);
}

// Positions are recomputed from the anchors, so changing column widths or row heights later moves
// and stretches the chart.
double ChartObject::Left() const { return sheet_->ColumnLeft(from_.col) + from_.dx; }
double ChartObject::Top() const { return sheet_->RowTop(from_.row) + from_.dy; }
double ChartObject::Width() const { return sheet_->ColumnLeft(to_.col) + to_.dx - Left(); }
double ChartObject::Height() const { return sheet_->RowTop(to_.row) + to_.dy - Top(); }
// Each setter reads the other three values from the current anchors and re-places both corners.
void ChartObject::SetLeft(double v) { Place(v, Top(), Width(), Height()); }
void ChartObject::SetTop(double v) { Place(Left(), v, Width(), Height()); }
void ChartObject::SetWidth(double v) { Place(Left(), Top(), v, Height()); }
void ChartObject::SetHeight(double v) { Place(Left(), Top(), Width(), v); }

}  // namespace numbra::platform

// Combined charts in saved xlsx packages. libxlsxwriter 1.1 writes one chart type per chart, so the saver lets it
// write a chart whose series are of several kinds (columns with a fitted line, say) as usual and then replaces
// that chart's part with DrawingML made here from the chart model: one chart group per kind (bar, line,
// scatter) in one plot area, sharing one category axis and one value axis.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/spreadsheet.h"

namespace numbra::platform {

// The family of a series' chart type: 0 column (xlColumn, xlColumnClustered and any type without a family of
// its own), 1 line (xlLine), 2 XY scatter (xlXYScatter, xlXYScatterLinesNoMarkers).
int ChartFamily(int chart_type);

// True when the series that have values are of more than one family.
bool IsCombinedChart(Chart& chart);

// True when the chart's part is made here rather than by libxlsxwriter: a combined chart, or a scatter chart
// with a series that has no x values (plotted against 1, 2, ...; libxlsxwriter cannot write such a series).
bool ChartNeedsOwnPart(Chart& chart);

// The chart part (an xl/charts/chartN.xml) of a combined chart, or of a chart ChartNeedsOwnPart names: title, legend, the series with their names and
// references (categories and values, or x and y values for scatter series) and cached values, the chart groups
// in the order bar, line, scatter, the gap width and overlap of the bar group, axis titles and value-axis bounds,
// empty cells shown as gaps, data of hidden cells plotted. A category axis has no numeric bounds, as in a
// column or line chart of one type; a chart of scatter series alone has a value axis for x, with the category
// axis' title and bounds. Series without values are left out.
std::string CombinedChartXml(Chart& chart);

// The new text of a part made from its text as the package holds it; none: the part stays as it is.
using PartRewrite = std::function<std::optional<std::string>(const std::string& text)>;

// Rewrites the zip package at path with the named parts' texts replaced (parts: by a text of their own,
// rewrites: by what the function makes of their text); every other entry is copied as it is, in its order. The
// new package is written beside the file and renamed over it, so a failure leaves the file as it was. Raises
// ESpreadsheetError naming path when it cannot be read or written, or when a part is missing.
void ReplacePackageParts(const std::string& path, const std::map<std::string, std::string>& parts,
                         const std::map<std::string, PartRewrite>& rewrites = {});

// The error of a failed save of path: ESpreadsheetError "Cannot save "<path>": <what>".
[[noreturn]] void SaveFailed(const std::string& path, const std::string& what);

// Renames the finished temporary file tmp over target. When that fails, tmp is removed and the save of path fails
// with "the file cannot be replaced".
void ReplaceWithTemporary(const std::string& tmp, const std::string& target, const std::string& path);

}  // namespace numbra::platform

// Combined charts: the DrawingML of a chart with several chart groups, and the rewrite of a saved package that
// puts it in place of the single-type chart libxlsxwriter wrote. The other entries are copied raw (still
// compressed; see zip_copy.h), so the rewrite costs little more than the replaced parts.
#include "platform/xlsx_chart_combine.h"

#include "platform/paths.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <unistd.h>
#include <vector>

#include "platform/text.h"
#include "platform/zip_copy.h"

namespace numbra::platform {

namespace {

// Text content or attribute value: the five markup characters escaped, characters XML 1.0 cannot hold dropped,
// bytes that are not valid UTF-8 replaced by U+FFFD.
std::string Xml(std::string_view raw) {
  // Repair runs first, so escaping sees valid UTF-8; multibyte bytes are all >= 0x80 and pass the
  // >= 0x20 test. Trace: "a<b" followed by a 0x01 byte gives "a&lt;b".
  const std::string text = RepairUtf8(raw);
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto u = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (u >= 0x20 || ch == '\t' || ch == '\n' || ch == '\r') out += ch;
    }
  }
  return out;
}

// Shortest text that reads back as the same double.
std::string Number(double v) {
  // to_chars with no format gives the shortest round-trip form, e.g. 0.1 gives "0.1"; 32
  // characters hold any double.
  std::array<char, 32> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return std::string(buf.data(), res.ptr);
}

// Every chart group written here refers to this one pair of axis ids.
constexpr const char* kCatAxisId = "50010001";
constexpr const char* kValAxisId = "50010002";

// A rich text of one paragraph per line; run properties (size, bold) as given, empty for the defaults.
void RichText(std::string& x, std::string_view text, const std::string& body, const std::string& run) {
  // body and run are spliced into the tags as attribute text, so they must be empty or start with
  // a blank.
  x += "<c:tx><c:rich><a:bodyPr" + body + "/><a:lstStyle/>";
  std::size_t start = 0;
  while (true) {
    // Each \n starts a paragraph and a trailing \r is dropped: "A\r\nB" gives paragraphs "A" and
    // "B"; an empty text still gives one empty paragraph.
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    x += "<a:p><a:pPr><a:defRPr" + run + "/></a:pPr><a:r><a:rPr lang=\"en-US\"" + run + "/><a:t>" + Xml(line) +
         "</a:t></a:r></a:p>";
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  x += "</c:rich></c:tx>";
}

// A series' data reference with the values of its cells cached, as a spreadsheet program writes it: numbers
// in a numRef; a range holding any text (category labels) in a strRef.
void DataRef(std::string& x, const char* element, const Range& r) {
  // Two passes over the same cells: the first only decides between a string and a number cache,
  // the second writes the points.
  const Worksheet& ws = r.Worksheet();
  bool text = false;
  r.ForEachCell([&](int row, int col) {
    const Cell* c = ws.FindCell(row, col);
    text = text || (c && c->value.kind() == Variant::Kind::String);
  });
  std::string points;
  int idx = 0;
  r.ForEachCell([&](int row, int col) {
    const Cell* c = ws.FindCell(row, col);
    if (c) {
      const Variant& v = c->value;
      // Infinite and NaN values do not count as numbers and are left out, as are empty cells.
      bool number = (v.kind() == Variant::Kind::Integer || v.kind() == Variant::Kind::Double) && std::isfinite(v.AsDouble());
      if (text && (number || v.kind() == Variant::Kind::String))
        points += "<c:pt idx=\"" + std::to_string(idx) + "\"><c:v>" + Xml(v.ToText()) + "</c:v></c:pt>";
      else if (!text && number)
        points += "<c:pt idx=\"" + std::to_string(idx) + "\"><c:v>" + Number(v.AsDouble()) + "</c:v></c:pt>";
    }
    // idx advances for every cell, written or not, so points keep their positions and ptCount is
    // the cell count: cells "x", empty, 5 give a strRef with ptCount 3 and points idx 0 "x" and
    // idx 2 "5".
    ++idx;
  });
  const std::string count = "<c:ptCount val=\"" + std::to_string(idx) + "\"/>";
  x += std::string("<c:") + element + ">";
  if (text) x += "<c:strRef><c:f>" + Xml(r.ExternalAddress()) + "</c:f><c:strCache>" + count + points + "</c:strCache></c:strRef>";
  else
    x += "<c:numRef><c:f>" + Xml(r.ExternalAddress()) + "</c:f><c:numCache><c:formatCode>General</c:formatCode>" + count +
         points + "</c:numCache></c:numRef>";
  x += std::string("</c:") + element + ">";
}

// index is written as both idx and order.
void SeriesXml(std::string& x, const Series& s, int index) {
  const int type = s.ChartType();
  const int family = ChartFamily(type);
  const std::string i = std::to_string(index);
  x += "<c:ser><c:idx val=\"" + i + "\"/><c:order val=\"" + i + "\"/>";
  if (!s.Name().empty()) x += "<c:tx><c:v>" + Xml(s.Name()) + "</c:v></c:tx>";
  // Family 0 (bars) gets invertIfNegative; a line series hides its markers only when its marker
  // style is none; a scatter with lines and no markers hides them; any other scatter keeps markers
  // and hides its line.
  if (family == 0) {
    x += "<c:invertIfNegative val=\"0\"/>";
  } else if (family == 1) {
    if (s.MarkerStyle() == xlMarkerStyleNone) x += "<c:marker><c:symbol val=\"none\"/></c:marker>";
  } else if (type == xlXYScatterLinesNoMarkers) {
    x += "<c:marker><c:symbol val=\"none\"/></c:marker>";
  } else {
    // markers only: the line between the points is not drawn
    x += "<c:spPr><a:ln w=\"28575\"><a:noFill/></a:ln></c:spPr>";
  }
  // Scatter series use xVal and yVal, the others cat and val; the X values are optional in both
  // cases.
  if (family == 2) {
    if (s.XValues()) DataRef(x, "xVal", *s.XValues());
    DataRef(x, "yVal", *s.Values());
  } else {
    if (s.XValues()) DataRef(x, "cat", *s.XValues());
    DataRef(x, "val", *s.Values());
  }
  // The smooth flag is written only for line and scatter series.
  if (family != 0) x += std::string("<c:smooth val=\"") + (s.Smooth() ? "1" : "0") + "\"/>";
  x += "</c:ser>";
}

// The tick labels' number format; without one, that of the source data.
void NumberFormat(std::string& x, const std::string& format) {
  // With no format, the ticks follow the source data's format through sourceLinked="1".
  if (format.empty()) x += "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>";
  else x += "<c:numFmt formatCode=\"" + Xml(format) + "\" sourceLinked=\"0\"/>";
}

void AxisTitle(std::string& x, const Axis& ax, bool vertical) {
  // The title is written only when it is switched on and not empty.
  if (!ax.HasTitle() || ax.AxisTitle().empty()) return;
  x += "<c:title>";
  // The vertical (value) axis title gets a rotated body.
  RichText(x, ax.AxisTitle(), vertical ? " rot=\"-5400000\" vert=\"horz\"" : "", "");
  x += "<c:layout/><c:overlay val=\"0\"/></c:title>";
}

}  // namespace

// Every type other than the two scatter types and xlLine counts as family 0 and is written as a
// clustered column group.
int ChartFamily(int chart_type) {
  if (chart_type == xlXYScatter || chart_type == xlXYScatterLinesNoMarkers) return 2;
  return chart_type == xlLine ? 1 : 0;
}

// Series are numbered from 1, and those without Values are ignored: a column series plus a line
// series gives true, two line series give false.
bool IsCombinedChart(Chart& chart) {
  std::set<int> families;
  for (int i = 1; i <= chart.SeriesCount(); ++i) {
    const Series& s = chart.SeriesCollection(i);
    if (s.Values()) families.insert(ChartFamily(s.ChartType()));
  }
  return families.size() > 1;
}

// Also true when a scatter series has values but no X values, even if all series share one family.
bool ChartNeedsOwnPart(Chart& chart) {
  if (IsCombinedChart(chart)) return true;
  for (int i = 1; i <= chart.SeriesCount(); ++i) {
    const Series& s = chart.SeriesCollection(i);
    if (s.Values() && !s.XValues() && ChartFamily(s.ChartType()) == 2) return true;
  }
  return false;
}

// Series without Values are dropped before numbering, so k below counts only the plotted series.
std::string CombinedChartXml(Chart& chart) {
  std::vector<const Series*> series;
  bool categories = false;  // a bar or line group needs a category axis; scatter alone plots on two value axes
  for (int i = 1; i <= chart.SeriesCount(); ++i) {
    const Series& s = chart.SeriesCollection(i);
    if (!s.Values()) continue;
    series.push_back(&s);
    categories = categories || ChartFamily(s.ChartType()) != 2;
  }

  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<c:lang val=\"en-US\"/><c:chart>";
  if (chart.HasTitle() && !chart.ChartTitle().empty()) {
    // The title size goes to sz in hundredths of a point: a size of 14 gives 1400, clamped to
    // 100..400000.
    const long size = std::clamp(std::lround(chart.TitleFontSize() * 100), 100L, 400000L);
    x += "<c:title>";
    RichText(x, chart.ChartTitle(), "", " sz=\"" + std::to_string(size) + "\" b=\"1\"");
    x += "<c:layout/><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>";
  } else {
    x += "<c:autoTitleDeleted val=\"1\"/>";
  }
  x += "<c:plotArea><c:layout/>";

  // Every group lists the same two axis ids, so all groups plot against one bottom axis and one
  // value axis.
  const std::string axes = std::string("<c:axId val=\"") + kCatAxisId + "\"/><c:axId val=\"" + kValAxisId + "\"/>";
  static const char* const kOpen[] = {
      "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:varyColors val=\"0\"/>",
      "<c:lineChart><c:grouping val=\"standard\"/><c:varyColors val=\"0\"/>",
      "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:varyColors val=\"0\"/>"};
  // Groups are written in family order, bar, line, then scatter, and only when they have series.
  for (int family = 0; family < 3; ++family) {
    std::string group;
    // c:idx and c:order follow the series' place in the chart, so colours stay those of a one-type chart
    for (std::size_t k = 0; k < series.size(); ++k)
      if (ChartFamily(series[k]->ChartType()) == family) SeriesXml(group, *series[k], static_cast<int>(k));
    if (group.empty()) continue;
    x += kOpen[family] + group;
    if (family == 0) {
      // Gap width and overlap come from the first chart group only, clamped to 0..500 and
      // -100..100.
      const ChartGroup& g = chart.ChartGroups(1);
      x += "<c:gapWidth val=\"" + std::to_string(std::clamp(g.gap_width, 0, 500)) + "\"/><c:overlap val=\"" +
           std::to_string(std::clamp(g.overlap, -100, 100)) + "\"/>" + axes + "</c:barChart>";
    } else if (family == 1) {
      x += "<c:marker val=\"1\"/>" + axes + "</c:lineChart>";
    } else {
      x += axes + "</c:scatterChart>";
    }
  }

  // With a category axis the values cross between categories; a scatter-only chart uses midCat.
  const char* const between = categories ? "between" : "midCat";
  // Max is written before min, and only finite limits are written; an unset limit leaves the scale
  // automatic.
  auto scaling = [&x](const Axis& ax) {
    x += "<c:scaling><c:orientation val=\"minMax\"/>";
    if (ax.MaximumScale() && std::isfinite(*ax.MaximumScale())) x += "<c:max val=\"" + Number(*ax.MaximumScale()) + "\"/>";
    if (ax.MinimumScale() && std::isfinite(*ax.MinimumScale())) x += "<c:min val=\"" + Number(*ax.MinimumScale()) + "\"/>";
    x += "</c:scaling>";
  };
  const Axis& cat = chart.Axes(xlCategory);
  // With categories the bottom axis is a catAx without limits; otherwise it is a value axis taking
  // the category axis's scale and tick format.
  if (categories) {
    x += std::string("<c:catAx><c:axId val=\"") + kCatAxisId + "\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
         "<c:delete val=\"0\"/><c:axPos val=\"b\"/>";
  } else {
    x += std::string("<c:valAx><c:axId val=\"") + kCatAxisId + "\"/>";
    scaling(cat);
    x += "<c:delete val=\"0\"/><c:axPos val=\"b\"/>";
  }
  AxisTitle(x, cat, false);
  NumberFormat(x, categories ? std::string() : cat.TickLabelNumberFormat());
  x += std::string("<c:tickLblPos val=\"nextTo\"/>") +
       "<c:crossAx val=\"" + kValAxisId + "\"/><c:crosses val=\"autoZero\"/>";
  if (categories) x += "<c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/><c:lblOffset val=\"100\"/></c:catAx>";
  else x += std::string("<c:crossBetween val=\"") + between + "\"/></c:valAx>";

  const Axis& val = chart.Axes(xlValue);
  x += std::string("<c:valAx><c:axId val=\"") + kValAxisId + "\"/>";
  scaling(val);
  // The value axis sits on the left and carries the major gridlines.
  x += "<c:delete val=\"0\"/><c:axPos val=\"l\"/><c:majorGridlines/>";
  AxisTitle(x, val, true);
  NumberFormat(x, val.TickLabelNumberFormat());
  x += std::string("<c:tickLblPos val=\"nextTo\"/>") +
       "<c:crossAx val=\"" + kCatAxisId + "\"/><c:crosses val=\"autoZero\"/><c:crossBetween val=\"" + between +
       "\"/></c:valAx>";
  x += "</c:plotArea>";

  // The legend is written only when HasLegend is set, on the right.
  if (chart.HasLegend()) x += "<c:legend><c:legendPos val=\"r\"/><c:layout/><c:overlay val=\"0\"/></c:legend>";
  // Data on hidden sheets (the chart data sheet is one) is plotted; empty cells are gaps.
  x += "<c:plotVisOnly val=\"0\"/><c:dispBlanksAs val=\"gap\"/></c:chart>"
       "<c:printSettings><c:headerFooter/><c:pageMargins b=\"0.75\" l=\"0.7\" r=\"0.7\" t=\"0.75\" header=\"0.3\" "
       "footer=\"0.3\"/><c:pageSetup/></c:printSettings></c:chartSpace>";
  return x;
}

// Entries named in parts are replaced whole without reading the old content; entries in rewrites
// get their old text passed through the function. A name in both maps gets only the replacement.
void ReplacePackageParts(const std::string& path, const std::map<std::string, std::string>& parts,
                         const std::map<std::string, PartRewrite>& rewrites) {
  namespace fs = std::filesystem;
  // The temporary copy sits next to the package and carries the process id, so two processes
  // saving the same path use different files.
  const std::string tmp = path + ".parts" + std::to_string(::getpid());
  std::set<std::string> done;
  bool unread = false;  // a part to rewrite could not be read
  const auto discard = [&]() {
    std::error_code ec;
    fs::remove(tmp, ec);
  };
  ZipCopyResult copied = ZipCopyResult::kOk;
  try {
    // Returning a value sets the entry's new content; returning nothing leaves the entry as
    // CopyZipPackage copies it.
    copied = CopyZipPackage(path, tmp, Z_DEFAULT_COMPRESSION, [&](const std::string& name, const ZipEntryReader& read) {
        if (auto replacement = parts.find(name); replacement != parts.end()) {
          done.insert(replacement->first);
          return std::optional<std::string>(replacement->second);
        }
        auto rewrite = rewrites.find(name);
        if (rewrite == rewrites.end()) return std::optional<std::string>();
        std::string text;
        // An unreadable rewrite target is only recorded here and is reported after the copy
        // finishes.
        if (!read(text)) {
          unread = true;
          return std::optional<std::string>();
        }
        done.insert(rewrite->first);
        return rewrite->second(text);
      });
  } catch (...) {  // a rewrite that fails (out of memory) leaves no temporary copy behind
    discard();
    throw;
  }
  // SaveFailed always throws, so no case falls through into the next one.
  switch (copied) {
    case ZipCopyResult::kOk: break;
    case ZipCopyResult::kCannotOpenSource: SaveFailed(path, "the saved package cannot be read again");
    case ZipCopyResult::kCannotCreateTarget: SaveFailed(path, "the temporary file " + tmp + " cannot be created");
    case ZipCopyResult::kReadFailed:
    case ZipCopyResult::kWriteFailed:
      discard();
      SaveFailed(path, "the saved package cannot be rewritten");
    case ZipCopyResult::kCannotFinishTarget: break;  // a missing part is the fault reported first, as below
  }
  // An unreadable part is reported before any missing one.
  if (unread) {
    discard();
    SaveFailed(path, "the saved package cannot be rewritten");
  }
  // Every name in parts and in rewrites must have been met in the package; otherwise the temporary
  // copy is removed and the save fails.
  const auto require = [&](const std::string& part) {
    if (done.count(part)) return;
    discard();
    SaveFailed(path, "the package has no part " + part);
  };
  for (const auto& entry : parts) require(entry.first);
  for (const auto& entry : rewrites) require(entry.first);
  if (copied == ZipCopyResult::kCannotFinishTarget) {
    discard();
    SaveFailed(path, "the temporary file " + tmp + " cannot be written");
  }
  // The package is replaced only after every check above has passed.
  ReplaceWithTemporary(tmp, path, path);
}

// Always throws, with a message such as: Cannot save "book.xlsx": the package has no part X.
void SaveFailed(const std::string& path, const std::string& what) {
  throw ESpreadsheetError("Cannot save \"" + path + "\": " + what);
}

void ReplaceWithTemporary(const std::string& tmp, const std::string& target, const std::string& path) {
  // A nonzero result is an error number that strerror turns into text; the temporary file is
  // removed before the error is thrown.
  if (const int err = PublishFile(tmp, target)) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    SaveFailed(path, std::string("the file cannot be replaced: ") + std::strerror(err));
  }
}

}  // namespace numbra::platform

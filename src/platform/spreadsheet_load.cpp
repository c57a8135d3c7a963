// Loading workbooks: the format dispatch. A file is taken as xlsx, ods or csv by what it holds (a zip package's
// parts, or text), read through liborcus into the import target (spreadsheet_load_import.h) after the package
// checks (spreadsheet_package.h), and its sheets handed to the workbook.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>

#include "platform/csv_dialect.h"
#include "platform/spreadsheet.h"
#include "platform/spreadsheet_load_import.h"
#include "platform/spreadsheet_package.h"
#include "platform/text.h"

namespace numbra::platform {

using namespace load_internal;

namespace {

// Sets the cells found in the worksheet parts (see InlineStringScanner) into the sheets liborcus read.
void SetInlineStrings(const std::map<std::string, std::vector<InlineCell>>& found,
                      const std::vector<std::pair<std::string, std::string>>& sheet_parts, Factory& factory) {
  for (const auto& [name, part] : sheet_parts) {
    auto cells = found.find(part);
    if (cells == found.end()) continue;
    for (auto& sheet : factory.sheets)
      if (sheet->name == name) {
        for (const InlineCell& c : cells->second) sheet->Set(c.row, c.col, c.value);
        break;
      }
  }
}

// Reads an xlsx package into `factory` with liborcus (as it stands or, when it names parts by absolute path or
// relates its sheets to parts the loader does not need, through a copy with its .rels parts mended), then sets the inline strings, Booleans and errors that `scan` found in the
// worksheet parts. liborcus parses a sheet's part only after the scan has found every part sound; a damaged part
// is the fault reported, whatever liborcus made of the package.
void ReadXlsx(const std::string& path, std::vector<ZipEntry>& entries,
              const std::vector<std::pair<std::string, std::string>>& sheet_parts, Factory& factory,
              WorksheetScan& scan) {
  bool mended = false;
  for (ZipEntry& e : entries)
    if (e.name.size() > 5 && e.name.compare(e.name.size() - 5, 5, ".rels") == 0) mended |= MendRels(e.name, e.data);
  factory.BeforeSheet([&](std::string_view) {
    if (const std::string damaged = scan.AwaitEnd(); !damaged.empty()) FailDamagedPart(path, damaged);
  });
  std::exception_ptr read_error;
  try {
    std::optional<TempFile> copy;
    if (mended) {
      copy.emplace();
      CopyWithRelativeTargets(path, copy->path);
    }
    orcus::orcus_xlsx reader(&factory);
    reader.read_file(copy ? copy->path : path);
  } catch (...) {  // held: the scan's findings are reported first
    read_error = std::current_exception();
  }
  factory.BeforeSheet(nullptr);
  const WorksheetFindings found = scan.Finish();
  if (!found.damaged.empty()) FailDamagedPart(path, found.damaged);
  if (read_error) std::rethrow_exception(read_error);
  SetInlineStrings(found.cells, sheet_parts, factory);
}

// Fills the rows an ods stores once for several (OdsRepeatedRows) with copies of the first, up to the sheet's end
// as repeated columns are. The copies are refused, as a package too large is, when they would not fit in half the
// memory the run may take.
void RepeatOdsRows(const std::string& path, const std::vector<std::vector<RowRepeat>>& tables,
                   std::vector<std::unique_ptr<LoadedSheet>>& sheets) {
  const std::uint64_t budget = MemoryTheRunMayTake() / 2 / sizeof(Cell);
  std::uint64_t copies = 0;
  for (std::size_t t = 0; t < tables.size() && t < sheets.size(); ++t) {
    LoadedSheet& sheet = *sheets[t];
    for (const RowRepeat& repeat : tables[t]) {
      if (repeat.row < 0 || static_cast<std::size_t>(repeat.row) >= sheet.rows.size()) break;
      const std::size_t width = sheet.rows[static_cast<std::size_t>(repeat.row)].size();
      if (width == 0) continue;
      const int last = std::min(repeat.row + repeat.count, kMaxRows);
      copies += static_cast<std::uint64_t>(last - repeat.row - 1) * width;
      if (copies > budget)
        Fail(path, "not enough memory to read it (its repeated rows hold " + std::to_string(copies) + " cells)");
      if (sheet.rows.size() < static_cast<std::size_t>(last)) sheet.rows.resize(static_cast<std::size_t>(last));
      const auto first = sheet.rows.begin() + repeat.row;
      std::fill(first + 1, sheet.rows.begin() + last, *first);
    }
  }
}

enum class Format { Xlsx, Ods, Csv };

// The text of a csv file as UTF-8: a byte order mark is dropped, and a file that is not valid UTF-8 is taken as
// written in the Windows Western code page, as Windows programs save csv files.
std::string CsvText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) Fail(path, "the file cannot be read");
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (!IsValidUtf8(text)) text = Windows1252ToUtf8(text);
  if (auto lines = CarriageReturnLines(text)) text = std::move(*lines);
  return text;
}

std::string LowerExtension(const std::string& path) { return LowerCase(std::filesystem::path(path).extension().string()); }

}  // namespace

void LoadWorkbookFile(const std::string& path, Workbook& into) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) Fail(path, "the file does not exist");
  if (std::filesystem::is_directory(path, ec)) Fail(path, "it is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path, "the file cannot be read");
  char head[8] = {};
  in.read(head, sizeof head);
  std::streamsize got = in.gcount();
  in.close();
  if (got == 0) Fail(path, "the file is empty");

  const std::string ext = LowerExtension(path);
  std::vector<ZipEntry> entries;
  Format format;
  if (got >= 4 && std::memcmp(head, "PK\x03\x04", 4) == 0) {
    std::string error;
    try {
      if (!ReadZip(path, entries, error, Worksheets::Skip)) Fail(path, error);
    } catch (const std::bad_alloc&) {
      Fail(path, "not enough memory to read it");
    }
    for (const ZipEntry& e : entries)
      if (e.held && (e.name.ends_with(".xml") || e.name.ends_with(".rels")))
        if (const std::string fault = PartFault(e.data); !fault.empty()) FailDamagedPart(path, e.name + " " + fault);
    const ZipEntry* mimetype = FindEntry(entries, "mimetype");
    if (mimetype && mimetype->data.find("opendocument.spreadsheet") != std::string::npos) format = Format::Ods;
    else if (FindEntry(entries, "[Content_Types].xml") &&
             (FindEntry(entries, "xl/workbook.xml") ||
              (FindEntry(entries, "[Content_Types].xml")->data.find("spreadsheetml.sheet.main") != std::string::npos)))
      format = Format::Xlsx;
    else
      Fail(path, "the file is a zip archive but no xlsx or ods spreadsheet");
  } else {
    if (ext == ".xlsx" || ext == ".xlsm" || ext == ".ods")
      Fail(path, "the file is not a valid " + ext.substr(1) + " spreadsheet (damaged or of another kind)");
    // Text as a csv holds it: no NUL bytes.
    std::ifstream text(path, std::ios::binary);
    std::string sample(4096, '\0');
    text.read(sample.data(), static_cast<std::streamsize>(sample.size()));
    sample.resize(static_cast<size_t>(text.gcount()));
    if (sample.find('\0') != std::string::npos) Fail(path, "the file is not a spreadsheet (xlsx, ods or csv)");
    format = Format::Csv;
  }

  // The worksheet parts of an xlsx are scanned beside all the loader does until liborcus has read them.
  std::optional<WorksheetScan> scan;
  if (format == Format::Xlsx) scan.emplace(path);
  // The xlsx shared strings as the package holds them (see XlsxSharedStrings); other formats hand over each
  // text as it stands.
  std::vector<Variant> xlsx_strings;
  if (format == Format::Xlsx)
    for (std::string& text : XlsxSharedStrings(entries))
      xlsx_strings.push_back(text.empty() ? Variant() : Variant(std::move(text)));
  auto factory = std::make_unique<Factory>(format == Format::Csv, format == Format::Xlsx ? &xlsx_strings : nullptr);
  std::map<std::string, bool> hidden;
  try {
    if (format == Format::Xlsx) {
      hidden = XlsxHiddenSheets(entries);
      const auto sheet_parts = XlsxSheetParts(entries);
      if (std::string sheet = XlsxSheetWithoutPart(sheet_parts, entries); !sheet.empty())
        Fail(path, "the file is damaged: the sheet \"" + sheet + "\" has no data part");
      ReadXlsx(path, entries, sheet_parts, *factory, *scan);
    } else if (format == Format::Ods) {
      hidden = OdsHiddenSheets(entries);
      factory->TakeStyles();  // the ods reader needs a styles target
      orcus::orcus_ods reader(factory.get());
      reader.read_file(path);
      RepeatOdsRows(path, OdsRepeatedRows(entries), factory->sheets);
    } else {
      const std::string text = CsvText(path);
      ss::iface::import_sheet* sheet = factory->append_sheet(0, "");
      ReadCsv(text, DetectCsvDialect(text), [sheet](int row, int col, std::string_view s) { sheet->set_auto(row, col, s); });
    }
  } catch (const ESpreadsheetError&) {
    throw;
  } catch (const std::bad_alloc&) {
    Fail(path, "not enough memory to read it");
  } catch (const std::exception& e) {
    Fail(path, std::string("the file is damaged or not a spreadsheet (") + e.what() + ")");
  }

  if (format == Format::Csv) {
    // A csv file is one sheet named after the file.
    if (factory->sheets.empty()) factory->append_sheet(0, "");
    std::string stem = std::filesystem::path(path).stem().string();
    std::string name;
    for (char c : stem)
      if (!std::strchr(":\\/?*[]", c)) name += c;
    while (!name.empty() && name.front() == '\'') name.erase(0, 1);
    while (!name.empty() && name.back() == '\'') name.pop_back();
    if (name.size() > 31) name.resize(31);
    factory->sheets.front()->name = name.empty() ? "Sheet1" : name;
  }
  if (factory->sheets.empty()) Fail(path, "the workbook holds no sheet");

  for (auto& loaded : factory->sheets) {
    Worksheet& ws = into.AddWorksheet(into.WorksheetsCount() ? &into.Worksheets(into.WorksheetsCount()) : nullptr);
    try {
      ws.SetName(loaded->name);
    } catch (const ESpreadsheetError& e) {
      Fail(path, e.what());
    }
    ws.TakeLoadedCells(std::move(loaded->rows));
  }
  // Hide after all sheets exist, keeping at least one visible.
  int visible = into.WorksheetsCount();
  for (int i = 1; i <= into.WorksheetsCount(); ++i) {
    Worksheet& ws = into.Worksheets(i);
    auto it = hidden.find(ws.Name());
    if (it != hidden.end() && it->second && visible > 1) {
      ws.SetVisible(xlSheetHidden);
      --visible;
    }
  }
}

}  // namespace numbra::platform

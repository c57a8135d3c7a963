// Loading workbooks: the format dispatch. A file is taken as xlsx, ods or csv by what it holds (a zip package's
// parts, or text), read through liborcus into the import target (spreadsheet_load_import.h) after the package
// checks (spreadsheet_package.h), and its sheets handed to the workbook.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfenv>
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

// Sets the correctly rounded value of every ods number cell over the one liborcus made of its text, where the
// sheet holds a number.
void SetOdsNumbers(const std::vector<OdsNumberCell>& cells, Factory& factory) {
  for (const OdsNumberCell& c : cells) {
    if (c.sheet >= factory.sheets.size()) continue;
    LoadedSheet& sheet = *factory.sheets[c.sheet];
    const int lastRow = std::min<long long>(static_cast<long long>(c.row) + c.rows, static_cast<long long>(sheet.rows.size()));
    for (int r = c.row; r < lastRow; ++r) {
      const long long width = static_cast<long long>(sheet.rows[static_cast<std::size_t>(r)].size());
      const int lastCol = static_cast<int>(std::min<long long>(static_cast<long long>(c.col) + c.columns, width));
      for (int k = c.col; k < lastCol; ++k)
        if (const Variant* v = sheet.Find(r, k); v && v->kind() == Variant::Kind::Double) sheet.Set(r, k, Variant(c.value));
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
// A csv file's text, mapped rather than read so that its pages can be let go of once read: a large file then
// costs little beside its cells. A byte-order mark is skipped; a file that is not UTF-8 is read as Windows-1252,
// and one whose lines end in a carriage return alone gets line feeds, each into a text of its own.
class CsvText {
 public:
  explicit CsvText(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      if (fd >= 0) ::close(fd);
      Fail(path, "the file cannot be read");
    }
    size_ = static_cast<std::size_t>(st.st_size);
    void* map = size_ ? ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
    ::close(fd);
    if (map == MAP_FAILED) Fail(path, "the file cannot be read");
    map_ = static_cast<const char*>(map);
    text_ = std::string_view(map_, size_);
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) text_.remove_prefix(3);
    if (!IsValidUtf8InSteps()) {
      converted_ = Windows1252ToUtf8(text_);
      text_ = converted_;
      Unmap();
    }
    if (auto lines = CarriageReturnLines(text_)) {
      converted_ = std::move(*lines);
      text_ = converted_;
      Unmap();
    }
  }
  ~CsvText() { Unmap(); }
  CsvText(const CsvText&) = delete;
  CsvText& operator=(const CsvText&) = delete;

  std::string_view Text() const { return text_; }
  // Lets go of the mapped pages below `offset` of Text() (they come back from the file if read again).
  void Release(std::size_t offset) {
    if (!map_) return;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t end = std::min(size_, static_cast<std::size_t>(text_.data() - map_) + offset) / page * page;
    if (end > released_) ::madvise(const_cast<char*>(map_) + released_, end - released_, MADV_DONTNEED);
    released_ = std::max(released_, end);
  }

 private:
  // Whether the text is UTF-8, checked a step at a time, each step's pages let go of before the next.
  bool IsValidUtf8InSteps() {
    constexpr std::size_t kStep = 8 << 20;
    std::size_t at = 0;
    while (at < text_.size()) {
      std::size_t end = std::min(text_.size(), at + kStep);
      // A step ends before the first byte of a character, never inside one.
      while (end < text_.size() && end > at && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
      if (end == at) end = std::min(text_.size(), at + kStep);
      if (!IsValidUtf8(text_.substr(at, end - at))) return false;
      at = end;
      Release(at);
    }
    released_ = 0;  // the text is read again from its start
    return true;
  }

  void Unmap() {
    if (map_) ::munmap(const_cast<char*>(map_), size_);
    map_ = nullptr;
  }

  const char* map_ = nullptr;
  std::size_t size_ = 0, released_ = 0;
  std::string_view text_;
  std::string converted_;
};

// The rows a csv text holds, estimated from the lines of its first 64 KB with a quarter more, capped at a sheet's
// rows: room reserved for them spares moving the rows as they grow (room never filled costs no memory).
std::size_t EstimatedCsvRows(std::string_view text) {
  const std::string_view head = text.substr(0, 64 << 10);
  const auto lines = static_cast<std::size_t>(std::count(head.begin(), head.end(), '\n')) + 1;
  if (head.size() == text.size()) return lines;
  return std::min<std::size_t>(lines * (text.size() / head.size() + 1) / 4 * 5, kMaxRows);
}

std::string LowerExtension(const std::string& path) { return LowerCase(std::filesystem::path(path).extension().string()); }

// The package readers (liborcus's number parsing among them) may raise floating-point flags on the way, which the
// next checked computation would take for its own fault: a load is no computation, so the flags end as they began.
class KeepFloatFlags {
 public:
  KeepFloatFlags() { std::fegetexceptflag(&flags_, FE_ALL_EXCEPT); }
  ~KeepFloatFlags() { std::fesetexceptflag(&flags_, FE_ALL_EXCEPT); }
  KeepFloatFlags(const KeepFloatFlags&) = delete;
  KeepFloatFlags& operator=(const KeepFloatFlags&) = delete;

 private:
  std::fexcept_t flags_;
};

}  // namespace

void LoadWorkbookFile(const std::string& path, Workbook& into) {
  const KeepFloatFlags keep;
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
      SetOdsNumbers(OdsNumberCells(entries), *factory);
    } else {
      CsvText csv(path);
      ss::iface::import_sheet* sheet = factory->append_sheet(0, "");
      factory->sheets.back()->rows.reserve(EstimatedCsvRows(csv.Text()));
      ReadCsv(
          csv.Text(), DetectCsvDialect(csv.Text()),
          [sheet](int row, int col, std::string_view s) { sheet->set_auto(row, col, s); },
          [&csv](std::size_t offset) { csv.Release(offset); });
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
    ws.TakeLoadedCells(std::move(loaded->rows), std::move(loaded->memory));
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

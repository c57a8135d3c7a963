#pragma once
// The package check and scan of the loader (see spreadsheet_package.cpp). Internal to the loader (callers include
// platform/spreadsheet.h).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/spreadsheet.h"

namespace numbra::platform::load_internal {

// The error of a file that cannot be loaded: ESpreadsheetError "Cannot open "<path>": <what>".
[[noreturn]] void Fail(const std::string& path, const std::string& what);

// Refuses a package for one of its parts: `damaged` names the part and its fault.
[[noreturn]] void FailDamagedPart(const std::string& path, const std::string& damaged);

struct ZipEntry {
  std::string name;
  std::string data;
  bool held = true;  // false: a worksheet part left in the package; data is empty
  std::uint64_t expanded = 0;  // its size once expanded, as the package's directory gives it
};

// Worksheet parts are the bulk of a package; the reader holds them or leaves them unread.
enum class Worksheets { Hold, Skip };

// The fault of a part held in memory (MarkupFault); empty when it has none.
const char* PartFault(std::string_view xml);

// Reads the entries of a zip file, the worksheet parts as `sheets` says; false when the file is no readable zip
// archive, when its parts expand past the bounds on expansion (see ExpansionFault) or would not fit in the memory
// the run may take; those are checked from its directory before anything expands.
bool ReadZip(const std::string& path, std::vector<ZipEntry>& entries, std::string& error,
             Worksheets sheets = Worksheets::Hold);

// The entry named `name`; null when there is none.
const ZipEntry* FindEntry(const std::vector<ZipEntry>& entries, std::string_view name);

ZipEntry* FindEntry(std::vector<ZipEntry>& entries, std::string_view name);

// Mends one .rels part for liborcus: absolute targets made relative (RelativiseRels), unneeded worksheet
// relationships dropped (DropUnneededRels). Returns true when it changed.
bool MendRels(const std::string& rels_name, std::string& xml);

// The texts of an xlsx package's shared-string table, read from the part itself: liborcus 0.17 hands back the
// string before an empty entry (<t/>, <t></t>) in its place, so a blank text cell would read as its neighbour.
// An entry (<si>) is the text of its <t> elements, rich-text runs joined and phonetic runs (<rPh>) left out.
// Empty when the package has no table.
std::vector<std::string> XlsxSharedStrings(const std::vector<ZipEntry>& entries);

// liborcus 0.17 drops inline strings (t="inlineStr", as streaming writers write every text), hands over no
// cached result for a formula whose result is a Boolean (t="b") or an error (t="e"), and converts a number's
// text without always reaching the nearest double. Those cells (every number cell and cached numeric result
// included) are read from the worksheet parts beside liborcus, and set into the sheets once it has read them.
struct InlineCell {
  int row, col;  // 0-based
  Variant value;  // an empty text is an empty cell, as an empty shared string is
};

// What the scan of an xlsx package's worksheet parts found.
struct WorksheetFindings {
  std::map<std::string, std::vector<InlineCell>> cells;  // part name -> its inline-string, Boolean, error and number cells
  std::string damaged;  // the first unsafe part and its fault ("... ends inside a tag"); empty when none is
};

// Scans every worksheet part of an xlsx package for its inline-string, Boolean and error cells (see
// InlineStringScanner) on a thread of its own, while the loader and liborcus read the rest of the package and
// decompress the sheets. liborcus's parser must never meet a part that ends inside a tag, so it starts on the
// first sheet only once AwaitEnd has seen the scan through every worksheet part. A package that cannot be read gives
// no findings (liborcus then reports the damage). The thread is joined by Finish or, stopped early, by the
// destructor.
class WorksheetScan {
 public:
  explicit WorksheetScan(std::string path) : thread_([this, path = std::move(path)] { Run(path); }) {}
  WorksheetScan(const WorksheetScan&) = delete;
  WorksheetScan& operator=(const WorksheetScan&) = delete;
  ~WorksheetScan() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  // Waits until the scan has read every worksheet part; the first damaged one, empty when there is none. Rethrows
  // what the scan threw, so that liborcus never parses parts the scan did not see through.
  std::string AwaitEnd() {
    std::unique_lock<std::mutex> lock(mutex_);
    end_reached_.wait(lock, [this] { return ended_; });
    if (error_) std::rethrow_exception(error_);
    return findings_.damaged;
  }

  // Waits for the end of the scan; what it found. Rethrows what the scan threw.
  WorksheetFindings Finish() {
    thread_.join();
    if (error_) std::rethrow_exception(error_);
    return std::move(findings_);
  }

 private:
  void Run(const std::string& path);
  void Scan(const std::string& path);

  std::mutex mutex_;  // guards ended_
  std::condition_variable end_reached_;
  bool ended_ = false;
  // Written by the thread before it sets ended_, read once ended_ is set.
  WorksheetFindings findings_;
  std::exception_ptr error_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;  // last: it starts on the members above
};

// A temporary file removed when it goes out of scope.
struct TempFile {
  std::string path;
  TempFile();
  ~TempFile();
};

// Copies the package at `from` to `to` with its .rels parts mended (MendRels).
// Part by part: a .rels part is read, mended and compressed anew; every other part is copied as it is
// compressed, never held whole.
void CopyWithRelativeTargets(const std::string& from, const std::string& to);

// Sheet visibility of an xlsx: name -> hidden.
std::map<std::string, bool> XlsxHiddenSheets(const std::vector<ZipEntry>& entries);

// The sheets of an xlsx as workbook.xml lists them, each with the name of its part ("" when its relationship is
// missing).
std::vector<std::pair<std::string, std::string>> XlsxSheetParts(const std::vector<ZipEntry>& entries);

// The name of the first sheet of an xlsx that workbook.xml lists but whose part the package lacks ("" when every
// sheet is there). liborcus reads such a sheet as empty, which would pass a damaged file off as one without data.
std::string XlsxSheetWithoutPart(const std::vector<std::pair<std::string, std::string>>& sheets,
                                 const std::vector<ZipEntry>& entries);

// The memory the run may still take: what its address-space limit leaves, or else the machine's memory.
std::uint64_t MemoryTheRunMayTake();

// A row of an ods stored once for `count` equal rows (table:number-rows-repeated), at row `row` (from 0) of its
// table as liborcus places it; liborcus fills only the first of them.
struct RowRepeat {
  int row;
  int count;
};
// The repeated rows of each table of an ods, tables in their order.
std::vector<std::vector<RowRepeat>> OdsRepeatedRows(const std::vector<ZipEntry>& entries);

// Sheet visibility of an ods: tables whose table style has table:display="false".
std::map<std::string, bool> OdsHiddenSheets(const std::vector<ZipEntry>& entries);

// A number cell of an ods (office:value of a float, percentage or currency cell), converted correctly rounded:
// liborcus's own conversion can miss the nearest double by a unit in the last place. Sheet counts the tables
// from 0; the cell stands for Rows x Columns cells from Row, Col (0-based) when it is repeated.
struct OdsNumberCell {
  std::size_t sheet;
  int row, col, rows, columns;
  double value;
};
std::vector<OdsNumberCell> OdsNumberCells(const std::vector<ZipEntry>& entries);

}  // namespace numbra::platform::load_internal

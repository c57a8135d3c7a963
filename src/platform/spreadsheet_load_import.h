#pragma once
// The import target liborcus fills when it reads a workbook: the factory, the sheets it appends and the texts
// it hands over. Internal to the loader (callers include platform/spreadsheet.h).
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <orcus/exception.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include "platform/ignored_styles.h"
#include "platform/spreadsheet.h"

namespace numbra::platform::load_internal {

namespace ss = orcus::spreadsheet;


// The memory of a loaded sheet's cells: carved in order from blocks that grow by half each time, the large ones
// mapped from the system with transparent huge pages asked for, so that a sheet of millions of cells costs a few
// allocations and page faults, not one of each per row. Nothing is given back before the sheet goes.
std::shared_ptr<std::pmr::memory_resource> LoadedCellMemory();

// Cells go straight into rows of the model's own cell type, which the worksheet then takes over whole with their
// memory: no per-cell node, no second copy of the sheet.
struct LoadedSheet {
  std::string name;
  std::shared_ptr<std::pmr::memory_resource> memory = LoadedCellMemory();  // before rows: outlives them
  std::vector<CellRow> rows;  // rows[row][col], 0-based, grown on demand
  void Set(int row, int col, Variant v) {
    if (row < 0 || col < 0 || row >= kMaxRows || col >= kMaxCols) return;
    while (rows.size() <= static_cast<size_t>(row)) rows.emplace_back(memory.get());
    CellRow& cells = rows[static_cast<size_t>(row)];
    // A new row is usually as wide as the one above it: one allocation instead of a doubling series.
    if (cells.empty() && row > 0) cells.reserve(std::max<size_t>(rows[static_cast<size_t>(row) - 1].size(), 1));
    if (static_cast<size_t>(col) == cells.size()) {  // the next cell of a row read in order
      cells.push_back({std::move(v)});
      return;
    }
    if (static_cast<size_t>(col) > cells.size()) cells.resize(static_cast<size_t>(col) + 1);
    cells[static_cast<size_t>(col)].value = std::move(v);
  }
  const Variant* Find(int row, int col) const {
    if (row < 0 || col < 0 || static_cast<size_t>(row) >= rows.size()) return nullptr;
    const CellRow& cells = rows[static_cast<size_t>(row)];
    return static_cast<size_t>(col) < cells.size() ? &cells[static_cast<size_t>(col)].value : nullptr;
  }
};

class SharedStrings : public ss::iface::import_shared_strings {
 public:
  std::vector<std::string> strings;
  size_t append(std::string_view s) override {
    strings.emplace_back(s);
    return strings.size() - 1;
  }
  size_t add(std::string_view s) override {
    auto it = index_.find(std::string(s));
    if (it != index_.end()) return it->second;
    size_t i = append(s);
    index_.emplace(std::string(s), i);
    return i;
  }
  void set_segment_font(size_t) override {}
  void set_segment_bold(bool) override {}
  void set_segment_italic(bool) override {}
  void set_segment_font_name(std::string_view) override {}
  void set_segment_font_size(double) override {}
  void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  void append_segment(std::string_view s) override { segments_ += s; }
  size_t commit_segments() override {
    size_t i = append(segments_);
    segments_.clear();
    return i;
  }

 private:
  std::map<std::string, size_t> index_;
  std::string segments_;
};

// Cell addresses as the xlsx reader meets them ("B3" in a cell's r attribute).
class ReferenceResolver : public ss::iface::import_reference_resolver {
 public:
  ss::src_address_t resolve_address(std::string_view address) override {
    int row = 0, col = 0;
    if (PlainAddress(address, row, col)) return {-1, row - 1, col - 1};
    try {
      ParsedReference p = ParseReference(address);
      return {-1, p.rect.row1 - 1, p.rect.col1 - 1};
    } catch (const ESpreadsheetError& e) {
      throw orcus::invalid_arg_error(e.what());
    }
  }
  // The plain form every cell of a sheet part carries ("B3": column letters, then the row), read without the
  // general reference parser; false for anything else, which that parser then takes.
  static bool PlainAddress(std::string_view a, int& row, int& col) {
    size_t i = 0;
    col = 0;
    while (i < a.size() && i < 3 && a[i] >= 'A' && a[i] <= 'Z') col = col * 26 + (a[i++] - 'A' + 1);
    if (i == 0 || i == a.size() || a[i] == '0' || a.size() - i > 7) return false;
    row = 0;
    for (; i < a.size(); ++i) {
      if (a[i] < '0' || a[i] > '9') return false;
      row = row * 10 + (a[i] - '0');
    }
    return row <= kMaxRows && col <= kMaxCols;
  }

  ss::src_range_t resolve_range(std::string_view range) override {
    try {
      ParsedReference p = ParseReference(range);
      return {{-1, p.rect.row1 - 1, p.rect.col1 - 1}, {-1, p.rect.row2 - 1, p.rect.col2 - 1}};
    } catch (const ESpreadsheetError& e) {
      throw orcus::invalid_arg_error(e.what());
    }
  }
};

class SheetImport;

class Factory : public ss::iface::import_factory {
 public:
  // `table`: the shared strings read from an xlsx package, used in place of those liborcus hands over.
  Factory(bool csv, const std::vector<Variant>* table);
  ~Factory() override;
  ss::iface::import_shared_strings* get_shared_strings() override { return &strings_; }
  ss::iface::import_styles* get_styles() override { return take_styles_ ? &styles_ : nullptr; }
  // Hands liborcus a styles target that keeps nothing; without one it skips the styles where it can.
  void TakeStyles() { take_styles_ = true; }
  ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override { return &resolver_; }
  ss::iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override;
  // Called with a sheet's name before liborcus reads its cells: liborcus asks for the sheet by name once it holds
  // the sheet's part decompressed, just before it parses the part.
  void BeforeSheet(std::function<void(std::string_view)> f) { before_sheet_ = std::move(f); }
  ss::iface::import_sheet* get_sheet(std::string_view name) override;
  ss::iface::import_sheet* get_sheet(ss::sheet_t index) override;
  void finalize() override {}

  std::vector<std::unique_ptr<LoadedSheet>> sheets;

 private:
  bool csv_;
  bool take_styles_ = false;
  IgnoredStyles styles_;
  const std::vector<Variant>* table_;
  SharedStrings strings_;
  ReferenceResolver resolver_;
  std::vector<std::unique_ptr<SheetImport>> imports_;
  std::function<void(std::string_view)> before_sheet_;
};

}  // namespace numbra::platform::load_internal

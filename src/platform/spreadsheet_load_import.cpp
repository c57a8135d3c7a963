// The import target of liborcus: the sheets it fills cell by cell, formula results and dates included.
#include "platform/spreadsheet_load_import.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/number_text.h"
#include "platform/text.h"

namespace numbra::platform::load_internal {

namespace {

bool IsErrorText(std::string_view s) {
  static const char* const kErrors[] = {"#N/A", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#NULL!"};
  for (const char* e : kErrors)
    if (s == e) return true;
  return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Blocks of memory from the system: those of a huge page or more mapped on their own, in whole huge pages, with
// the kernel asked to back them with huge pages; smaller ones from the heap.
class SystemBlocks final : public std::pmr::memory_resource {
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static std::size_t Mapped(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (bytes < kHugePage) return ::operator new(bytes, std::align_val_t(alignment));
    void* p = ::mmap(nullptr, Mapped(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    ::madvise(p, Mapped(bytes), MADV_HUGEPAGE);  // a hint: without huge pages the block works as well
    return p;
  }
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
    if (bytes < kHugePage) ::operator delete(p, std::align_val_t(alignment));
    else ::munmap(p, Mapped(bytes));
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

}  // namespace

std::shared_ptr<std::pmr::memory_resource> LoadedCellMemory() {
  struct Memory {
    SystemBlocks system;
    std::pmr::monotonic_buffer_resource cells{16 << 10, &system};  // the first block: 16 KB
  };
  auto memory = std::make_shared<Memory>();
  return {memory, &memory->cells};
}

class FormulaImport : public ss::iface::import_formula {
 public:
  explicit FormulaImport(LoadedSheet& sheet) : sheet_(sheet) {}
  void set_position(ss::row_t row, ss::col_t col) override {
    row_ = row;
    col_ = col;
    result_ = Variant();
  }
  void set_formula(ss::formula_grammar_t, std::string_view) override {}
  void set_shared_formula_index(size_t) override {}
  // An empty text result is an empty cell, as an empty text cell is.
  void set_result_string(std::string_view v) override {
    result_ = v.empty() ? Variant() : IsErrorText(v) ? Variant::Error(std::string(v)) : Variant(std::string(v));
  }
  void set_result_value(double v) override { result_ = Variant(v); }
  void set_result_bool(bool v) override { result_ = Variant(v); }
  void set_result_empty() override { result_ = Variant(); }
  // A formula keeps the result the file cached for it; one without a cached result reads as empty.
  void commit() override {
    if (!result_.IsEmpty()) sheet_.Set(row_, col_, result_);
  }

 private:
  LoadedSheet& sheet_;
  int row_ = 0, col_ = 0;
  Variant result_;
};

class SheetImport : public ss::iface::import_sheet {
 public:
  SheetImport(LoadedSheet& sheet, SharedStrings& strings, const std::vector<Variant>* table, bool csv)
      : sheet_(sheet), strings_(strings), table_(table), csv_(csv), formula_(sheet) {}
  ss::iface::import_formula* get_formula() override { return &formula_; }
  void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override {
    if (csv_ && !s.empty() && s.back() == '\r') s.remove_suffix(1);  // a CRLF line end
    if (s.empty()) return;
    double v;
    // Blanks around a number in a csv file ("1, 2") are no part of it, as a spreadsheet program reads them.
    const bool blanks = csv_ && (IsBlank(s.front()) || IsBlank(s.back()));
    if (ParseDecimalNumber(blanks ? TrimChars(s, " \t") : s, v)) sheet_.Set(row, col, Variant(v));
    else if (csv_ && SameText(s, "TRUE")) sheet_.Set(row, col, Variant(true));
    else if (csv_ && SameText(s, "FALSE")) sheet_.Set(row, col, Variant(false));
    else if (IsErrorText(s)) sheet_.Set(row, col, Variant::Error(std::string(s)));
    else sheet_.Set(row, col, Variant(std::string(s)));
  }
  // An empty text is an empty cell, as it is in a csv file. An xlsx's texts come from the table read from the
  // package beforehand (see XlsxSharedStrings); other formats hand each text over before its cell.
  void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override {
    if (table_) {  // each text's Variant made once and shared by its cells
      sheet_.Set(row, col, sindex < table_->size() ? (*table_)[sindex] : Variant());
      return;
    }
    const std::vector<std::string>& table = strings_.strings;
    if (sindex < table.size() && !table[sindex].empty()) sheet_.Set(row, col, Variant(table[sindex]));
    else sheet_.Set(row, col, Variant());
  }
  void set_value(ss::row_t row, ss::col_t col, double value) override { sheet_.Set(row, col, Variant(value)); }
  void set_bool(ss::row_t row, ss::col_t col, bool value) override { sheet_.Set(row, col, Variant(value)); }
  // Dates become serial day numbers counted from 1899-12-30, as spreadsheets store them.
  void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute,
                     double second) override {
    auto days_from_civil = [](long y, unsigned m, unsigned d) {
      y -= m <= 2;
      long era = (y >= 0 ? y : y - 399) / 400;
      unsigned yoe = static_cast<unsigned>(y - era * 400);
      unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
      unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
      return era * 146097 + static_cast<long>(doe) - 719468;
    };
    double serial = static_cast<double>(days_from_civil(year, month, day) - days_from_civil(1899, 12, 30)) +
                    (hour * 3600 + minute * 60 + second) / 86400.0;
    sheet_.Set(row, col, Variant(serial));
  }
  void set_format(ss::row_t, ss::col_t, size_t) override {}
  void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
  void fill_down_cells(ss::row_t src_row, ss::col_t src_col, ss::row_t range_size) override {
    const Variant* source = sheet_.Find(src_row, src_col);
    if (!source || source->IsEmpty()) return;
    const Variant v = *source;
    for (ss::row_t r = 1; r <= range_size; ++r) sheet_.Set(src_row + r, src_col, v);
  }
  ss::range_size_t get_sheet_size() const override { return {kMaxRows, kMaxCols}; }

 private:
  LoadedSheet& sheet_;
  SharedStrings& strings_;
  const std::vector<Variant>* table_;
  bool csv_;
  FormulaImport formula_;
};

Factory::Factory(bool csv, const std::vector<Variant>* table) : csv_(csv), table_(table) {}

Factory::~Factory() = default;

ss::iface::import_sheet* Factory::append_sheet(ss::sheet_t, std::string_view name) {
  sheets.push_back(std::make_unique<LoadedSheet>());
  sheets.back()->name = std::string(name);
  imports_.push_back(std::make_unique<SheetImport>(*sheets.back(), strings_, table_, csv_));
  return imports_.back().get();
}

ss::iface::import_sheet* Factory::get_sheet(std::string_view name) {
  if (before_sheet_) before_sheet_(name);
  for (size_t i = 0; i < sheets.size(); ++i)
    if (sheets[i]->name == name) return imports_[i].get();
  return nullptr;
}

ss::iface::import_sheet* Factory::get_sheet(ss::sheet_t index) {
  return index >= 0 && static_cast<size_t>(index) < imports_.size() ? imports_[index].get() : nullptr;
}

}  // namespace numbra::platform::load_internal

// Workbooks and the application that holds them: sheets, defined names, cell formats, saving, opening.
#include "platform/spreadsheet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/spreadsheet_internal.h"

namespace numbra::platform {

using namespace spreadsheet_internal;

namespace {

// Gives equal formats equal hashes, so InternFormat can look up candidates in format_index_. The
// number format text seeds the hash, and each other field is folded in with the usual hash-combine
// step. The three style flags are packed into one value: bold, italic and underline set to 1, 0
// and 1 give 1 | 0 | 4 = 5.
std::size_t HashFormat(const CellFormat& f) {
  std::size_t h = std::hash<std::string>()(f.number_format);
  auto mix = [&h](std::int64_t v) { h ^= std::hash<std::int64_t>()(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(f.bold | (f.italic << 1) | (f.underline << 2));
  mix(f.font_color);
  mix(f.interior_color);
  mix(f.horizontal_alignment);
  mix(f.vertical_alignment);
  // The borders are mixed in a fixed order (left, top, bottom, right), weight before color, so the
  // same borders always give the same hash.
  for (const BorderStyle* b : {&f.border_left, &f.border_top, &f.border_bottom, &f.border_right}) {
    mix(b->weight);
    mix(b->color);
  }
  return h;
}

}  // namespace

// ---- Workbook ----------------------------------------------------------------------------------------------

void Workbook::Activate() {
  // Keeps the sheet this workbook last had active. Without one, it takes the first sheet that is
  // not hidden. If every sheet is hidden, ws stays null and SetActive only changes the active
  // book.
  Worksheet* ws = active_;
  if (!ws)
    for (auto& s : sheets_)
      if (!s->IsHidden()) {
        ws = s.get();
        break;
      }
  app_->SetActive(this, ws);
}

Worksheet& Workbook::Worksheets(int index) {
  // The index is one-based: 1 is sheets_[0], and 0 or anything past the count fails.
  if (index < 1 || index > WorksheetsCount()) Fail("The workbook \"" + name_ + "\" has no sheet number " + std::to_string(index));
  return *sheets_[index - 1];
}

Worksheet& Workbook::Worksheets(std::string_view name) {
  Worksheet* ws = FindWorksheet(name);
  if (!ws) Fail("The workbook \"" + name_ + "\" has no sheet \"" + std::string(name) + "\"");
  return *ws;
}

// Names are matched with SameText, so case is ignored. Unlike Worksheets(name), an unknown name
// gives nullptr instead of failing.
Worksheet* Workbook::FindWorksheet(std::string_view name) {
  for (auto& ws : sheets_)
    if (SameText(ws->name_, name)) return ws.get();
  return nullptr;
}

// Takes the smallest n whose "Sheet<n>" is not taken, ignoring case. With Sheet1 and Sheet3
// present this gives Sheet2. The loop ends because there are only finitely many sheets.
std::string Workbook::NextSheetName() const {
  for (int n = 1;; ++n) {
    std::string name = "Sheet" + std::to_string(n);
    bool taken = false;
    for (auto& ws : sheets_) taken = taken || SameText(ws->name_, name);
    if (!taken) return name;
  }
}

// Inserts right after `after`. When `after` is null or not a sheet of this workbook, pos stays at
// end() and the sheet is appended. The first sheet added to a workbook with no active sheet
// becomes active.
Worksheet& Workbook::AddWorksheet(Worksheet* after) {
  auto ws = std::unique_ptr<Worksheet>(new Worksheet(this, NextSheetName()));
  Worksheet* raw = ws.get();
  auto pos = sheets_.end();
  if (after)
    for (auto it = sheets_.begin(); it != sheets_.end(); ++it)
      if (it->get() == after) pos = it + 1;
  sheets_.insert(pos, std::move(ws));
  if (!active_) active_ = raw;
  return *raw;
}

Chart& Workbook::AddChart() {
  chart_sheets_.push_back(std::unique_ptr<Chart>(new Chart(this)));
  return *chart_sheets_.back();
}

namespace {
// A valid name has 1 to 255 characters. It starts with a letter, '_' or '\', and goes on with
// letters, digits, '_', '.' or '\'. It must also not read as a cell corner, and must not be "R" or
// "C" in any case. For example, "1Total" fails on its first character.
void CheckDefinedName(std::string_view name) {
  bool ok = !name.empty() && name.size() <= 255 && (IsAsciiLetter(name[0]) || name[0] == '_' || name[0] == '\\');
  for (char c : name) ok = ok && (IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '\\');
  int r, c;
  if (ok && ParseCorner(name, r, c)) ok = false;  // "A1", "AB", "R1" read as references
  if (ok && (SameText(name, "R") || SameText(name, "C"))) ok = false;
  if (!ok) Fail("\"" + std::string(name) + "\" is not a valid name for a range");
}
}  // namespace

// Redefining a name that already exists, in any case, replaces its range where it stands in names_
// and keeps its original spelling. A new name is appended.
void Workbook::AddName(std::string_view name, const Range& refers_to) {
  CheckDefinedName(name);
  if (&refers_to.Worksheet().Parent() != this) Fail("The name \"" + std::string(name) + "\" must refer to a range of its own workbook");
  for (DefinedName& n : names_)
    if (SameText(n.name, name)) {
      n.refers_to = refers_to;
      return;
    }
  names_.push_back({std::string(name), refers_to});
}

// The text is resolved once, here. A name defined through another name copies that name's current
// range and does not follow it if it is later redefined.
void Workbook::AddName(std::string_view name, std::string_view refers_to) { AddName(name, ResolveReference(refers_to)); }

const DefinedName* Workbook::FindName(std::string_view name) const {
  for (const DefinedName& n : names_)
    if (SameText(n.name, name)) return &n;
  return nullptr;
}

// Trims the text and drops one leading '='. Defined names are tried before parsing the text as a
// reference. A reference without a sheet uses the active sheet, so it fails when the workbook has
// none.
Range Workbook::ResolveReference(std::string_view reference) {
  std::string_view s = Trim(reference);
  if (!s.empty() && s.front() == '=') s = Trim(s.substr(1));
  if (const DefinedName* n = FindName(s)) return n->refers_to;
  ParsedReference p = ParseReference(s);
  Worksheet* ws = p.sheet.empty() ? active_ : FindWorksheet(p.sheet);
  if (!ws) Fail("The reference \"" + std::string(reference) + "\" names no sheet of the workbook \"" + name_ + "\"");
  return Range(ws, p.rect);
}

// Returns a stable index into formats_, reusing the index of an equal format if one exists.
// Candidates come from the hash buckets. Format 0 is compared directly rather than through
// format_index_. Formats are only ever appended here, so indices already handed out keep their
// meaning.
std::uint32_t Workbook::InternFormat(const CellFormat& f) {
  std::size_t h = HashFormat(f);
  auto [lo, hi] = format_index_.equal_range(h);
  for (auto it = lo; it != hi; ++it)
    if (formats_[it->second] == f) return it->second;
  if (f == formats_[0]) return 0;
  formats_.push_back(f);
  auto idx = static_cast<std::uint32_t>(formats_.size() - 1);
  format_index_.emplace(h, idx);
  return idx;
}

// The results of ChangedFormat, by the format changed and the change (its number format as the index of its text
// among the few that changes name). The last one asked is kept apart: a run of cells takes the same change of the
// same format.
struct Workbook::FormatChanges {
  // One key per (format, change). Defaulted equality serves both the map lookup and the last_key
  // shortcut.
  struct Key {
    std::uint32_t from = 0;
    std::uint32_t number_format = 0;
    std::int32_t value = 0, color = 0;
    int side = 0;
    FormatChange::Kind kind{};
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      // Folds the 32-bit fields pairwise into 64 bits, multiplying by the golden-ratio constant
      // between steps. The final shift mixes the high bits into the low ones that the map's
      // buckets use.
      std::uint64_t h = (static_cast<std::uint64_t>(k.from) << 32) ^ k.number_format;
      h = h * 0x9E3779B97F4A7C15ull ^ ((static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.value)) << 32) |
                                       static_cast<std::uint32_t>(k.color));
      h = h * 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(k.side) << 8 | static_cast<std::uint8_t>(k.kind));
      return static_cast<std::size_t>(h ^ (h >> 29));
    }
  };
  // Number format texts met so far. They only grow, so an index stored in a Key always names the
  // same text.
  std::vector<std::string> number_formats;
  std::unordered_map<Key, std::uint32_t, KeyHash> results;
  Key last_key;
  // Set to UINT32_MAX until the first call, so a default-constructed last_key never matches.
  std::uint32_t last_result = UINT32_MAX;  // none asked yet

  // Only NumberFormat changes use k.number_format; for other kinds it stays 0. An empty text is
  // keyed as "General", so "" and "General" share one result.
  Key KeyOf(std::uint32_t from, const FormatChange& c) {
    Key k{from, 0, c.value, c.color, c.side, c.kind};
    if (c.kind == FormatChange::Kind::NumberFormat) {
      const std::string_view text = c.number_format.empty() ? std::string_view("General") : c.number_format;
      auto it = std::find(number_formats.begin(), number_formats.end(), text);
      if (it == number_formats.end()) it = number_formats.insert(number_formats.end(), std::string(text));
      k.number_format = static_cast<std::uint32_t>(it - number_formats.begin());
    }
    return k;
  }
};

// A run of cells with the same format and change hits the last_key shortcut. For example, making
// 200 cells of format 7 bold interns once and answers 199 times from the shortcut. A new pair
// copies format `from`, applies the change and interns the result. Results are kept for the
// workbook's life, which relies on a format index never changing its meaning.
std::uint32_t Workbook::ChangedFormat(std::uint32_t from, const FormatChange& change) {
  if (!changes_) changes_ = std::make_shared<FormatChanges>();
  FormatChanges& memo = *changes_;
  const FormatChanges::Key key = memo.KeyOf(from, change);
  if (memo.last_result != UINT32_MAX && key == memo.last_key) return memo.last_result;
  auto it = memo.results.find(key);
  if (it == memo.results.end()) {
    CellFormat f = Format(from);
    change.Apply(f);
    it = memo.results.emplace(key, InternFormat(f)).first;
  }
  memo.last_key = key;
  memo.last_result = it->second;
  return it->second;
}

Workbook::~Workbook() = default;

// Path and name change only after SaveWorkbookFile returns. If it throws, the workbook keeps its
// old path and name. The name is the file name with its extension.
std::vector<std::string> Workbook::SaveAs(const std::string& path) {
  std::vector<std::string> notes = SaveWorkbookFile(*this, path);
  path_ = path;
  name_ = std::filesystem::path(path).filename().string();
  return notes;
}

// Remove destroys this workbook, so nothing may use it after Close returns.
void Workbook::Close() { app_->Remove(this); }

// ---- Application --------------------------------------------------------------------------------------------

Application::Application() = default;
// Drops the selection before the books, so it never outlives the sheet it points to.
Application::~Application() {
  selection_.reset();
  books_.clear();
}

Workbook& Application::Workbooks(int index) {
  if (index < 1 || index > WorkbooksCount()) Fail("There is no workbook number " + std::to_string(index));
  return *books_[index - 1];
}

// created_ counts opened books too. A new book, then an opened file, then a new book gives Book1,
// the file's name, then Book3. front() needs at least one sheet, which the 1..255 check in
// SetSheetsInNewWorkbook and Reset's value of 3 keep.
Workbook& Application::AddWorkbook() {
  ++created_;
  auto wb = std::unique_ptr<Workbook>(new Workbook(this, "Book" + std::to_string(created_), true, created_));
  for (int i = 0; i < sheets_in_new_; ++i) wb->AddWorksheet();
  Workbook* raw = wb.get();
  books_.push_back(std::move(wb));
  SetActive(raw, raw->sheets_.front().get());
  return *raw;
}

// The book joins books_ only after loading and the sheet check succeed, so a throw there leaves
// the application's books as they were, with only created_ advanced. Clearing active_ makes
// Activate pick the first sheet that is not hidden.
Workbook& Application::OpenWorkbook(const std::string& path) {
  ++created_;
  auto wb = std::unique_ptr<Workbook>(
      new Workbook(this, std::filesystem::path(path).filename().string(), false, created_));
  LoadWorkbookFile(path, *wb);
  if (wb->sheets_.empty()) Fail("The file \"" + path + "\" holds no sheet");
  wb->path_ = path;
  Workbook* raw = wb.get();
  books_.push_back(std::move(wb));
  raw->active_ = nullptr;
  raw->Activate();
  return *raw;
}

// Only books made by AddWorkbook carry is_new_. They come back in creation order.
std::vector<Workbook*> Application::NewWorkbooks() const {
  std::vector<Workbook*> out;
  for (auto& wb : books_)
    if (wb->is_new_) out.push_back(wb.get());
  std::sort(out.begin(), out.end(), [](Workbook* a, Workbook* b) { return a->order_ < b->order_; });
  return out;
}

Worksheet* Application::ActiveSheet() const { return active_book_ ? active_book_->active_ : nullptr; }

std::optional<Range> Application::Selection() const { return selection_; }

// SetActive runs before selection_ is set because it may reset the selection or put it on A1.
// Assigning r afterwards overrides that.
void Application::Select(const Range& r) {
  Worksheet& ws = r.Worksheet();
  Workbook& wb = ws.Parent();
  if (&wb.Parent() != this) Fail("The range belongs to another application");
  if (ws.IsHidden()) Fail("Unable to select cells of the hidden sheet \"" + ws.Name() + "\"");
  SetActive(&wb, &ws);
  selection_ = r;
  // The handler may change the handler or the workbooks; it runs on a copy.
  if (on_selection_) {
    SheetSelectionChangeHandler h = on_selection_;
    h(ws, r);
  }
}

void Application::SetSheetsInNewWorkbook(int n) {
  if (n < 1 || n > 255) Fail("Unable to set the SheetsInNewWorkbook property: " + std::to_string(n));
  sheets_in_new_ = n;
}

void Application::Reset() {
  selection_.reset();
  active_book_ = nullptr;
  books_.clear();
  on_selection_ = nullptr;
  enable_cancel_key_ = xlInterrupt;
  screen_updating_ = true;
  sheets_in_new_ = 3;
  created_ = 0;
}

// Clears the selection if it lies in wb, and does nothing for a book it does not hold. `doomed`
// keeps the book alive until the function returns. The active book then falls back to the last
// book remaining.
void Application::Remove(Workbook* wb) {
  if (selection_ && &selection_->Worksheet().Parent() == wb) selection_.reset();
  auto it = std::find_if(books_.begin(), books_.end(), [wb](auto& p) { return p.get() == wb; });
  if (it == books_.end()) return;
  std::unique_ptr<Workbook> doomed = std::move(*it);
  books_.erase(it);
  if (active_book_ == wb) active_book_ = books_.empty() ? nullptr : books_.back().get();
}

// The selection survives only if it lies on ws; otherwise it becomes A1 of ws. With ws null, the
// selection is left as it is.
void Application::SetActive(Workbook* wb, Worksheet* ws) {
  active_book_ = wb;
  if (wb && ws) wb->active_ = ws;
  if (selection_ && ws && &selection_->Worksheet() != ws) selection_.reset();
  if (!selection_ && ws) selection_ = Range(ws, {1, 1, 1, 1});
}

// One Application per process, built on the first call.
Application& SpreadsheetApplication() {
  static Application app;
  return app;
}

}  // namespace numbra::platform

#include "frame/globals.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

#include "frame/run_outcome.h"
#include "frame/utils.h"
#include "numeric/reliability.h"
#include "platform/text.h"

namespace numbra {

std::vector<recSelSource> SelSources;
std::vector<TAdvOptValue> AdvOptValues;
std::int32_t AdvOptValueWidth = 80;
std::function<void()> SelSourceCallback;
std::function<void(int)> RangeModeNotify;
std::int32_t SelSourceResult = 0;
bool LabelsInFirstRow = false;
bool ReadLabels = false;
bool IgnoreNonNumeric = false;
bool IgnoreNonNumericOpt = false;

std::int32_t ReliabilityLevel = 1;

double GlobalSignificanceLevel() {
  const std::int32_t i = std::clamp(ReliabilityLevel, 0, 4);
  return ReliabilityLevels[static_cast<std::size_t>(i)] / 100.0;
}

std::int32_t Precision = 4;
bool HideTrailingZeros = false;
bool ShowProbsAsPercent = false;
bool OutputOpts_ScientificNotation = false;

std::string ProgramFolder;
std::string BuildText;
std::string ProgramSiteAddress;
std::uintptr_t ModuleHandle = 0;
std::string TempFolder;
std::string TutorialsFolder;
std::uint8_t RangeSelectState = 0;

namespace {

// What happens when the library is loaded: the folders are set and the module handle stored. It lives in this
// file so that the strings it fills are constructed before it runs.
constexpr std::uintptr_t kModuleHandle = 0x10000000;

struct LibraryLoad {
  LibraryLoad() {
    try {
      InitPaths();
    } catch (...) {
      // This runs while the library loads, where an exception would end the host program: folders that cannot be
      // set stay empty.
    }
    AdvOptValueWidth = 80;
    RangeSelectState = 0;
    ModuleHandle = kModuleHandle;
  }
};
const LibraryLoad libraryLoad;

}  // namespace

int VarType(const TVariant& v) {
  switch (v.index()) {
    case 1: return varInteger;
    case 2: return varDouble;
    case 3: return varBoolean;
    case 4: return varString;
    default: return varEmpty;
  }
}

char SignChar(int sign) { return sign < 0 ? '-' : '+'; }

TBorderLine MakeBorderLine(std::uint32_t Color, std::uint8_t Weight) { return TBorderLine{Weight, Color}; }

namespace {

// Keeps, in every variable of X, the observations whose flag is set; a variable shorter than a kept position
// keeps what it has up to its end.
void Compact(a2d& X, const std::vector<bool>& keep) {
  for (auto& var : X) {
    std::size_t out = 0;
    const std::size_t n = std::min(var.size(), keep.size());
    for (std::size_t j = 0; j < n; ++j)
      if (keep[j]) var[out++] = var[j];
    var.resize(out);
  }
}

void Compact(a1d& v, const std::vector<bool>& keep) {
  std::size_t out = 0;
  for (std::size_t j = 0; j < keep.size(); ++j)
    if (keep[j]) v[out++] = v[j];
  v.resize(out);
}

std::size_t ShortestOf(const a2d& X, std::size_t n) {
  for (const auto& var : X) n = std::min(n, var.size());
  return n;
}

// Flags of the observations 0..n-1 where none of X's variables (and none of the extra vectors) is NaN.
std::vector<bool> CompleteObservations(const a2d& X, std::size_t n, std::initializer_list<const a1d*> extra) {
  std::vector<bool> keep(n, true);
  for (std::size_t j = 0; j < n; ++j) {
    for (const auto& var : X)
      if (std::isnan(var[j])) keep[j] = false;
    for (const a1d* v : extra)
      if (std::isnan((*v)[j])) keep[j] = false;
  }
  return keep;
}

int CountKept(const std::vector<bool>& keep) {
  return static_cast<int>(std::count(keep.begin(), keep.end(), true));
}

// Tells the run outcome which observations a deletion left out, of those where a variable holds a value.
void NoteDeletion(const std::vector<bool>& keep, const std::function<bool(std::size_t)>& anyValue) {
  TLeftOutRows rows;
  for (std::size_t j = 0; j < keep.size(); ++j) {
    if (!anyValue(j)) continue;
    ++rows.Total;
    if (!keep[j] && rows.LeftOut++ == 0) rows.First = j;
  }
  NoteLeftOutRows(rows);
}

bool AnyValue(const a2d& X, std::initializer_list<const a1d*> extra, std::size_t j) {
  for (const auto& var : X)
    if (j < var.size() && !std::isnan(var[j])) return true;
  for (const a1d* v : extra)
    if (j < v->size() && !std::isnan((*v)[j])) return true;
  return false;
}

// The flags of CompleteObservations, with the deletion told to the run outcome.
std::vector<bool> KeptObservations(const a2d& X, std::size_t n, std::initializer_list<const a1d*> extra) {
  std::vector<bool> keep = CompleteObservations(X, n, extra);
  NoteDeletion(keep, [&](std::size_t j) { return AnyValue(X, extra, j); });
  return keep;
}

}  // namespace

int RemoveMissing(a2d& X) {
  if (X.empty()) return 0;
  const auto keep = KeptObservations(X, ShortestOf(X, X[0].size()), {});
  Compact(X, keep);
  return CountKept(keep);
}

int RemoveMissingInVars(a2d& X, std::uint32_t Vars) {
  std::vector<std::size_t> index;
  for (std::size_t i = 0; i < X.size() && i < 32; ++i)
    if (Vars & (1u << i)) index.push_back(i);
  if (index.empty()) return 0;
  std::size_t n = X[index[0]].size();
  for (std::size_t i : index) n = std::min(n, X[i].size());
  std::vector<bool> keep(n, true);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i : index)
      if (std::isnan(X[i][j])) keep[j] = false;
  NoteDeletion(keep, [&](std::size_t j) {
    return std::any_of(index.begin(), index.end(), [&](std::size_t i) { return !std::isnan(X[i][j]); });
  });
  Compact(X, keep);  // a chosen variable longer than the shortest chosen one loses its tail as well
  return CountKept(keep);
}

int RemoveMissingXY(a2d& X, a1d& Y) {
  const auto keep = KeptObservations(X, ShortestOf(X, Y.size()), {&Y});
  Compact(X, keep);
  Compact(Y, keep);
  return CountKept(keep);
}

int RemoveMissingXYZ(a2d& X, a1d& Y, a1d& Z) {
  const auto keep = KeptObservations(X, ShortestOf(X, std::min(Y.size(), Z.size())), {&Y, &Z});
  Compact(X, keep);
  Compact(Y, keep);
  Compact(Z, keep);
  return CountKept(keep);
}

int RemoveMissingPairs(a1d& A, a1d& B) {
  const auto keep = KeptObservations({}, std::min(A.size(), B.size()), {&A, &B});
  Compact(A, keep);
  Compact(B, keep);
  return CountKept(keep);
}

void SortIndexRange(const TIndexCompare& Compare, const TIndexExchange& Exchange, int Lo, int Hi) {
  int I = 0;
  do {
    I = Lo;
    int J = Hi;
    int P = static_cast<int>((static_cast<unsigned>(Lo) + static_cast<unsigned>(Hi)) >> 1);
    if (J > I) {
      do {
        while (Compare(I, P) < 0) ++I;
        while (Compare(J, P) > 0) --J;
        if (I < J) {
          Exchange(I, J);
          if (P == I)
            P = J;
          else if (P == J)
            P = I;
        }
        if (I <= J) {
          ++I;
          --J;
        }
      } while (J > I);
    }
    if (Lo < J) SortIndexRange(Compare, Exchange, Lo, J);
    Lo = I;
  } while (I < Hi);
}

void ParseCellRef(std::string_view Ref, TCellPoint& Cell) {
  std::string text = platform::UpperCase(Ref.substr(0, Ref.find(':')));
  std::size_t letters = 0;
  while (letters < text.size() && text[letters] >= 'A' && text[letters] <= 'Z') ++letters;
  const std::string rowPart = text.substr(letters);
  long long row = -1;
  if (!rowPart.empty() && rowPart.size() <= 10 &&
      std::all_of(rowPart.begin(), rowPart.end(), [](char c) { return c >= '0' && c <= '9'; }))
    row = std::stoll(rowPart);
  if (letters == 0 || row < 1 || row > 0x7FFFFFFF || letters > 6) throw EParseCellRef("Unknown identifier!");
  long long col = 0;
  for (std::size_t i = 0; i < letters; ++i) col = col * 26 + (text[i] - 'A' + 1);
  Cell.X = static_cast<int>(col - 1);
  Cell.Y = static_cast<int>(row - 1);
}

}  // namespace numbra

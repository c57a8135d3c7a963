#pragma once
// The vocabulary every subsystem of the library shares: the input-row and option records, border lines, the text
// escapes and a few small routines (listwise deletion of missing values, index quicksort, "A1" references). The
// exchange globals that carry these records between dialogs and run handlers are frame/globals.h; procedures and
// numerics see only this header and their run context.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "numeric/arrays.h"

namespace numbra::platform {
class Control;
}

namespace numbra {

// An option value: empty, a 32-bit integer, a Double, a Boolean or a string (for a pick list: its lines, one per
// line). VarType gives the variant type code the option grid dispatches on.
using TVariant = std::variant<std::monostate, std::int32_t, double, bool, std::string>;

inline constexpr int varEmpty = 0;
inline constexpr int varInteger = 3;
inline constexpr int varDouble = 5;
inline constexpr int varBoolean = 11;
inline constexpr int varString = 256;
int VarType(const TVariant& v);

// Bits of recSelSource::Kind.
inline constexpr std::uint32_t skRequired = 0x1;       // OK is refused while the row is empty
inline constexpr std::uint32_t skRange = 0x2;          // a range picked in the sheet rather than a typed number
inline constexpr std::uint32_t skMultiColumn = 0x4;    // the range may hold several variables
inline constexpr std::uint32_t skInitReference = 0x8;  // the edit starts with the record's Reference
inline constexpr std::uint32_t skDataRange = 0x10;     // set on data-range rows; nothing tests it
inline constexpr std::uint32_t skText = 0x20;          // the cells are read as text
inline constexpr std::uint32_t skFactor = 0x10000;     // analysis-of-variance factor row
inline constexpr std::uint32_t skKeepChoices = 0x100000;  // first row: keep the last labels/missing choices
inline constexpr std::uint32_t skAlsoTyped = 0x200000;    // a range row whose edit also takes a typed number

// One input row of the data-source dialog. Control is the row's input control while the dialog is open.
struct recSelSource {
  std::uint32_t Kind = 0;
  std::string Caption;
  std::string Description;
  std::string Reference;
  std::string DefaultName;
  platform::Control* Control = nullptr;
  bool FixedFactor = false;
  a1s Names;
  a2d Numbers;
  a1s Texts;
  a2s TextColumns;
  // Of a picked numeric range: per column of Numbers, the ascending positions of the cells that held a text, a
  // Boolean or an error (NaN there, as a blank cell is), and the zero-based column and row of its first value on
  // its sheet, so that a reader can tell such a cell from a blank one and name it.
  a2i NonNumeric;
  std::string Sheet;
  std::int32_t FirstColumn = 0;
  std::int32_t FirstRow = 0;
};

// One advanced option. Kind 0: edited by the variant type of Value; 1: pick list (Value holds the lines and
// ItemIndex the chosen line).
struct TAdvOptValue {
  std::string Caption;
  TVariant Value;
  TVariant ItemIndex;
  std::uint8_t Kind = 0;
};

// One cell border: Weight 0 is no line; Color 0x1FFFFFFF is automatic.
struct TBorderLine {
  std::uint8_t Weight = 0;
  std::uint32_t Color = 0;
  bool operator==(const TBorderLine&) const = default;
};
TBorderLine MakeBorderLine(std::uint32_t Color, std::uint8_t Weight);

char SignChar(int sign);  // '-' for a negative sign, '+' otherwise

// The two text escapes, applied in this order: backslash + "n" to CR LF, backslash + blank to a blank.
struct TTextEscape {
  const char* From;
  const char* To;
};
inline constexpr TTextEscape TextEscapes[2] = {{"\\n", "\r\n"}, {"\\ ", " "}};

// Listwise deletion. X is indexed [variable][observation]. An observation is dropped when any variable taking
// part has NaN there. Lengths are not assumed: observations beyond the shortest variable taking part are dropped
// too, so nothing is read past the end of a series. Each returns the number of observations kept.
int RemoveMissing(a2d& X);
// Only the variables whose index is in Vars (bits 0..31) take part. Every variable of X, chosen or not, comes
// back with the same observations dropped (a variable too short for a kept observation is cut to its length).
// Returns 0 and leaves X as it was when Vars names no variable of X.
int RemoveMissingInVars(a2d& X, std::uint32_t Vars);
int RemoveMissingXY(a2d& X, a1d& Y);
int RemoveMissingXYZ(a2d& X, a1d& Y, a1d& Z);
// Two matched series: cut to the shorter, a pair missing on either side dropped as a whole.
int RemoveMissingPairs(a1d& A, a1d& B);

// Quicksort of positions Lo..Hi of a sequence only the caller knows, through its two callbacks.
using TIndexCompare = std::function<int(int I, int J)>;
using TIndexExchange = std::function<void(int I, int J)>;
void SortIndexRange(const TIndexCompare& Compare, const TIndexExchange& Exchange, int Lo, int Hi);

// An "A1" reference (the part before ":" when a range is given) as a zero-based column (X) and row (Y).
// Raises EParseCellRef "Unknown identifier!" without column letters or without a row number of at least 1.
struct TCellPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TCellPoint&) const = default;
};
class EParseCellRef : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
void ParseCellRef(std::string_view Ref, TCellPoint& Cell);

}  // namespace numbra

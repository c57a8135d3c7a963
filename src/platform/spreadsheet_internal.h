#pragma once
// Helpers the spreadsheet model's sources share; not part of the model (callers include platform/spreadsheet.h).
#include <string>
#include <string_view>

#include "platform/spreadsheet.h"
#include "platform/text.h"

namespace numbra::platform::spreadsheet_internal {

[[noreturn]] inline void Fail(const std::string& message) { throw ESpreadsheetError(message); }

inline bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One corner of a reference: "$A$1", "A1", "A" (whole column) or "1" (whole row). Returns false when the text
// is not such a corner. row/col are 0 when that part is missing.
bool ParseCorner(std::string_view s, int& row, int& col);

inline std::string_view Trim(std::string_view s) { return TrimChars(s, " \t"); }

}  // namespace numbra::platform::spreadsheet_internal

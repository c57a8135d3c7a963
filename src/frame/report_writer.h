#pragma once
// The report writer: the output buffer's flush handler. It turns the buffered report into a new workbook of the
// spreadsheet application: one report sheet with every value, number format, merge, font, fill, alignment and
// border, a hidden sheet "ChartsData_Hidden" with the chart data, and the charts placed on the report sheet.
#include <string>

#include "frame/out_buf_sheet.h"

namespace numbra {

// The workbook's author text.
inline constexpr const char* kReportAuthor = "Quillmarsh Numbra(r) 2008";
// The hidden sheet that holds the charts' data.
inline constexpr const char* kChartsDataSheet = "ChartsData_Hidden";

// Writes Buffer into a new workbook of the spreadsheet application. Sender (the events object) is not used.
// A host error ends the writer and reaches the caller; the application's ScreenUpdating and SheetsInNewWorkbook
// are restored first.
void WriteOutputSheet(void* Sender, const TOutBufSheet& Buffer);

// The report sheet's name for a buffer sheet name: a "$" name is a catalogue key; a name longer than 25
// characters is cut at a blank among characters 15..23 (else after 23) and gets "..."; characters a sheet name
// cannot hold (: \ / ? * [ ]) become "_", and apostrophes at either end are dropped. Empty when nothing is left.
std::string ReportSheetName(const std::string& BufferSheetName);

// The number format of floating-point cells from Precision, HideTrailingZeros and OutputOpts_ScientificNotation:
// Precision 4 gives "#,##0.0000", with hidden trailing zeros "#,##0.####", in scientific notation "0.0000E+#".
std::string FloatNumberFormat();

}  // namespace numbra

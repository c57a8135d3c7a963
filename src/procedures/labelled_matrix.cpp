/*
 * Writes a matrix to the output sheet as a titled table: a header row of column names, one named
 * row per matrix row, then an empty row.
 */
#include "procedures/labelled_matrix.h"

#include "frame/out_buf_sheet.h"

namespace numbra {

void WriteLabelledMatrix(IOutBufSheet& out, const a2d& Matrix, std::int32_t Rows, std::int32_t Cols,
                         const std::string& Title, const a1s& ColNames, const a1s& RowNames) {
  // One name column plus Cols; below 6 it is raised to 6 without widening, e.g. Cols 3 gives 4,
  // then 6.
  std::int32_t width = Cols + 1;
  if (width > 6)
    out.EnsureColumns(width);
  else
    width = 6;
  if (!Title.empty()) {
    out.SetNextFontStyle(fsBold);
    out.SetRowBorder(1, 0, bsBottom);
    out.WriteRow({TCellValue("@" + std::to_string(width) + "@" + Title)}, 0, true);
  }
  out.WriteText(0, 0, "$VARS", fsBold, 0);
  for (std::int32_t j = 0; j < Cols; ++j)
    out.WriteLiteralText(j + 1, 0, j < static_cast<std::int32_t>(ColNames.size()) ? ColNames[j] : "", fsItalic, 0);
  out.StyleRange(TBufRect{1, 0, Cols + 2, 1}, 3, haCenter, fsBold);
  out.NextRow(1);
  for (std::int32_t i = 0; i < Rows; ++i) {
    out.WriteLiteralText(0, 0, i < static_cast<std::int32_t>(RowNames.size()) ? RowNames[i] : "", fsBold, 0);
    // at() throws std::out_of_range when Matrix is smaller than Rows by Cols.
    for (std::int32_t j = 0; j < Cols; ++j) out.WriteNumber(j + 1, 0, Matrix.at(i).at(j), false);
    if (i == Rows - 1) out.SetRowBorder(1, 0, bsBottom);
    out.NextRow(1);
  }
  out.NextRow(1);
}

}  // namespace numbra

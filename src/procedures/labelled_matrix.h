#pragma once
// One labelled matrix block of a report: a header row of column names under "Variables", then one row per matrix
// row with its name and numbers, and one empty row after the block.
#include <cstdint>
#include <string>

#include "frame/out_buf_sheet.h"
#include "numeric/arrays.h"

namespace numbra {

// Matrix[i][j] for i < Rows, j < Cols. The block is at least 6 columns wide; a wider one widens the table. A
// non-empty Title (a "$" catalogue key is translated) heads the block in bold over a thin border. The names are
// texts of the user's data (or resolved catalogue texts) and are written as they stand.
void WriteLabelledMatrix(IOutBufSheet& Out, const a2d& Matrix, std::int32_t Rows, std::int32_t Cols,
                         const std::string& Title, const a1s& ColNames, const a1s& RowNames);

}  // namespace numbra

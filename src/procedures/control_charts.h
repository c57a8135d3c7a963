#pragma once
// Control charts of process data: X-bar (10101), R (10102), S (10103), CUSUM with a V-mask (10104), P (10105),
// C (10106) and U (10107). Each writes a table and one line chart of the plotted statistic with its centre line
// and control limits, drawn by one shared routine.
#include <cstdint>
#include <vector>

#include "procedures/qnt_methods.h"

namespace numbra {

// The run-handler content of 10101 to 10107, in that order.
const std::vector<const TProcedureSetup*>& ControlChartSetups();

// The control-chart constants D3 and D4 of subgroup sizes 2 .. 25, to three decimals (NaN outside).
double ControlChartD3(std::int32_t SubgroupSize);
double ControlChartD4(std::int32_t SubgroupSize);

// The most subgroups a chart takes: one table row each, within a report sheet.
inline constexpr double kMaxSubgroups = 1000000;
// The largest subgroup size of the P and U charts.
inline constexpr double kMaxSubgroupSize = 100000000;

}  // namespace numbra

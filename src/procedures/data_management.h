#pragma once
// Data management: stacking columns (20001), unstacking a column by groups (20002), standardizing (20003), and
// random (20101), periodic (20102) and conditional (20103) sampling. Each writes whole columns on a new sheet.
// Each runs in three steps: the read step takes the columns and options from the run's rows, a compute step
// returns what the sheet shows (the values with their places, or the input rows sampled), and the writer lays it
// out.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// The run-handler content of 20001, 20002, 20003, 20101, 20102 and 20103, in that order.
const std::vector<const TProcedureSetup*>& DataManagementSetups();

// Standardization methods (lines of "qnt.data.standartize.opts").
enum class TStandardizeMethod : std::int32_t { MeanAndSD = 0, Mean = 1, SD = 2, AandB = 3, Range = 4 };
// One column standardized in place, its missing values (NaN) left as they are and not counted; a column whose
// standard deviation (or range) the method needs is 0, or undefined, becomes NaN throughout.
void StandardizeColumn(a1d& Values, TStandardizeMethod Method, double A, double B);

// The competition ranks of Values (1 for the first in sort order, equal values sharing the lower rank), ascending
// or descending; NaN values get rank 0 and are not counted. O(n log n).
a1d CompetitionRanks(const a1d& Values, bool Descending);

// The selection of condition Cond (0 .. 21) over the condition values C with the options A and B; a missing
// condition value is never selected.
std::vector<bool> SelectByCondition(const a1d& C, std::int32_t Cond, double A, double B);

// 20001: the values of every column in turn, each with the column (from 0) it came from; a column without any
// value gives one missing value (NaN), so that its group keeps its number and shows.
struct TStackedColumns {
  a1d Values;
  std::vector<std::size_t> Columns;
};
TStackedColumns ComputeStackedColumns(const a2d& Data);

// 20002: the distinct groups (without regard to case, each spelt as met first) in Order 0 ascending or 1
// descending, one column each, and for each value in input order the column it goes to.
struct TUnstackedColumns {
  a1s Groups;
  std::vector<std::size_t> Columns;
};
TUnstackedColumns ComputeUnstackedColumns(const a1s& Groups, std::int32_t Order);

// 20003: the columns standardized by StandardizeColumn, which cells held a value in the input (only those are
// written), and the number of input rows through the last value.
struct TStandardizedColumns {
  a2d Values;
  std::vector<std::vector<bool>> Present;
  std::size_t Rows = 0;
};
TStandardizedColumns ComputeStandardizedColumns(a2d Data, TStandardizeMethod Method, double A, double B);

// 20101 to 20103: the input rows a sample takes, in the order of the report's rows.
struct TSampleRows {
  std::vector<std::size_t> Rows;
};
// Size of Cases (the complete input rows) drawn with Generator, with or without replacement (then each at most
// once; Size must not exceed the cases).
TSampleRows DrawRandomSample(std::vector<std::size_t> Cases, std::size_t Size, bool Replace,
                             std::mt19937& Generator);
// Rows First, First + Period, ... (from 1) of Rows input rows, as positions from 0.
TSampleRows ComputePeriodicSample(std::size_t Rows, std::size_t First, std::size_t Period);
// The rows of Selected that are set, among the first Rows.
TSampleRows ComputeConditionalSample(const std::vector<bool>& Selected, std::size_t Rows);

void DoDataStackCols(const TRunContext& Context);
void DoDataUnstackCol(const TRunContext& Context);
void DoDataStandardize(const TRunContext& Context);
void DoDataSamplingRandom(const TRunContext& Context);
void DoDataSamplingPeriodic(const TRunContext& Context);
void DoDataSamplingCondtional(const TRunContext& Context);

}  // namespace numbra

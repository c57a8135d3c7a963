#pragma once
// The run context: everything one procedure run reads, taken once when the run starts, so that a procedure reads
// no exchange global. It holds the input rows as the dialog and the selection bridge left them (with the readers
// over them), the advanced options, the significance level, the labels and missing-values choices, and the sink
// the report is written to. Reading goes through the rows, never through the sink.
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "frame/shared_types.h"
#include "frame/out_buf_sheet.h"
#include "numeric/arrays.h"

namespace numbra {

struct TRunContext {
  std::vector<recSelSource> Rows;     // the input rows, in the dialog's order
  std::vector<TAdvOptValue> Options;  // the advanced options, in the run handler's order
  double Alpha = 0.05;                // the significance level as a fraction
  bool LabelsInFirstRow = false;      // the labels-in-first-row choice at OK
  bool IgnoreNonNumeric = false;      // the missing-values choice at OK
  IOutBufSheetRef Report;             // the sink of the report (and of the error log)
  std::mt19937* Random = nullptr;     // the generator random sampling draws from (the library's own)

  IOutBufSheet& Out() const { return *Report; }

  // The Reference of input row Row; "" past the last row.
  std::string Reference(std::size_t Row) const;
  // True when input row Row was filled in: its Reference holds more than spaces.
  bool Given(std::size_t Row) const;
  // The readers of frame/input_read.h over the rows, input row Row named by its Reference.
  void ReadSeries(std::size_t Row, a1d& Values, std::string& Name, bool KeepMissing) const;
  bool ReadSeriesList(std::size_t Row, a2d& Data, a1s& Names, bool CutToShortest, bool KeepMissing) const;
  void ReadTextSeries(std::size_t Row, a1s& Values, std::string& Name) const;
  bool ReadTextSeriesList(std::size_t Row, a2s& Data, a1s& Names, bool CutToShortest, bool KeepMissing) const;
  // The values of the picked range of input row Row (ReadSourceValues); False when the row holds none.
  bool ReadValues(std::size_t Row, a1d& Values) const;
};

// The context of the run whose dialog has just closed: copies of SelSources and AdvOptValues, the chosen
// significance level, LabelsInFirstRow, IgnoreNonNumeric, OutBufIntf as the sink and the library's generator. The one place where a run
// reads the exchange globals.
TRunContext RunContextFromDialog();

// A procedure as a function of its run context.
using TContextProcedure = void (*)(const TRunContext& Context);

}  // namespace numbra

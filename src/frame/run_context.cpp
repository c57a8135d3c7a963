/*
 * Builds a TRunContext from the exchange globals when a dialog closes, and passes each row-reading
 * call to the free readers of frame/input_read.h with that row's Reference. Rows are looked up by
 * index, so an index past the last row reads with an empty Reference instead of failing here.
 */
#include "frame/run_context.h"

#include "frame/globals.h"
#include "frame/input_read.h"
#include "frame/lifetime.h"
#include "numeric/reliability.h"
#include "platform/text.h"

namespace numbra {

std::string TRunContext::Reference(std::size_t Row) const {
  return Row < Rows.size() ? Rows[Row].Reference : std::string();
}

bool TRunContext::Given(std::size_t Row) const { return !platform::TrimChars(Reference(Row), " ").empty(); }

void TRunContext::ReadSeries(std::size_t Row, a1d& Values, std::string& Name, bool KeepMissing) const {
  ReadSourceSeries(Rows, Reference(Row), Values, Name, KeepMissing);
}

bool TRunContext::ReadSeriesList(std::size_t Row, a2d& Data, a1s& Names, bool CutToShortest,
                                 bool KeepMissing) const {
  return ReadSourceSeriesList(Rows, Reference(Row), Data, Names, CutToShortest, KeepMissing);
}

bool TRunContext::ReadValues(std::size_t Row, a1d& Values) const {
  return ReadSourceValues(Rows, Reference(Row), Values);
}

void TRunContext::ReadTextSeries(std::size_t Row, a1s& Values, std::string& Name) const {
  ReadSourceTextSeries(Rows, Reference(Row), Values, Name);
}

bool TRunContext::ReadTextSeriesList(std::size_t Row, a2s& Data, a1s& Names, bool CutToShortest,
                                     bool KeepMissing) const {
  return ReadSourceTextSeriesList(Rows, Reference(Row), Data, Names, CutToShortest, KeepMissing);
}

// The rows and options are copied, so later edits of SelSources or AdvOptValues do not reach this
// run. Random points at the library's one generator, so every draw advances that shared
// generator's state.
TRunContext RunContextFromDialog() {
  TRunContext context;
  context.Rows = SelSources;
  context.Options = AdvOptValues;
  context.Alpha = GlobalSignificanceLevel();
  context.LabelsInFirstRow = LabelsInFirstRow;
  context.IgnoreNonNumeric = IgnoreNonNumeric;
  context.Report = OutBufIntf;
  context.Random = &RandomGenerator;
  return context;
}

}  // namespace numbra

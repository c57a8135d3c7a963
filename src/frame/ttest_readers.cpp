// The reader of the comparison of two means (1003): it takes the run context of the dialog that has just closed
// and, once the run is accepted, starts the procedure on it with the compare-means dialog's choices.
#include "dialogs/compare_means.h"
#include "frame/nb_events.h"
#include "frame/run_context.h"
#include "procedures/means_tests.h"

namespace numbra {

namespace {

// What the open compare-means dialog chose, as its run reads it.
TCompareMeansChoices CompareMeansChoices(const TfrmTTest& Dialog) {
  TCompareMeansChoices choices;
  choices.TestType = Dialog.TestType();
  choices.Summary1 = Dialog.Variable(1).OnSummaryPage();
  choices.Summary2 = Dialog.Variable(2).OnSummaryPage();
  choices.HypDiffText = Dialog.gsHypMeanDiff->Text();
  choices.AlphaPercentText = Dialog.cbAlpha->Caption();
  return choices;
}

}  // namespace

void TNBEvents::ReadTwoSampleTTest(platform::Component*) {
  const TRunContext context = RunContextFromDialog();
  if (!context.Out().IsAccepted()) return;
  if (frmTTest == nullptr) return;
  DoCompareMeans(context, CompareMeansChoices(*frmTTest));
}

}  // namespace numbra

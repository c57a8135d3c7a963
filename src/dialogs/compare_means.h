#pragma once
// The compare-means dialog of procedure 1003: two variables, each given as a cell range ("Sample") or as summary
// figures (mean, standard deviation, sample size, typed or picked from single cells), the test type, the
// significance level and the hypothesized mean difference. Its close query runs the reader ReadTwoSampleTTest,
// which reads the controls and calls the comparison of means.
//
// Input rows (SelSources, eight records) and the edits tied to them; each edit's Tag is its record's index:
//   0 variable 1 values; 1, 2, 3 variable 1 mean, standard deviation, size;
//   4 variable 2 values; 5, 6, 7 variable 2 mean, standard deviation, size.
#include <cstdint>

#include "dialogs/gs_edit.h"
#include "dialogs/select_source.h"
#include "platform/forms.h"

namespace numbra {

// One variable: a page with the range edit and the labels box, a page with the three summary edits.
class TframeTTest : public platform::Frame {
 public:
  TframeTTest(platform::Component* owner, platform::Control* parent);
  platform::PageControl* pageSeries;
  platform::TabSheet* tsValues;  // page 0, "Sample"
  platform::TabSheet* tsChar;    // page 1, "Summarized data"
  platform::Label* lblValues;
  platform::Button* btnVAR;
  TGSEdit* seValues;
  platform::CheckBox* cbLabelsInFirstRow;
  platform::Label* lblMean;
  TGSEdit* seMean;
  platform::Label* lblStdErr;
  TGSEdit* seStdDev;
  platform::Label* lblNum;
  TGSEdit* seNum;

  // The range edit takes several columns; the summary edits take single cells.
  void InitGS();
  // The variable is given by its summary figures.
  bool OnSummaryPage() const { return pageSeries->ActivePageIndex() == 1; }
  // The four edits in record order: values, mean, standard deviation, size.
  TGSEdit* EditOfRecord(int Offset) const;
};

class TfrmTTest : public platform::Form {
 public:
  explicit TfrmTTest(platform::Component* owner);

  platform::GroupBox* gbSer1;
  TframeTTest* frameTTest1;
  platform::GroupBox* gbSer2;
  TframeTTest* frameTTest2;
  platform::Label* lblHypMean;
  TGSEdit* gsHypMeanDiff;
  platform::Label* lblAlpha;
  platform::ComboBox* cbAlpha;
  platform::Label* lblTTestType;
  platform::ComboBox* cbTTestType;
  TframeBottom* frameBottom;
  platform::Timer* tmrUpdateSelection;        // 100 ms, runs while the range-selection form is open
  platform::Timer* tmrFlashLabelsInFirstRow;  // 500 ms, never started

  void FormCreate(platform::Component* Sender);
  void FormCloseQuery(platform::Component* Sender, bool& CanClose);
  void FormClose(platform::Component* Sender, platform::CloseAction& Action);
  void FormDestroy(platform::Component* Sender);
  void doCloseOK__(platform::Component* Sender);
  void doClose__(platform::Component* Sender);
  void cbAlphaChange(platform::Component* Sender);
  // The test type changed or a page was switched.
  void cbTTestTypeChange(platform::Component* Sender);
  void frameTTest1cbLabelsInFirstRowClick(platform::Component* Sender);
  void frameTTest2cbLabelsInFirstRowClick(platform::Component* Sender);
  void btnHowItWorksClick(platform::Component* Sender);
  void tmrUpdateSelectionTimer(platform::Component* Sender);
  void UpdateTimer(int State);
  // Stores one summary edit into its record: a typed number becomes the record's only number; a non-empty edit
  // makes the record's Reference "@" and its index.
  void StoreNumberEdit(TGSEdit& Edit);

  // What the reader takes from the window.
  std::uint8_t TestType() const;
  const TframeTTest& Variable(int V) const { return V == 1 ? *frameTTest1 : *frameTTest2; }

 private:
  // The level text is a number strictly between 0 and 50.
  bool AlphaAccepted() const;
  // Paired test with a variable given by its summary figures: the pairs are not there.
  bool PairedOnSummaries() const;
  // Each variable has its range, or all three of its summary figures.
  bool VariablesGiven() const;
  // OK is enabled when all three rules hold, whichever handler ran last.
  void UpdateOk();
};

// The open dialog (null when none).
extern TfrmTTest* frmTTest;

// The run handler of procedure 1003: eight fresh input rows, the dialog as the main form of a fresh application
// with ReadTwoSampleTTest as its callback, the message loop until it closes; then the hooks are cleared and the
// form freed, whatever happened.
void ShowCompareMeans();

}  // namespace numbra

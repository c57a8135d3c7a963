/*
 * Builds and runs the compare-means dialog. Each TframeTTest holds one variable's two pages.
 * TfrmTTest places two of them beside the level, test-type and hypothesized-difference controls,
 * and wires every handler in its constructor. ShowCompareMeans fills eight fresh SelSources
 * records and makes the form the main form of a fresh application. It ties each record to its edit
 * through the Tag numbering, runs the message loop, then clears the shared hooks and globals
 * before freeing the form. OK marks the records of the shown pages and closes; the close query
 * then runs SelSourceCallback, whose reader decides through AllowDialogClose whether the window
 * really closes.
 */
#include "dialogs/compare_means.h"

#include <exception>
#include <filesystem>

#include "frame/catalogue.h"
#include "frame/excel_app.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/localize.h"
#include "frame/messages.h"
#include "frame/procedure_runs.h"
#include "frame/nb_events.h"
#include "frame/out_buf_sheet.h"
#include "frame/utils.h"
#include "numeric/reliability.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "procedures/qnt_methods.h"

namespace numbra {

using namespace numbra::platform;

// Set by ShowCompareMeans right after the form is created and reset to null in its clean-up,
// whatever the outcome.
TfrmTTest* frmTTest = nullptr;

namespace {

constexpr const char* kHowItWorksTopic = "compare_means";

// Prefers the application of SpreadsheetApp while it is connected and otherwise falls back to
// SpreadsheetApplication(), so the selection handler can be set and cleared either way.
Application& Spreadsheet() {
  if (SpreadsheetApp != nullptr && SpreadsheetApp->Connected()) return SpreadsheetApp->App();
  return SpreadsheetApplication();
}

TGSEdit* MakeEdit(Component* owner, Control* parent, const char* name, int left, int top, int width) {
  auto* e = new TGSEdit(owner, parent);
  e->Name = name;
  e->SetBounds(left, top, width, 21);
  e->TabStop = true;
  return e;
}

Label* MakeLabel(Component* owner, Control* parent, const char* name, const char* caption, int left, int top) {
  auto* l = new Label(owner, parent);
  l->Name = name;
  l->SetCaption(caption);
  l->SetBounds(left, top, 120, 13);
  return l;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// TframeTTest

TframeTTest::TframeTTest(Component* owner, Control* parent) : Frame(owner, "TframeTTest", parent) {
  SetBounds(2, 15, 305, 110);
  pageSeries = new PageControl(this, this);
  pageSeries->Name = "pageSeries";
  pageSeries->SetBounds(0, 0, 305, 110);
  tsValues = new TabSheet(this, pageSeries);
  tsValues->Name = "tsValues";
  tsValues->SetCaption("Sample");
  tsChar = new TabSheet(this, pageSeries);
  tsChar->Name = "tsChar";
  tsChar->SetCaption("Summarized data");
  // Page 0 is active, so a new frame expects a range: OnSummaryPage stays false until the user
  // turns to the summary figures.
  pageSeries->SetActivePageIndex(0);

  lblValues = MakeLabel(this, tsValues, "lblValues", "Variable", 4, 4);
  btnVAR = new Button(this, tsValues);
  btnVAR->Name = "btnVAR";
  btnVAR->SetBounds(4, 20, 33, 21);
  seValues = MakeEdit(this, tsValues, "seValues", 42, 20, 220);
  cbLabelsInFirstRow = new CheckBox(this, tsValues);
  cbLabelsInFirstRow->Name = "cbLabelsInFirstRow";
  cbLabelsInFirstRow->SetCaption("&Labels In First Row");
  cbLabelsInFirstRow->Hint = "If the first row of your input range contains labels, select this check box.";
  cbLabelsInFirstRow->ShowHint = true;
  cbLabelsInFirstRow->TabStop = true;
  cbLabelsInFirstRow->SetBounds(4, 50, 200, 17);

  lblMean = MakeLabel(this, tsChar, "lblMean", "Mean", 4, 6);
  seMean = MakeEdit(this, tsChar, "seMean", 130, 4, 160);
  lblStdErr = MakeLabel(this, tsChar, "lblStdErr", "Standard Deviation", 4, 32);
  seStdDev = MakeEdit(this, tsChar, "seStdDev", 130, 30, 160);
  lblNum = MakeLabel(this, tsChar, "lblNum", "Sample Size", 4, 58);
  seNum = MakeEdit(this, tsChar, "seNum", 130, 56, 160);
  for (TGSEdit* e : {seValues, seMean, seStdDev, seNum}) e->SetEditButton(ebExtra);
}

void TframeTTest::InitGS() {
  seValues->Range = true;
  seValues->MultiRange = true;
  for (TGSEdit* e : {seMean, seStdDev, seNum}) e->Range = false;
}

// Maps an offset within one variable to its edit; offsets outside 0 to 3 give null, and the
// callers here pass only 0 to 3.
TGSEdit* TframeTTest::EditOfRecord(int Offset) const {
  switch (Offset) {
    case 0: return seValues;
    case 1: return seMean;
    case 2: return seStdDev;
    case 3: return seNum;
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------------------------------------------
// TfrmTTest

TfrmTTest::TfrmTTest(Component* owner) : Form(owner, "TfrmTTest") {
  Name = "frmTTest";
  SetCaption("Comparing Means");
  BorderStyle = bsDialog;
  BorderIcons = biSystemMenu | biHelp;
  Position = poMainFormCenter;
  Style = fsStayOnTop;
  HelpContext = 1002;
  ClientWidth = 634;
  ClientHeight = 215;
  ControlFont.Name = "Tahoma";
  ControlFont.Size = 8;

  gbSer1 = new GroupBox(this, this);
  gbSer1->Name = "gbSer1";
  gbSer1->SetCaption("Variable #1");
  gbSer1->SetBounds(8, 4, 309, 128);
  frameTTest1 = new TframeTTest(this, gbSer1);
  frameTTest1->Name = "frameTTest1";
  gbSer2 = new GroupBox(this, this);
  gbSer2->Name = "gbSer2";
  gbSer2->SetCaption("Variable #2");
  gbSer2->SetBounds(321, 4, 309, 128);
  frameTTest2 = new TframeTTest(this, gbSer2);
  frameTTest2->Name = "frameTTest2";
  // Each edit's tag is the index of its record.
  for (int offset = 0; offset < 4; ++offset) {
    frameTTest1->EditOfRecord(offset)->Tag = offset;
    // Variable 2's edits take records 4 to 7, so a Tag indexes SelSources directly in
    // StoreNumberEdit and doCloseOK__, and ShowCompareMeans pairs records with edits in the same
    // order.
    frameTTest2->EditOfRecord(offset)->Tag = 4 + offset;
  }

  lblHypMean = MakeLabel(this, this, "lblHypMean", "Hypothesized Mean Difference", 8, 142);
  gsHypMeanDiff = MakeEdit(this, this, "gsHypMeanDiff", 180, 139, 100);
  gsHypMeanDiff->Alignment = taRightJustify;
  gsHypMeanDiff->Range = false;
  gsHypMeanDiff->SetEditType(etFloat);
  gsHypMeanDiff->SetText("0");
  // Like cbAlpha below, this control carries kKeepDesignTexts in its Tag rather than a record
  // index.
  gsHypMeanDiff->Tag = kKeepDesignTexts;
  lblAlpha = MakeLabel(this, this, "lblAlpha", "Alpha %", 300, 142);
  cbAlpha = new ComboBox(this, this);
  cbAlpha->Name = "cbAlpha";
  // A drop-down that also accepts typed text, which is why AlphaAccepted parses the shown text
  // instead of using the item index.
  cbAlpha->Style = csDropDown;
  cbAlpha->SetBounds(350, 139, 60, 21);
  cbAlpha->Tag = kKeepDesignTexts;
  cbAlpha->TabStop = true;
  lblTTestType = MakeLabel(this, this, "lblTTestType", "T-Test Type", 8, 168);
  lblTTestType->ControlFont.Style = platform::fsBold;
  cbTTestType = new ComboBox(this, this);
  cbTTestType->Name = "cbTTestType";
  // The item index is the test type the reader gets from TestType: 0 equal variances, 1 unequal
  // variances, 2 paired (the value PairedOnSummaries checks).
  cbTTestType->Style = csDropDownList;
  cbTTestType->Items = {"Two-Sample T-Test Assuming Equal Variances (homoscedastic)",
                        "Two-Sample T-Test Assuming Unequal Variances (heteroscedastic)",
                        "Paired Two-Sample T-Test"};
  cbTTestType->SetItemIndex(0);
  cbTTestType->SetBounds(100, 165, 420, 21);
  cbTTestType->TabStop = true;

  frameBottom = new TframeBottom(this, this);
  frameBottom->SetBounds(0, 181, 634, 34);
  frameBottom->btnOk->Default = false;
  // The main form of its own application: the buttons close it through the close protocol below.
  frameBottom->btnOk->ModalResult = mrNone;
  frameBottom->btnCancel->ModalResult = mrNone;
  frameBottom->btnHelp->Show();
  frameBottom->btnHelp->HelpContext = 1002;

  // Creates both timers into the two members; this has to come before tmrUpdateSelection's OnTimer
  // is set below.
  CreateSelectionTimers(this, tmrUpdateSelection, tmrFlashLabelsInFirstRow);

  OnCreate = [this](Component* s) { FormCreate(s); };
  OnCloseQuery = [this](Component* s, bool& canClose) { FormCloseQuery(s, canClose); };
  OnClose = [this](Component* s, CloseAction& a) { FormClose(s, a); };
  OnDestroy = [this](Component* s) { FormDestroy(s); };
  frameBottom->btnOk->OnClick = [this](Component* s) { doCloseOK__(s); };
  frameBottom->btnCancel->OnClick = [this](Component* s) { doClose__(s); };
  frameBottom->btnHowItWorks->OnClick = [this](Component* s) { btnHowItWorksClick(s); };
  cbAlpha->OnChange = [this](Component* s) { cbAlphaChange(s); };
  cbTTestType->OnChange = [this](Component* s) { cbTTestTypeChange(s); };
  // A page switch in either frame goes through the same handler, so turning to the summary page of
  // a paired test re-checks OK and shows the warning.
  frameTTest1->pageSeries->OnChange = [this](Component* s) { cbTTestTypeChange(s); };
  frameTTest2->pageSeries->OnChange = [this](Component* s) { cbTTestTypeChange(s); };
  frameTTest1->cbLabelsInFirstRow->OnClick = [this](Component* s) { frameTTest1cbLabelsInFirstRowClick(s); };
  frameTTest2->cbLabelsInFirstRow->OnClick = [this](Component* s) { frameTTest2cbLabelsInFirstRowClick(s); };
  tmrUpdateSelection->OnTimer = [this](Component* s) { tmrUpdateSelectionTimer(s); };
  // All eight record edits re-check OK on each change, so emptying one disables OK at once.
  for (TframeTTest* frame : {frameTTest1, frameTTest2})
    for (int offset = 0; offset < 4; ++offset) frame->EditOfRecord(offset)->OnChange = [this](Component*) { UpdateOk(); };
}

// Localizes, fills and selects the lists, reads the shared labels setting, resets the close flags
// and registers the spreadsheet hooks. UpdateOk comes last, so with every edit still empty OK
// starts disabled.
void TfrmTTest::FormCreate(Component*) {
  LocalizeForm(*this, true);
  cbAlpha->Items.clear();
  for (double level : ReliabilityLevels) cbAlpha->Items.push_back(FloatToStr(level));
  // The saved level index is kept inside 0 to 4: for example 7 selects item 4 and -1 selects item
  // 0.
  cbAlpha->SetItemIndex(std::clamp<std::int32_t>(ReliabilityLevel, 0, 4));
  cbTTestType->SetItemIndex(0);
  frameBottom->LoadImage();
  frameTTest1->InitGS();
  frameTTest2->InitGS();
  // Without a settings registry both boxes start unchecked; ReadLabels gets the same value, so the
  // reader and the boxes agree from the start.
  const bool labels = SettingsRegistry && SettingsRegistry->ReadBool("SelectSource.LabelsInFirstRow");
  frameTTest1->cbLabelsInFirstRow->SetChecked(labels);
  frameTTest2->cbLabelsInFirstRow->SetChecked(labels);
  ReadLabels = labels;
  std::error_code ec;
  // The error_code overload makes a missing or unreadable tutorials folder hide the button instead
  // of throwing.
  frameBottom->btnHowItWorks->SetVisible(
      std::filesystem::exists(TutorialsFolder + kHowItWorksTopic + ".htm", ec));
  // Reset for this run: a close is refused until the reader accepts, and SelSourceResult stays 0
  // unless OK is pressed.
  AllowDialogClose = false;
  SelSourceResult = 0;
  frameTTest1->btnVAR->Hide();
  frameTTest2->btnVAR->Hide();
  frameTTest1->seValues->Width += 35;
  frameTTest2->seValues->Width += 35;
  Spreadsheet().SetSheetSelectionChange(NBSelectionChangeHandler());
  ReadSelectionHook = [](Component* s) {
    if (NBEvents != nullptr) NBEvents->ReadActiveSelection(s);
  };
  // The selection form's state switches the selection timer through UpdateTimer; FormDestroy and
  // ShowCompareMeans clear this hook again.
  RangeModeNotify = [this](int state) { UpdateTimer(state); };
  UpdateOk();
}

// OK and Cancel both end in Close(), so both reach this query; SelSourceResult, 1 after OK and 0
// otherwise, is what tells them apart.
void TfrmTTest::FormCloseQuery(Component*, bool& CanClose) {
  if (SelSourceCallback) {
    AllowDialogClose = false;  // only the reader's IsAccepted lets this attempt close the window
    const std::function<void()> callback = SelSourceCallback;  // its own copy: the run may clear the global
    callback();
  } else {
    AllowDialogClose = true;  // nothing to run: nothing keeps the window open
  }
  Style = fsNormal;
  CanClose = AllowDialogClose;
}

void TfrmTTest::FormClose(Component*, CloseAction&) { Style = fsNormal; }

// The timer is stopped first so no tick reads the selection while the form is torn down.
// CurrentSourceDialog is cleared only while it still points at this form.
void TfrmTTest::FormDestroy(Component*) {
  tmrUpdateSelection->SetEnabled(false);
  try {
    Spreadsheet().ClearSheetSelectionChange();
  } catch (const std::exception&) {
    // With no workbook left there is no handler to clear.
  }
  RangeModeNotify = nullptr;
  if (CurrentSourceDialog == this) CurrentSourceDialog = nullptr;
}

// Does nothing for an empty edit or a Tag outside SelSources. A number replaces the record's names
// and numbers with that one value; other text, such as a picked cell, leaves them but still marks
// the record. Example: Tag 5 with text 12.5 gives SelSources[5].Numbers = {{12.5}} and Reference
// @5.
void TfrmTTest::StoreNumberEdit(TGSEdit& Edit) {
  const std::string& text = Edit.Text();
  if (text.empty() || Edit.Tag < 0 || static_cast<std::size_t>(Edit.Tag) >= SelSources.size()) return;
  recSelSource& r = SelSources[static_cast<std::size_t>(Edit.Tag)];
  long double number = 0;
  if (TryStrToFloat(text, number)) {
    r.Names.clear();
    r.Numbers.assign(1, a1d{static_cast<double>(number)});
  }
  r.Reference = "@" + std::to_string(Edit.Tag);
}

void TfrmTTest::doCloseOK__(Component*) {
  // Returns at once while OK is disabled, so the rules of UpdateOk also guard this handler.
  if (!frameBottom->btnOk->Enabled()) return;
  Style = fsNormal;
  // Every Reference is cleared first, so only the records of each frame's shown page end up
  // marked; the hidden page's records stay unmarked even when their edits hold text.
  for (recSelSource& r : SelSources) r.Reference.clear();
  for (TframeTTest* frame : {frameTTest1, frameTTest2}) {
    if (frame->OnSummaryPage()) {
      for (int offset = 1; offset <= 3; ++offset) StoreNumberEdit(*frame->EditOfRecord(offset));
    } else if (!frame->seValues->Text().empty() && static_cast<std::size_t>(frame->seValues->Tag) < SelSources.size()) {
      SelSources[static_cast<std::size_t>(frame->seValues->Tag)].Reference = "@" + std::to_string(frame->seValues->Tag);
    }
  }
  // Frame 1's box stands for both, since the two click handlers keep the boxes equal.
  LabelsInFirstRow = frameTTest1->cbLabelsInFirstRow->Checked();
  SelSourceResult = 1;
  Close();
}

void TfrmTTest::doClose__(Component*) { Close(); }

// The combo's shown text must parse and lie strictly between 0 and 50: 5 passes, while 0, 50 and
// non-numeric text fail.
bool TfrmTTest::AlphaAccepted() const {
  double level = 0;
  return TryStrToFloat(cbAlpha->Caption(), level) && level > 0 && level < 50;
}

bool TfrmTTest::PairedOnSummaries() const {
  return TestType() == 2 && (frameTTest1->OnSummaryPage() || frameTTest2->OnSummaryPage());
}

// A range page needs its values edit filled; a summary page needs mean, standard deviation and
// size all filled. Either variable failing fails the check.
bool TfrmTTest::VariablesGiven() const {
  for (const TframeTTest* frame : {frameTTest1, frameTTest2}) {
    if (!frame->OnSummaryPage()) {
      if (frame->seValues->Text().empty()) return false;
      continue;
    }
    for (int offset = 1; offset <= 3; ++offset)
      if (frame->EditOfRecord(offset)->Text().empty()) return false;
  }
  return true;
}

void TfrmTTest::UpdateOk() {
  frameBottom->btnOk->SetEnabled(AlphaAccepted() && !PairedOnSummaries() && VariablesGiven());
}

void TfrmTTest::cbAlphaChange(Component*) { UpdateOk(); }

// The warning appears on every change that leaves a paired test with a summary page, including
// each later page switch, not only when the rule first fails.
void TfrmTTest::cbTTestTypeChange(Component*) {
  UpdateOk();
  if (PairedOnSummaries()) MsgBoxKey("TTEST_WARN", MB_OK, MB_ICONINFORMATION);
}

// Mirrors this box into frame 2's and keeps ReadLabels equal to the shared state; the handler
// below does the same the other way round.
void TfrmTTest::frameTTest1cbLabelsInFirstRowClick(Component*) {
  frameTTest2->cbLabelsInFirstRow->SetChecked(frameTTest1->cbLabelsInFirstRow->Checked());
  ReadLabels = frameTTest1->cbLabelsInFirstRow->Checked();
}

void TfrmTTest::frameTTest2cbLabelsInFirstRowClick(Component*) {
  frameTTest1->cbLabelsInFirstRow->SetChecked(frameTTest2->cbLabelsInFirstRow->Checked());
  ReadLabels = frameTTest1->cbLabelsInFirstRow->Checked();
}

void TfrmTTest::btnHowItWorksClick(Component*) { OpenDocument(TutorialsFolder + kHowItWorksTopic + ".htm"); }

void TfrmTTest::tmrUpdateSelectionTimer(Component*) { ReadCurrentSelection(tmrUpdateSelection); }

void TfrmTTest::UpdateTimer(int State) { SwitchSelectionTimer(*tmrUpdateSelection, State); }

// No selection (-1) counts as type 0, the equal-variance test.
std::uint8_t TfrmTTest::TestType() const {
  const int i = cbTTestType->ItemIndex();
  return static_cast<std::uint8_t>(i < 0 ? 0 : i);
}

// ---------------------------------------------------------------------------------------------------------------

void ShowCompareMeans() {
  // Eight fresh records, four per variable in Tag order. Only the values records 0 and 4 become
  // required multi-column data ranges; the summary records keep the default Kind.
  SelSources.assign(8, recSelSource{});
  for (std::size_t i : {0u, 4u}) SelSources[i].Kind = skRequired | skRange | skMultiColumn | skDataRange;
  TfrmTTest* form = nullptr;
  try {
    // ReleaseApplication at the end runs on every path, including a failure here.
    PrepareApplication();
    FormsApplication& app = FormsApplication::Current();
    form = app.CreateForm<TfrmTTest>();
    frmTTest = form;
    // The close query calls this through RunProcedureCallback under the given label. The reader it
    // runs sets AllowDialogClose; with no NBEvents the window is simply allowed to close.
    SelSourceCallback = [] {
      RunProcedureCallback(
          [] {
            if (NBEvents != nullptr)
              NBEvents->ReadTwoSampleTTest(nullptr);
            else
              AllowDialogClose = true;  // no reader to ask: nothing keeps the window open
          },
          "TfrmTTest.FormCloseQuery");
    };
    CurrentSourceDialog = form;
    Spreadsheet().SetSheetSelectionChange(NBSelectionChangeHandler());
    ReadSelectionHook = [](Component* s) {
      if (NBEvents != nullptr) NBEvents->ReadActiveSelection(s);
    };
    // Ties each record to the edit whose Tag is its index; the clean-up nulls these pointers
    // before the form is freed, so no record is left pointing at a freed edit.
    for (int offset = 0; offset < 4; ++offset) {
      SelSources[static_cast<std::size_t>(offset)].Control = form->frameTTest1->EditOfRecord(offset);
      SelSources[static_cast<std::size_t>(4 + offset)].Control = form->frameTTest2->EditOfRecord(offset);
    }
    try {
      app.Run();
    } catch (const std::exception&) {
      // A loop that ends by a failure is closed like a cancelled dialog: the clean-up below runs all the same.
    }
  } catch (const std::exception& e) {
    AddLog("ShowCompareMeans", &e);
  } catch (...) {
    AddLog("ShowCompareMeans: unknown error");
  }
  // Runs on every path: hooks and the callback are cleared first, then the spreadsheet handler,
  // the record pointers and the globals; only then are the form freed and the application
  // released.
  ReadSelectionHook = nullptr;
  ItemDescriptionHook = nullptr;
  RangeModeNotify = nullptr;
  SelSourceCallback = nullptr;
  try {
    Spreadsheet().ClearSheetSelectionChange();
  } catch (const std::exception&) {
    // With no workbook left there is no handler to clear.
  }
  for (recSelSource& r : SelSources) r.Control = nullptr;
  frmTTest = nullptr;
  CurrentSourceDialog = nullptr;
  // form stays null when preparation or CreateForm failed, leaving nothing to free.
  if (form != nullptr) {
    try {
      form->Free();
    } catch (const std::exception&) {
      // The dialog has closed: a failure while freeing its form leaves nothing that is still used.
    }
  }
  try {
    ReleaseApplication();
  } catch (const std::exception&) {
    // The dialog has closed and its outcome is settled: a failure while releasing the forms changes neither.
  }
}

}  // namespace numbra

/*
 * Builds and runs the data-source dialog. ShowSelectSource makes a form with one row frame per
 * SelSources record, runs it as the main form of its own application, and frees it afterwards. On
 * OK each row copies its edit text into the record's Reference. Hooks bound in FormCreate connect
 * spreadsheet selection changes and the range mode to the form; UnbindDialogHooks clears them on
 * destroy or failure. Every close goes through FormClose, which runs the procedure's callback and
 * keeps the dialog open unless AllowDialogClose is true afterwards; SelSourceResult is 0 while the
 * dialog runs, 1 after OK, and 2 after cancel or when it never ran.
 */
#include "dialogs/select_source.h"

#include <exception>
#include <filesystem>
#include <stdexcept>

#include "dialogs/adv_options.h"
#include "dialogs/how_it_works.h"
#include "frame/catalogue.h"
#include "frame/excel_app.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/localize.h"
#include "frame/messages.h"
#include "frame/nb_events.h"
#include "frame/out_buf_sheet.h"
#include "frame/utils.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/shell.h"

namespace numbra {

using namespace numbra::platform;

std::string DialogComment;
std::string ReportTitle;
// The page name under TutorialsFolder; the "How It Works" button reads it when clicked.
std::string HowItWorksTopic;
// One-shot flag: it keeps AdvOptValues for one call of ShowSelectSource and is reset there.
bool KeepAdvOptions = false;
// One-shot flag, consumed by the dialog's first activation.
bool OpenAdvOptionsAtStart = false;
// The dialog being shown, or null between runs.
TfrmSelectSource* frmSelectSource = nullptr;

namespace {

// The strip's top line: a 1 x 1 grey bitmap, stretched across the strip.
std::string LineBitmap() {
  const unsigned char bmp[] = {
      'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                 // file header
      40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,  // info header: 1 x 1, 24 bits
      4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0xA0, 0xA0, 0xA0, 0};                                          // one grey pixel, row padded to 4 bytes
  return std::string(reinterpret_cast<const char*>(bmp), sizeof bmp);
}

// Runs an event handler of the dialog; an exception is written to the run log and passed on to the
// application's handler, which shows it.
template <class F>
auto Logged(const char* where, F f) {
  // Only std::exception is logged; `throw;` rethrows the original object, so the application's
  // handler sees its real type. Other exceptions pass through unlogged.
  return [where, f](auto&&... args) {
    try {
      f(std::forward<decltype(args)>(args)...);
    } catch (const std::exception& e) {
      AddLog(where, &e);
      throw;
    }
  };
}

// A connected spreadsheet application is preferred; otherwise the default one is used.
Application& Spreadsheet() {
  if (SpreadsheetApp != nullptr && SpreadsheetApp->Connected()) return SpreadsheetApp->App();
  return SpreadsheetApplication();
}

// Rows and edits carry their index into SelSources in Tag. An index of -1 or of SelSources.size()
// answers null instead of reading outside the vector.
recSelSource* RecordOf(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= SelSources.size()) return nullptr;
  return &SelSources[static_cast<std::size_t>(index)];
}

// Drops only what was read from the sheet; Reference, Caption and Kind stay.
void ClearRowData(recSelSource& r) {
  r.Names.clear();
  r.Numbers.clear();
  r.NonNumeric.clear();
  r.Texts.clear();
  r.TextColumns.clear();
}

// Unbinds everything the dialog bound, so no hook or event points into a dialog that is gone.
void UnbindDialogHooks() {
  ReadSelectionHook = nullptr;
  ItemDescriptionHook = nullptr;
  RangeModeNotify = nullptr;
  try {
    Spreadsheet().ClearSheetSelectionChange();
  } catch (const std::exception&) {
    // With no workbook left there is no handler to clear.
  }
}

// The message is logged under the dialog's name first, then shown as it is.
void ShowDialogError(const std::exception& e) {
  try {
    AddLog("ShowSelectSource", &e);
    MsgBoxAsIs(e.what(), "", MB_OK | MB_ICONERROR);
  } catch (...) {
    // The error box is the last report of a failed dialog: if even it cannot be shown, nothing is left to tell.
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// TframeBottom

TframeBottom::TframeBottom(Component* owner, Control* parent) : Frame(owner, "TframeBottom", parent) {
  Name = "frameBottom";
  Height = 34;
  Width = 503;
  ControlAlign = alBottom;

  imBottomLine = new Image(this, this);
  imBottomLine->Name = "imBottomLine";
  // A one-pixel strip along the top edge, stretched to the frame's width.
  imBottomLine->SetBounds(0, 0, Width, 1);
  imBottomLine->ControlAlign = alTop;
  imBottomLine->Stretch = true;

  // Picture buttons start hidden and out of the tab order; ShowSelectSource makes them visible
  // when they apply.
  auto picture_button = [this](const char* name, int left) {
    auto* b = new Button(this, this);
    b->Name = name;
    b->SetBounds(left, 5, 25, 25);
    b->TabStop = false;
    b->ShowHint = true;
    b->Hide();
    return b;
  };
  btnHelp = picture_button("btnHelp", 3);
  btnHelp->OnClick = [this](Component* s) { btnHelpClick(s); };
  btnHowItWorks = picture_button("btnHowItWorks", 30);

  lblAdvOptions = new Button(this, this);
  lblAdvOptions->Name = "lblAdvOptions";
  lblAdvOptions->SetBounds(59, 5, 126, 25);
  lblAdvOptions->SetCaption("Advanced Options");
  lblAdvOptions->Hint = "Click to see more options for this procedure.";
  lblAdvOptions->ShowHint = true;
  lblAdvOptions->TabStop = true;
  lblAdvOptions->Hide();

  // Shown by FormClose while the procedure's callback runs; hidden again when the close is
  // refused.
  imProgress = new Image(this, this);
  imProgress->Name = "imProgress";
  imProgress->SetBounds(300, 9, 16, 16);
  imProgress->Animated = true;
  imProgress->FrameCount = 8;
  imProgress->Transparent = true;
  imProgress->Hide();

  btnOk = new Button(this, this);
  btnOk->Name = "btnOk";
  btnOk->SetBounds(331, 5, 80, 25);
  btnOk->SetCaption("O&K");
  btnOk->Hint = "Apply changes and close window";
  btnOk->ShowHint = true;
  btnOk->Default = true;
  btnOk->ModalResult = mrOk;
  btnOk->TabStop = true;
  btnOk->TabOrder = 1;

  btnCancel = new Button(this, this);
  btnCancel->Name = "btnCancel";
  btnCancel->SetBounds(416, 5, 80, 25);
  btnCancel->SetCaption("Cancel");
  btnCancel->Hint = "Reject changes";
  btnCancel->ShowHint = true;
  btnCancel->Cancel = true;
  btnCancel->ModalResult = mrCancel;
  btnCancel->TabStop = true;
  btnCancel->TabOrder = 2;
}

// The bitmap resource is used when it exists; otherwise the line is drawn from the built-in
// bitmap.
void TframeBottom::LoadImage() {
  std::string bytes;
  try {
    bytes = LoadResourceStream("LINEG", "BITMAP");
  } catch (...) {  // no resource: the line is drawn from the built-in bitmap
    bytes = LineBitmap();
  }
  imBottomLine->LoadPicture(std::move(bytes), "BMP");
}

void TframeBottom::btnHelpClick(Component*) {
  try {
    // A context of 0 or no help hook does nothing. A context of 120 opens the help file with
    // "-mapid 120".
    if (btnHelp->HelpContext == 0 || !HelpHook) return;
    ShellOpen("open", HelpHook->File, "-mapid " + std::to_string(btnHelp->HelpContext));
  } catch (const std::exception&) {
    // Help that cannot be opened leaves the dialog as it was.
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Row frames

TframeValuesSourceEx::TframeValuesSourceEx(Component* owner, Control* parent, std::string class_name)
    : Frame(owner, std::move(class_name), parent) {
  // Each row is 36 pixels high; ShowSelectSource sizes the scroll box by this height.
  Height = 36;
  Width = 497;
  ControlAlign = alTop;

  lblValues = new Label(this, this);
  lblValues->Name = "lblValues";
  lblValues->SetBounds(3, 0, 400, 13);
  lblValues->ControlFont.Style = platform::fsBold;
  lblValues->ShowHint = true;
  lblValues->Tag = kKeepDesignTexts;  // the row's caption and description are set by the dialog

  btnVAR = new Button(this, this);
  btnVAR->Name = "btnVAR";
  btnVAR->SetBounds(3, 14, 33, 21);
  btnVAR->Tag = kKeepDesignTexts;

  seValues = new TGSEdit(this, this);
  seValues->Name = "seValues";
  seValues->SetBounds(42, 14, 430, 21);

  btnClear = new Button(this, this);
  btnClear->Name = "btnClear";
  btnClear->SetBounds(475, 14, 21, 21);
  btnClear->TabStop = false;
  btnClear->ShowHint = true;
  btnClear->OnClick = Logged("TframeValuesSourceEx.btnClearClick", [this](Component* s) { btnClearClick(s); });
}

// The frame's Tag is the row's record index; a frame with no record stores nothing.
void TframeValuesSourceEx::StoreValue() {
  recSelSource* r = RecordOf(Tag);
  if (r == nullptr) return;
  const std::string& text = seValues->Text();
  if (text.empty()) {
    // A row left empty carries nothing into the procedure, whatever an earlier run left in it.
    r->Reference.clear();
    ClearRowData(*r);
    return;
  }
  long double number = 0;
  // A text that parses as a number, such as "12.5", is stored as it is. Any other text is stored
  // as "@" plus the edit's Tag, which BuildRows sets to the row index, so row 2 stores "@2".
  if (TryStrToFloat(text, number))
    r->Reference = text;
  else
    r->Reference = "@" + std::to_string(seValues->Tag);
}

void TframeValuesSourceEx::btnClearClick(Component*) {
  // The text is cleared without parsing it back. Reference stays until OK, where StoreValue clears
  // it because the text is empty.
  SetEditAsString(*seValues, "");
  if (recSelSource* r = RecordOf(Tag)) ClearRowData(*r);
}

TframeValuesSourceANOVA::TframeValuesSourceANOVA(Component* owner, Control* parent)
    : TframeValuesSourceEx(owner, parent, "TframeValuesSourceANOVA") {
  // The edit and the clear button shrink to make room for the factor-type label and combo at left
  // 410.
  seValues->Width = 340;
  btnClear->Left = 385;
  lblFactorType = new Label(this, this);
  lblFactorType->Name = "lblFactorType";
  lblFactorType->SetBounds(410, 0, 80, 13);
  lblFactorType->SetCaption("Factor Type");
  cbFactorType = new ComboBox(this, this);
  cbFactorType->Name = "cbFactorType";
  cbFactorType->Style = csDropDownList;
  cbFactorType->Items = {"Fixed", "Random"};
  cbFactorType->SetItemIndex(0);
  cbFactorType->SetBounds(410, 14, 85, 21);
  cbFactorType->TabStop = true;
}

void TframeValuesSourceANOVA::StoreValue() {
  TframeValuesSourceEx::StoreValue();
  // Item 0 ("Fixed") sets FixedFactor to true; "Random" sets it to false.
  if (recSelSource* r = RecordOf(Tag)) r->FixedFactor = cbFactorType->ItemIndex() == 0;
}

// ---------------------------------------------------------------------------------------------------------------
// TfrmSelectSource

TfrmSelectSource::TfrmSelectSource(Component* owner) : Form(owner, "TfrmSelectSource") {
  Name = "frmSelectSource";
  BorderStyle = bsDialog;
  BorderIcons = biSystemMenu | biHelp;
  Style = fsStayOnTop;
  AutoSize = true;
  ClientWidth = 503;
  Width = 509;
  ControlFont.Name = "Tahoma";
  ControlFont.Size = 8;

  // Parent of the row frames; ShowSelectSource sets its height from the row count.
  ScrollBox = new platform::ScrollBox(this, this);
  ScrollBox->Name = "ScrollBox";
  ScrollBox->ControlAlign = alTop;
  ScrollBox->SetBounds(0, 5, 503, 36);

  // Hidden at start; BuildRows shows it when any row has a description.
  pnlItemDescription = new Panel(this, this);
  pnlItemDescription->Name = "pnlItemDescription";
  pnlItemDescription->ControlAlign = alTop;
  pnlItemDescription->SetBounds(0, 41, 503, 55);
  pnlItemDescription->BevelOuter = 0;
  lblItemDecription = new Label(this, pnlItemDescription);
  lblItemDecription->Name = "lblItemDecription";
  lblItemDecription->WordWrap = true;
  lblItemDecription->ControlFont.FontColor = 3153952;
  lblItemDecription->SetBounds(8, 0, 487, 55);

  pnlInfo = new Panel(this, this);
  pnlInfo->Name = "pnlInfo";
  pnlInfo->ControlAlign = alTop;
  pnlInfo->AutoSize = true;
  pnlInfo->ControlFont.Style = platform::fsItalic;
  pnlInfo->BevelOuter = 0;
  pnlInfo->SetBounds(0, 96, 503, 40);
  bvl_INF_0 = new Bevel(this, pnlInfo);
  bvl_INF_0->Name = "bvl_INF_0";
  bvl_INF_0->SetBounds(0, 0, 503, 1);
  bvl_INF_0->BackColor = clHighlight;
  imCommentLogo = new Image(this, pnlInfo);
  imCommentLogo->Name = "imCommentLogo";
  imCommentLogo->SetBounds(8, 6, 16, 16);
  lblComment = new Label(this, pnlInfo);
  lblComment->Name = "lblComment";
  lblComment->WordWrap = true;
  lblComment->SetBounds(30, 6, 460, 26);

  pnlLabelsInFirstRow = new Panel(this, this);
  pnlLabelsInFirstRow->Name = "pnlLabelsInFirstRow";
  pnlLabelsInFirstRow->ControlAlign = alTop;
  pnlLabelsInFirstRow->BevelOuter = 0;
  pnlLabelsInFirstRow->SetBounds(0, 136, 503, 22);
  cbLabelsInFirstRow = new CheckBox(this, pnlLabelsInFirstRow);
  cbLabelsInFirstRow->Name = "cbLabelsInFirstRow";
  cbLabelsInFirstRow->SetCaption("&Labels In First Row");
  cbLabelsInFirstRow->Hint =
      "If the first row of your input range contains labels, select the Labels in First Row check box.";
  cbLabelsInFirstRow->ShowHint = true;
  cbLabelsInFirstRow->TabStop = true;
  cbLabelsInFirstRow->TabOrder = 1;
  cbLabelsInFirstRow->SetBounds(8, 2, 200, 17);
  bvl_1 = new Bevel(this, pnlLabelsInFirstRow);
  bvl_1->Name = "bvl_1";
  bvl_1->SetBounds(0, 21, 503, 1);
  bvl_1->BackColor = clHighlight;

  frameBottom = new TframeBottom(this, this);
  frameBottom->TabOrder = 2;
  frameBottom->SetBounds(0, 158, 503, 34);
  frameBottom->lblAdvOptions->Show();
  frameBottom->btnOk->SetBounds(331, 5, 79, 25);
  // This form is the main form of its own application, not a modal window: its buttons close it through the
  // close protocol below.
  frameBottom->btnOk->ModalResult = mrNone;
  frameBottom->btnCancel->ModalResult = mrNone;

  // Both timers belong to the form and start disabled: the update timer at an interval of 100 and
  // the label flash timer at 500.
  CreateSelectionTimers(this, tmrUpdateSelection, tmrFlashLabelsInFirstRow);

  // OnClose is not wrapped because FormClose logs its own failure before rethrowing it.
  OnCreate = Logged("TfrmSelectSource.FormCreate", [this](Component* s) { FormCreate(s); });
  OnActivate = Logged("TfrmSelectSource.FormActivate", [this](Component* s) { FormActivate(s); });
  OnClose = [this](Component* s, CloseAction& a) { FormClose(s, a); };
  OnDestroy = [this](Component* s) { FormDestroy(s); };
  frameBottom->btnOk->OnClick = Logged("TfrmSelectSource.doCloseOK", [this](Component* s) { doCloseOK(s); });
  frameBottom->btnCancel->OnClick = Logged("TfrmSelectSource.doClose__", [this](Component* s) { doClose__(s); });
  frameBottom->lblAdvOptions->OnClick = [this](Component* s) { lblAdvOptionsClick(s); };
  // The topic is read when the button is clicked, not when the button is built.
  frameBottom->btnHowItWorks->OnClick = [](Component*) {
    if (!HowItWorksTopic.empty()) ShowHowItWorks(HowItWorksTopic);
  };
  cbLabelsInFirstRow->OnClick = [this](Component* s) { cbLabelsInFirstRowClick(s); };
  tmrUpdateSelection->OnTimer = [this](Component* s) { tmrUpdateSelectionTimer(s); };
}

// The hooks bound here are cleared by UnbindDialogHooks on destroy or failure. AllowDialogClose
// starts false, so a close is refused unless FormClose finds it true.
void TfrmSelectSource::FormCreate(Component*) {
  frameBottom->LoadImage();
  AllowDialogClose = false;
  LocalizeForm(*this, true);
  FirstActivation = true;
  ItemDescriptionHook = [this](Component*, Control* c) { ShowItemDescription(c); };
  // Fits the comment inside the panel with a 3-pixel right margin; with a panel width of 503 and a
  // left of 30, the width is 470.
  lblComment->Width = pnlInfo->Width - lblComment->Left - 3;
  Spreadsheet().SetSheetSelectionChange(NBSelectionChangeHandler());
  // Does nothing while NBEvents is null.
  ReadSelectionHook = [](Component* s) {
    if (NBEvents != nullptr) NBEvents->ReadActiveSelection(s);
  };
  // The range mode turns the selection timer on or off through SwitchSelectionTimer.
  RangeModeNotify = [this](int state) { EnableSelectionTimer(state); };
}

// Runs only on the first activation. The global flag is cleared before the advanced options open,
// so the next dialog run does not open them again.
void TfrmSelectSource::FormActivate(Component*) {
  if (!FirstActivation) return;
  FirstActivation = false;
  if (OpenAdvOptionsAtStart) {
    OpenAdvOptionsAtStart = false;
    lblAdvOptionsClick(this);
  }
}

void TfrmSelectSource::FormClose(Component*, CloseAction& Action) {
  frameBottom->imProgress->Show();
  // Refuses this close attempt; a later one starts again from "not accepted".
  auto refuse = [&] {
    Action = caNone;
    SelSourceResult = 0;
    AllowDialogClose = false;
    frameBottom->imProgress->Hide();
    Style = fsStayOnTop;
  };
  if (SelSourceCallback) {
    // The form gives up stay-on-top while the callback starts; refuse restores it.
    Style = fsNormal;
    AllowDialogClose = false;  // only the procedure's own IsAccepted lets this attempt close the dialog
    try {
      // A failure refuses the close, is logged with the form, and is passed on.
      StartDelayed(0, 0, SelSourceCallback);
    } catch (const std::exception& e) {
      refuse();
      AddLog("TfrmSelectSource.FormClose", &e, this);
      throw;
    }
  } else {
    AllowDialogClose = true;  // nothing to run: nothing keeps the dialog open
  }
  // The close goes ahead only when AllowDialogClose is true once StartDelayed has returned.
  if (!AllowDialogClose) refuse();
}

void TfrmSelectSource::FormDestroy(Component*) {
  // The timer stops first, so no tick reads a selection into a form that is being destroyed.
  tmrUpdateSelection->SetEnabled(false);
  UnbindDialogHooks();
  // Cleared only when it still points at this form.
  if (CurrentSourceDialog == this) CurrentSourceDialog = nullptr;
}

void TfrmSelectSource::doCloseOK(Component*) {
  // Every required row must be filled before anything is stored.
  for (recSelSource& r : SelSources) {
    // Records whose Control is not a row frame are skipped in both passes.
    auto* frame = dynamic_cast<TframeValuesSourceEx*>(r.Control);
    if (frame == nullptr) continue;
    if ((r.Kind & skRequired) && frame->seValues->Text().empty()) {
      // The first empty required row takes the focus. Nothing is stored and the dialog stays open.
      if (frame->seValues->CanFocus()) frame->seValues->SetFocus();
      return;
    }
  }
  for (recSelSource& r : SelSources)
    if (auto* frame = dynamic_cast<TframeValuesSourceEx*>(r.Control)) frame->StoreValue();
  LabelsInFirstRow = cbLabelsInFirstRow->Checked();
  // The working copy, loaded in ShowSelectSource, becomes the global setting only on OK.
  IgnoreNonNumeric = IgnoreNonNumericOpt;
  // FormClose resets this to 0 if it refuses the close.
  SelSourceResult = 1;
  Close();
}

void TfrmSelectSource::doClose__(Component*) {
  // FormClose still runs the callback when one is set, so a cancel can be refused too.
  SelSourceResult = 2;
  Close();
}

// The live setting follows the box on every click, not only on OK.
void TfrmSelectSource::cbLabelsInFirstRowClick(Component*) { ReadLabels = cbLabelsInFirstRow->Checked(); }

void TfrmSelectSource::lblAdvOptionsClick(Component*) { RunAdvOptions(this); }

void TfrmSelectSource::tmrUpdateSelectionTimer(Component*) { ReadCurrentSelection(tmrUpdateSelection); }

void TfrmSelectSource::ShowItemDescription(Control* C) {
  try {
    // The control's Tag is its record index; a null control or an index with no record shows an
    // empty description.
    recSelSource* r = C != nullptr ? RecordOf(C->Tag) : nullptr;
    lblItemDecription->SetCaption(r != nullptr ? r->Description : std::string());
  } catch (...) {  // a control without a readable record shows no description
    lblItemDecription->SetCaption({});
  }
}

void TfrmSelectSource::EnableSelectionTimer(int State) { SwitchSelectionTimer(*tmrUpdateSelection, State); }

// The pair is owned by Owner, so it is freed with that component.
void CreateSelectionTimers(Component* Owner, Timer*& Update, Timer*& FlashLabels) {
  const auto make = [Owner](const char* name, std::int32_t interval) {
    auto* t = new Timer(Owner);
    t->Name = name;
    t->SetEnabled(false);
    t->SetInterval(interval);
    return t;
  };
  Update = make("tmrUpdateSelection", 100);
  FlashLabels = make("tmrFlashLabelsInFirstRow", 500);
}

void ReadCurrentSelection(Component* Sender) {
  try {
    std::optional<Range> selection = Spreadsheet().Selection();
    // With no selection or no NBEvents, nothing is read.
    if (selection && NBEvents != nullptr) NBEvents->ReadRangeToSource(Sender, &selection->Worksheet(), *selection);
  } catch (const std::exception&) {
    // The selection is read again on the next tick or event: one that cannot be read now (no workbook, a sheet
    // being closed) leaves the rows as they are.
  }
}

void SwitchSelectionTimer(Timer& Update, int State) {
  // State 0 stops the timer and 1 starts it; any other value leaves it as it is.
  if (State == 0)
    Update.SetEnabled(false);
  else if (State == 1)
    Update.SetEnabled(true);
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

std::string PromptOf(std::uint32_t kind) {
  // Later checks override earlier ones: text beats range, and range beats plain number. For
  // example, skRange|skMultiColumn|skRequired gives "in.numvars" + " " + "in.req".
  std::string prompt = GetLangText("in.num", true);
  if (kind & skRange) prompt = GetLangText((kind & skMultiColumn) ? "in.numvars" : "in.numvar", true);
  if (kind & skText) prompt = GetLangText("in.txtvar", true);
  prompt += " ";
  prompt += GetLangText((kind & skRequired) ? "in.req" : "in.opt", true);
  return prompt;
}

void BuildRows(TfrmSelectSource& form) {
  int top = 0;
  for (std::size_t i = 0; i < SelSources.size(); ++i) {
    recSelSource& r = SelSources[i];
    const int index = static_cast<int>(i);
    // Factor rows get the frame with the Fixed/Random combo.
    TframeValuesSourceEx* frame = (r.Kind & skFactor) ? new TframeValuesSourceANOVA(&form, nullptr)
                                                      : new TframeValuesSourceEx(&form, nullptr);
    frame->btnVAR->Hide();
    frame->seValues->Left = 3;
    // The hidden VAR button's place goes to the edit: a plain row grows from 430 to 469 pixels and
    // a factor row from 340 to 379.
    frame->seValues->Width += 39;

    r.Control = frame;
    r.DefaultName.clear();
    // Fresh rows: no data of an earlier run; a Reference survives only where it is the row's default text.
    ClearRowData(r);
    // Reference survives only for skInitReference or skKeepChoices rows; ShowSelectSource puts it
    // back into the edit.
    if (!(r.Kind & (skInitReference | skKeepChoices))) r.Reference.clear();
    // RecordOf uses this index in StoreValue and ShowItemDescription.
    frame->Tag = index;
    frame->Name.clear();
    // Rows are stacked by their heights, so the third row starts at 72.
    frame->Top = top;
    frame->SetParent(form.ScrollBox);

    frame->lblValues->SetCaption(r.Caption);
    frame->lblValues->Hint = r.Description;
    frame->lblValues->ShowHint = true;
    if (!r.Description.empty()) form.pnlItemDescription->Show();

    TGSEdit& edit = *frame->seValues;
    edit.MultiRange = (r.Kind & skMultiColumn) != 0;
    edit.Range = (r.Kind & skRange) != 0;
    // Only range edits get the extra button, which opens the range-selection form.
    edit.SetEditButton((edit.Range || edit.MultiRange) ? ebExtra : ebNone);
    edit.Tag = index;
    // Range edits can only be filled through the range selector unless the record also allows
    // typing.
    edit.ReadOnly = edit.Range && !(r.Kind & skAlsoTyped);
    edit.SetPrompt(PromptOf(r.Kind));

    LocalizeFrame(*frame);
    top += frame->Height;
    if (r.Kind & skRequired) frame->lblValues->ControlFont.Style |= platform::fsBold;
  }
}

}  // namespace

void ShowSelectSource(const std::string& Caption, std::int32_t HelpContext, std::function<void()> Callback,
                      bool ShowHowItWorks) {
  // With no rows, the request is only logged; SelSourceResult keeps its previous value.
  if (SelSources.empty()) {
    try {
      AddLog(FormatLangText("ShowSelectSource error.\\tCaption = %s", {Caption}));
    } catch (const std::exception&) {
      // A log line that cannot be formatted is dropped; the dialog is refused all the same.
    }
    return;
  }
  try {
    if (frmSelectSource != nullptr) {
      try {
        frmSelectSource->Free();
      } catch (const std::exception&) {
        // The previous dialog is going away: a failure while freeing it leaves nothing the new one uses.
      }
      frmSelectSource = nullptr;
    }
    // The value is 2 until the dialog runs, so a failure while building reads as cancelled.
    SelSourceResult = 2;
    PrepareApplication();
    FormsApplication& app = FormsApplication::Current();
    TfrmSelectSource* form = app.CreateForm<TfrmSelectSource>();
    frmSelectSource = form;

    SelSourceCallback = std::move(Callback);
    form->SetCaption(Caption);
    form->lblComment->SetCaption(DialogComment);
    form->pnlInfo->SetVisible(!DialogComment.empty());
    form->pnlItemDescription->Hide();
    form->HelpContext = HelpContext;
    form->frameBottom->btnHelp->SetVisible(HelpContext > 0);
    form->frameBottom->btnHelp->HelpContext = HelpContext;

    std::error_code ec;
    // The button shows only when asked for and the page exists; the error_code makes a file-system
    // error count as a missing page.
    form->frameBottom->btnHowItWorks->SetVisible(
        ShowHowItWorks && std::filesystem::exists(TutorialsFolder + HowItWorksTopic + ".htm", ec));

    // 36 pixels per row, matching the row frame's height: 3 rows give 108.
    form->ScrollBox->Height = 36 * static_cast<int>(SelSources.size());
    BuildRows(*form);
    // Centred vertically by the height reached after the rows are built.
    form->Top = (kScreenHeight - form->Height) / 2;

    for (recSelSource& r : SelSources) {
      auto* frame = dynamic_cast<TframeValuesSourceEx*>(r.Control);
      if (frame == nullptr) continue;
      // skInitReference always fills the edit; skKeepChoices fills it only when it is still empty.
      if ((r.Kind & skInitReference) || ((r.Kind & skKeepChoices) && frame->seValues->Text().empty()))
        frame->seValues->SetText(r.Reference);
    }

    // The first record decides the source: skKeepChoices takes the previous run's globals,
    // otherwise the settings registry is read.
    if (SelSources.front().Kind & skKeepChoices) {
      form->cbLabelsInFirstRow->SetChecked(ReadLabels);
      IgnoreNonNumericOpt = IgnoreNonNumeric;
    } else {
      if (!SettingsRegistry) throw std::runtime_error("The settings registry is not open");
      form->cbLabelsInFirstRow->SetChecked(SettingsRegistry->ReadBool("SelectSource.LabelsInFirstRow"));
      IgnoreNonNumericOpt = SettingsRegistry->ReadBool("SelectSource.IgnoreNonNumeric");
    }
    // The live state follows the box even when setting it changed nothing.
    ReadLabels = form->cbLabelsInFirstRow->Checked();

    // One-shot: advanced options survive a single run, then are cleared by default.
    if (KeepAdvOptions)
      KeepAdvOptions = false;
    else
      AdvOptValues.clear();

    const int shown = (form->frameBottom->btnHelp->Visible() ? 1 : 0) +
                      (form->frameBottom->btnHowItWorks->Visible() ? 1 : 0);
    // Advanced Options moves left past the hidden picture buttons: 3 with none shown, 28 with one,
    // 53 with both.
    form->frameBottom->lblAdvOptions->Left = 25 * shown + 3;

    SelSourceResult = 0;
    CurrentSourceDialog = form;
    // Returns when the form has closed.
    app.Run();
    frmSelectSource = nullptr;
    form->Free();
  } catch (const std::exception& e) {
    // FormDestroy may not have run on this path, so the hooks are cleared here.
    UnbindDialogHooks();
    ShowDialogError(e);
  } catch (...) {
    UnbindDialogHooks();
    ShowDialogError(std::runtime_error("Unknown error in the data-source dialog"));
  }
  // Both globals are cleared on every path, whether the dialog ran, failed or was refused.
  frmSelectSource = nullptr;
  CurrentSourceDialog = nullptr;
  try {
    // Pairs with PrepareApplication above.
    ReleaseApplication();
  } catch (const std::exception&) {
    // The dialog has closed and its outcome is settled: a failure while releasing the forms changes neither.
  }
}

}  // namespace numbra

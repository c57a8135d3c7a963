#pragma once
// The data-source dialog through which a procedure collects its inputs: one row per entry of SelSources (label,
// typed edit, clear button), the "Labels In First Row" switch, the Advanced Options window, and the bottom button
// strip that the other dialogs reuse. The procedure runs inside the dialog's close handling, for OK, Cancel and
// the close box alike; IsAccepted of the output buffer tells it whether the user pressed OK.
#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/gs_edit.h"
#include "platform/forms.h"

namespace numbra {

// Written by the run handlers before ShowSelectSource, read by the dialog.
extern std::string DialogComment;    // the procedure's description in the info panel (hidden when empty)
extern std::string ReportTitle;      // the procedure's title: its category in Advanced Options
extern std::string HowItWorksTopic;  // page of the How It Works button
extern bool KeepAdvOptions;          // the handler filled AdvOptValues; else the dialog empties them (and clears it)
extern bool OpenAdvOptionsAtStart;   // open Advanced Options when the dialog first becomes active (cleared then)

// The bottom strip: Help, How It Works, Advanced Options, the progress picture, OK and Cancel.
class TframeBottom : public platform::Frame {
 public:
  TframeBottom(platform::Component* owner, platform::Control* parent);
  platform::Image* imBottomLine;
  platform::Button* btnHelp;
  platform::Button* btnHowItWorks;
  platform::Button* lblAdvOptions;
  platform::Image* imProgress;
  platform::Button* btnOk;
  platform::Button* btnCancel;
  // Fills imBottomLine with the "LINEG" bitmap.
  void LoadImage();
  // Shows the help topic of btnHelp's help context; nothing without a context or help file; errors swallowed.
  void btnHelpClick(platform::Component* Sender);
};

// One input row: label, typed edit and clear button. The frame's Tag is the row's index in SelSources.
class TframeValuesSourceEx : public platform::Frame {
 public:
  TframeValuesSourceEx(platform::Component* owner, platform::Control* parent,
                       std::string class_name = "TframeValuesSourceEx");
  platform::Label* lblValues;
  platform::Button* btnVAR;
  TGSEdit* seValues;
  platform::Button* btnClear;
  // At OK: an empty edit stores nothing; a number in the locale's format becomes the row's Reference; any other
  // text (a picked range) becomes "@" and the row's index.
  virtual void StoreValue();
  // Empties the edit and the row's names, numbers and texts.
  void btnClearClick(platform::Component* Sender);
};

// An analysis-of-variance factor row: adds the fixed/random choice.
class TframeValuesSourceANOVA : public TframeValuesSourceEx {
 public:
  TframeValuesSourceANOVA(platform::Component* owner, platform::Control* parent);
  platform::Label* lblFactorType;
  platform::ComboBox* cbFactorType;  // "Fixed", "Random"
  void StoreValue() override;
};

class TfrmSelectSource : public platform::Form {
 public:
  explicit TfrmSelectSource(platform::Component* owner);

  platform::ScrollBox* ScrollBox;
  platform::Panel* pnlItemDescription;
  platform::Label* lblItemDecription;
  platform::Panel* pnlInfo;
  platform::Bevel* bvl_INF_0;
  platform::Image* imCommentLogo;
  platform::Label* lblComment;
  platform::Panel* pnlLabelsInFirstRow;
  platform::CheckBox* cbLabelsInFirstRow;
  platform::Bevel* bvl_1;
  TframeBottom* frameBottom;
  platform::Timer* tmrUpdateSelection;        // 100 ms, runs while the range-selection form is open
  platform::Timer* tmrFlashLabelsInFirstRow;  // 500 ms, never started
  bool FirstActivation = true;

  void FormCreate(platform::Component* Sender);
  void FormActivate(platform::Component* Sender);
  void FormClose(platform::Component* Sender, platform::CloseAction& Action);
  void FormDestroy(platform::Component* Sender);
  void doCloseOK(platform::Component* Sender);
  void doClose__(platform::Component* Sender);
  void cbLabelsInFirstRowClick(platform::Component* Sender);
  void lblAdvOptionsClick(platform::Component* Sender);
  void tmrUpdateSelectionTimer(platform::Component* Sender);
  // Hooks: the focused row's description, and the selection timer switched by the range selector (1 on, 0 off).
  void ShowItemDescription(platform::Control* Control);
  void EnableSelectionTimer(int State);
};

// The open dialog (null when none).
extern TfrmSelectSource* frmSelectSource;

// The two timers of a dialog whose rows take ranges, both stopped: Update "tmrUpdateSelection" (100 ms, runs
// while the range-selection form is open) and FlashLabels "tmrFlashLabelsInFirstRow" (500 ms, never started).
void CreateSelectionTimers(platform::Component* Owner, platform::Timer*& Update, platform::Timer*& FlashLabels);
// The update timer's tick: the spreadsheet's current selection goes to the row being picked; a failure is
// dropped (the next tick tries again).
void ReadCurrentSelection(platform::Component* Sender);
// The range-selection form's state: 0 stops the update timer, 1 starts it, anything else leaves it.
void SwitchSelectionTimer(platform::Timer& Update, int State);

// Shows the dialog for the current SelSources and returns when it has closed, the procedure (Callback) having run
// inside its close handling. HelpContext 0 hides the Help button. Empty SelSources: one line in the run log, no
// dialog. A failure while the dialog is built or runs is logged and shown in an error box; the procedure then
// does not run as accepted.
void ShowSelectSource(const std::string& Caption, std::int32_t HelpContext, std::function<void()> Callback,
                      bool ShowHowItWorks);

}  // namespace numbra

#pragma once
// The typed edit of every dialog: a single-line edit that holds a text, an integer, a floating-point number, a time
// or a date; shows a grey prompt while empty and unfocused; filters the keys by its type; keeps numbers inside
// optional limits; carries a button area (spinner with accelerating auto-repeat, drop-down arrow, or the "extra"
// button that opens the range-selection form); and parses dates and times typed in the locale's field order.
//
// Date-time values count days since 30 Dec 1899, with the time of day as the fraction.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/forms.h"
#include "platform/locale.h"
#include "platform/virtual_clock.h"

namespace numbra {

enum TGSEditType { etString, etInteger, etFloat, etTime, etDate };
enum TGSEditButton { ebNone, ebSpinner, ebCombo, ebExtra };
// Which button was pressed.
enum TGSButtonType { bsUp, bsDown, bsCombo, bsExtra };
// Bits of the state set: the pressed button (1 << TGSButtonType), the pointer over the border or the buttons, a
// button handler running.
enum TGSEditStateBit : std::uint8_t {
  esUp = 1, esDown = 2, esCombo = 4, esExtra = 8, esBorder = 16, esButtons = 32, esInHandler = 64
};
// Bits of Options.
enum TGSEditOption : std::uint8_t { eoAutoButton = 1, eoUseMin = 2, eoUseMax = 4 };
// The styles of the drop-down calendar (all eight by default).
using TGSCalendarStyles = std::uint8_t;
inline constexpr TGSCalendarStyles kAllCalendarStyles = 255;

// Fired when a button is pressed; clearing ADefault stops the button's own action.
using TGSClickEvent =
    std::function<void(platform::Component* Sender, TGSButtonType Button, bool& ADefault)>;

// Width in pixels of the system's vertical scroll bar: the width of one button.
inline constexpr int kScrollBarWidth = 17;

// The button area, the prompt, the mouse and keys of the buttons, the spinner's auto-repeat.
class TGSEditFramework : public platform::Edit {
 public:
  TGSEditFramework(platform::Component* owner, platform::Control* parent = nullptr);
  ~TGSEditFramework() override;

  TGSEditButton EditButton() const { return edit_button_; }
  virtual void SetEditButton(TGSEditButton Button);
  int Indent() const { return indent_; }
  void SetIndent(int Indent);
  void SetAlignment(platform::TextAlignment A);
  // Left and right text margins from Alignment and Indent.
  int MarginLeft() const;
  int MarginRight() const;

  // The prompt shown in grey while the edit is empty and has not the focus.
  void SetPrompt(std::string S);
  const std::string& Prompt() const { return prompt_; }
  bool PromptShown() const;
  // What the edit draws: the text, or the prompt where it shows.
  std::string ShownText() const;
  static constexpr platform::Color kPromptColor = 0x808080;

  // Width of the button area at the right edge, inside the border (0 without a button).
  int ButtonAreaWidth() const;
  std::uint8_t State() const { return state_; }
  bool ButtonPressed() const { return (state_ & (esUp | esDown | esCombo | esExtra)) != 0; }
  int RepeatCounter() const { return repeat_counter_; }

  // Presses a button as the mouse or a key does (nothing when it does not match EditButton; a spinner takes
  // both up and down). A key press releases it at once; a mouse press keeps it down until ReleaseButton.
  void PressButton(TGSButtonType Button, bool ByKey);
  void ReleaseButton();
  // Left mouse button down / up at a point of the edit (client coordinates): inside the button area it presses
  // the button (a spinner by the half the point is in) after taking the focus.
  void MouseDown(int X, int Y);
  void MouseUp();

  TGSClickEvent OnButton;

  // Shift+Up / Shift+Down press a spinner, Alt+Down a combo, Ctrl+Enter the extra button.
  void KeyDown(std::uint16_t& key, std::uint8_t shift) override;
  void DoExit() override;

  virtual void ApplyEditButton() {}
  // Fires OnButton with ADefault True and answers ADefault.
  virtual bool ButtonClick(TGSButtonType Button);

  // The auto-repeat pacing: whether the tick with this counter value is skipped (Limit 49 here, 199 for the
  // calendar's arrows).
  static bool RepeatTickSkipped(int Counter, int Limit = 49);

 private:
  void RepeatTick();
  void StopRepeat();

  TGSEditButton edit_button_ = ebNone;
  int indent_ = 0;
  std::uint8_t state_ = 0;
  std::string prompt_;
  int repeat_counter_ = 0;
  platform::VirtualClock::TimerId repeat_timer_ = 0;
  bool pressed_by_mouse_ = false;
};

// The typed value: parsing, formatting, the key filter, spinning, clamping.
class TGSCustomEdit : public TGSEditFramework {
 public:
  TGSCustomEdit(platform::Component* owner, platform::Control* parent = nullptr);

  TGSEditType EditType() const { return edit_type_; }
  void SetEditType(TGSEditType T);
  std::uint8_t Options() const { return options_; }
  void SetOptions(std::uint8_t O);
  void SetEditButton(TGSEditButton Button) override;

  std::int32_t AsInteger() const { return as_integer_; }
  void SetAsInteger(std::int32_t V);
  double AsFloat() const { return as_float_; }
  void SetAsFloat(double V);
  double AsDateTime() const { return date_time_; }
  double AsDate() const;  // the whole days (truncated)
  void SetAsDate(double V);
  double AsTime() const;  // the fraction
  void SetAsTime(double V);
  std::string AsString() const { return Text(); }
  void SetAsString(std::string S);

  const std::string& DisplayFormat() const { return format_; }
  void SetDisplayFormat(std::string F);

  bool Range = true;        // the edit takes a cell range
  bool MultiRange = false;  // the range may hold several columns
  bool NoCheck = false;     // no key filter for a text edit
  TGSCalendarStyles CalStyles = kAllCalendarStyles;
  std::string CalNone, CalToday;
  double Increment = 0.5;
  double NumMin() const { return num_min_; }
  void SetNumMin(double V);
  double NumMax() const { return num_max_; }
  void SetNumMax(double V);

  // The date edit's drop-down calendar (RunCalendarPopup of gs_calendar.h unless replaced); without one DropDown
  // does nothing. Receives the edit and the current date and answers the chosen date, or nothing when the user
  // dismissed it.
  std::function<bool(TGSCustomEdit& Edit, double& Date)> CalendarPopup;

  void Clear();  // the text and every value
  void ApplyEditButton() override;
  bool ButtonClick(TGSButtonType Button) override;
  virtual void DropDown();
  virtual void Spin(bool Up);
  virtual void ExtraButtonClick();

  void DoEnter() override;
  void DoExit() override;
  void KeyPress(char32_t& key) override;
  void Change() override;

  // Whether the key filter lets Key through.
  bool KeyAccepted(char32_t Key) const;

  // Saved while the edit lives on the range-selection form.
  struct TSavedBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::uint8_t Anchors = 0;
  };
  TSavedBounds SavedBounds;

 private:
  friend void ParseEditText(TGSCustomEdit& Edit);
  friend void FormatEditText(TGSCustomEdit& Edit);
  friend void SetEditAsString(TGSCustomEdit& Edit, const std::string& S);

  TGSEditType edit_type_ = etString;
  std::uint8_t options_ = eoAutoButton;
  std::int32_t as_integer_ = 0;
  double as_float_ = 0;
  double date_time_ = 0;
  std::string format_;
  double num_min_ = 0, num_max_ = 0;
  bool updating_ = false;
  bool leaving_ = false;  // DoExit runs: the edit counts as unfocused for formatting
};

// The edit the dialogs place (class name "TGSEdit").
class TGSEdit : public TGSCustomEdit {
 public:
  TGSEdit(platform::Component* owner, platform::Control* parent = nullptr);
};

// X raised to NumMin with eoUseMin (also when X is not a number), then lowered to NumMax with eoUseMax.
double ClampToLimits(const TGSCustomEdit& Edit, double X);
// Text to value (only when the text was modified; failures leave the value) and value to text.
void ParseEditText(TGSCustomEdit& Edit);
void FormatEditText(TGSCustomEdit& Edit);
// Sets the text as the control itself does (no parsing back, modified mark cleared).
void SetEditAsString(TGSCustomEdit& Edit, const std::string& S);
// Used by the range selector while the edit lives on the range-selection form.
void SaveEditBounds(TGSCustomEdit& Edit);
void RestoreEditBounds(TGSCustomEdit& Edit);
// Runs the extra button's action when the edit has one.
void TriggerExtraButton(TGSCustomEdit& Edit);

// Date and time texts in the locale's field order. Today is the date value of the current day (its whole part
// counts); the overloads without it take the system date and the current format settings.
double ParseDateText(std::string_view S, const platform::FormatSettings& Settings, double Today);
double ParseDateText(std::string_view S);
double ParseTimeText(std::string_view S, const platform::FormatSettings& Settings);
double ParseTimeText(std::string_view S);
// Month 1..12 whose short or long name (upper case) is Name; -1 when none.
int MonthFromName(std::string_view Name, const platform::FormatSettings& Settings);
int MonthFromName(std::string_view Name);
// -1 for a morning marker (the locale's, "AM" or "A"), +1 for an evening one ("PM", "P"), 0 otherwise.
int AmPmOf(std::string_view Token, const platform::FormatSettings& Settings);
int AmPmOf(std::string_view Token);

// Calendar arithmetic of date-time values. EncodeDate raises EConvertError for an invalid date.
bool TryEncodeDate(int Year, int Month, int Day, double& Date);
double EncodeDate(int Year, int Month, int Day);
void DecodeDate(double Date, int& Year, int& Month, int& Day);
bool TryEncodeTime(int Hour, int Minute, int Second, int MSec, double& Time);
void DecodeTime(double Time, int& Hour, int& Minute, int& Second, int& MSec);
// The system date (whole days); tests may replace the clock with TodayHook.
extern std::function<double()> TodayHook;
double Today();
// A date-time value by a pattern: d dd ddd dddd ddddd (short date) dddddd (long date), m mm mmm mmmm (month, or
// minute after an hour), yy yyyy, h hh, n nn, s ss, z zzz, t (short time) tt (long time), am/pm, a/p, ampm,
// "/" and ":" the locale's separators, quoted text copied. The locale's own formats (M/d/yyyy style) also work.
std::string FormatDateTime(std::string_view Pattern, double Value, const platform::FormatSettings& Settings);

// Default texts of the calendar and the automatic-value text, refilled from the catalogue whenever one loads.
extern std::string CalendarTodayText;  // "Today"
extern std::string CalendarNoneText;   // "None"
extern std::string AutoText;           // "Automatic"
// The first day of the week (0 Monday .. 6 Sunday).
extern int FirstDayOfWeek;
void LoadCalendarTexts(const std::string& FileName = {});

}  // namespace numbra

#pragma once
// The date edit's drop-down: a month calendar (title, arrows, weekday header, a six-week day grid, Today and
// None) carried by a pop-up panel that opens under the edit and runs its own loop until a day is picked or the
// pop-up is dismissed.
//
// Headless, the calendar's parts are named controls a script can click: "btnLeftArrow", "btnRightArrow",
// "btnToday", "btnNone", and the day cells, named "d1" .. "d31" for the days of the month on show (leading and
// trailing days of the months around it are "prev<day>" and "next<day>"). Keys act as on the real control
// (Left/Right a day, Up/Down a week, Home/End the month's first and last day, PageUp/PageDown a month, Enter
// picks); Escape or the close box dismisses the pop-up without a choice.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/gs_edit.h"
#include "platform/forms.h"

namespace numbra {

// Bits of TGSCalendarStyles.
inline constexpr TGSCalendarStyles csYear = 1;
inline constexpr TGSCalendarStyles csMonth = 2;
inline constexpr TGSCalendarStyles csArrows = 4;
inline constexpr TGSCalendarStyles csDays = 8;
inline constexpr TGSCalendarStyles csDaysOfWeek = 16;
inline constexpr TGSCalendarStyles csRestDays = 32;
inline constexpr TGSCalendarStyles csToday = 64;
inline constexpr TGSCalendarStyles csNone = 128;

// 1 = Sunday .. 7 = Saturday of a date-time value (days since 30 Dec 1899, a Saturday).
int DayOfWeek(double Date);
// The date Months months later (earlier when negative), the day kept or clamped to the month's last.
double IncMonth(double Date, int Months);

using TGSMonthInfoEvent =
    std::function<void(platform::Component* Sender, std::uint16_t Year, std::uint16_t Month, std::uint32_t& Info)>;

class TGSCalendar : public platform::Panel {
 public:
  TGSCalendar(platform::Component* owner, platform::Control* parent = nullptr);

  // The chosen date; 0 is none.
  double Date() const { return date_; }
  void SetDate(double Value);
  bool Empty() const { return date_ == 0; }
  void SetEmpty(bool Value);

  TGSCalendarStyles Styles() const { return styles_; }
  void SetStyles(TGSCalendarStyles Value);
  std::string TextToday, TextNone;  // empty: the defaults "Today" and "None"

  platform::NotifyEvent OnChange;   // Date changed
  TGSMonthInfoEvent OnGetMonthInfo; // bit d - 1 set: day d of the month is bold
  // OnClick (of Control): a choice, by a day, Today, None or Enter.

  // The month on show and the six weeks of the grid.
  double ViewDate() const { return view_date_; }
  double FirstShownDay() const { return first_shown_; }
  void MoveView(double Day);
  double ShownDay(int Cell) const { return first_shown_ + Cell; }  // Cell 0..41
  bool InViewMonth(double Day) const;
  bool IsBold(double Day) const;
  // "mmmm yyyy" (only "mmmm" without csYear); the first letters of the weekdays from the first day of the week.
  std::string TitleText() const;
  std::vector<std::string> WeekdayLetters() const;

  platform::Label* lblTitle;
  platform::Button* btnLeftArrow;
  platform::Button* btnRightArrow;
  platform::Button* btnToday;
  platform::Button* btnNone;
  std::vector<platform::Label*> Cells;  // 42 day cells, row by row

  bool Focusable() const override { return true; }
  void KeyDown(std::uint16_t& Key, std::uint8_t Shift) override;

 private:
  void CellClick(int Cell);
  void Choose();  // the choice made: the view moves to the date, then OnClick
  void SetDay(double Day);  // Date := Day with the old time part, OnChange when the day differs
  void Refresh();           // texts, names and visibility of the parts
  double date_ = 0;
  double view_date_ = 0;
  double first_shown_ = 0;
  TGSCalendarStyles styles_ = kAllCalendarStyles;
};

// The pop-up window that carries the panel's controls while it is open.
class TGSPopup : public platform::Form {
 public:
  explicit TGSPopup(platform::Component* owner);
  platform::Control* KeyTarget = nullptr;  // gets every key while open
  void KeyDown(std::uint16_t& Key, std::uint8_t Shift) override;
  void KeyPress(char32_t& Key) override;
};

struct TPopupPlace {
  int Left = 0, Top = 0;
};
// Where a pop-up of Width x Height opens against an edit's screen rectangle: under it, aligned left (0), right
// (1) or centred (2); back from the screen's right edge, above the edit when it would pass the bottom; never
// left of or above the screen.
TPopupPlace PopupPlace(int EditLeft, int EditTop, int EditRight, int EditBottom, int Width, int Height,
                       int Alignment, int ScreenWidth = platform::kScreenWidth,
                       int ScreenHeight = platform::kScreenHeight);

class TGSPopupPanel : public platform::Panel {
 public:
  TGSPopupPanel(platform::Component* owner, platform::Control* parent = nullptr);
  int Alignment = 1;  // 0 left, 1 right, 2 centre
  platform::NotifyEvent OnPopup, OnClose;

  // Shows the panel's controls under Edit; true when the user made a choice, false when the pop-up was dismissed
  // (and at once while it is already open).
  bool Popup(platform::Control& Edit);
  void ClosePopupWithChoice();
  TGSPopup* OpenPopup() const { return popup_; }
  TPopupPlace LastPlace() const { return place_; }

 private:
  TGSPopup* popup_ = nullptr;
  bool chosen_ = false;
  TPopupPlace place_;
};

// The date edit's drop-down: a calendar with the edit's styles, texts, font and date; true with the picked date.
bool RunCalendarPopup(TGSCustomEdit& Edit, double& Date);

}  // namespace numbra

/*
 * Draws a month calendar of clickable day labels and shows it in a borderless modal pop-up beside
 * a date edit. TGSCalendar keeps the chosen date in date_, where 0 means empty and the fraction is
 * a time of day that day changes keep, and the shown month in view_date_. MoveView lays the
 * 42-cell grid out from first_shown_, and Refresh redraws it from styles_ and OnGetMonthInfo's
 * bold days. Clicks, buttons and keys change the date through SetDate or SetDay, and Choose then
 * fires OnClick. TGSPopupPanel::Popup lends its child controls to a TGSPopup for one modal run and
 * takes them back.
 */
#include "dialogs/gs_calendar.h"

#include <algorithm>
#include <cmath>

#include "platform/locale.h"
#include "platform/user_script.h"

namespace numbra {

using namespace numbra::platform;

namespace {

// Month runs 1 to 12. 2024 and 2000 give February 29 days; 1900 gives 28.
int DaysInMonth(int Year, int Month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
  return Month == 2 && leap ? 29 : kDays[Month - 1];
}

double FirstOfMonth(double Day) {
  int y = 0, m = 0, d = 0;
  DecodeDate(Day, y, m, d);
  return EncodeDate(y, m, 1);
}

double LastOfMonth(double Day) {
  int y = 0, m = 0, d = 0;
  DecodeDate(Day, y, m, d);
  return EncodeDate(y, m, DaysInMonth(y, m));
}

// The bold days of one month, as OnGetMonthInfo answers them.
std::uint32_t MonthInfo(const TGSCalendar& Calendar, double Day) {
  if (!Calendar.OnGetMonthInfo) return 0;
  int y = 0, m = 0, d = 0;
  DecodeDate(Day, y, m, d);
  std::uint32_t info = 0;
  Calendar.OnGetMonthInfo(const_cast<TGSCalendar*>(&Calendar), static_cast<std::uint16_t>(y),
                          static_cast<std::uint16_t>(m), info);
  return info;
}

}  // namespace

// Returns 1 to 7 from a date serial: serial 1 gives 1 and serial 0 gives 7. The outer modulo keeps
// earlier serials in range, e.g. -1 gives 6, and floor drops the time of day.
int DayOfWeek(double Date) {
  const long long day = static_cast<long long>(std::floor(Date));
  return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

double IncMonth(double Date, int Months) {
  int y = 0, m = 0, d = 0;
  DecodeDate(Date, y, m, d);
  // Counts months from year 0 so carries cross year ends: January 2023 minus one month is total
  // 24275, year 2022, month 12. The day is cut to the target month, so 31 January 2023 plus one
  // month gives 28 February; the time of day is kept.
  const int total = y * 12 + (m - 1) + Months;
  const int year = total / 12;
  const int month = total % 12 + 1;
  const double time = Date - std::trunc(Date);
  return EncodeDate(year, month, std::min(d, DaysInMonth(year, month))) + time;
}

// --- calendar ---------------------------------------------------------------------------------------------

TGSCalendar::TGSCalendar(Component* owner, Control* parent) : Panel(owner, parent) {
  SetClassName("TGSCalendar");
  Name = "Calendar";
  BackColor = clWhite;
  BevelOuter = 2;
  TabStop = true;
  lblTitle = new Label(this, this);
  lblTitle->Name = "lblTitle";
  btnLeftArrow = new Button(this, this);
  btnLeftArrow->Name = "btnLeftArrow";
  // The arrows move only the shown month; the chosen date stays.
  btnLeftArrow->OnClick = [this](Component*) { MoveView(IncMonth(view_date_, -1)); };
  btnRightArrow = new Button(this, this);
  btnRightArrow->Name = "btnRightArrow";
  btnRightArrow->OnClick = [this](Component*) { MoveView(IncMonth(view_date_, 1)); };
  btnToday = new Button(this, this);
  btnToday->Name = "btnToday";
  btnToday->OnClick = [this](Component*) {
    // SetEmpty(false) fills today's date only when the calendar is empty; Choose then shows the
    // date's month and reports the click.
    SetEmpty(false);
    Choose();
  };
  btnNone = new Button(this, this);
  btnNone->Name = "btnNone";
  btnNone->OnClick = [this](Component*) {
    SetEmpty(true);
    Choose();
  };
  // Six weeks of seven days, indexed 0 to 41 by ShownDay and CellClick.
  for (int i = 0; i < 42; ++i) {
    auto* cell = new Label(this, this);
    cell->OnClick = [this, i](Component*) { CellClick(i); };
    Cells.push_back(cell);
  }
  // A new calendar is empty and shows the current month.
  view_date_ = -1;
  MoveView(numbra::Today());
}

void TGSCalendar::SetDate(double Value) {
  // Only a change of day moves the view, fires OnChange and redraws; a change of time alone is
  // stored by the last line. A value of 0 empties the calendar and shows today's month.
  if (std::trunc(Value) != std::trunc(date_)) {
    date_ = Value;
    MoveView(Value == 0 ? numbra::Today() : Value);
    if (OnChange) OnChange(this);
    Refresh();
  }
  date_ = Value;
}

void TGSCalendar::SetEmpty(bool Value) {
  if (Value)
    SetDate(0);
  else if (Empty())
    SetDate(numbra::Today() + (date_ - std::trunc(date_)));
}

void TGSCalendar::SetStyles(TGSCalendarStyles Value) {
  styles_ = Value;
  Refresh();
}

void TGSCalendar::MoveView(double Day) {
  const double day = std::trunc(Day);
  if (day == view_date_) return;
  view_date_ = day;
  // The grid starts on the first day of the week on or before the day before the 1st, so a leading day of the
  // month before is always shown.
  const double before = FirstOfMonth(day) - 1;
  // With FirstDayOfWeek 0, whose letter row starts on Monday, a Monday before the 1st (DayOfWeek
  // 2) gives offset (2 - 0 + 5) % 7 = 0, so the grid starts on it. A Sunday (1) gives 6, back to
  // the Monday before.
  first_shown_ = before - ((DayOfWeek(before) - FirstDayOfWeek + 5) % 7 + 7) % 7;
  Refresh();
}

bool TGSCalendar::InViewMonth(double Day) const {
  return Day >= FirstOfMonth(view_date_) && Day <= LastOfMonth(view_date_);
}

// Bit d - 1 of OnGetMonthInfo's answer marks day d bold; for example 5 (binary 101) makes days 1
// and 3 bold. A neighbouring-month day is asked about in its own month, and only with csRestDays.
bool TGSCalendar::IsBold(double Day) const {
  if (!InViewMonth(Day) && !(styles_ & csRestDays)) return false;
  int y = 0, m = 0, d = 0;
  DecodeDate(Day, y, m, d);
  return (MonthInfo(*this, Day) >> (d - 1)) & 1u;
}

std::string TGSCalendar::TitleText() const {
  return FormatDateTime((styles_ & csYear) ? "mmmm yyyy" : "mmmm", view_date_, CurrentFormatSettings());
}

std::vector<std::string> TGSCalendar::WeekdayLetters() const {
  std::vector<std::string> letters;
  const auto& names = CurrentFormatSettings().ShortDayNames;  // Sunday first
  // ShortDayNames starts on Sunday, so FirstDayOfWeek 0 starts the row on Monday and 6 on Sunday;
  // only each name's first letter is kept.
  for (int i = 0; i < 7; ++i) letters.push_back(names[static_cast<std::size_t>((FirstDayOfWeek + 1 + i) % 7)].substr(0, 1));
  return letters;
}

// Empty TextToday or TextNone fall back to the shared captions. Cells are named d, prev or next
// plus the day, e.g. prev31. Neighbouring-month days are greyed and shown only with csRestDays.
// OnGetMonthInfo is asked once per cell.
void TGSCalendar::Refresh() {
  lblTitle->SetCaption(TitleText());
  lblTitle->SetVisible(styles_ & (csYear | csMonth));
  btnLeftArrow->SetVisible(styles_ & csArrows);
  btnRightArrow->SetVisible(styles_ & csArrows);
  btnToday->SetCaption(TextToday.empty() ? CalendarTodayText : TextToday);
  btnToday->SetVisible(styles_ & csToday);
  btnNone->SetCaption(TextNone.empty() ? CalendarNoneText : TextNone);
  btnNone->SetVisible(styles_ & csNone);
  for (int i = 0; i < 42; ++i) {
    const double day = ShownDay(i);
    int y = 0, m = 0, d = 0;
    DecodeDate(day, y, m, d);
    const bool inMonth = InViewMonth(day);
    Label& cell = *Cells[static_cast<std::size_t>(i)];
    cell.Name = (inMonth ? "d" : day < view_date_ ? "prev" : "next") + std::to_string(d);
    cell.SetCaption(std::to_string(d));
    cell.SetVisible((styles_ & csDays) && (inMonth || (styles_ & csRestDays)));
    cell.ControlFont.FontColor = inMonth ? clWindowText : clBtnShadow;
    cell.ControlFont.Style = IsBold(day) ? platform::fsBold : 0;
  }
}

void TGSCalendar::SetDay(double Day) {
  // Keeps date_'s time of day; a day of 0 or the day already chosen is ignored, so clicking the
  // chosen day fires no OnChange.
  if (Day != 0 && std::trunc(Day) != std::trunc(date_)) SetDate(std::trunc(Day) + (date_ - std::trunc(date_)));
}

void TGSCalendar::CellClick(int Cell) {
  const double day = ShownDay(Cell);
  // A neighbouring-month cell counts only when csRestDays shows it; picking one makes Choose move
  // the view to that month.
  if (!InViewMonth(day) && !(styles_ & csRestDays)) return;
  SetDay(day);
  Choose();
}

// In RunCalendarPopup, OnClick closes the pop-up with a choice.
void TGSCalendar::Choose() {
  if (!Empty()) MoveView(date_);
  if (OnClick) OnClick(this);
}

void TGSCalendar::KeyDown(std::uint16_t& Key, std::uint8_t Shift) {
  Panel::KeyDown(Key, Shift);
  // A key the base class consumed, or any held modifier, is left alone.
  if (Key == 0 || Shift != 0) return;
  // Moves start from today when empty. Each move needs its style (day moves csDays, Page Up and
  // Down csMonth), otherwise the date stays; for example 10 March with Up gives 3 March.
  const double base = Empty() ? numbra::Today() : std::trunc(date_);
  double next = base;
  switch (Key) {
    case VK_END: next = (styles_ & csDays) ? LastOfMonth(base) : base; break;
    case VK_HOME: next = (styles_ & csDays) ? FirstOfMonth(base) : base; break;
    case VK_LEFT: next = (styles_ & csDays) ? base - 1 : base; break;
    case VK_RIGHT: next = (styles_ & csDays) ? base + 1 : base; break;
    case VK_UP: next = (styles_ & csDays) ? base - 7 : base; break;
    case VK_DOWN: next = (styles_ & csDays) ? base + 7 : base; break;
    case VK_PRIOR: next = (styles_ & csMonth) ? IncMonth(base, -1) : base; break;
    case VK_NEXT: next = (styles_ & csMonth) ? IncMonth(base, 1) : base; break;
    // Enter reports the current date without changing it.
    case VK_RETURN:
      Key = 0;
      if (OnClick) OnClick(this);
      return;
    default: return;
  }
  Key = 0;
  // The old time of day is kept; an empty calendar gets today even when the key's style is off.
  if (next != base || Empty()) SetDate(next + (date_ - std::trunc(date_)));
}

// --- pop-up -----------------------------------------------------------------------------------------------

TGSPopup::TGSPopup(Component* owner) : Form(owner, "TGSPopup") {
  Name = "GSPopup";
  BorderStyle = bsNone;
  BorderIcons = 0;
  Style = fsStayOnTop;
  // KeyPreview lets the form see keys before its focused control, which the routing in KeyDown and
  // KeyPress relies on.
  KeyPreview = true;
}

void TGSPopup::KeyDown(std::uint16_t& Key, std::uint8_t Shift) {
  // Escape closes without ClosePopupWithChoice, so Popup returns false.
  if (Key == VK_ESCAPE) {
    Key = 0;
    Close();
    return;
  }
  // Every key goes to the key target, wherever the focus is.
  if (KeyTarget != nullptr && !KeyTarget->Focused()) {
    KeyTarget->KeyDown(Key, Shift);
    Key = 0;
    return;
  }
  Form::KeyDown(Key, Shift);
}

void TGSPopup::KeyPress(char32_t& Key) {
  // Typed characters are routed to the key target the same way as KeyDown's keys.
  if (KeyTarget != nullptr && !KeyTarget->Focused()) {
    KeyTarget->KeyPress(Key);
    Key = 0;
    return;
  }
  Form::KeyPress(Key);
}

TPopupPlace PopupPlace(int EditLeft, int EditTop, int EditRight, int EditBottom, int Width, int Height,
                       int Alignment, int ScreenWidth, int ScreenHeight) {
  TPopupPlace p;
  // Alignment 0 aligns left edges, 2 centres, others align right edges; past the right screen edge
  // right edges align, and the pop-up goes above when below would pass the bottom. Example: edit
  // 700 to 800, bottom 500, pop-up 180 by 160, Alignment 0, screen 800 by 768: 880 passes 800, so
  // left 620, top 500.
  p.Left = Alignment == 0 ? EditLeft : Alignment == 2 ? (EditLeft + EditRight - Width) / 2 : EditRight - Width;
  if (p.Left + Width > ScreenWidth) p.Left = EditRight - Width;
  p.Top = EditBottom + Height > ScreenHeight ? EditTop - Height : EditBottom;
  p.Left = std::max(0, p.Left);
  p.Top = std::max(0, p.Top);
  return p;
}

TGSPopupPanel::TGSPopupPanel(Component* owner, Control* parent) : Panel(owner, parent) {
  SetClassName("TGSPopupPanel");
  SetBounds(0, 0, 10, 10);
  SetVisible(false);
}

namespace {

// The screen rectangle of a control: its position through its parents and its form.
void ScreenRect(const Control& C, int& Left, int& Top, int& Right, int& Bottom) {
  Left = C.Left;
  Top = C.Top;
  for (const Control* p = C.Parent(); p != nullptr; p = p->Parent()) {
    Left += p->Left;
    Top += p->Top;
  }
  Right = Left + C.Width;
  Bottom = Top + C.Height;
}

}  // namespace

bool TGSPopupPanel::Popup(Control& Edit) {
  // A second pop-up is refused while one is open.
  if (popup_ != nullptr) return false;
  Form* form = Edit.ParentForm();
  // Noted before the pop-up opens so focus can return to it afterwards.
  Control* focused = FormsApplication::Current().FocusedControl();
  if (OnPopup) OnPopup(this);
  chosen_ = false;
  popup_ = new TGSPopup(form);
  popup_->Hint = Hint;
  popup_->ControlFont = ControlFont;
  popup_->BackColor = BackColor;
  popup_->ShowHint = true;

  // The panel's controls move into the pop-up (last to first); the first visible, focusable one takes the keys.
  std::vector<Control*> children(Controls().rbegin(), Controls().rend());
  for (Control* c : children) c->SetParent(popup_);
  for (Control* c : popup_->Controls())
    if (c->Visible() && c->Focusable() && popup_->KeyTarget == nullptr) popup_->KeyTarget = c;
  int l = 0, t = 0, r = 0, b = 0;
  ScreenRect(Edit, l, t, r, b);
  place_ = PopupPlace(l, t, r, b, Width, Height, Alignment);
  popup_->SetBounds(place_.Left, place_.Top, Width, Height);
  popup_->ClientWidth = Width;
  popup_->ClientHeight = Height;
  if (popup_->KeyTarget != nullptr) popup_->SetActiveControl(popup_->KeyTarget);

  // The destructor returns the controls to the panel and frees the pop-up on every exit, even when
  // ShowModal throws; it runs after OnClose, so OnClose still sees the controls inside the pop-up.
  struct Restore {
    TGSPopupPanel& panel;
    ~Restore() {
      std::vector<Control*> back(panel.popup_->Controls().rbegin(), panel.popup_->Controls().rend());
      for (Control* c : back) c->SetParent(&panel);
      panel.popup_->Free();
      panel.popup_ = nullptr;
    }
  } restore{*this};
  popup_->ShowModal();
  const bool chosen = chosen_;
  if (OnClose) OnClose(this);
  // Focus goes back unless it was on the edit itself or that control can no longer take focus.
  if (focused != nullptr && focused != &Edit && focused->CanFocus()) focused->SetFocus();
  return chosen;
}

void TGSPopupPanel::ClosePopupWithChoice() {
  if (popup_ == nullptr) return;
  chosen_ = true;
  // Setting ModalResult ends the ShowModal in Popup; without an open pop-up nothing changes.
  popup_->ModalResult = mrOk;
}

bool RunCalendarPopup(TGSCustomEdit& Edit, double& Date) {
  // The panel is owned by the edit and freed by the guard on every return. Date is written only
  // when the calendar reported a choice; Escape or any other close leaves it unchanged.
  auto* panel = new TGSPopupPanel(&Edit);
  struct Free {
    TGSPopupPanel* panel;
    ~Free() { panel->Free(); }
  } freePanel{panel};
  auto* calendar = new TGSCalendar(panel, panel);
  calendar->SetStyles(Edit.CalStyles);
  calendar->TextNone = Edit.CalNone;
  calendar->TextToday = Edit.CalToday;
  calendar->ControlFont.Name = Edit.ControlFont.Name;
  calendar->SetDate(Date);
  calendar->OnClick = [panel](Component*) { panel->ClosePopupWithChoice(); };
  panel->SetBounds(0, 0, 180, 160);
  if (!panel->Popup(Edit)) return false;
  Date = calendar->Date();
  return true;
}

}  // namespace numbra

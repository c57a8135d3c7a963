// The date edit's drop-down calendar, driven by script actions as a user would: the month on show, the grid,
// picks by click and by key, Today and None, dismissal, and where the pop-up opens. Day numbers:
// tests/reference/date_serials.py (45488 is Monday 15 Jul 2024).
#include "dialogs/gs_calendar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/user_script.h"

namespace numbra {
namespace {

using namespace numbra::platform;

constexpr double kToday = 45488;

class CalendarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserScript::Global().Clear();
    app_ = &FormsApplication::CreateFresh();
    form_ = new Form(app_, "TForm");
    form_->Name = "frmDates";
    edit_ = new TGSEdit(form_, form_);
    edit_->Name = "E1";
    edit_->SetBounds(100, 100, 120, 21);
    edit_->SetEditType(etDate);
    edit_->CalNone = "None";
    form_->Show();
    TodayHook = [] { return kToday; };
  }
  void TearDown() override {
    TodayHook = nullptr;
    FirstDayOfWeek = savedFirstDay_;
    FormsApplication::DestroyCurrent();
    UserScript::Global().Clear();
  }
  // Opens the drop-down (Alt+Down on the edit); the pop-up takes the actions of PopupScript.
  void DropDown(const std::string& PopupScript) {
    UserScript::Global().Load(PopupScript, "popup");
    for (const ScriptAction& a : ParseUserScript("focus E1\nkey Alt+Down", "test")) app_->Execute(a);
    EXPECT_TRUE(UserScript::Global().Empty());
  }

  FormsApplication* app_ = nullptr;
  Form* form_ = nullptr;
  TGSEdit* edit_ = nullptr;
  int savedFirstDay_ = FirstDayOfWeek;
};

TEST_F(CalendarTest, ShowsTheMonthWithAllItsParts) {
  TGSCalendar cal(form_, form_);
  EXPECT_TRUE(cal.Empty());
  EXPECT_EQ(cal.TitleText(), "July 2024");
  // Sunday first: the grid starts on the Sunday before the 1st (a Monday), so June 30 leads.
  EXPECT_EQ(cal.WeekdayLetters(), (std::vector<std::string>{"S", "M", "T", "W", "T", "F", "S"}));
  EXPECT_EQ(cal.FirstShownDay(), 45473);
  EXPECT_EQ(cal.Cells[0]->Name, "prev30");
  EXPECT_EQ(cal.Cells[1]->Name, "d1");
  EXPECT_EQ(cal.Cells[41]->Name, "next10");
  EXPECT_TRUE(cal.btnToday->Visible() && cal.btnNone->Visible() && cal.btnLeftArrow->Visible());
  EXPECT_EQ(cal.btnToday->Caption(), "Today");

  // Monday first: the 1st is a Monday, and the week before it is shown in full.
  FirstDayOfWeek = 0;
  cal.MoveView(IncMonth(kToday, 1));
  cal.MoveView(kToday);
  EXPECT_EQ(cal.WeekdayLetters(), (std::vector<std::string>{"M", "T", "W", "T", "F", "S", "S"}));
  EXPECT_EQ(cal.FirstShownDay(), 45467);
  EXPECT_EQ(DayOfWeek(cal.FirstShownDay()), 2);

  // Styles without year, arrows, rest days and buttons; bold days from the month information.
  cal.OnGetMonthInfo = [](Component*, std::uint16_t y, std::uint16_t m, std::uint32_t& info) {
    if (y == 2024 && m == 7) info = 1u << 3;
  };
  cal.SetStyles(csMonth | csDays | csDaysOfWeek);
  EXPECT_EQ(cal.TitleText(), "July");
  EXPECT_FALSE(cal.btnToday->Visible() || cal.btnNone->Visible() || cal.btnRightArrow->Visible());
  EXPECT_FALSE(cal.Cells[0]->Visible());
  EXPECT_TRUE(cal.IsBold(45477));   // 4 Jul
  EXPECT_FALSE(cal.IsBold(45478));
}

TEST_F(CalendarTest, ScriptPicksADayAndTheEditShowsIt) {
  struct Case {
    double start;
    std::string script;
    double date;
    std::string text;
  };
  const Case cases[] = {
      {kToday, "click btnRightArrow\nclick d20", 45524, "8/20/2024"},  // next month, then a day
      {kToday, "key Right\nkey Down\nkey Enter", 45496, "7/23/2024"},  // a day on, a week on, pick
      {kToday, "key PageUp\nkey Enter", 45458, "6/15/2024"},           // a month back
      {kToday, "key End\nkey Enter", 45504, "7/31/2024"},
      {kToday, "click prev30", 45473, "6/30/2024"},                     // a leading day of June
      {kToday, "click btnNone", 0, "None"},
      {0, "click btnToday", kToday, "7/15/2024"},
      {45524, "key Escape", 45524, "8/20/2024"},                        // dismissed: nothing changes
      {45524, "click btnLeftArrow", 45524, "8/20/2024"},                // closed by its close box at the end
  };
  for (const Case& c : cases) {
    edit_->SetAsDate(c.start);
    DropDown(c.script);
    EXPECT_EQ(edit_->AsDate(), c.date) << c.script;
    EXPECT_EQ(edit_->Text(), c.text) << c.script;
  }
}

TEST(PopupPlace, OpensUnderTheEditAndStaysOnTheScreen) {
  struct Case {
    int l, t, r, b, alignment, left, top;
  };
  const Case cases[] = {
      {100, 100, 220, 121, 1, 40, 121},    // right-aligned under the edit
      {100, 100, 220, 121, 0, 100, 121},   // left-aligned
      {100, 100, 220, 121, 2, 70, 121},    // centred
      {100, 900, 220, 921, 1, 40, 740},    // would pass the bottom: above the edit
      {1150, 100, 1270, 121, 0, 1090, 121},  // would pass the right edge: back to the edit's right
      {10, 100, 50, 121, 1, 0, 121},       // never left of the screen
  };
  for (const Case& c : cases) {
    const TPopupPlace p = PopupPlace(c.l, c.t, c.r, c.b, 180, 160, c.alignment, 1280, 1024);
    EXPECT_EQ(p.Left, c.left) << c.l << "," << c.t << " " << c.alignment;
    EXPECT_EQ(p.Top, c.top) << c.l << "," << c.t << " " << c.alignment;
  }
}

TEST_F(CalendarTest, PopupOpensOnceAtATime) {
  TGSPopupPanel panel(form_);
  panel.SetBounds(0, 0, 180, 160);
  bool inner = true;
  UserScript::Global().Call([&] { inner = panel.Popup(*edit_); });
  EXPECT_FALSE(panel.Popup(*edit_));  // dismissed by its close box when the script ends
  EXPECT_FALSE(inner);                // already open
  EXPECT_EQ(panel.LastPlace().Left, 40);
  EXPECT_EQ(panel.LastPlace().Top, 121);
}

}  // namespace
}  // namespace numbra

// The typed edit: date and time texts, the key filter, parsing and formatting by type, clamping, the spinner's
// auto-repeat on the virtual clock, the prompt and the extra button. Day numbers: tests/reference/date_serials.py.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialogs/gs_edit.h"
#include "platform/forms.h"
#include "platform/locale.h"
#include "platform/user_script.h"
#include "platform/virtual_clock.h"

namespace numbra {
namespace {

using namespace numbra::platform;

constexpr double kToday = 45488;  // 15 Jul 2024

FormatSettings DayMonthYear() {
  FormatSettings fs = DefaultFormatSettings();
  fs.ShortDateFormat = "dd.MM.yyyy";
  fs.DateSeparator = '.';
  return fs;
}

struct DateCase {
  const char* text;
  bool day_month_year;  // else the default month/day/year order
  double expected;
};

TEST(ParseDateText, FieldsFollowTheLocaleOrderAndTheSizeOfTheNumbers) {
  const DateCase cases[] = {
      {"3 march 2021", true, 44258},   // month by name, year by size
      {"13/05", true, 45425},          // the current year
      {"2021 5 3", true, 44260},       // the year by size, then day and month by the order
      {"5 13 2021", true, 44390},      // 13 cannot be a month: it replaces the day; the current month stays
      {"march 3", false, 45354},       // month by name, the number takes the next field left (the day)
      {"12/25/99", false, 36519},      // two-digit year: the century that puts it at most 50 years back
      {"1/2/05", false, 38354},
      {"2/29/2024", false, 45351},
      {"2/30/2024", false, 0},         // no such date
      {"31.02.2021", true, 0},
      {"   ", true, 0},
      {"", false, 0},
  };
  const FormatSettings dmy = DayMonthYear();
  for (const DateCase& c : cases)
    EXPECT_EQ(ParseDateText(c.text, c.day_month_year ? dmy : DefaultFormatSettings(), kToday), c.expected)
        << c.text;
}

TEST(ParseTimeText, FieldsMarkersAndOverflowRules) {
  struct TimeCase {
    const char* text;
    double expected;
  };
  const TimeCase cases[] = {
      {"2:05 pm", 0.5868055555555556},   // 14:05:00
      {"25:70", 0.041666666666666664},   // 01:00:00: hours past 23 wrap, minutes of 60 and more become 0
      {"12:30 AM", 0.020833333333333332},  // twelve in the morning is midnight
      {"12 p", 0.5},                     // twelve in the evening is noon
      {"7:30:15", 0.31267361111111114},
      {"", 0},
  };
  for (const TimeCase& c : cases)
    EXPECT_NEAR(ParseTimeText(c.text, DefaultFormatSettings()), c.expected, 1e-12) << c.text;
}

TEST(ParseDateText, MonthNamesAndMarkers) {
  EXPECT_EQ(MonthFromName("SEP", DefaultFormatSettings()), 9);
  EXPECT_EQ(MonthFromName("DECEMBER", DefaultFormatSettings()), 12);
  EXPECT_EQ(MonthFromName("DECEMB", DefaultFormatSettings()), -1);
  EXPECT_EQ(AmPmOf("a", DefaultFormatSettings()), -1);
  EXPECT_EQ(AmPmOf("Pm", DefaultFormatSettings()), 1);
  EXPECT_EQ(AmPmOf("X", DefaultFormatSettings()), 0);
}

TEST(FormatDateTime, LocalePatternsAndTokens) {
  const double value = 44258 + 0.5868055555555556;  // 3 Mar 2021 14:05
  EXPECT_EQ(FormatDateTime("ddddd", value, DefaultFormatSettings()), "3/3/2021");
  EXPECT_EQ(FormatDateTime("ddddd", value, DayMonthYear()), "03.03.2021");
  EXPECT_EQ(FormatDateTime("t", value, DefaultFormatSettings()), "2:05 PM");
  EXPECT_EQ(FormatDateTime("dddd d mmmm yyyy hh:nn", value, DefaultFormatSettings()), "Wednesday 3 March 2021 14:05");
}

// ---------------------------------------------------------------------------------------------------------------

class GSEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserScript::Global().Clear();
    app_ = &FormsApplication::CreateFresh();
    app_->OnException = [this](Component*, const std::exception& e) { errors_.push_back(e.what()); };
    form_ = new Form(app_, "TForm");
    form_->Name = "frmEdits";
    edit_ = new TGSEdit(form_, form_);
    edit_->Name = "E1";
    edit_->TabOrder = 1;
    other_ = new Edit(form_, form_);
    other_->Name = "Other";
    other_->TabOrder = 0;
    form_->Show();
    TodayHook = [] { return kToday; };
  }
  void TearDown() override {
    TodayHook = nullptr;
    FormsApplication::DestroyCurrent();
    UserScript::Global().Clear();
  }
  // Carries out script lines at once, as the message loop would.
  void Do(const std::string& script) {
    for (const ScriptAction& a : ParseUserScript(script, "test")) app_->Execute(a);
  }

  FormsApplication* app_ = nullptr;
  Form* form_ = nullptr;
  TGSEdit* edit_ = nullptr;
  Edit* other_ = nullptr;
  std::vector<std::string> errors_;
};

TEST_F(GSEditTest, KeyFilterByType) {
  struct FilterCase {
    TGSEditType type;
    bool range, multi, nocheck;
    const char* typed;
    const char* kept;
  };
  const FilterCase cases[] = {
      {etInteger, false, false, false, "1e3-x.5", "13-5"},
      {etFloat, false, false, false, "-1.5e+3x,", "-1.5e+3"},
      {etTime, false, false, false, "2:05 pmQ", "2:05 pm"},
      {etDate, false, false, false, "3 march!", "3 march!"},
      {etString, false, false, false, "A1(2)$:;,", "A1(2)$"},      // a typed number or name: brackets, no ":"
      {etString, true, false, false, "A1:B2,C3", "A1:B2C3"},        // one range: ":" but no list separator
      {etString, true, true, false, "A1:B2,C3", "A1:B2,C3"},        // several columns: the list separator too
      {etString, true, false, true, "a b!?", "a b!?"},              // no key filter
  };
  for (const FilterCase& c : cases) {
    edit_->SetAsString("");
    edit_->SetEditType(c.type);
    edit_->Range = c.range;
    edit_->MultiRange = c.multi;
    edit_->NoCheck = c.nocheck;
    Do("focus Other\nfocus E1");
    Do(std::string("type \"") + c.typed + "\"");
    EXPECT_EQ(edit_->Text(), c.kept) << c.typed;
  }
}

TEST_F(GSEditTest, IntegerAndFloatTextsAreParsedStrictly) {
  struct ParseCase {
    TGSEditType type;
    const char* pasted;
    double value;
  };
  const ParseCase cases[] = {
      {etInteger, "2.6", 3}, {etInteger, "2.5", 2},  {etInteger, "3.5", 4},   // halves to even
      {etInteger, "-7", -7}, {etInteger, "0x1F", 0}, {etInteger, "$FF", 0},   // no hexadecimal forms
      {etFloat, "1.25e2", 125}, {etFloat, "inf", 0}, {etFloat, "nan", 0}, {etFloat, "0x10", 0},
      {etInteger, "99999999999", 0},  // beyond 32 bits: not a value
  };
  for (const ParseCase& c : cases) {
    edit_->SetEditType(c.type);
    Do(std::string("set E1 ") + c.pasted);
    const double got = c.type == etInteger ? edit_->AsInteger() : edit_->AsFloat();
    EXPECT_EQ(got, c.value) << c.pasted;
  }
}

TEST_F(GSEditTest, FormatFollowsTheFocus) {
  edit_->SetDisplayFormat("0.000");
  edit_->SetAsFloat(2.5);
  EXPECT_EQ(edit_->Text(), "2.500");  // unfocused: the display pattern
  Do("focus E1");
  EXPECT_EQ(edit_->Text(), "2.5");    // focused: the plain pattern
  Do("set E1 4.25\nfocus Other");
  EXPECT_EQ(edit_->AsFloat(), 4.25);
  EXPECT_EQ(edit_->Text(), "4.250");
}

// A float edit without a display pattern keeps what was typed when it is left, to the double's precision: the
// shortest text that reads back as the value (a two-decimal pattern made 1.834 into 1.83 and 0.004 into 0).
TEST_F(GSEditTest, FloatTextKeepsWhatWasTyped) {
  const struct {
    const char* typed;
    const char* kept;
    double value;
  } cases[] = {{"1.834", "1.834", 1.834},
               {"0.004", "0.004", 0.004},
               {"-12.3456789012345", "-12.3456789012345", -12.3456789012345},
               {"0.1000000000000000055511151231257827", "0.1", 0.1},  // the same double
               {"2.50", "2.5", 2.5},
               {"1e-7", "1e-07", 1e-7},
               {"-0", "0", 0}};
  for (const auto& c : cases) {
    edit_->SetAsString("");
    edit_->SetEditType(etFloat);
    Do("focus E1");
    Do(std::string("type \"") + c.typed + "\"");
    Do("focus Other");
    EXPECT_EQ(edit_->Text(), c.kept) << c.typed;
    EXPECT_EQ(edit_->AsFloat(), c.value) << c.typed;
    Do("focus E1");
    EXPECT_EQ(edit_->Text(), c.kept) << c.typed;  // focused: the same plain text
    Do("focus Other");
  }
}

TEST_F(GSEditTest, LimitsClampSettersAndSpinning) {
  edit_->SetOptions(eoAutoButton | eoUseMin | eoUseMax);
  edit_->SetNumMin(1);
  edit_->SetNumMax(10);
  edit_->SetAsInteger(1);
  EXPECT_EQ(edit_->EditButton(), ebSpinner);
  Do("focus E1\nkey Shift+Down");
  EXPECT_EQ(edit_->AsInteger(), 1);  // stays at the minimum
  edit_->Increment = 4;
  Do("key Shift+Up\nkey Shift+Up\nkey Shift+Up");
  EXPECT_EQ(edit_->AsInteger(), 10);  // 5, 9, then held at the maximum
  EXPECT_FALSE(edit_->ButtonPressed());  // a key press releases the button at once
  edit_->SetAsFloat(std::nan(""));
  EXPECT_EQ(edit_->AsFloat(), 1);  // not a number: raised to the minimum
  EXPECT_EQ(ClampToLimits(*edit_, 11.5), 10);
}

TEST_F(GSEditTest, IntegerSpinStepIsTheIncrementRoundedHalfToEven) {
  const struct {
    double increment;
    int step;
  } cases[] = {{2.5, 2}, {3.5, 4}, {0.2, 1}, {-3, 1}, {1.6, 2}};
  for (const auto& c : cases) {
    edit_->SetAsInteger(0);
    edit_->Increment = c.increment;
    Do("focus E1\nkey Shift+Up");
    EXPECT_EQ(edit_->AsInteger(), c.step) << c.increment;
  }
}

TEST_F(GSEditTest, HeldSpinnerRepeatsAfter250MsThenFaster) {
  edit_->SetAsInteger(0);
  edit_->Increment = 1;
  auto& clock = VirtualClock::Instance();
  edit_->MouseDown(edit_->Width - 5, 2);  // upper half of the button area: up
  EXPECT_EQ(edit_->AsInteger(), 1);       // at once
  clock.Advance(249);
  EXPECT_EQ(edit_->AsInteger(), 1);
  clock.Advance(1);
  EXPECT_EQ(edit_->AsInteger(), 2);       // 250 ms
  clock.Advance(1250);
  EXPECT_EQ(edit_->AsInteger(), 7);       // every 250 ms up to 1.5 s
  clock.Advance(1500);
  EXPECT_EQ(edit_->AsInteger(), 22);      // every 100 ms up to 3 s
  clock.Advance(500);
  EXPECT_EQ(edit_->AsInteger(), 32);      // then every 50 ms
  edit_->MouseUp();
  clock.Advance(1000);
  EXPECT_EQ(edit_->AsInteger(), 32);      // released: no more steps
  edit_->MouseDown(edit_->Width - 5, edit_->Height - 2);
  edit_->MouseUp();
  EXPECT_EQ(edit_->AsInteger(), 31);      // the lower half steps down
}

TEST_F(GSEditTest, PromptShowsOnlyWhileEmptyAndUnfocused) {
  edit_->SetPrompt("Select numeric variable. [Required]");
  Do("focus Other");
  EXPECT_TRUE(edit_->PromptShown());
  EXPECT_EQ(edit_->ShownText(), "Select numeric variable. [Required]");
  Do("focus E1");
  EXPECT_FALSE(edit_->PromptShown());
  Do("type x\nfocus Other");
  EXPECT_FALSE(edit_->PromptShown());
  EXPECT_EQ(edit_->ShownText(), "x");
}

TEST_F(GSEditTest, DateEditNoneAndTodayTexts) {
  edit_->CalNone = "None";
  edit_->CalToday = "Today";
  edit_->SetAsDate(44258);
  EXPECT_EQ(edit_->EditButton(), ebCombo);
  Do("set E1 nOnE\nfocus Other");
  EXPECT_EQ(edit_->AsDate(), 0);
  EXPECT_EQ(edit_->Text(), "None");
  Do("set E1 today\nfocus Other");
  EXPECT_EQ(edit_->AsDate(), kToday);
  EXPECT_EQ(edit_->Text(), "7/15/2024");
  // The drop-down calendar's choice becomes the date.
  edit_->CalendarPopup = [](TGSCustomEdit&, double& d) {
    d = 44260;
    return true;
  };
  Do("focus E1\nkey Alt+Down");
  EXPECT_EQ(edit_->AsDate(), 44260);
}

TEST_F(GSEditTest, ButtonHandlerMayVetoAndItsErrorsAreSwallowed) {
  edit_->SetAsInteger(5);
  std::vector<TGSButtonType> seen;
  edit_->OnButton = [&](Component*, TGSButtonType b, bool& def) {
    seen.push_back(b);
    def = false;
  };
  Do("focus E1\nkey Shift+Up");
  EXPECT_EQ(edit_->AsInteger(), 5);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], bsUp);
  edit_->OnButton = [](Component*, TGSButtonType, bool&) { throw std::runtime_error("boom"); };
  Do("key Shift+Up");
  EXPECT_EQ(edit_->AsInteger(), 5);
  EXPECT_TRUE(errors_.empty());
  EXPECT_FALSE(edit_->ButtonPressed());
}

TEST_F(GSEditTest, SettingTheButtonDropsTheAutomaticButton) {
  edit_->SetEditButton(ebExtra);
  EXPECT_FALSE(edit_->Options() & eoAutoButton);
  EXPECT_EQ(edit_->ButtonAreaWidth(), 2 * kScrollBarWidth);
  edit_->SetEditType(etInteger);
  EXPECT_EQ(edit_->EditButton(), ebExtra);  // no longer follows the type
}

}  // namespace
}  // namespace numbra

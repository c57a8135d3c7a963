// The selection bridge: cell addresses, the range reader into input rows, the range-selection form and the
// delayed call.
#include "frame/nb_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/gs_edit.h"
#include "frame/catalogue.h"
#include "frame/excel_app.h"
#include "frame/globals.h"
#include "frame/input_read.h"
#include "frame/lifetime.h"
#include "frame/utils.h"
#include "platform/forms.h"
#include "platform/recording_message_boxes.h"
#include "platform/spreadsheet.h"
#include "platform/virtual_clock.h"

namespace numbra {
namespace {

namespace pf = numbra::platform;

// Expected letters from openpyxl.utils.get_column_letter (tests/reference/column_letters.py).
TEST(CellAddresses, ColumnLettersAndCellAddress) {
  const struct {
    int index;
    const char* letters;
  } cases[] = {{0, "A"},    {25, "Z"},    {26, "AA"},   {51, "AZ"},  {52, "BA"},
               {701, "ZZ"}, {702, "AAA"}, {18277, "ZZZ"}, {16383, "XFD"}};
  for (const auto& c : cases) EXPECT_EQ(ColumnLetters(c.index), c.letters) << c.index;
  EXPECT_THROW(ColumnLetters(-1), std::out_of_range);
  EXPECT_EQ(CellAddress({2, 9}), "C10");
  EXPECT_EQ(CellAddress({0, 0}), "A1");
  EXPECT_EQ(CellAddress({27, 1048575}), "AB1048576");
}

TEST(DelayedCall, RunsInsideTheCallAfterItsDelay) {
  const std::uint64_t start = pf::VirtualClock::Instance().Now();
  std::vector<std::pair<int, std::uint64_t>> calls;
  StartDelayed(7, 0, [&](std::int32_t v) { calls.emplace_back(v, pf::VirtualClock::Instance().Now()); });
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::pair<int, std::uint64_t>{7, start}));
  StartDelayed(0, 250, [&](std::int32_t v) { calls.emplace_back(v, pf::VirtualClock::Instance().Now()); });
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].second, start + 250);
  int plain = 0;
  StartDelayed(0, 0, std::function<void()>([&] { ++plain; }));
  EXPECT_EQ(plain, 1);
  // An error of the procedure reaches the dialog that started it.
  EXPECT_THROW(StartDelayed(0, 0, std::function<void()>([] { throw std::runtime_error("x"); })),
               std::runtime_error);
}

TEST(DelayedCall, ACallbackThatClearsTheDialogsCallbackRunsToItsEnd) {
  // The dialog hands its callback global over; a run that clears it (as a run handler may) must not destroy the
  // function it is running in. The captured text lives on the heap, so a use after free shows under ASan.
  const std::string kept(100, 'x');
  std::size_t seen = 0;
  SelSourceCallback = [&seen, kept] {
    SelSourceCallback = nullptr;
    seen = kept.size();
  };
  StartDelayed(0, 0, SelSourceCallback);
  EXPECT_EQ(seen, 100u);
  EXPECT_FALSE(SelSourceCallback);
}

// --- StoreRangeValue ----------------------------------------------------------------------------------------

pf::Variant Grid(const std::vector<std::vector<pf::Variant>>& rows) {
  pf::VariantArray a(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) a(static_cast<int>(r) + 1, static_cast<int>(c) + 1) = rows[r][c];
  return pf::Variant(std::move(a));
}

const double NaN = std::nan("");

void ExpectColumns(const a2d& got, const a2d& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    ASSERT_EQ(got[k].size(), want[k].size()) << "column " << k;
    for (std::size_t i = 0; i < want[k].size(); ++i) {
      if (std::isnan(want[k][i]))
        EXPECT_TRUE(std::isnan(got[k][i])) << k << "," << i;
      else
        EXPECT_EQ(got[k][i], want[k][i]) << k << "," << i;
    }
  }
}

TEST(StoreRangeValue, NumericRowsKeepTextColumnsAsMissingAndDropEmptyOnes) {
  const pf::Variant v = Grid({{"x", "name", "", "z"},
                              {1.0, "a", pf::Variant(), 4},
                              {pf::Variant(), "b", pf::Variant(), pf::Variant::Error("#N/A")},
                              {3.0, true, pf::Variant(), 6.5}});
  recSelSource row;
  row.Kind = 0x17;
  row.Texts = {"kept"};
  ASSERT_TRUE(StoreRangeValue(row, v, true));
  // An empty column still has data rows (all NaN), so only a column without any data row is dropped.
  EXPECT_EQ(row.Names, (a1s{"x", "name", "", "z"}));
  ExpectColumns(row.Numbers, {{1, NaN, 3}, {NaN, NaN, NaN}, {NaN, NaN, NaN}, {4, NaN, 6.5}});
  // Texts, Booleans and errors are noted apart from blank cells.
  EXPECT_EQ(row.NonNumeric, (a2i{{}, {0, 1, 2}, {}, {1}}));
  EXPECT_EQ(row.Texts, (a1s{"kept"}));  // a field the numeric branch does not use keeps its content

  recSelSource noLabels;
  noLabels.Kind = 0x13;
  noLabels.Names = {"old"};
  ASSERT_TRUE(StoreRangeValue(noLabels, Grid({{2.0}, {"t"}, {"  "}, {pf::Variant()}, {"0,5"}}), false));
  EXPECT_TRUE(noLabels.Names.empty());
  ExpectColumns(noLabels.Numbers, {{2, NaN, NaN, NaN, NaN}});
  EXPECT_EQ(noLabels.NonNumeric, (a2i{{1, 4}}));  // a text of blanks is as blank as an empty cell
  // A later pick of a single number forgets the cells of the earlier one.
  ASSERT_TRUE(StoreRangeValue(noLabels, pf::Variant(7.0), false));
  EXPECT_EQ(noLabels.NonNumeric, (a2i{{}}));

  // With labels, a label row alone gives no column at all.
  recSelSource labelsOnly;
  labelsOnly.Kind = 0x17;
  labelsOnly.Numbers = {{9}};
  EXPECT_FALSE(StoreRangeValue(labelsOnly, Grid({{"a", "b"}}), true));
  EXPECT_TRUE(labelsOnly.Numbers.empty());
  EXPECT_TRUE(labelsOnly.Names.empty());
}

TEST(StoreRangeValue, SingleCellsAndTextRows) {
  recSelSource one;
  one.Kind = 0x13;
  one.Names = {"n"};
  one.TextColumns = {{"t"}};
  ASSERT_TRUE(StoreRangeValue(one, pf::Variant(2.5), true));
  ExpectColumns(one.Numbers, {{2.5}});
  EXPECT_TRUE(one.Names.empty());
  EXPECT_TRUE(one.TextColumns.empty());

  recSelSource text;
  text.Kind = 0x13;
  text.Numbers = {{1}};
  EXPECT_FALSE(StoreRangeValue(text, pf::Variant("abc"), false));
  ExpectColumns(text.Numbers, {{1}});  // a single text cell stores nothing
  EXPECT_FALSE(StoreRangeValue(text, pf::Variant(), false));

  const pf::Variant groups = Grid({{"grp", "other"}, {"a", 1.0}, {pf::Variant(), "y"}, {2.0, pf::Variant()}});
  recSelSource single;
  single.Kind = 0x33;
  single.Numbers = {{5}};
  ASSERT_TRUE(StoreRangeValue(single, groups, true));
  EXPECT_EQ(single.Names, (a1s{"grp"}));
  EXPECT_EQ(single.Texts, (a1s{"a", "", "2"}));  // only the first column; numbers as their text
  ExpectColumns(single.Numbers, {{5}});

  recSelSource multi;
  multi.Kind = 0x37;
  ASSERT_TRUE(StoreRangeValue(multi, groups, false));
  EXPECT_TRUE(multi.Names.empty());
  EXPECT_EQ(multi.TextColumns, (a2s{{"grp", "a", "", "2"}, {"other", "1", "y", ""}}));

  // A single number picked after a range leaves nothing of that range: the text row is not read from it.
  ASSERT_TRUE(StoreRangeValue(single, pf::Variant(7.0), true));
  EXPECT_TRUE(single.Texts.empty());
  EXPECT_TRUE(single.Names.empty());
  ExpectColumns(single.Numbers, {{7}});
}

// --- the reader and the range-selection form with a real edit -----------------------------------------------

class SelectionBridge : public ::testing::Test {
 protected:
  pf::Application& sheetApp = pf::SpreadsheetApplication();
  TExcelApplication excel;
  TExcelApplication* previousApp = nullptr;
  pf::Form* dialog = nullptr;
  pf::Panel* panel = nullptr;
  TGSEdit* edit = nullptr;
  pf::RecordingMessageBoxes boxes;
  std::vector<std::string> notices;
  std::vector<int> modes;
  int selectionReads = 0;

  void SetUp() override {
    LoadLanguageFromText(
        "[MESSAGES]\nqnt.data.read_err=Cannot read\nSEL_RANGE=Select a range\nSEL_CELL=Select a cell\n", "test");
    sheetApp.Reset();
    pf::Workbook& wb = sheetApp.AddWorkbook();
    pf::Worksheet& ws = wb.Worksheets(1);
    ws.SetName("Data");
    ws.CellAt(1, 2).value = "height";
    ws.CellAt(2, 2).value = 1.5;
    ws.CellAt(3, 2).value = 2.5;
    ws.CellAt(1, 4).value = "text only";
    excel.Connect();
    previousApp = SpreadsheetApp;
    SpreadsheetApp = &excel;
    NBEvents = new TNBEvents();
    EditEnterHook = [](pf::Component* s, pf::Control* c) { NBEvents->OnSelectControl(s, c); };
    RangeFormCloseQueryHook = [](pf::Component* s, bool& can) { NBEvents->OnRangeFormCloseQuery(s, can); };
    SelectionNotifyHook = [this](pf::Component*, const std::string& code) { notices.push_back(code); };
    RangeModeNotify = [this](int mode) { modes.push_back(mode); };
    sheetApp.SetSheetSelectionChange(NBSelectionChangeHandler());

    pf::FormsApplication::CreateFresh();
    dialog = pf::FormsApplication::Current().CreateForm<pf::Form>();
    dialog->Name = "frmTest";
    panel = new pf::Panel(dialog, dialog);
    edit = new TGSEdit(dialog, panel);
    edit->Name = "seValues";
    edit->SetBounds(3, 5, 469, 21);
    edit->Anchors = pf::akLeft | pf::akTop | pf::akRight;
    edit->SetEditButton(ebExtra);
    edit->MultiRange = true;
    edit->Tag = 1;
    SelSources.assign(2, recSelSource{});
    SelSources[1].Kind = 0x17;
    ReadLabels = true;
    RangeSelectState = 0;
    dialog->Show();
    edit->SetFocus();
  }
  void TearDown() override {
    if (RangeSelectState == 1) ShowRangeSelector(edit, false);
    sheetApp.ClearSheetSelectionChange();
    pf::FormsApplication::DestroyCurrent();
    SelectionNotifyHook = nullptr;
    RangeFormCloseQueryHook = nullptr;
    EditEnterHook = nullptr;
    RangeModeNotify = nullptr;
    ReadSelectionHook = nullptr;
    ItemDescriptionHook = nullptr;
    ActiveInputControl = nullptr;
    CurrentSourceDialog = nullptr;
    delete NBEvents;
    NBEvents = nullptr;
    SpreadsheetApp = previousApp;
    SelSources.clear();
    ReadLabels = false;
    sheetApp.Reset();
    FreeLanguage();
  }
  pf::Range At(const std::string& ref) { return sheetApp.Workbooks(1).Worksheets(1).GetRange(ref); }
};

TEST_F(SelectionBridge, FocusMakesTheEditActiveAndShowsItsDescription) {
  pf::Control* described = nullptr;
  ItemDescriptionHook = [&](pf::Component*, pf::Control* c) { described = c; };
  ActiveInputControl = nullptr;
  dialog->SetActiveControl(nullptr);
  edit->SetFocus();
  EXPECT_EQ(ActiveInputControl, edit);
  EXPECT_EQ(described, edit);
}

TEST_F(SelectionBridge, OpeningAndClosingTheRangeForm) {
  ShowRangeSelector(edit, true);
  ASSERT_EQ(RangeSelectState, 1);
  ASSERT_NE(RangeForm, nullptr);
  EXPECT_EQ(CurrentSourceDialog, panel);
  EXPECT_EQ(edit->Parent(), RangeForm);
  EXPECT_TRUE(RangeForm->Visible());
  EXPECT_FALSE(dialog->Visible());
  EXPECT_EQ(RangeForm->Caption(), "Select a range");
  EXPECT_EQ(RangeForm->Style, pf::fsStayOnTop);
  EXPECT_EQ(edit->Width, 400);
  EXPECT_EQ(edit->Anchors & (pf::akRight | pf::akBottom), 0);
  EXPECT_EQ(notices, (std::vector<std::string>{"D", "GE", "XSR"}));
  EXPECT_EQ(modes, (std::vector<int>{1}));

  ReadSelectionHook = [this](pf::Component*) { ++selectionReads; };
  ShowRangeSelector(edit, true);
  EXPECT_EQ(RangeSelectState, 0);
  EXPECT_EQ(RangeForm, nullptr);
  EXPECT_EQ(edit->Parent(), panel);
  EXPECT_EQ(edit->Left, 3);
  EXPECT_EQ(edit->Width, 469);
  EXPECT_EQ(edit->Anchors, pf::akLeft | pf::akTop | pf::akRight);
  EXPECT_TRUE(dialog->Visible());
  EXPECT_EQ(dialog->ActiveControl(), edit);
  EXPECT_EQ(notices.back(), "GD");
  EXPECT_EQ(modes, (std::vector<int>{1, 0}));
  EXPECT_EQ(selectionReads, 1);  // Restore reads the current selection once more

  edit->MultiRange = false;
  ShowRangeSelector(edit, false);
  EXPECT_EQ(RangeForm->Caption(), "Select a cell");
  ShowRangeSelector(edit, false);
  EXPECT_EQ(selectionReads, 1);
}

TEST_F(SelectionBridge, SelectionChangeFillsTheRowAndClosesTheForm) {
  // Outside the range selection the spreadsheet's event changes nothing.
  sheetApp.Select(At("B1:B3"));
  EXPECT_TRUE(SelSources[1].Numbers.empty());
  EXPECT_EQ(edit->Text(), "");

  ShowRangeSelector(edit, true);
  sheetApp.Select(At("B1:B3"));
  EXPECT_EQ(RangeSelectState, 0);
  EXPECT_EQ(edit->Parent(), panel);
  EXPECT_EQ(edit->Text(), "Data!$B$1:$B$3");
  EXPECT_EQ(SelSources[1].Names, (a1s{"height"}));
  ExpectColumns(SelSources[1].Numbers, {{1.5, 2.5}});
  EXPECT_EQ(boxes.count(), 0u);
  // The values begin below the label, in B2: a message can name the cell of each.
  EXPECT_EQ(SourceCellAddress(SelSources[1], 0, 1), "Data!B3");
}

TEST_F(SelectionBridge, TimerReadsKeepTheFormOpenAndStaySilent) {
  pf::Timer timer(dialog);
  ShowRangeSelector(edit, true);
  NBEvents->ReadRangeToSource(&timer, nullptr, At("B2"));
  EXPECT_EQ(RangeSelectState, 1);  // a timer read does not close the form
  EXPECT_EQ(edit->Text(), "Data!$B$2");
  ExpectColumns(SelSources[1].Numbers, {{1.5}});
  // An empty cell clears the edit; no message while the timer reads.
  NBEvents->ReadRangeToSource(&timer, nullptr, At("A9"));
  EXPECT_EQ(edit->Text(), "");
  EXPECT_EQ(boxes.count(), 0u);
  // The same empty cell picked through the event tells the user.
  sheetApp.Select(At("A9"));
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "Cannot read");
  EXPECT_EQ(boxes.last().icon(), pf::MB_ICONINFORMATION);
  EXPECT_EQ(RangeSelectState, 0);
}

TEST_F(SelectionBridge, DirectReadsOfTheActiveSelection) {
  sheetApp.Select(At("D1:D1"));  // a single text cell: stores nothing, leaves the edit empty
  NBEvents->ReadActiveSelection(nullptr);
  EXPECT_EQ(edit->Text(), "");
  EXPECT_TRUE(SelSources[1].Numbers.empty());
  sheetApp.Select(At("B2:B3"));
  ReadLabels = false;
  NBEvents->ReadActiveSelection(nullptr);
  EXPECT_EQ(edit->Text(), "Data!$B$2:$B$3");
  ExpectColumns(SelSources[1].Numbers, {{1.5, 2.5}});
  EXPECT_TRUE(SelSources[1].Names.empty());
  // Without a spreadsheet nothing happens and nothing is raised.
  SpreadsheetApp = nullptr;
  EXPECT_NO_THROW(NBEvents->ReadActiveSelection(nullptr));
}

TEST_F(SelectionBridge, CloseBoxOfTheRangeFormPutsTheEditBack) {
  ShowRangeSelector(edit, true);
  pf::Form* form = RangeForm;
  bool canClose = true;
  NBEvents->OnRangeFormCloseQuery(form, canClose);
  EXPECT_FALSE(canClose);
  EXPECT_EQ(RangeSelectState, 0);
  EXPECT_EQ(edit->Parent(), panel);
  EXPECT_TRUE(dialog->Visible());
  // The edit is back in its dialog: the close query then only refuses.
  canClose = true;
  NBEvents->OnRangeFormCloseQuery(nullptr, canClose);
  EXPECT_FALSE(canClose);
  EXPECT_EQ(RangeSelectState, 0);
}

}  // namespace
}  // namespace numbra

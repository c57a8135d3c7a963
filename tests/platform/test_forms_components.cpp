// Components: ownership and destruction, lookup by name inside frames, class names, focus and tab order, edits,
// lists, pages and the property grid.
#include <gtest/gtest.h>

#include "platform/forms.h"
#include "test_forms_fixture.h"

namespace numbra::platform::testing {
namespace {

// A form with two row frames of the same class (names emptied, as the data-source dialog does) and a named frame.
struct FramedForm {
  Form* form;
  Frame* rows[2];
  Frame* named;

  explicit FramedForm(FormsApplication& app) {
    form = new Form(&app, "TfrmSelectSource");
    form->Name = "frmSelectSource";
    for (int i = 0; i < 2; ++i) {
      rows[i] = new Frame(form, "TframeValuesSourceEx", form);
      rows[i]->Tag = i;
      auto* label = new Label(rows[i], rows[i]);
      label->Name = "lblValues";
      auto* edit = new Edit(rows[i], rows[i]);
      edit->Name = "seValues";
      edit->Tag = i;
    }
    named = new Frame(form, "TframeBottom", form);
    named->Name = "frameBottom";
    auto* ok = new Button(named, named);
    ok->Name = "btnOk";
  }
};

TEST_F(FormsTest, LookupByNameIgnoresCaseAndReachesIntoFrames) {
  FramedForm f(*app_);
  struct Case {
    const char* path;
    const char* class_name;  // nullptr: not found
    int tag;
  };
  const Case cases[] = {
      {"SEVALUES", "TEdit", 0},         {"seValues#2", "TEdit", 1},      {"seValues#3", nullptr, 0},
      {"frameBottom.BTNOK", "TButton", 0}, {"btnOk", "TButton", 0},       {"frameBottom", "TframeBottom", 0},
      {"nobody", nullptr, 0},           {"seValues#0", nullptr, 0},      {"frameBottom.seValues", nullptr, 0},
  };
  for (const Case& c : cases) {
    Component* found = f.form->FindNamed(c.path);
    if (!c.class_name) {
      EXPECT_EQ(found, nullptr) << c.path;
      continue;
    }
    ASSERT_NE(found, nullptr) << c.path;
    EXPECT_EQ(found->ClassName(), c.class_name) << c.path;
    EXPECT_EQ(found->Tag, c.tag) << c.path;
  }
  // FindComponent looks only at what the form owns directly.
  EXPECT_EQ(f.form->FindComponent("seValues"), nullptr);
  EXPECT_EQ(f.form->FindComponent("FRAMEBOTTOM"), f.named);
  EXPECT_EQ(f.form->FindNamedAs<Button>("btnOk")->NamePath(), "frmSelectSource.frameBottom.btnOk");
}

TEST_F(FormsTest, OwnerDestroysWhatItOwnsAndFormsFireOnDestroyWhileWhole) {
  FramedForm f(*app_);
  std::vector<std::string> order;
  auto* child = new Form(f.form, "TfrmAdvOptions");
  child->OnDestroy = [&](Component*) {
    // The owner is still whole while what it owns goes.
    order.push_back("child sees owner " + f.form->Name);
  };
  f.form->OnDestroy = [&](Component*) { order.push_back("owner"); };
  EXPECT_EQ(app_->Forms().size(), 2u);
  f.form->Free();
  EXPECT_EQ(order, (std::vector<std::string>{"owner", "child sees owner frmSelectSource"}));
  EXPECT_TRUE(app_->Forms().empty());
  EXPECT_EQ(app_->ComponentCount(), 0);
}

TEST_F(FormsTest, FreshApplicationDestroysTheFormsOfTheOldOne) {
  bool destroyed = false;
  auto* form = new Form(nullptr);  // owned by the current application
  form->OnDestroy = [&](Component*) { destroyed = true; };
  EXPECT_EQ(form->Owner(), app_);
  app_ = &FormsApplication::CreateFresh();
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(app_->Forms().empty());
  EXPECT_EQ(&FormsApplication::Current(), app_);
}

TEST_F(FormsTest, FocusFollowsTabOrderAndSkipsWhatCannotTakeIt) {
  TestDialog d;
  d.Build(*app_);
  d.check->SetEnabled(false);
  d.form->Show();
  EXPECT_EQ(d.form->ActiveControl(), d.edit);  // the first control in tab order
  std::vector<std::string> visited;
  for (int i = 0; i < 5; ++i) {
    d.form->SelectNext();
    visited.push_back(d.form->ActiveControl()->Name);
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"Combo1", "PageControl1", "OKBtn", "CancelBtn", "Edit1"}));
  d.form->SelectNext(false);
  EXPECT_EQ(d.form->ActiveControl(), d.cancel);
  EXPECT_THROW(d.check->SetFocus(), EInvalidOperation);

  // Enter and exit events follow the focus.
  std::vector<std::string> events;
  d.edit->OnEnter = [&](Component*) { events.push_back("enter"); };
  d.edit->OnExit = [&](Component*) { events.push_back("exit"); };
  d.edit->SetFocus();
  d.ok->SetFocus();
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "exit"}));
  d.form->Hide();
}

TEST_F(FormsTest, EditKeepsMaxLengthReadOnlyAndSelection) {
  TestDialog d;
  d.Build(*app_);
  d.edit->OnKeyPress = nullptr;
  d.edit->MaxLength = 4;
  d.form->Show();
  Script().Load("type abcdef\nkey Home\nkey Delete\nkey End\nkey Left\ntype Z");
  for (int i = 0; i < 6; ++i) app_->Execute(*Script().Pop());
  EXPECT_EQ(d.edit->Text(), "bcZd");
  EXPECT_TRUE(d.edit->Modified);
  d.edit->SetText("x");
  EXPECT_FALSE(d.edit->Modified);
  EXPECT_EQ(d.edit->SelStart(), 0);
  d.edit->ReadOnly = true;
  EXPECT_FALSE(d.edit->ReplaceSelection("y"));
  char32_t key = U'q';
  d.edit->KeyPress(key);
  EXPECT_EQ(d.edit->Text(), "x");
  // Text with characters beyond ASCII counts characters, not bytes.
  d.edit->ReadOnly = false;
  d.edit->SetText("\xC3\xA9t\xC3\xA9");  // "été"
  d.edit->SetSelStart(1);
  d.edit->SetSelLength(1);
  EXPECT_EQ(d.edit->SelText(), "t");
  EXPECT_TRUE(d.edit->ReplaceSelection("\xE2\x82\xAC"));  // "€"
  EXPECT_EQ(d.edit->Text(), "\xC3\xA9\xE2\x82\xAC\xC3\xA9");
  d.form->Hide();
}

TEST_F(FormsTest, CodeChangesFireOnlyTheEventsTheirControlsFire) {
  TestDialog d;
  d.Build(*app_);
  d.log.clear();
  d.edit->SetText("1");     // an edit's text in code fires OnChange
  d.edit->SetText("1");     // not when it stays the same
  d.check->SetChecked(true);  // a check box in code fires OnClick
  d.combo->SetItemIndex(2);   // a combo's index in code fires nothing
  d.pages->SetActivePageIndex(1);
  EXPECT_EQ(d.log, (std::vector<std::string>{"change:1", "check:on"}));
  EXPECT_EQ(d.combo->Text(), "Gamma");
  d.combo->SetItemIndex(7);
  EXPECT_EQ(d.combo->ItemIndex(), -1);
  EXPECT_EQ(d.combo->Text(), "");
}

TEST_F(FormsTest, EditableComboAndPageChangeRefusal) {
  TestDialog d;
  d.Build(*app_);
  d.combo->Style = csDropDown;
  d.combo->Items = {"10", "5", "2", "1", "0.1"};
  bool allow = false;
  d.pages->OnChanging = [&](Component*, bool& a) { a = allow; };
  Script().Load("focus Combo1\ntype 0.1\npage PageControl1 1\nset Combo1 50\nclick OKBtn");
  d.log.clear();
  EXPECT_EQ(d.form->ShowModal(), mrOk);
  EXPECT_EQ(d.combo->Text(), "50");
  EXPECT_EQ(d.combo->ItemIndex(), -1);
  EXPECT_EQ(d.pages->ActivePageIndex(), 0);
  // Each typed key changes the text: "0", "0.", "0.1" (which is item 4), then the whole text set.
  const std::vector<std::string> expected = {"combo:0", "combo:0.", "combo:0.1", "combo:50", "closequery", "close"};
  EXPECT_EQ(d.log, expected);
}

TEST_F(FormsTest, PropertyGridTakesValuesByTypeAndPickList) {
  auto* form = new Form(app_);
  form->Name = "frmAdvOptions";
  auto* grid = new ItemListEditor(form, form);
  grid->Name = "OptsEditor";
  grid->AddItem("Procedure").Category = true;
  auto& count = grid->AddItem("Count");
  count.TypeKind = tkInteger;
  count.Value = "3";
  auto& ratio = grid->AddItem("Ratio");
  ratio.TypeKind = tkFloat;
  auto& flag = grid->AddItem("Flag");
  flag.EditStyle = esPickList;
  flag.PickList = {"Yes", "No"};
  flag.Value = "No";
  // The pick-list item discards typed characters, as the dialog's key handler does.
  grid->OnKeyPress = [grid](Component*, char32_t& key) {
    if (grid->CurrentItem() && grid->CurrentItem()->EditStyle == esPickList) key = 0;
  };

  struct Case {
    int index;
    const char* text;
    bool accepted;
    const char* value;
  };
  const Case cases[] = {
      {0, "x", false, ""},        {1, "12", true, "12"},     {1, "1.5", false, "12"},   {1, "99999999999", false, "12"},
      {2, "2.5e-3", true, "2.5e-3"}, {2, "inf", false, "2.5e-3"}, {2, "0x10", false, "2.5e-3"}, {3, "yes", true, "Yes"},
      {3, "maybe", false, "Yes"}, {9, "1", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grid->UserSetValue(c.index, c.text), c.accepted) << c.index << " " << c.text;
    if (c.index < static_cast<int>(grid->Items.size())) {
      EXPECT_EQ(grid->Items[static_cast<std::size_t>(c.index)].Value, c.value) << c.index << " " << c.text;
    }
  }

  // Through the script: a bad value is a script error that lists the choices.
  Script().Load("item OptsEditor 3 No\nfocus OptsEditor\ntype Y\nitem OptsEditor 3 Perhaps");
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(grid->Items[3].Value, "No");
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("\"Yes\" \"No\""), std::string::npos) << errors_[0];
}

TEST(FormsText, TextWidthCountsCharactersAndBold) {
  Font font;  // Tahoma 8 pt: 11 pixels high
  EXPECT_EQ(font.Height(), -11);
  EXPECT_EQ(TextWidth(font, "abc"), 21);
  font.Style = fsBold;
  EXPECT_EQ(TextWidth(font, "abc"), 24);
  EXPECT_EQ(TextWidth(font, "\xC3\xA9"), 8);
  EXPECT_EQ(DecodeUtf8("a\xFF" "b").size(), 3u);  // a bad byte is one replacement character
  EXPECT_EQ(EncodeUtf8(DecodeUtf8("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace numbra::platform::testing

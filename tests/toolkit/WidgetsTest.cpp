// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>

#include "FakeDesktop.h"
#include "toolkit/ComCtrls.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"
#include "toolkit/ImgList.h"
#include "toolkit/Menus.h"
#include "toolkit/StdCtrls.h"

namespace tk {
namespace {

// Runs the toolkit's controls against a fake desktop that logs what each native widget was told.
// Tests change a control and read the log, or act as the user through `desktop` and read the
// control.
class Widgets : public ::testing::Test, public testing::ToolkitFixture {
 protected:
  Widgets() {
    main = app->CreateForm<TForm>();  // so that closing `form` does not end the program
    form = new TForm(app);
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetClientWidth(200);
    form->SetClientHeight(100);
  }
  // Makes a control owned by `form` and 60 x 20 in size, at a position relative to its parent. The
  // name is what Shown() and the desktop's Type, Click and similar calls use to find the widget,
  // so it has to be unique within a test.
  template <class C>
  C* Add(const char* name, int left, int top, TWinControl* parent = nullptr) {
    auto* c = new C(form);
    c->SetName(name);
    c->SetParent(parent ? parent : form);
    c->SetBounds(left, top, 60, 20);
    return c;
  }
  // Looks up the log of a widget by its control's name. A missing widget fails the test but does
  // not stop it, so an empty stand-by log is returned to keep the caller from following a null
  // pointer. The result is a reference: it shows later changes without a new lookup.
  testing::FakeDesktop::NativeLog& Shown(const char* name) {
    auto* log = desktop.Native(name);
    EXPECT_NE(log, nullptr) << name;
    static testing::FakeDesktop::NativeLog none;
    return log ? *log : none;
  }

  TForm* main;
  TForm* form;
};

TEST_F(Widgets, WidgetsAppearWithTheWindowAndFollowTheirControls) {
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(100, 50, 90, 40);
  auto* label = Add<TLabel>("Label", 4, 6);
  label->SetCaption("Artist <b>Name</b> & Co");
  auto* button = Add<TButton>("Button", 10, 12, panel);
  button->SetCaption("&Okey");
  EXPECT_EQ(label->Native(), nullptr);  // nothing to show on before the window exists

  form->Show();
  auto& l = Shown("Label");
  EXPECT_EQ(l.text, "Artist <b>Name</b> & Co");
  EXPECT_EQ(l.bounds, Bounds(4, 6, 60, 20));
  EXPECT_TRUE(l.visible);
  auto& b = Shown("Button");
  EXPECT_EQ(b.text, "&Okey");
  // The panel is at (100, 50) and the button at (10, 12) inside it, which gives (110, 62).
  EXPECT_EQ(b.bounds, Bounds(110, 62, 60, 20));  // on the form, through the panel
  EXPECT_FALSE(b.is_default);
  EXPECT_FALSE(b.is_cancel);

  // The window already exists here, so the widget is made at once and takes the text set
  // afterwards.
  auto* late = Add<TEdit>("Late", 0, 70);
  late->SetText("made after");
  EXPECT_EQ(Shown("Late").text, "made after");

  label->SetCaption("Album");
  label->SetAlignment(TAlignment::taRightJustify);
  label->SetFont({"MS Serif", 11, true, clBlack});
  button->SetEnabled(false);
  button->SetDefault(true);
  late->SetBounds(1, 2, 3, 4);
  late->Hide();
  // `l` and `b` were taken before these changes and are read again here, which shows that each
  // setter reaches the existing widget.
  EXPECT_EQ(l.text, "Album");
  EXPECT_EQ(l.alignment, TAlignment::taRightJustify);
  EXPECT_EQ(l.font, (TFont{"MS Serif", 11, true, clBlack}));
  EXPECT_FALSE(b.enabled);
  EXPECT_TRUE(b.is_default);
  EXPECT_EQ(Shown("Late").bounds, Bounds(1, 2, 3, 4));
  // Hiding keeps the widget and only clears its visible flag. Deleting the control is what removes
  // it.
  EXPECT_FALSE(Shown("Late").visible);

  delete late;
  EXPECT_EQ(desktop.Native("Late"), nullptr);
}

// Order 0 is a label, which is no tab stop, and order 1 is disabled. Order 2 therefore wins,
// although that edit was created after the one with order 3.
TEST_F(Widgets, TheFirstControlInTabOrderThatCanTakeTheKeyboardGetsIt) {
  Add<TLabel>("Label", 0, 0)->SetTabOrder(0);
  auto* off = Add<TEdit>("Off", 0, 20);
  off->SetTabOrder(1);
  off->SetEnabled(false);
  auto* third = Add<TEdit>("Third", 0, 40);
  third->SetTabOrder(3);
  auto* second = Add<TEdit>("Second", 0, 60);
  second->SetTabOrder(2);
  form->Show();
  EXPECT_TRUE(second->Focused());
  EXPECT_FALSE(third->Focused());
  EXPECT_EQ(Shown("Second").tab_order, 2);
  EXPECT_FALSE(Shown("Label").tab_stop);

  // Typing into a widget gives it the keyboard first, as a user's click would.
  desktop.Type("Third", "x");
  EXPECT_TRUE(third->Focused());
  EXPECT_FALSE(second->Focused());
}

TEST_F(Widgets, KeyPressSeesEveryCharacterAndMayChangeOrDropIt) {
  auto* edit = Add<TEdit>("Edit", 0, 0);
  std::u32string heard;
  int changes = 0;
  // The key comes by reference: another character written to it is typed instead, and zero drops
  // it. `heard` is filled before the change, so it holds the lower-case a while the text gets the
  // capital.
  edit->OnKeyPress = [&](TObject* sender, char32_t& key) {
    EXPECT_EQ(sender, edit);
    heard += key;
    if (key == U'a') key = U'A';
    if (key == U'x') key = 0;
  };
  edit->OnChange = [&](TObject*) { ++changes; };
  form->Show();

  desktop.Type("Edit", "axé\r\b€");
  EXPECT_EQ(heard, U"axé\r\b€");
  EXPECT_EQ(edit->Text(), "A€");  // x dropped, Enter types nothing, Backspace took é
  EXPECT_EQ(Shown("Edit").text, "A€");
  EXPECT_EQ(changes, 4);  // "A", "Aé", "A", "A€": the dropped key and Enter changed nothing
}

TEST_F(Widgets, TextIsKeptExactlyAsSet) {
  auto* edit = Add<TEdit>("Edit", 0, 0);
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  form->Show();
  // Mixes a line break, a four-byte UTF-8 character, something that looks like markup and a long
  // tail, so that any trimming, escaping or conversion on the way to the widget would show.
  const std::string text = "Zwölf\r\nLieder \xF0\x9F\x8E\xB5 <i>" + std::string(10000, 'z');
  edit->SetText(text);
  // Setting the same text again is no change, so OnChange runs once for the two calls.
  edit->SetText(text);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(edit->Text(), text);
  EXPECT_EQ(Shown("Edit").text, text);
}

TEST_F(Widgets, OnlyAnEnabledShownButtonCanBePressed) {
  auto* button = Add<TButton>("Button", 0, 0);
  int clicks = 0;
  button->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, button);
    ++clicks;
  };
  form->Show();
  desktop.Click("Button");
  EXPECT_EQ(clicks, 1);
  button->SetEnabled(false);
  desktop.Click("Button");
  // HostClick is the call a widget makes on its control. Calling it directly goes round the fake
  // desktop, so the control's own check is what has to hold.
  button->HostClick();  // even a widget that lags behind cannot press it
  EXPECT_EQ(clicks, 1);
  // Enabled again before hiding, so that being hidden is the only reason left to refuse the press.
  button->SetEnabled(true);
  button->Hide();
  button->HostClick();
  EXPECT_EQ(clicks, 1);
}

// An exception that leaves a handler is caught by the toolkit and its text put in a message box,
// so Click returns normally.
TEST_F(Widgets, AFailingHandlerIsShownAndTheProgramGoesOn) {
  auto* button = Add<TButton>("Button", 0, 0);
  button->OnClick = [](TObject*) { throw std::runtime_error("Failed to set data for 'Artist'"); };
  form->Show();
  desktop.Click("Button");
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text, "Failed to set data for 'Artist'");
}

// --- list view ---------------------------------------------------------------

class ListViewTest : public Widgets {
 protected:
  // Fills the list before the form is shown, so the first widget state already has three items.
  // The image list holds one picture, which makes 0 the only valid index.
  ListViewTest() {
    images = new TImageList(form, 4, 4);
    images->Add(TBitmap(4, 4, clRed));
    list = Add<TListView>("List", 0, 0);
    list->SetLargeImages(images);
    for (const char* caption : {"[1]\rOne", "[2]\rTwo", "[3]\rThree"}) {
      TListItem* item = list->Items().Add();
      item->SetCaption(caption);
      item->SetImageIndex(0);
    }
    // Records the text as it was typed, then lets `rename` replace it. What is left in `s` when
    // the handler returns becomes the caption.
    list->OnEdited = [this](TObject* sender, TListItem* item, std::string& s) {
      EXPECT_EQ(sender, list);
      edits.push_back({item->Index(), s});
      if (rename) s = rename(s);
    };
    form->Show();
  }
  testing::FakeDesktop::NativeLog& Widget() { return Shown("List"); }

  TImageList* images;
  TListView* list;
  std::vector<std::pair<int, std::string>> edits;
  // Empty unless a test sets it, and then the typed text is kept as it is.
  std::function<std::string(const std::string&)> rename;
};

TEST_F(ListViewTest, ShowsItsItemsInOrderWithTheirPictures) {
  EXPECT_EQ(Widget().items, (std::vector<std::string>{"[1]\rOne", "[2]\rTwo", "[3]\rThree"}));
  EXPECT_EQ(Widget().images, (std::vector<int>{0, 0, 0}));
  list->Items()[1]->SetCaption("[2]\rDeux");
  list->Items()[2]->SetImageIndex(5);  // no such picture
  list->Items().Add()->SetCaption("Four");
  EXPECT_EQ(Widget().items,
            (std::vector<std::string>{"[1]\rOne", "[2]\rDeux", "[3]\rThree", "Four"}));
  // Index 5 has no picture and the new item was given none, so the widget is told -1 for both.
  EXPECT_EQ(Widget().images, (std::vector<int>{0, 0, -1, -1}));

  delete images;  // the pictures may go first
  EXPECT_EQ(list->LargeImages(), nullptr);
  EXPECT_EQ(Widget().images, (std::vector<int>{-1, -1, -1, -1}));
}

TEST_F(ListViewTest, OneItemIsSelectedAtMostAndMarksFollowRemovals) {
  EXPECT_EQ(list->Selected(), nullptr);
  EXPECT_EQ(list->ItemFocused(), nullptr);
  desktop.ClickItem("List", 2);
  EXPECT_EQ(list->Selected(), list->Items()[2]);
  EXPECT_EQ(list->ItemFocused(), list->Items()[2]);

  // Selecting from code moves the selection alone. The focus mark stays on item 2, where the click
  // had put both.
  list->Items()[0]->SetSelected(true);
  EXPECT_FALSE(list->Items()[2]->Selected());
  EXPECT_EQ(Widget().selected, 0);
  EXPECT_EQ(Widget().focused_item, 2);

  list->Items().Delete(1);  // the focus mark moves up with its item
  EXPECT_EQ(list->ItemFocused(), list->Items()[1]);
  EXPECT_EQ(list->ItemFocused()->Caption(), "[3]\rThree");
  EXPECT_EQ(Widget().items, (std::vector<std::string>{"[1]\rOne", "[3]\rThree"}));
  EXPECT_EQ(Widget().focused_item, 1);
  // Removing the selected item clears the selection; it does not pass to the item that takes its
  // place.
  list->Items().Delete(0);
  EXPECT_EQ(list->Selected(), nullptr);
  EXPECT_EQ(Widget().selected, -1);
}

TEST_F(ListViewTest, TheEditedTextAsTheHandlerLeavesItBecomesTheCaption) {
  rename = [](const std::string& s) { return "<" + s + ">"; };
  desktop.ClickItem("List", 1);
  ASSERT_TRUE(desktop.StartEdit("List"));
  EXPECT_TRUE(list->IsEditing());
  EXPECT_EQ(Widget().editor, "[2]\rTwo");
  // The typed text reaches OnEdited unchanged, line break included, and the caption then gets the
  // handler's version with the brackets.
  desktop.FinishEdit("List", "Zwei\r\nzwo");
  EXPECT_EQ(edits, (std::vector<std::pair<int, std::string>>{{1, "Zwei\r\nzwo"}}));
  EXPECT_EQ(list->Items()[1]->Caption(), "<Zwei\r\nzwo>");
  EXPECT_EQ(Widget().items[1], "<Zwei\r\nzwo>");
  EXPECT_FALSE(list->IsEditing());
}

TEST_F(ListViewTest, EscapeEndsTheEditWithoutAWord) {
  desktop.ClickItem("List", 0);
  ASSERT_TRUE(desktop.StartEdit("List"));
  desktop.CancelEdit("List");
  EXPECT_TRUE(edits.empty());
  EXPECT_EQ(list->Items()[0]->Caption(), "[1]\rOne");
  EXPECT_FALSE(list->IsEditing());
}

TEST_F(ListViewTest, TakingTheFocusAwayEndsTheEditAsEnterDoes) {
  Add<TEdit>("Other", 0, 60);
  desktop.ClickItem("List", 0);
  ASSERT_TRUE(desktop.StartEdit("List"));
  // Typing moves the focus to the other edit. Nothing was typed in the editor, yet OnEdited still
  // runs, with the old caption as its text.
  desktop.Type("Other", "x");
  EXPECT_EQ(edits, (std::vector<std::pair<int, std::string>>{{0, "[1]\rOne"}}));
}

TEST_F(ListViewTest, WhoMayEdit) {
  // Only the label of a selected item opens the editor.
  EXPECT_FALSE(desktop.StartEdit("List"));
  desktop.ClickItem("List", 0);

  list->SetReadOnly(true);
  EXPECT_TRUE(Widget().read_only);
  EXPECT_FALSE(desktop.StartEdit("List"));
  // Read-only stops code as well as the user.
  EXPECT_FALSE(list->Items()[0]->EditCaption());
  list->SetReadOnly(false);

  int asked = 0;
  // Refuses item 0 and allows the others, so the same handler serves both the refused and the
  // accepted attempt below.
  list->OnEditing = [&](TObject*, TListItem* item, bool& allow) {
    ++asked;
    allow = item->Index() != 0;
  };
  EXPECT_FALSE(desktop.StartEdit("List"));
  EXPECT_EQ(Widget().editing, -1);
  // Code opens the editor on any item, asking the handler once.
  EXPECT_TRUE(list->Items()[2]->EditCaption());
  // One question for the refused StartEdit and one for EditCaption. Item 0 is still the selected
  // one, so EditCaption does not need its item selected.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Widget().editing, 2);
  EXPECT_EQ(Widget().editor, "[3]\rThree");
  desktop.FinishEdit("List", "Trois");
  EXPECT_EQ(list->Items()[2]->Caption(), "Trois");
}

TEST_F(ListViewTest, AFailingEndOfEditLeavesTheCaption) {
  // Changes the text before it throws. The caption may only be taken from a handler that returned,
  // otherwise "half done" would end up in the list.
  list->OnEdited = [](TObject*, TListItem*, std::string& s) {
    s = "half done";
    throw std::runtime_error("Failed to set data for 'Track 1'");
  };
  desktop.ClickItem("List", 0);
  ASSERT_TRUE(desktop.StartEdit("List"));
  desktop.FinishEdit("List", "New");
  EXPECT_EQ(list->Items()[0]->Caption(), "[1]\rOne");
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_FALSE(list->IsEditing());
}

TEST_F(ListViewTest, ARightClickOpensItsMenu) {
  desktop.RightClick("List", {40, 50});  // no menu: nothing opens
  EXPECT_TRUE(desktop.menus.empty());
  auto* menu = new TPopupMenu(form);
  auto* edit = new TMenuItem(form);
  edit->SetCaption("&Edit");
  int chosen = 0;
  edit->OnClick = [&](TObject*) { ++chosen; };
  menu->Add(edit);
  list->SetPopupMenu(menu);
  // Picks the first line of the menu. It has to be set before the click, because the menu opens
  // and is answered inside RightClick.
  desktop.menu_choice = [](const testing::FakeDesktop::MenuPopup&) { return 0; };
  desktop.RightClick("List", {40, 50});
  ASSERT_EQ(desktop.menus.size(), 1u);
  EXPECT_EQ(desktop.menus[0].at, (TPoint{40, 50}));
  EXPECT_EQ(desktop.menus[0].lines[0].Caption, "&Edit");
  EXPECT_EQ(chosen, 1);
  list->SetPopupMenu(nullptr);
}

TEST_F(ListViewTest, TheSelectionCanStayVisibleWithoutTheFocus) {
  EXPECT_TRUE(list->HideSelection());  // as list views start
  EXPECT_TRUE(Widget().hide_selection);
  list->SetHideSelection(false);
  EXPECT_FALSE(Widget().hide_selection);
}

}  // namespace
}  // namespace tk

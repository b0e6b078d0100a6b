// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeDesktop.h"
#include "toolkit/Menus.h"

using namespace tk;
using tk::testing::FakeDesktop;

namespace {

// Tests popup menus against a fake desktop, which records each menu opened and answers with a line
// chosen by the test. A test adds items with Item, sets the answer with Choose or a callback of
// its own, and calls Popup. It then looks at the recorded menus, or at `clicked`, where the items'
// handlers leave their captions. Some tests read VisibleLines directly instead, without opening
// anything. The last ones free items or menus at awkward moments, even while Popup is still
// running.
class PopupMenu : public ::testing::Test {
 protected:
  TMenuItem* Item(const std::string& caption) {
    auto* item = new TMenuItem(fx.app);
    item->SetCaption(caption);
    // The caption is read when the item is clicked, so a later SetCaption shows up in `clicked`.
    item->OnClick = [this, item](TObject* sender) {
      EXPECT_EQ(sender, item);
      clicked.push_back(item->Caption());
    };
    menu->Add(item);
    return item;
  }
  // `line` counts the lines shown, from 0, with separators and submenu lines included. The choice
  // holds for every later Popup until it is replaced.
  void Choose(int line) {
    fx.desktop.menu_choice = [line](const FakeDesktop::MenuPopup&) { return line; };
  }

  // Must stay declared before `menu`, whose initialiser uses fx.app.
  tk::testing::ToolkitFixture fx;
  TPopupMenu* menu = new TPopupMenu(fx.app);
  std::vector<std::string> clicked;
};

TEST_F(PopupMenu, ShowsItsVisibleItemsInOrderAtThePoint) {
  Item("Hide");
  Item("H&int")->SetChecked(true);
  Item("-");
  Item("&About")->SetEnabled(false);
  Item("Secret")->SetVisible(false);
  Item("&Exit");
  menu->Popup(640, 470);

  ASSERT_EQ(fx.desktop.menus.size(), 1u);
  const FakeDesktop::MenuPopup& shown = fx.desktop.menus[0];
  EXPECT_EQ(shown.at, (TPoint{640, 470}));
  // Six items were added and one is hidden. The check stops the test before the loop could read
  // past the end.
  ASSERT_EQ(shown.lines.size(), 5u);
  const struct {
    const char* caption;
    bool checked, enabled, separator;
  } want[] = {{"Hide", false, true, false},
              {"H&int", true, true, false},
              {"-", false, true, true},
              {"&About", false, false, false},
              {"&Exit", false, true, false}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(shown.lines[i].Caption, want[i].caption) << i;
    EXPECT_EQ(shown.lines[i].Checked, want[i].checked) << i;
    EXPECT_EQ(shown.lines[i].Enabled, want[i].enabled) << i;
    EXPECT_EQ(shown.lines[i].Separator, want[i].separator) << i;
  }
}

// Groups of items between separators: an empty group shows no line of its
// own, and nothing starts or ends with one.
TEST_F(PopupMenu, ASeparatorNeverStartsOrEndsTheMenuOrFollowsAnother) {
  Item("-");
  Item("Hide");
  Item("-");
  Item("-");
  Item("Gone")->SetVisible(false);
  Item("-");
  Item("&Exit");
  Item("-");
  std::vector<std::string> captions;
  // Eight items leave three lines: the separators at both ends go, and the three in the middle
  // become one, since the hidden item between them does not count.
  for (const TMenuLine& line : menu->VisibleLines(nullptr))
    captions.push_back(line.Caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"Hide", "-", "&Exit"}));
}

TEST_F(PopupMenu, AnItemWithItemsOpensASubmenuWhoseLinesCanBeChosen) {
  Item("Hide");
  TMenuItem* recent = Item("Recent &Discs");
  Item("&Exit");
  std::vector<TMenuItem*> children;
  for (const char* caption : {"&1 a.cue", "&2 b.cue", "Hidden"}) {
    children.push_back(new TMenuItem(fx.app));
    children.back()->SetCaption(caption);
    // The handler keeps only the pointer to the caption, which stays valid after the loop because
    // it is a string literal.
    children.back()->OnClick = [this, caption](TObject*) { clicked.push_back(caption); };
    recent->Add(children.back());
  }
  children[2]->SetVisible(false);
  recent->OnClick = [this](TObject*) { clicked.push_back("the heading"); };
  std::vector<TMenuItem*> shown;
  // Submenu lines follow their heading in one flat list: Hide 0, the heading 1, its two visible
  // children 2 and 3, Exit 4. `shown` holds the item behind each line under the same index.
  const std::vector<TMenuLine> lines = menu->VisibleLines(&shown);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(lines[1].Submenu);
  EXPECT_EQ(lines[1].Level, 0);
  EXPECT_EQ(lines[2].Caption, "&1 a.cue");
  EXPECT_EQ(lines[2].Level, 1);
  EXPECT_EQ(lines[3].Level, 1);
  EXPECT_EQ(lines[4].Caption, "&Exit");
  EXPECT_EQ(lines[4].Level, 0);
  EXPECT_FALSE(lines[4].Submenu);
  EXPECT_EQ(shown[3], children[1]);

  Choose(3);
  menu->Popup(0, 0);
  Choose(1);  // the heading only opens its submenu
  menu->Popup(0, 0);
  EXPECT_EQ(clicked, (std::vector<std::string>{"&2 b.cue"}));

  // Without visible items the heading is a plain line again; an item that
  // goes leaves its submenu.
  delete children[0];
  children[1]->SetVisible(false);
  EXPECT_FALSE(menu->VisibleLines(nullptr)[1].Submenu);
  // Freeing one child leaves two in the submenu. Both are hidden, so they still count as items but
  // no longer make the heading a submenu.
  EXPECT_EQ(recent->Items().size(), 2u);
}

TEST_F(PopupMenu, TheChosenLineRunsItsItemBeforePopupReturns) {
  Item("Hide");
  Item("Secret")->SetVisible(false);
  Item("&Exit");
  // Lines count what is shown: the hidden item takes none.
  const struct {
    int line;
    // Two lines are shown, so 2 is already one past the end; like -1 and 99 it runs nothing.
    std::vector<std::string> clicked;
  } cases[] = {{0, {"Hide"}}, {1, {"&Exit"}}, {-1, {}}, {2, {}}, {99, {}}};
  for (const auto& c : cases) {
    clicked.clear();
    Choose(c.line);
    menu->Popup(0, 0);
    EXPECT_EQ(clicked, c.clicked) << c.line;
  }
}

TEST_F(PopupMenu, SeparatorsAndDisabledItemsCannotBeChosen) {
  Item("-");
  Item("Off")->SetEnabled(false);
  for (int line : {0, 1}) {
    Choose(line);
    menu->Popup(0, 0);
  }
  EXPECT_TRUE(clicked.empty());
}

TEST_F(PopupMenu, OnPopupRunsFirstSoCaptionsCanFollowTheState) {
  TMenuItem* show = Item("Hide");
  menu->OnPopup = [&](TObject* sender) {
    EXPECT_EQ(sender, menu);
    show->SetCaption("Show");
  };
  // The lines are gathered after OnPopup has run, so the desktop gets the new caption.
  menu->Popup(0, 0);
  ASSERT_EQ(fx.desktop.menus.size(), 1u);
  EXPECT_EQ(fx.desktop.menus[0].lines[0].Caption, "Show");
}

TEST_F(PopupMenu, AMenuWithNothingToShowDoesNotOpen) {
  menu->Popup(0, 0);
  Item("Gone")->SetVisible(false);
  menu->Popup(0, 0);
  EXPECT_TRUE(fx.desktop.menus.empty());
}

TEST_F(PopupMenu, ItemsLeaveTheirMenuWhenFreedOrMoved) {
  TMenuItem* a = Item("A");
  TMenuItem* b = Item("B");
  delete a;
  ASSERT_EQ(menu->Count(), 1);
  EXPECT_EQ(menu->Items()[0], b);

  auto* other = new TPopupMenu(fx.app);
  // An item is in one menu at a time: adding it here takes it out of the first.
  other->Add(b);
  EXPECT_EQ(menu->Count(), 0);
  EXPECT_EQ(b->Menu(), other);
  delete other;
  // Freeing a menu does not free its items; `b` lives on without one.
  EXPECT_EQ(b->Menu(), nullptr);
  delete b;  // after its menu: must not reach back into it
}

TEST_F(PopupMenu, NothingRunsWhenTheMenuOrItemGoesWhileOpen) {
  TMenuItem* a = Item("A");
  fx.desktop.menu_choice = [&](const FakeDesktop::MenuPopup&) {
    delete a;
    return 0;
  };
  menu->Popup(0, 0);
  EXPECT_TRUE(clicked.empty());

  Item("B");
  fx.desktop.menu_choice = [&](const FakeDesktop::MenuPopup&) {
    // From here `menu` points to a freed object, so nothing after this Popup may use it.
    delete menu;
    return 0;
  };
  menu->Popup(0, 0);
  EXPECT_TRUE(clicked.empty());
}

TEST_F(PopupMenu, AnItemCanFreeTheMenuThatRanIt) {
  TMenuItem* a = Item("A");
  // The menu goes while its own Popup is still running the handler, so Popup must not touch it
  // afterwards. The item outlives it and no longer names a menu.
  a->OnClick = [&](TObject*) { delete menu; };
  Choose(0);
  menu->Popup(0, 0);
  EXPECT_EQ(a->Menu(), nullptr);
}

}  // namespace

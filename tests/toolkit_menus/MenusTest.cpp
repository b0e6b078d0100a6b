// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeDesktop.h"
#include "toolkit/Menus.h"

using namespace tk;
using tk::testing::FakeDesktop;

namespace {

// Runs popup menus against a fake desktop that records the lines it is given and answers with a
// line number through menu_choice. Popup calls OnPopup, hands over the visible items, then runs
// the item whose line came back. The application owns both menu and items, so a test may free
// either of them early or leave them alone.
class PopupMenu : public ::testing::Test {
 protected:
  TMenuItem* Item(const std::string& caption) {
    auto* item = new TMenuItem(fx.app);
    item->SetCaption(caption);
    item->OnClick = [this, item](TObject* sender) {
      EXPECT_EQ(sender, item);
      clicked.push_back(item->Caption());
    };
    menu->Add(item);
    return item;
  }
  void Choose(int line) {
    // The answer is given whatever the line holds, so refusing an unsuitable one is left to the
    // menu.
    fx.desktop.menu_choice = [line](const FakeDesktop::MenuPopup&) { return line; };
  }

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
  // Six items were added; the invisible one takes no line.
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

TEST_F(PopupMenu, TheChosenLineRunsItsItemBeforePopupReturns) {
  Item("Hide");
  Item("Secret")->SetVisible(false);
  Item("&Exit");
  // Lines count what is shown: the hidden item takes none.
  const struct {
    int line;
    std::vector<std::string> clicked;
  } cases[] = {{0, {"Hide"}}, {1, {"&Exit"}}, {-1, {}}, {2, {}}, {99, {}}};
  for (const auto& c : cases) {
    clicked.clear();
    Choose(c.line);
    menu->Popup(0, 0);
    // Checked with no message processing in between, so the click has to happen inside Popup.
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
  menu->Popup(0, 0);
  ASSERT_EQ(fx.desktop.menus.size(), 1u);
  // The caption was "Hide" when Popup was called, so the lines must be gathered after OnPopup.
  EXPECT_EQ(fx.desktop.menus[0].lines[0].Caption, "Show");
}

TEST_F(PopupMenu, AMenuWithNothingToShowDoesNotOpen) {
  // First a menu with no items at all, then one whose only item is hidden.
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
  // Freeing a menu does not free its items; b stays and forgets its menu.
  delete other;
  EXPECT_EQ(b->Menu(), nullptr);
  delete b;  // after its menu: must not reach back into it
}

TEST_F(PopupMenu, NothingRunsWhenTheMenuOrItemGoesWhileOpen) {
  TMenuItem* a = Item("A");
  // Runs while Popup waits for the answer. It frees the item and then chooses the line that item
  // had.
  fx.desktop.menu_choice = [&](const FakeDesktop::MenuPopup&) {
    delete a;
    return 0;
  };
  menu->Popup(0, 0);
  EXPECT_TRUE(clicked.empty());

  Item("B");
  fx.desktop.menu_choice = [&](const FakeDesktop::MenuPopup&) {
    // Popup is still running on this menu, so once the answer is back it must not use any member.
    delete menu;
    return 0;
  };
  menu->Popup(0, 0);
  EXPECT_TRUE(clicked.empty());
}

TEST_F(PopupMenu, AnItemCanFreeTheMenuThatRanIt) {
  TMenuItem* a = Item("A");
  // The menu goes in the middle of its own Popup, but the item running the handler lives on.
  a->OnClick = [&](TObject*) { delete menu; };
  Choose(0);
  menu->Popup(0, 0);
  EXPECT_EQ(a->Menu(), nullptr);
}

}  // namespace

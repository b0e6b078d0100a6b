// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeDesktop.h"
#include "app/TrayIcon.h"
#include "toolkit/Canvas.h"
#include "toolkit/Form.h"
#include "toolkit/Menus.h"

using namespace tk;
using tk::testing::FakeDesktop;
using Call = FakeDesktop::TrayCall;

namespace {

// Checks the tray icon component against a fake desktop that records what it is sent. Changes to
// the icon go out as add, modify and delete calls, some at once and some from the message queue,
// so tests run ProcessMessages before they count. In the other direction, notifications go to the
// window and message number named in the first recorded call and come back as click events or menu
// commands. Further groups cover a menu handed to the desktop, destruction in either order,
// designer mode, a desktop without a tray, and an icon that waits for the form's first frame.
class TrayIcon : public ::testing::Test {
 protected:
  TrayIcon() {
    form = new TForm(fx.app);
    tray = new TTrayIcon(form);
    log = fx.desktop.trays.back().get();
  }

  // What the notification area reports, the way its back end reports it.
  void Pointer(std::uint32_t mouseMessage) {
    // The assertion leaves Pointer before front() is called on an empty list; the calling test
    // itself goes on.
    ASSERT_FALSE(log->calls.empty()) << "the icon was never added";
    // The mouse message travels in the last parameter. It is posted, so nothing happens until the
    // test processes messages.
    PostMessage(log->calls.front().wnd, log->calls.front().message, 0, std::intptr_t(mouseMessage));
  }

  tk::testing::ToolkitFixture fx;
  TForm* form;
  TTrayIcon* tray;
  // Belongs to the fake desktop and not to the icon, so tests can still read it after deleting
  // tray.
  FakeDesktop::TrayLog* log;
};

// Counts copies of s, not bytes: 62 copies of a two-byte character make 124 bytes. A count of zero
// or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

TEST_F(TrayIcon, ToolTipIsCutToItsFirst62Characters) {
  struct Case {
    std::string given;
    std::string kept;
  };
  const std::string e = "\xC3\xA9";  // two bytes, one character
  // The limit counts characters and must not split one. In the mixed case 61 letters are followed
  // by a two-byte character, which is the 62nd and stays whole, for 63 bytes in all; the b after
  // it is dropped.
  const std::vector<Case> cases = {
      {"Quorvane CD Player", "Quorvane CD Player"},
      {Repeat("a", 62), Repeat("a", 62)},
      {Repeat("a", 63), Repeat("a", 62)},
      {Repeat("0123456789", 7), Repeat("0123456789", 6) + "01"},
      {Repeat(e, 70), Repeat(e, 62)},
      {Repeat("a", 61) + e + "b", Repeat("a", 61) + e},
      {"", ""},
  };
  // The icon must be active first, since a tooltip set on an inactive icon is not sent.
  tray->SetActive(true);
  for (const Case& c : cases) {
    tray->SetToolTip(c.given);
    EXPECT_EQ(tray->ToolTip(), c.kept) << c.given;
    EXPECT_EQ(log->calls.back().kind, Call::Modify);
    EXPECT_EQ(log->calls.back().tip, c.kept) << c.given;
  }
}

TEST_F(TrayIcon, ActiveTwiceAddsOnceAndInactiveTwiceRemovesOnce) {
  // With a tooltip set, the add posts no refresh, so the count of one call still holds after the
  // queue has run.
  tray->SetToolTip("Quorvane CD Player");
  tray->SetActive(true);
  tray->SetActive(true);
  fx.ProcessMessages();
  ASSERT_EQ(log->calls.size(), 1u);
  EXPECT_EQ(log->calls[0].kind, Call::Add);
  EXPECT_NE(log->calls[0].wnd, 0u);
  EXPECT_EQ(log->calls[0].message, WM_TRAYNOTIFY);
  EXPECT_EQ(log->calls[0].tip, "Quorvane CD Player");

  tray->SetActive(false);
  tray->SetActive(false);
  EXPECT_EQ(log->Count(Call::Delete), 1);
  EXPECT_EQ(log->calls.size(), 2u);
  EXPECT_FALSE(tray->Active());
}

TEST_F(TrayIcon, ChangesWhileInactiveSendNothingAndGoWithTheNextAdd) {
  // Two different pixels in a bitmap that is not square would reveal swapped dimensions or a
  // reversed pixel order in the add.
  TBitmap picture(2, 1, clRed);
  picture.SetPixelAt(1, 0, PixelFromColor(clBlue));
  tray->SetIcon(picture);
  tray->SetToolTip("Later");
  // Running the queue shows that the changes were not merely postponed.
  fx.ProcessMessages();
  EXPECT_TRUE(log->calls.empty());

  tray->SetActive(true);
  ASSERT_EQ(log->calls.size(), 1u);
  const Call& add = log->calls[0];
  EXPECT_EQ(add.kind, Call::Add);
  EXPECT_EQ(add.tip, "Later");
  EXPECT_EQ(add.icon_width, 2);
  EXPECT_EQ(add.icon_height, 1);
  EXPECT_EQ(add.icon, (std::vector<TPixel>{PixelFromColor(clRed), PixelFromColor(clBlue)}));
}

TEST_F(TrayIcon, KeepsItsOwnCopyOfThePicture) {
  TBitmap picture(1, 1, clRed);
  tray->SetIcon(picture);
  // Changing the source after SetIcon must not reach the icon, which has to stay red.
  picture.SetPixelAt(0, 0, PixelFromColor(clLime));
  ASSERT_EQ(tray->Icon().Width(), 1);
  EXPECT_EQ(tray->Icon().PixelAt(0, 0), PixelFromColor(clRed));
}

// A stored layout sets Active first and the picture and tooltip after it, all
// in one go; the refresh that the add posted brings them to the shell.
TEST_F(TrayIcon, AddWithEmptyToolTipSendsIconAndTipOnceMoreAfterTheCurrentMessage) {
  tray->SetActive(true);
  ASSERT_EQ(log->calls.size(), 1u);
  EXPECT_EQ(log->calls[0].icon_width, 0);
  EXPECT_EQ(log->calls[0].tip, "");

  TBitmap picture(3, 3, clYellow);
  tray->SetIcon(picture);
  tray->SetToolTip("Quorvane CD Player");
  // Counted after the setters, which may send calls of their own on an active icon, so the
  // difference is the queued refresh alone.
  const std::size_t before = log->calls.size();
  fx.ProcessMessages();
  ASSERT_EQ(log->calls.size(), before + 1);
  const Call& refresh = log->calls.back();
  EXPECT_EQ(refresh.kind, Call::Modify);
  EXPECT_EQ(refresh.tip, "Quorvane CD Player");
  EXPECT_EQ(refresh.icon_width, 3);

  fx.ProcessMessages();
  EXPECT_EQ(log->calls.size(), before + 1) << "one refresh only";
}

// The counterpart of the case above: the tooltip is already there at the add, so there is nothing
// to send a second time.
TEST_F(TrayIcon, AddWithAToolTipPostsNoRefresh) {
  tray->SetToolTip("Quorvane CD Player");
  tray->SetActive(true);
  fx.ProcessMessages();
  EXPECT_EQ(log->calls.size(), 1u);
}

// The add with an empty tooltip posts a refresh, and the icon is gone before the queue runs. A
// modify for a removed icon must not go out.
TEST_F(TrayIcon, RefreshAfterTheIconWasRemovedSendsNothing) {
  tray->SetActive(true);
  tray->SetActive(false);
  fx.ProcessMessages();
  EXPECT_EQ(log->Count(Call::Modify), 0);
}

TEST_F(TrayIcon, ARefusedAddLeavesTheStateAsSet) {
  fx.desktop.tray_accepts = false;
  tray->SetToolTip("Quorvane CD Player");
  tray->SetActive(true);
  // Active reports what was set and not what the desktop answered, and the refusal opens no
  // message box.
  EXPECT_TRUE(tray->Active());
  EXPECT_TRUE(fx.desktop.boxes.empty());
  tray->SetToolTip("Again");
  EXPECT_EQ(log->Count(Call::Modify), 1) << "later changes are still sent";
}

TEST_F(TrayIcon, MouseMessagesBecomeEvents) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> messages;
    std::vector<std::string> events;
  };
  // The shell delivers a double click as up, double-click, up.
  const std::vector<Case> cases = {
      {"click", {WM_LBUTTONDOWN, WM_LBUTTONUP}, {"click"}},
      {"double click",
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
       {"click", "dblclick", "click"}},
      {"moves, presses and the middle button",
       {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_MBUTTONUP,
        WM_RBUTTONDBLCLK},
       {}},
  };
  std::vector<std::string> events;
  tray->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, tray);
    events.push_back("click");
  };
  tray->OnDblClick = [&](TObject* sender) {
    EXPECT_EQ(sender, tray);
    events.push_back("dblclick");
  };
  tray->SetToolTip("Quorvane CD Player");
  tray->SetActive(true);
  // A left button up gives a click and the double-click message gives a dblclick, while the down
  // gives nothing. The double-click sequence therefore reports click, dblclick, click.
  for (const Case& c : cases) {
    events.clear();
    for (std::uint32_t m : c.messages)
      Pointer(m);
    fx.ProcessMessages();
    EXPECT_EQ(events, c.events) << c.name;
  }
  EXPECT_TRUE(fx.desktop.menus.empty());
}

TEST_F(TrayIcon, OtherMessagesOfTheHiddenWindowAreIgnored) {
  int clicks = 0;
  tray->OnClick = [&](TObject*) { ++clicks; };
  tray->SetToolTip("x");
  tray->SetActive(true);
  // The last parameter holds a button up, but it counts as a mouse message only under the icon's
  // own message number, which this is not.
  PostMessage(log->calls[0].wnd, WM_USER + 7, 0, WM_LBUTTONUP);
  fx.ProcessMessages();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(log->calls.size(), 1u);
}

TEST_F(TrayIcon, RightClickWithNothingBoundDoesNothing) {
  int clicks = 0;
  tray->OnClick = [&](TObject*) { ++clicks; };
  tray->SetToolTip("Quorvane CD Player");
  tray->SetActive(true);
  Pointer(WM_RBUTTONDOWN);
  Pointer(WM_RBUTTONUP);
  fx.ProcessMessages();
  EXPECT_TRUE(fx.desktop.menus.empty());
  // Without a menu to open, the program has no reason to take the foreground.
  EXPECT_EQ(log->foregrounds, 0);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(log->calls.size(), 1u);
}

TEST_F(TrayIcon, RightClickOpensTheMenuThenReportsTheClickWhereItHappened) {
  auto* menu = new TPopupMenu(form);
  auto* item = new TMenuItem(form);
  item->SetCaption("&About");
  menu->Add(item);
  tray->SetPopupMenu(menu);

  std::vector<std::string> order;
  item->OnClick = [&](TObject*) { order.push_back("item"); };
  // Something the program had waiting when the click came.
  const HWND other = AllocateHWnd([&](TMessage&) { order.push_back("pending"); });

  fx.desktop.cursor = {700, 750};
  // Plays the user's part while the menu is open: it returns the index of the chosen line, here
  // the single item at 0.
  fx.desktop.menu_choice = [&](const FakeDesktop::MenuPopup& popup) {
    // The popup is already recorded when this runs, so both counts are 1 on the first click and 2
    // on the second.
    EXPECT_EQ(log->foregrounds, int(fx.desktop.menus.size()))
        << "the program comes forward before its menu";
    EXPECT_EQ(popup.at, (TPoint{700, 750}));
    order.push_back("menu");
    // OnRightClick must still report 700, 750, so the position has to be taken before the menu
    // opens and not read again afterwards.
    fx.desktop.cursor = {10, 10};  // the user moves to the item
    return 0;
  };
  tray->OnRightClick = [&](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    EXPECT_EQ(sender, tray);
    EXPECT_EQ(button, TMouseButton::mbRight);
    EXPECT_EQ(shift, 0u);
    EXPECT_EQ(x, 700);
    EXPECT_EQ(y, 750);
    order.push_back("right");
  };
  tray->SetToolTip("Quorvane CD Player");
  tray->SetActive(true);

  // SendMessage returns after the click has been handled, so the message posted on the next line
  // cannot take part in it.
  SendMessage(log->calls[0].wnd, WM_TRAYNOTIFY, 0, WM_RBUTTONUP);
  PostMessage(other, WM_USER, 0, 0);  // too late for this click
  EXPECT_EQ(order, (std::vector<std::string>{"menu", "item", "right"}));
  fx.ProcessMessages();

  order.clear();
  // The menu callback left the cursor at 10, 10; it goes back because the callback expects the
  // popup at 700, 750 again.
  fx.desktop.cursor = {700, 750};
  // Already waiting when the click arrives, so it has to run before the menu opens.
  PostMessage(other, WM_USER, 0, 0);
  SendMessage(log->calls[0].wnd, WM_TRAYNOTIFY, 0, WM_RBUTTONUP);
  EXPECT_EQ(order, (std::vector<std::string>{"pending", "menu", "item", "right"}));
  ASSERT_EQ(fx.desktop.menus.size(), 2u);
  ASSERT_EQ(fx.desktop.menus[0].lines.size(), 1u);
  EXPECT_EQ(fx.desktop.menus[0].lines[0].Caption, "&About");
}

// A desktop that opens the icon's menu by itself (a StatusNotifierItem tray
// reading it over D-Bus, Qt's pop-up on an X11 tray): it is given the menu,
// kept up to date, and its choices come back as commands.
class ExportedMenu : public TrayIcon {
 protected:
  ExportedMenu() {
    // Set before any test hands over a menu, so that the desktop takes it.
    fx.desktop.tray_takes_menu = true;
    menu = new TPopupMenu(form);
    show = Item("Hide");
    hint = Item("H&int");
    line = Item("-");
    exit = Item("&Exit");
  }
  // The handler records the caption given here, so clicked names an item by its first caption even
  // after SetCaption has changed it.
  TMenuItem* Item(const char* caption) {
    auto* i = new TMenuItem(form);
    i->SetCaption(caption);
    i->OnClick = [this, caption](TObject*) { clicked.push_back(caption); };
    menu->Add(i);
    return i;
  }
  // A choice arrives through the icon's notify message, with the line index first and WM_COMMAND
  // where a mouse message would be. The index counts lines as the desktop shows them, so hidden
  // items have none.
  void Choose(std::size_t line_index) {
    PostMessage(log->calls.front().wnd, WM_TRAYNOTIFY, line_index, WM_COMMAND);
    fx.ProcessMessages();
  }
  // The call's parentheses keep the commas of the brace lists from splitting the arguments of the
  // EXPECT_EQ macro.
  static std::vector<TMenuLine> Lines(std::initializer_list<TMenuLine> l) { return l; }

  TPopupMenu* menu;
  TMenuItem *show, *hint, *line, *exit;
  std::vector<std::string> clicked;
};

TEST_F(ExportedMenu, TheDesktopGetsTheVisibleItemsAndEachChangeOnceTheHandlerIsDone) {
  tray->SetPopupMenu(menu);
  tray->SetToolTip("x");
  tray->SetActive(true);
  // After the caption come checked, enabled and separator, so the dash line is unchecked, enabled
  // and a separator.
  const auto first = Lines({{"Hide"}, {"H&int"}, {"-", false, true, true}, {"&Exit"}});
  ASSERT_EQ(log->menus.size(), 1u);
  EXPECT_EQ(log->menus.back(), first);

  // A handler changes a caption and a check: one send, after it, with both.
  show->SetCaption("Show");
  hint->SetChecked(true);
  // Two changes have been made and still nothing is sent; they go together once the queue runs.
  EXPECT_EQ(log->menus.size(), 1u);
  fx.ProcessMessages();
  ASSERT_EQ(log->menus.size(), 2u);
  EXPECT_EQ(log->menus.back(),
            Lines({{"Show"}, {"H&int", true}, {"-", false, true, true}, {"&Exit"}}));

  // Hidden items are left out, disabled ones go as such; setting what is
  // already set sends nothing.
  line->SetVisible(false);
  exit->SetEnabled(false);
  hint->SetChecked(true);
  fx.ProcessMessages();
  ASSERT_EQ(log->menus.size(), 3u);
  EXPECT_EQ(log->menus.back(), Lines({{"Show"}, {"H&int", true}, {"&Exit", false, false}}));
  fx.ProcessMessages();
  EXPECT_EQ(log->menus.size(), 3u);

  // Items that come and go.
  menu->Remove(show);
  fx.ProcessMessages();
  EXPECT_EQ(log->menus.back(), Lines({{"H&int", true}, {"&Exit", false, false}}));
}

TEST_F(ExportedMenu, AChoiceRunsTheItemShownOnThatLineWhileItCanBeChosen) {
  tray->SetPopupMenu(menu);
  tray->SetToolTip("x");
  tray->SetActive(true);
  Choose(1);
  Choose(0);
  EXPECT_EQ(clicked, (std::vector<std::string>{"H&int", "Hide"}));

  clicked.clear();
  Choose(2);  // the separator
  Choose(4);  // no such line
  exit->SetEnabled(false);
  Choose(3);  // still on the desktop's copy until the change arrives
  fx.ProcessMessages();
  Choose(3);
  EXPECT_TRUE(clicked.empty());

  // An item taken out of the menu is not run from an old copy of it.
  exit->SetEnabled(true);
  fx.ProcessMessages();
  menu->Remove(hint);
  Choose(1);
  EXPECT_TRUE(clicked.empty());
  EXPECT_TRUE(fx.desktop.menus.empty()) << "the program opened no menu of its own";
}

TEST_F(ExportedMenu, OnPopupRunsAsTheDesktopOpensItAndWhatItChangesShows) {
  tray->SetPopupMenu(menu);
  menu->OnPopup = [this](TObject* sender) {
    EXPECT_EQ(sender, menu);
    show->SetCaption("Show");
  };
  ASSERT_NE(log->host, nullptr);
  ASSERT_TRUE(log->host->OnMenuOpening);
  const std::size_t before = log->menus.size();
  // Called directly, with no ProcessMessages after it, so the new caption has to be sent before
  // the call returns.
  log->host->OnMenuOpening();
  // At once, not after the queue: the desktop reads the menu next.
  ASSERT_EQ(log->menus.size(), before + 1);
  EXPECT_EQ(log->menus.back()[0].Caption, "Show");
}

TEST_F(ExportedMenu, ARightClickIsReportedAndTheProgramOpensNoMenuOfItsOwn) {
  tray->SetPopupMenu(menu);
  int right = 0;
  tray->OnRightClick = [&](TObject*, TMouseButton, TShiftState, int, int) { ++right; };
  tray->SetToolTip("x");
  tray->SetActive(true);
  Pointer(WM_RBUTTONUP);
  fx.ProcessMessages();
  EXPECT_EQ(right, 1);
  EXPECT_TRUE(fx.desktop.menus.empty());
  EXPECT_EQ(log->foregrounds, 0);

  // Without a menu any more, the program's own opens again on a right click.
  tray->SetPopupMenu(nullptr);
  // Taking the menu away sends an empty list, so the desktop does not keep offering the old one.
  EXPECT_TRUE(log->menus.back().empty());
  auto* own = new TPopupMenu(form);
  fx.desktop.tray_takes_menu = false;
  own->Add(new TMenuItem(form));
  tray->SetPopupMenu(own);
  Pointer(WM_RBUTTONUP);
  fx.ProcessMessages();
  EXPECT_EQ(fx.desktop.menus.size(), 1u);
  EXPECT_EQ(right, 2);
}

TEST_F(ExportedMenu, AMenuDestroyedFirstLeavesTheIconAndTheDesktop) {
  tray->SetPopupMenu(menu);
  tray->SetToolTip("x");
  tray->SetActive(true);
  show->SetCaption("Show");  // a send waits in the queue
  // The menu goes while its change is still queued. The icon must forget the pointer at once and
  // the waiting send must not read the freed menu.
  delete menu;
  EXPECT_EQ(tray->PopupMenu(), nullptr);
  EXPECT_TRUE(log->menus.back().empty());
  fx.ProcessMessages();
  Choose(0);
  EXPECT_TRUE(clicked.empty());
  ASSERT_NE(log->host, nullptr);
  log->host->OnMenuOpening();  // nothing to open: no crash, nothing sent
  EXPECT_TRUE(log->menus.back().empty());
}

// (Under the sanitizers this also shows that nothing touches a freed icon.)
TEST_F(ExportedMenu, AnIconDestroyedFirstNoLongerHearsItsMenuAndAnotherCanTakeIt) {
  tray->SetPopupMenu(menu);
  delete tray;
  EXPECT_EQ(log->host, nullptr);
  // The menu outlives the icon, so it must have dropped its link to it; otherwise this change
  // would call into a freed object.
  show->SetCaption("Show");
  fx.ProcessMessages();

  auto* second = new TTrayIcon(form);
  // The second icon has its own record, the newest in trays; log still refers to the first.
  FakeDesktop::TrayLog* second_log = fx.desktop.trays.back().get();
  second->SetPopupMenu(menu);
  // The new icon gets the menu as it is now, with the caption changed while no icon was attached.
  ASSERT_EQ(second_log->menus.size(), 1u);
  EXPECT_EQ(second_log->menus[0][0].Caption, "Show");
  hint->SetChecked(true);
  fx.ProcessMessages();
  ASSERT_EQ(second_log->menus.size(), 2u);
  EXPECT_TRUE(second_log->menus[1][1].Checked);
  delete menu;
  EXPECT_EQ(second->PopupMenu(), nullptr);
}

TEST_F(TrayIcon, RightClickWithOnlyTheEventBoundReportsItWithoutAMenu) {
  fx.desktop.cursor = {5, 6};
  std::vector<TPoint> seen;
  tray->OnRightClick = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    seen.push_back({x, y});
  };
  tray->SetToolTip("x");
  tray->SetActive(true);
  Pointer(WM_RBUTTONUP);
  fx.ProcessMessages();
  EXPECT_EQ(seen, (std::vector<TPoint>{{5, 6}}));
  EXPECT_TRUE(fx.desktop.menus.empty());
  EXPECT_EQ(log->foregrounds, 0);
}

TEST_F(TrayIcon, AMenuCommandThatFreesTheIconEndsTheClickThere) {
  auto* menu = new TPopupMenu(form);
  auto* exit = new TMenuItem(form);
  exit->SetCaption("&Exit");
  menu->Add(exit);
  tray->SetPopupMenu(menu);
  int right = 0;
  tray->OnRightClick = [&](TObject*, TMouseButton, TShiftState, int, int) { ++right; };
  // The handler frees the icon while that icon is still dealing with the click. After the menu
  // returns, the icon's members must not be touched, so OnRightClick does not run and right stays
  // 0.
  exit->OnClick = [&](TObject*) { delete tray; };
  fx.desktop.menu_choice = [](const FakeDesktop::MenuPopup&) { return 0; };
  tray->SetToolTip("x");
  tray->SetActive(true);

  Pointer(WM_RBUTTONUP);
  fx.ProcessMessages();
  EXPECT_EQ(right, 0);
  EXPECT_EQ(log->Count(Call::Delete), 1) << "the icon went with its component";
}

TEST_F(TrayIcon, DestructionRemovesAShownIconOnly) {
  tray->SetToolTip("x");
  tray->SetActive(true);
  delete tray;
  EXPECT_EQ(log->Count(Call::Delete), 1);

  // An icon that was never made active has nothing to remove, so its destruction sends no call at
  // all.
  auto* quiet = new TTrayIcon(form);
  FakeDesktop::TrayLog* quiet_log = fx.desktop.trays.back().get();
  delete quiet;
  EXPECT_TRUE(quiet_log->calls.empty());
}

// The queued refresh refers to the icon, so it must not be carried out once the icon is freed.
TEST_F(TrayIcon, DestructionDropsTheRefreshStillWaiting) {
  tray->SetActive(true);  // posts the refresh
  delete tray;
  fx.ProcessMessages();
  EXPECT_EQ(log->Count(Call::Modify), 0);
}

TEST_F(TrayIcon, ShowDesigningIsIgnoredInARunningProgram) {
  tray->SetShowDesigning(true);
  EXPECT_FALSE(tray->ShowDesigning());
  EXPECT_TRUE(log->calls.empty());
}

TEST_F(TrayIcon, InADesignerTheIconFollowsShowDesigning) {
  tray->SetDesigning(true);
  tray->SetToolTip("x");
  tray->SetActive(true);
  EXPECT_TRUE(tray->Active());
  EXPECT_TRUE(log->calls.empty()) << "Active only records in a designer";

  // In a designer this call puts the icon up, and setting it twice must still give one add.
  tray->SetShowDesigning(true);
  tray->SetShowDesigning(true);
  EXPECT_EQ(log->Count(Call::Add), 1);
  tray->SetToolTip("y");
  EXPECT_EQ(log->Count(Call::Modify), 1) << "changes follow Active, which is set";
  delete tray;
  EXPECT_EQ(log->Count(Call::Delete), 1);
}

TEST_F(TrayIcon, AvailableFollowsTheDesktop) {
  EXPECT_TRUE(tray->Available());
  // The answer has to be asked for anew, not remembered from the first call, for the change to
  // show.
  fx.desktop.tray_available = false;
  EXPECT_FALSE(tray->Available());
}

// A desktop with no notification area at all.
class NoTrayDesktop : public FakeDesktop {
 public:
  // A null host is how a desktop says that it has no tray; the icon then has nowhere to send its
  // calls.
  std::unique_ptr<TTrayHost> CreateTrayHost() override { return nullptr; }
};

TEST(TrayIconWithoutTray, IsNotAvailableAndStillKeepsItsState) {
  // The queue is one shared instance, so messages left by another test are dropped before this one
  // starts, and its own at the end.
  MessageQueue::Instance().Reset();
  NoTrayDesktop desktop;
  timing::VirtualScheduler scheduler;
  {
    // The inner block ends the application before the queue is reset for the last time.
    TApplication app(desktop, scheduler);
    auto* tray = new TTrayIcon(&app);
    int clicks = 0;
    tray->OnClick = [&](TObject*) { ++clicks; };
    tray->SetActive(true);
    tray->SetToolTip("Quorvane CD Player");
    // Runs whatever the add with an empty tooltip may have posted, which must also cope with
    // having no host.
    MessageQueue::Instance().DispatchPending();
    EXPECT_FALSE(tray->Available());
    EXPECT_TRUE(tray->Active());
    EXPECT_EQ(tray->ToolTip(), "Quorvane CD Player");
  }
  MessageQueue::Instance().Reset();
}

// Made to wait for the form's first frame, the icon reaches the desktop only
// then, with everything set meanwhile in one add and one menu; asked whether
// a notification area is there, it asks at once; where no frame comes, it
// goes a second after its making.
TEST(TrayIconAfterTheFirstFrame, ReachesTheDesktopOnceTheFormHasShownItself) {
  // The function is the event that should make the icon reach the desktop; the checks around it
  // are the same for all three cases.
  struct Case {
    const char* name;
    std::function<void(tk::testing::ToolkitFixture&, TForm&, TTrayIcon&)> then;
  };
  const Case cases[] = {
      {"first frame",
       [](tk::testing::ToolkitFixture& fx, TForm& form, TTrayIcon&) {
         form.Show();
         fx.ProcessMessages();
       }},
      {"asked first", [](tk::testing::ToolkitFixture&, TForm&,
                         TTrayIcon& tray) { EXPECT_TRUE(tray.Available()); }},
      {"no frame comes",
       [](tk::testing::ToolkitFixture& fx, TForm&, TTrayIcon&) {
         // One millisecond short of the limit nothing may exist yet; the next millisecond
         // completes it and creates the host.
         fx.Advance(TTrayIcon::kLatestHostMs - 1);
         EXPECT_TRUE(fx.desktop.trays.empty()) << "not yet";
         fx.Advance(1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tk::testing::ToolkitFixture fx;
    auto* form = new TForm(fx.app);
    form->SetBounds(0, 0, 100, 60);
    auto* menu = new TPopupMenu(form);
    auto* item = new TMenuItem(form);
    item->SetCaption("&Exit");
    menu->Add(item);
    auto* tray = new TTrayIcon(form, TTrayIcon::kAfterFirstFrame);
    // The icon is made active before it has a picture, a tooltip or a menu. Since nothing is sent
    // yet, the later add must carry them all.
    tray->SetActive(true);
    TBitmap icon;
    icon.SetSize(4, 4);
    tray->SetIcon(icon);
    tray->SetToolTip("Quorvane CD Player");
    tray->SetPopupMenu(menu);
    fx.ProcessMessages();
    EXPECT_TRUE(fx.desktop.trays.empty()) << "nothing asked of the desktop before the frame";
    c.then(fx, *form, *tray);
    ASSERT_EQ(fx.desktop.trays.size(), 1u);
    // The host may have been created a moment ago by a direct question, so queued work is run
    // before the calls are counted.
    fx.ProcessMessages();
    const FakeDesktop::TrayLog& log = *fx.desktop.trays.front();
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(log.calls.front().kind, Call::Add);
    EXPECT_EQ(log.calls.front().tip, "Quorvane CD Player");
    EXPECT_EQ(log.calls.front().icon_width, 4);
    EXPECT_EQ(log.Count(Call::Add), 1);
    ASSERT_EQ(log.menus.size(), 1u);
    ASSERT_EQ(log.menus.front().size(), 1u);
    EXPECT_EQ(log.menus.front().front().Caption, "&Exit");
    // Showing the form again and letting twice the time limit pass repeats both triggers, and
    // neither may create a second host.
    form->Show();
    fx.Advance(2 * TTrayIcon::kLatestHostMs);
    EXPECT_EQ(fx.desktop.trays.size(), 1u) << "made once";
    delete form;
  }
}

}  // namespace

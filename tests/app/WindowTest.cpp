// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"

using namespace tk;

namespace {

TEST_F(MainFormTest, ALeftPressOnTheBackgroundDragsTheWindowARightPressDoesNot) {
  Start();
  const int left = form->Left();
  const int top = form->Top();
  form->HostMouseDown(TMouseButton::mbRight, ssRight, 5, 60);
  form->HostMouseMove(ssRight, 25, 70);
  form->HostMouseUp(TMouseButton::mbRight, 0, 25, 70);
  EXPECT_EQ(form->Left(), left);
  form->HostMouseDown(TMouseButton::mbLeft, ssLeft, 5, 60);
  form->HostMouseMove(ssLeft, 25, 50);
  EXPECT_EQ(form->Left(), left + 20);
  EXPECT_EQ(form->Top(), top - 10);
  form->HostMouseUp(TMouseButton::mbLeft, 0, 5, 60);
  form->HostMouseMove(0, 40, 40);
  EXPECT_EQ(form->Left(), left + 20);
}

TEST_F(MainFormTest, MinimiseHidesToTheTrayAndShowBringsItBack) {
  Start();
  EXPECT_EQ(form->ShowAndHideMenu->Caption(), "Hide");
  Click(form->minimizeButton1);
  EXPECT_FALSE(form->IsShown());
  EXPECT_EQ(form->ShowAndHideMenu->Caption(), "Show");
  form->ShowAndHideMenu->Click();
  EXPECT_TRUE(form->IsShown());
  EXPECT_EQ(form->ShowAndHideMenu->Caption(), "Hide");
  EXPECT_GE(desktop.hosts.at(0)->raises, 1);
}

// Hidden in the tray while the disc plays on: the strip wakes nobody, the
// next track's name arrives meanwhile, and brought back the strip stands
// where that name's cycle, begun when it came, has taken it by then.
TEST_F(MainFormTest, BackFromTheTrayTheStripIsWhereItsCycleHasTakenIt) {
  Insert({3, 40});
  Start();
  timing::Duration set_at{-1};
  form->PaintBox1->OnTitleText = [&](const std::string&) { set_at = scheduler.Now(); };
  Click(form->minimizeButton1);
  ASSERT_FALSE(form->IsShown());
  EXPECT_FALSE(form->PaintBox1->MFTimer->Enabled());
  Advance(4000);  // into track 2, whose name came while hidden
  ASSERT_EQ(form->FTrack, 2);
  ASSERT_GT(set_at, timing::Millis(2900));
  Advance(2345);
  form->ShowAndHideMenu->Click();
  ASSERT_TRUE(form->IsShown());
  const auto steps = (scheduler.Now() - set_at) / timing::Millis(TTitleStrip::kScrollMs);
  const int length = form->PaintBox1->TitleLength();
  const int start = 9 * length + 145;
  EXPECT_EQ(form->PaintBox1->TitlePos(), start - 9 * int(steps % (2 * length + 17)));
  EXPECT_TRUE(form->PaintBox1->MFTimer->Enabled());
}

TEST_F(MainFormTest, HintsAreOffAtStartAndTheMenuSwitchesThem) {
  Start();
  EXPECT_FALSE(app->ShowHint());
  EXPECT_FALSE(form->HintOn1->Checked());
  form->HintOn1->Click();
  EXPECT_TRUE(app->ShowHint());
  EXPECT_TRUE(form->HintOn1->Checked());
}

TEST_F(MainFormTest, TheAboutBoxBeginsWithTheVersionLineAndAnEmptyLine) {
  Start();
  form->About1->Click();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text.rfind("Quorvane CD Player   Version 1.8 gold\r\r", 0), 0u);
  EXPECT_EQ(desktop.boxes[0].caption, "Quorvane CD-Player");
  EXPECT_EQ(desktop.boxes[0].type, MB_OK | MB_ICONINFORMATION);
}

TEST_F(MainFormTest, ThePowerButtonAndExitCloseThePlayer) {
  Insert({30});
  Start();
  Click(form->PowerButton1);
  EXPECT_TRUE(app->Terminated());
  EXPECT_EQ(device.log.back(), "close");
}

}  // namespace

namespace {

TEST_F(MainFormTest, ASecondStartRestoresAMinimisedPlayerAndRaisesAnotherOne) {
  Start();
  auto& host = *desktop.hosts.at(0);
  host.minimized = true;
  form->ComeForward();
  EXPECT_FALSE(host.minimized);
  EXPECT_EQ(host.raises, 0);
  form->ComeForward();
  EXPECT_EQ(host.raises, 1);
}

TEST_F(MainFormTest, ASecondStartShowsAPlayerHiddenInTheTray) {
  Start();
  Click(form->minimizeButton1);
  ASSERT_FALSE(form->IsShown());
  form->ComeForward();
  EXPECT_TRUE(form->IsShown());
  EXPECT_EQ(form->ShowAndHideMenu->Caption(), "Hide");
}

}  // namespace

namespace {

// Without a notification area the button minimises. Brought back by
// something else (the window list, a second start), the window is minimised
// again by one press, and the caption says what the menu would do.
TEST_F(MainFormTest, WithoutATrayOnePressMinimisesHoweverTheWindowCameBack) {
  desktop.tray_available = false;
  Start();
  auto& host = *desktop.hosts.at(0);
  for (bool by_second_start : {false, true}) {
    SCOPED_TRACE(by_second_start ? "a second start" : "the window list");
    Click(form->minimizeButton1);
    ASSERT_TRUE(host.minimized);
    EXPECT_EQ(form->ShowAndHideMenu->Caption(), "Show");
    if (by_second_start) {
      form->ComeForward();
    } else {
      host.minimized = false;  // restored outside the player
    }
    ASSERT_FALSE(host.minimized);
    Click(form->minimizeButton1);
    EXPECT_TRUE(host.minimized);
    EXPECT_EQ(form->ShowAndHideMenu->Caption(), "Show");
    form->ShowAndHideMenu->Click();  // and back by the menu
    EXPECT_FALSE(host.minimized);
    EXPECT_EQ(form->ShowAndHideMenu->Caption(), "Hide");
  }
}

}  // namespace

namespace {

// Where the compositor moves the window (Wayland), it takes the release of
// the press that began the move: the panel never hears it. The next press
// must still be a click of what it lands on, not the old drag going on.
TEST_F(MainFormTest, AMoveHandedToTheCompositorEndsThePressTheNextOneClicks) {
  Insert({30});
  Start();
  auto& host = *desktop.hosts.at(0);
  host.system_move = true;
  const int left = form->Left();
  ASSERT_EQ(form->FPlayerMode, cdaudio::MCI_MODE_PLAY);
  form->HostMouseDown(TMouseButton::mbLeft, ssLeft, 5, 60);  // no release comes
  EXPECT_EQ(host.system_moves, 1);
  EXPECT_EQ(form->CaptureControl(), nullptr);
  form->HostMouseMove(ssLeft, 40, 40);
  EXPECT_EQ(form->Left(), left) << "the compositor moves it, not the panel";
  for (int i = 0; i < 2; ++i) {  // play/pause, then again: each press its own click
    device.log.clear();
    Click(form->PlayButton);
    EXPECT_EQ(form->FPlayerMode, i == 0 ? cdaudio::MCI_MODE_PAUSE : cdaudio::MCI_MODE_PLAY);
    EXPECT_FALSE(device.log.empty());
  }
  EXPECT_EQ(host.system_moves, 1) << "a press on a button starts no move";
}

// A right click on the body opens the tray's menu at the pointer, with the
// same items; a right click on a control (the volume bar: softer) does not,
// nor a right press whose release comes elsewhere.
TEST_F(MainFormTest, ARightClickOnTheBodyOpensTheTraysMenuThere) {
  desktop.tray_available = false;
  Start();
  desktop.menu_choice = [](const tk::testing::FakeDesktop::MenuPopup& popup) {
    for (std::size_t i = 0; i < popup.lines.size(); ++i)
      if (popup.lines[i].Caption == "&About") return int(i);
    return -1;
  };
  form->HostMouseDown(TMouseButton::mbRight, ssRight, 5, 60);
  form->HostMouseUp(TMouseButton::mbRight, 0, 6, 61);
  ASSERT_EQ(desktop.menus.size(), 1u);
  EXPECT_EQ(desktop.menus[0].at.X, form->Left() + 6);
  EXPECT_EQ(desktop.menus[0].at.Y, form->Top() + 61);
  std::vector<std::string> captions;
  for (const TMenuLine& line : desktop.menus[0].lines)
    captions.push_back(line.Caption);
  std::vector<std::string> items;
  for (TMenuItem* item : form->PopupMenu1->Items())
    if (item->Visible()) items.push_back(item->Caption());
  EXPECT_EQ(captions, items);
  EXPECT_EQ(captions.front(), "Hide");
  ASSERT_EQ(desktop.boxes.size(), 1u) << "the item chosen runs";
  EXPECT_EQ(desktop.boxes[0].caption, "Quorvane CD-Player");

  Press(form->Volumebar, TMouseButton::mbRight);
  Release(form->Volumebar, TMouseButton::mbRight);
  form->HostMouseDown(TMouseButton::mbLeft, ssLeft, 5, 60);
  form->HostMouseUp(TMouseButton::mbLeft, 0, 5, 60);
  form->HostMouseUp(TMouseButton::mbRight, 0, 5, 60);  // its press was a left one
  EXPECT_EQ(desktop.menus.size(), 1u);
}

// The desktop's token goes with the next activation, once.
TEST_F(MainFormTest, AnActivationTokenGoesWithTheNextActivationOnce) {
  Start();
  auto& host = *desktop.hosts.at(0);
  app->SetActivationToken("launch-1");
  form->ComeForward();  // shown, not minimised: brought to the front
  app->BringToFront();
  EXPECT_EQ(host.tokens, (std::vector<std::string>{"launch-1"}));
  EXPECT_EQ(host.activations, (std::vector<std::string>{"launch-1", ""}));

  host.minimized = true;
  app->SetActivationToken("launch-2");
  form->ComeForward();  // minimised: restored with it
  EXPECT_FALSE(host.minimized);
  EXPECT_EQ(host.tokens.back(), "launch-2");
  EXPECT_EQ(host.activations.back(), "launch-2");
  EXPECT_TRUE(app->ActivationToken().empty());
}

}  // namespace

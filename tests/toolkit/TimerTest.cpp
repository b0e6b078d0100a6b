// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "FakeDesktop.h"
#include "toolkit/Timer.h"

namespace tk {
namespace {

// Checks when a TTimer ticks, on the fixture's scheduler instead of the real clock. Advance moves
// the time forward and runs what falls due, and handlers note the time in ticks, so the expected
// lists are exact milliseconds from the start of the test.
class Timers : public ::testing::Test, public testing::ToolkitFixture {
 protected:
  std::vector<int> ticks;
  // The scheduler counts in thousandths of a millisecond: 500000 becomes 500.
  int now() const { return int(scheduler.Now().count() / 1000); }
};

TEST_F(Timers, FiresEveryIntervalWhileEnabled) {
  TTimer t(app);
  t.SetInterval(500);
  t.OnTimer = [this](TObject*) { ticks.push_back(now()); };
  Advance(1600);
  t.SetEnabled(false);
  Advance(2000);
  EXPECT_EQ(ticks, (std::vector<int>{500, 1000, 1500}));
}

TEST_F(Timers, ReEnablingStartsThePeriodAfresh) {
  TTimer t(app);
  t.SetInterval(500);
  t.OnTimer = [this](TObject*) { ticks.push_back(now()); };
  Advance(700);
  t.SetEnabled(false);
  Advance(100);
  // Enabled again at 800, so the next tick is at 1300. The 200 ms already run since the tick at
  // 500 are forgotten.
  t.SetEnabled(true);
  Advance(1100);
  EXPECT_EQ(ticks, (std::vector<int>{500, 1300, 1800}));
}

TEST_F(Timers, AnIntervalChangedInsideTheHandlerCountsFromThatTick) {
  // The seek buttons' repeat: first after 400 ms, then every 100 ms.
  TTimer t(app);
  t.SetInterval(400);
  t.OnTimer = [&](TObject*) {
    ticks.push_back(now());
    // Set again on every tick; from the second one on the value is the same and changes nothing.
    t.SetInterval(100);
  };
  Advance(750);
  EXPECT_EQ(ticks, (std::vector<int>{400, 500, 600, 700}));
}

TEST_F(Timers, SettingTheSameValueDoesNotRestart) {
  TTimer t(app);
  t.SetInterval(500);
  t.OnTimer = [this](TObject*) { ticks.push_back(now()); };
  Advance(300);
  // Restarting at 300 would put the first tick at 800, past the 600 ms run here.
  t.SetInterval(500);
  t.SetEnabled(true);
  Advance(300);
  EXPECT_EQ(ticks, (std::vector<int>{500}));
}

TEST_F(Timers, ADisabledTimerFromTheStartNeverFiresAndAFreedOneStops) {
  auto* off = new TTimer(app);
  // A new timer starts enabled, as the other tests rely on, so it is switched off first.
  off->SetEnabled(false);
  off->OnTimer = [this](TObject*) { ticks.push_back(-1); };
  auto* gone = new TTimer(app);
  gone->SetInterval(100);
  gone->OnTimer = [this](TObject*) { ticks.push_back(now()); };
  Advance(150);
  delete gone;
  Advance(1000);
  EXPECT_EQ(ticks, (std::vector<int>{100}));
  EXPECT_EQ(scheduler.ActiveTimers(), 0u);
}

TEST_F(Timers, AnExceptionInAHandlerIsShownAndTheTimerGoesOn) {
  app->SetTitle("Quorvane Cdplayer");
  TTimer t(app);
  t.SetInterval(100);
  t.OnTimer = [this](TObject*) {
    ticks.push_back(now());
    // Throws on the first tick only; the second, at 200, shows that the timer survived.
    if (ticks.size() == 1) throw std::runtime_error("Failed to set data for 'Repeat'");
  };
  Advance(250);
  EXPECT_EQ(ticks, (std::vector<int>{100, 200}));
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text, "Failed to set data for 'Repeat'");
  EXPECT_EQ(desktop.boxes[0].caption, "Quorvane Cdplayer");
  EXPECT_EQ(desktop.boxes[0].type, MB_OK | MB_ICONERROR);
}

}  // namespace
}  // namespace tk

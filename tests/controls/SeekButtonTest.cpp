// SPDX-License-Identifier: GPL-3.0-or-later
// The seek buttons' press-and-hold repeat, on the virtual clock.

#include <stdexcept>

#include "PanelFixture.h"
#include "controls/SkipBackButton.h"
#include "controls/skipnextbutton.h"

using namespace tk;

namespace controls_test {
namespace {

// Puts one seek button at (20, 20) and logs when each click comes, in virtual milliseconds. Time
// passes through Advance, so the expected click times are exact.
template <class B>
class SeekButtonTest : public PanelFixture {
 protected:
  SeekButtonTest() {
    button = Place<B>(20, 20);
    button->OnClick = [this](TObject*) { clickTimes.push_back(Now()); };
    button->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    button->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    ShowForm();
  }

  // Milliseconds since StartClock, or since the scheduler's zero if a test never called it.
  long Now() const {
    return long(std::chrono::duration_cast<timing::Millis>(scheduler.Now() - start).count());
  }
  // Call it right before Press, so that logged times count from the press.
  void StartClock() { start = scheduler.Now(); }

  B* button;
  timing::Duration start{};
  std::vector<long> clickTimes;
  int downs = 0;
  int ups = 0;
};

using SeekButtons = ::testing::Types<TSkipBackButton, TSkipNextButton>;
TYPED_TEST_SUITE(SeekButtonTest, SeekButtons);

TYPED_TEST(SeekButtonTest, ShortPressNeverClicks) {
  this->Press(28, 28);
  // Half of the 400 ms delay; the long wait after the release then shows that no late tick
  // follows.
  this->Advance(200);
  this->Release(28, 28);
  this->Advance(1000);
  EXPECT_TRUE(this->clickTimes.empty());
  EXPECT_EQ(this->downs, 1);
  EXPECT_EQ(this->ups, 1);
}

TYPED_TEST(SeekButtonTest, HeldItClicksAt400ThenEvery100UntilReleased) {
  this->StartClock();
  this->Press(28, 28);
  this->Advance(399);
  EXPECT_TRUE(this->clickTimes.empty());
  // Brings the hold to 750 ms: clicks fall at 400, 500, 600 and 700, and the release comes before
  // the one due at 800.
  this->Advance(351);
  this->Release(28, 28);
  this->Advance(1000);
  EXPECT_EQ(this->clickTimes, (std::vector<long>{400, 500, 600, 700}));
  EXPECT_EQ(this->button->State(), TPushState::psUp);
}

TYPED_TEST(SeekButtonTest, DraggingOffDoesNotStopTheRepeats) {
  this->StartClock();
  this->Press(28, 28);
  this->Move(120, 50);
  // Ends exactly on a tick, and the click due at 600 is included.
  this->Advance(600);
  EXPECT_EQ(this->clickTimes, (std::vector<long>{400, 500, 600}));
  EXPECT_EQ(this->button->State(), TPushState::psPressed) << "the pressed look stays while held";
  this->Release(120, 50);
  EXPECT_EQ(this->ups, 1) << "the release far away still reaches the button";
  this->Advance(500);
  EXPECT_EQ(this->clickTimes.size(), 3u);
}

TYPED_TEST(SeekButtonTest, EveryPressRepeatsAfresh) {
  this->Press(28, 28);
  this->Advance(450);
  this->Release(28, 28);
  // The 450 ms hold covers only the click at 400. Its logged time is not compared, as the clock
  // was not started for this press.
  ASSERT_EQ(this->clickTimes.size(), 1u);
  this->StartClock();
  this->Press(28, 28);
  this->Advance(399);
  EXPECT_EQ(this->clickTimes.size(), 1u) << "the second press waits 400 ms again";
  // 399 + 101 = 500 ms into the second press, which adds the clicks at 400 and 500 to the earlier
  // one.
  this->Advance(101);
  this->Release(28, 28);
  EXPECT_EQ(this->clickTimes.size(), 3u);
  EXPECT_EQ(this->clickTimes[1], 400);
  EXPECT_EQ(this->clickTimes[2], 500);
}

// A middle press runs the timer but never looks pressed, so its ticks click
// nothing; its release stops the timer.
TYPED_TEST(SeekButtonTest, MiddlePressStartsTheTimerWithoutClicking) {
  this->Press(28, 28, TMouseButton::mbMiddle);
  EXPECT_EQ(this->downs, 1);
  // The timer does not exist until a press needs it, so the pointer is checked before use.
  ASSERT_NE(this->button->RepeatTimer(), nullptr);
  EXPECT_TRUE(this->button->RepeatTimer()->Enabled());
  EXPECT_EQ(this->button->State(), TPushState::psUp);
  // A left press held this long would have clicked seven times, at 400 to 1000.
  this->Advance(1000);
  EXPECT_TRUE(this->clickTimes.empty());
  this->Release(28, 28, TMouseButton::mbMiddle);
  EXPECT_FALSE(this->button->RepeatTimer()->Enabled());
}

TYPED_TEST(SeekButtonTest, RightButtonIsIgnoredAltogether) {
  this->Press(28, 28, TMouseButton::mbRight);
  this->Advance(1000);
  this->Release(28, 28, TMouseButton::mbRight);
  EXPECT_EQ(this->downs, 0);
  EXPECT_EQ(this->ups, 0);
  // Still null: a right press does not even create the timer.
  EXPECT_EQ(this->button->RepeatTimer(), nullptr);
  EXPECT_TRUE(this->clickTimes.empty());
}

TYPED_TEST(SeekButtonTest, DisabledButtonPassesInputBeneath) {
  int panelDowns = 0;
  this->panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++panelDowns; };
  this->button->SetEnabled(false);
  this->Press(28, 28);
  this->Advance(1000);
  this->Release(28, 28);
  EXPECT_EQ(panelDowns, 1);
  EXPECT_EQ(this->downs, 0);
  EXPECT_TRUE(this->clickTimes.empty());
}

TYPED_TEST(SeekButtonTest, FailingClickHandlerStopsTheRepeats) {
  int calls = 0;
  // Takes the place of the fixture's handler, so clickTimes stays empty here and calls does the
  // counting.
  this->button->OnClick = [&](TObject*) {
    ++calls;
    throw std::runtime_error("seek failed");
  };
  this->Press(28, 28);
  // Room for seven clicks, yet the first one throws at 400 ms and ends the series. The mouse
  // button is never released, so it is the failure that stops the timer, and only one message box
  // appears.
  this->Advance(1000);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(this->desktop.boxes.size(), 1u);
  EXPECT_FALSE(this->button->RepeatTimer()->Enabled());
}

TYPED_TEST(SeekButtonTest, ReleasedUnderThePointerItShowsTheHoverColourAgain) {
  // Hovering first means the highlight is already on before the press; no move follows the
  // release, so the hover colour has to return by itself.
  this->Move(28, 28);
  this->Press(28, 28);
  EXPECT_TRUE(this->button->MouseOver());
  this->Release(28, 28);
  EXPECT_TRUE(this->button->MouseOver());
  EXPECT_EQ(this->button->State(), TPushState::psUp);
  // The centre of the glyph: orange again.
  EXPECT_EQ(ColorFromPixel(this->form->Picture().PixelAt(28, 28)), ColorToRGB(clOrange));
}

}  // namespace
}  // namespace controls_test

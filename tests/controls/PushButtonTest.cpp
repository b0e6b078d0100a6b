// SPDX-License-Identifier: GPL-3.0-or-later
// The press, drag, release and highlight behaviour that every push button
// except the two seek buttons shares, run through the toolkit's mouse routing
// for each of those classes.

#include <stdexcept>

#include "PanelFixture.h"
#include "controls/ModeButton.h"
#include "controls/NextButton.h"
#include "controls/PlayButton.h"
#include "controls/Powerbutton.h"
#include "controls/PrevButton.h"
#include "controls/RepeatButton.h"
#include "controls/StopButton.h"
#include "controls/TrackButton.h"
#include "controls/minimizebuttom.h"

using namespace tk;

namespace controls_test {
namespace {

// Puts one button of class B at (20, 20), logs its clicks and mouse presses, and shows the form.
// Tests aim in form coordinates while the button's handlers receive its own, so a press at (28,
// 28) is logged as (8, 8). GoogleTest builds a new fixture for each test, so counts start from
// zero.
template <class B>
class PushButtonTest : public PanelFixture {
 protected:
  PushButtonTest() {
    button = Place<B>(20, 20);
    // The sender is checked inside the handler, so every test that keeps this handler also proves
    // that the click names the button itself.
    button->OnClick = [this](TObject* sender) {
      EXPECT_EQ(sender, button);
      ++clicks;
    };
    // Logs a press of any mouse button, which lets the right-button test tell a delivered press
    // from a click.
    button->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
      downs.push_back({b, x, y});
    };
    ShowForm();
  }

  struct Down {
    TMouseButton button;
    int x, y;
  };

  // The crescent pixel of the rim: dark when up, light when pressed.
  TColor RimPixel() const { return ColorFromPixel(form->Picture().PixelAt(20 + 16, 20 + 11)); }

  B* button;
  int clicks = 0;
  std::vector<Down> downs;
};

using Buttons = ::testing::Types<TPlayButton, TStopButton, TPrevButton, TNextButton, TPowerButton,
                                 TminimizeButton, TRepeatButton, TModeButton, TTrackButton>;
// Each test below is instantiated once per listed class. The fixture is then a dependent base, so
// its members must be reached through this->.
TYPED_TEST_SUITE(PushButtonTest, Buttons);

TYPED_TEST(PushButtonTest, ClicksOnReleaseInside) {
  this->Press(28, 28);
  EXPECT_EQ(this->button->State(), TPushState::psPressed);
  EXPECT_EQ(this->RimPixel(), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(this->clicks, 0) << "nothing happens on the press itself";
  this->Release(28, 28);
  EXPECT_EQ(this->clicks, 1);
  EXPECT_EQ(this->button->State(), TPushState::psUp);
  EXPECT_EQ(this->RimPixel(), ColorToRGB(clBtnShadow));
  // Must be an ASSERT: with an empty log, the indexing below would be out of range.
  ASSERT_EQ(this->downs.size(), 1u);
  EXPECT_EQ(this->downs[0].x, 8);
  EXPECT_EQ(this->downs[0].y, 8);
}

TYPED_TEST(PushButtonTest, DraggedOutAndReleasedOutsideDoesNotClick) {
  this->Press(28, 28);
  // Only x changes, so leaving the button's columns is enough to raise it while the mouse button
  // is still held.
  this->Move(70, 28);
  EXPECT_EQ(this->button->State(), TPushState::psUp);
  EXPECT_EQ(this->RimPixel(), ColorToRGB(clBtnShadow)) << "raised face once the pointer left";
  this->Release(70, 28);
  EXPECT_EQ(this->clicks, 0);
}

TYPED_TEST(PushButtonTest, DraggedBackInAndReleasedClicksOnce) {
  this->Press(28, 28);
  this->Move(70, 28);
  // The count is taken after the drag out has been handled, so only the move back in can raise it.
  const int presents = this->Presents();
  // Sent straight to the form, with messages processed only after the checks, so the repaint has
  // to happen within this call.
  this->form->HostMouseMove(0, 30, 30);
  EXPECT_GT(this->Presents(), presents) << "a move back in repaints at once";
  EXPECT_EQ(this->button->State(), TPushState::psPressed);
  this->ProcessMessages();
  this->Release(30, 30);
  EXPECT_EQ(this->clicks, 1);
}

// The row just below the button still counts as inside; the column just
// right of it does not.
TYPED_TEST(PushButtonTest, InsideTestOfTheRelease) {
  // The first column past the button: a width of 30 would give 50, with columns 20 to 49 belonging
  // to it. The 20 repeats the position set in the fixture and must change with it.
  const int right = 20 + this->button->Width();
  const int bottom = 20 + this->button->Height();
  this->Press(28, 28);
  this->Release(28, bottom);
  EXPECT_EQ(this->clicks, 1);
  this->Press(28, 28);
  this->Release(right, 28);
  EXPECT_EQ(this->clicks, 1);
  this->Press(28, 28);
  // Last column together with the row below: still inside, so the count goes from 1 to 2.
  this->Release(right - 1, bottom);
  EXPECT_EQ(this->clicks, 2);
}

TYPED_TEST(PushButtonTest, RightPressShowsNoPressedFaceAndNeverClicks) {
  this->Press(28, 28, TMouseButton::mbRight);
  ASSERT_EQ(this->downs.size(), 1u);
  EXPECT_EQ(this->downs[0].button, TMouseButton::mbRight);
  EXPECT_EQ(this->button->State(), TPushState::psUp);
  EXPECT_EQ(this->RimPixel(), ColorToRGB(clBtnShadow));
  this->Release(28, 28, TMouseButton::mbRight);
  EXPECT_EQ(this->clicks, 0);
}

TYPED_TEST(PushButtonTest, MiddlePressNeverClicks) {
  this->Press(28, 28, TMouseButton::mbMiddle);
  EXPECT_EQ(this->button->State(), TPushState::psUp);
  this->Release(28, 28, TMouseButton::mbMiddle);
  EXPECT_EQ(this->clicks, 0);
}

TYPED_TEST(PushButtonTest, DoubleClickIsTwoClicks) {
  this->Press(28, 28);
  this->Release(28, 28);
  // The second press arrives flagged as a double click and must still act as an ordinary press, or
  // its release would not count.
  this->Press(28, 28, TMouseButton::mbLeft, ssDouble);
  this->Release(28, 28);
  EXPECT_EQ(this->clicks, 2);
}

TYPED_TEST(PushButtonTest, DisabledPassesInputBeneathAndShowsNoHighlight) {
  std::vector<TPoint> panelDowns;
  // The panel logs in its own coordinates, so the press appears as (28, 28), not the button's (8,
  // 8).
  this->panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    panelDowns.push_back({x, y});
  };
  this->button->SetEnabled(false);
  this->Move(28, 28);
  EXPECT_FALSE(this->button->MouseOver());
  this->Press(28, 28);
  this->Release(28, 28);
  EXPECT_TRUE(this->downs.empty());
  EXPECT_EQ(this->clicks, 0);
  ASSERT_EQ(panelDowns.size(), 1u);
  EXPECT_EQ(panelDowns[0], (TPoint{28, 28}));
}

TYPED_TEST(PushButtonTest, EnabledStateChangesUnderThePointerShowAtOnce) {
  this->Move(28, 28);
  EXPECT_TRUE(this->button->MouseOver());
  this->button->SetEnabled(false);
  EXPECT_FALSE(this->button->MouseOver());
  // Flushes the repaint caused by disabling, so that the paint found pending at the end can only
  // come from enabling.
  this->ProcessMessages();
  this->button->SetEnabled(true);
  EXPECT_TRUE(this->button->MouseOver()) << "highlighted without any pointer movement";
  EXPECT_TRUE(this->form->HasPendingPaint());
}

TYPED_TEST(PushButtonTest, NoHighlightWhileAnotherProgramIsActive) {
  this->desktop.active = false;
  this->Move(28, 28);
  EXPECT_FALSE(this->button->MouseOver());
  EXPECT_FALSE(this->form->HasPendingPaint());
  // Leaves the button first, so the next move enters it afresh with the program active.
  this->Move(70, 28);
  this->desktop.active = true;
  this->Move(28, 28);
  EXPECT_TRUE(this->button->MouseOver());
}

TYPED_TEST(PushButtonTest, LeavingClearsTheHighlight) {
  this->Move(28, 28);
  EXPECT_TRUE(this->button->MouseOver());
  this->Move(70, 28);
  EXPECT_FALSE(this->button->MouseOver());
}

// A failing click handler is reported by the toolkit; the button is left up
// and ready for the next press.
TYPED_TEST(PushButtonTest, FailingClickHandlerLeavesTheButtonUp) {
  // Replaces the fixture's handler and counts before throwing, so a failing call is still counted.
  this->button->OnClick = [this](TObject*) {
    ++this->clicks;
    throw std::runtime_error("no drive");
  };
  this->Press(28, 28);
  this->Release(28, 28);
  EXPECT_EQ(this->clicks, 1);
  ASSERT_EQ(this->desktop.boxes.size(), 1u);
  EXPECT_EQ(this->desktop.boxes[0].text, "no drive");
  EXPECT_EQ(this->button->State(), TPushState::psUp);
  // A second full press and release shows that the exception left no stuck state behind.
  this->Press(28, 28);
  EXPECT_EQ(this->button->State(), TPushState::psPressed);
  this->Release(28, 28);
  EXPECT_EQ(this->clicks, 2);
}

}  // namespace
}  // namespace controls_test

// SPDX-License-Identifier: GPL-3.0-or-later
// The buttons' own properties: modes and their hints, the setters that do
// nothing on an unchanged value, and the sizes and painting styles of every
// control of the panel.

#include <functional>

#include "PanelFixture.h"
#include "controls/Beeper.h"
#include "controls/Digit.h"
#include "controls/Mbar.h"
#include "controls/ModeButton.h"
#include "controls/NextButton.h"
#include "controls/PlayButton.h"
#include "controls/Powerbutton.h"
#include "controls/PrevButton.h"
#include "controls/RepeatButton.h"
#include "controls/SkipBackButton.h"
#include "controls/StopButton.h"
#include "controls/TrackButton.h"
#include "controls/Volumebar.h"
#include "controls/minimizebuttom.h"
#include "controls/skipnextbutton.h"

using namespace tk;

namespace controls_test {
namespace {

using ButtonPropertiesTest = PanelFixture;

// ShowForm runs every paint queued by the setup, so the pending paint seen after SetMode can only
// come from the change to Pause.
TEST_F(ButtonPropertiesTest, PlayHintFollowsTheMode) {
  auto* b = Place<TPlayButton>(20, 20);
  EXPECT_EQ(b->Mode(), TMyPlayButtonMode::Play);
  ShowForm();
  b->SetMode(TMyPlayButtonMode::Pause);
  EXPECT_EQ(b->Hint(), "Pause");
  EXPECT_TRUE(form->HasPendingPaint());
  b->SetMode(TMyPlayButtonMode::Play);
  EXPECT_EQ(b->Hint(), "Play");
}

TEST_F(ButtonPropertiesTest, StopHintFollowsTheMode) {
  auto* b = Place<TStopButton>(20, 20);
  EXPECT_EQ(b->Mode(), TMyStopButtonMode::Stop);
  // The starting mode, Stop, comes last so that each step is a real change. Had it come first,
  // SetMode would have had nothing to do and the hint would not have been written.
  const std::pair<TMyStopButtonMode, const char*> modes[] = {
      {TMyStopButtonMode::Eject, "Eject"},
      {TMyStopButtonMode::Inject, "Inject"},
      {TMyStopButtonMode::Stop, "Stop"},
  };
  for (const auto& [mode, hint] : modes) {
    b->SetMode(mode);
    EXPECT_EQ(b->Mode(), mode);
    EXPECT_EQ(b->Hint(), hint);
  }
}

TEST_F(ButtonPropertiesTest, RepeatHintFollowsContinue) {
  auto* b = Place<TRepeatButton>(20, 20);
  EXPECT_FALSE(b->Continue());
  EXPECT_EQ(b->ActiveColor(), clBlack);
  EXPECT_EQ(b->DeactiveColor(), clBlack);
  // Continue starts false, so true has to be set first; both calls are then changes and both write
  // the hint.
  b->SetContinue(true);
  EXPECT_EQ(b->Hint(), "Repeat");
  b->SetContinue(false);
  EXPECT_EQ(b->Hint(), "Non Repeat");
}

// The hint is only rewritten by a change; a setter given the current value
// leaves the hint and the picture alone.
TEST_F(ButtonPropertiesTest, UnchangedValuesDoNothing) {
  auto* play = Place<TPlayButton>(0, 0);
  auto* stop = Place<TStopButton>(20, 0);
  auto* repeat = Place<TRepeatButton>(40, 0);
  auto* mode = Place<TModeButton>(60, 0);
  // These values are set before the form is shown, so that the paints they cause are over by the
  // time the same values are set again. The play button is left in its starting mode, and clBlack
  // is already the active colour.
  stop->SetMode(TMyStopButtonMode::Eject);
  repeat->SetContinue(true);
  repeat->SetActiveColor(clBlack);
  repeat->SetDeactiveColor(clGreen);
  mode->SetMode(TMyButtomMode::Mode_Random);
  ShowForm();
  // The marker text replaces whatever hint the setup left behind. A setter that wrongly rewrote
  // its hint would overwrite the marker, even if the hint it wrote matched the mode. No messages
  // are processed between here and the paint check, so setting a hint must not schedule a paint
  // either.
  for (TControl* c : std::initializer_list<TControl*>{play, stop, repeat, mode})
    c->SetHint("as stored");

  play->SetMode(TMyPlayButtonMode::Play);
  stop->SetMode(TMyStopButtonMode::Eject);
  repeat->SetContinue(true);
  repeat->SetActiveColor(clBlack);
  repeat->SetDeactiveColor(clGreen);
  mode->SetMode(TMyButtomMode::Mode_Random);
  EXPECT_FALSE(form->HasPendingPaint());
  for (TControl* c : std::initializer_list<TControl*>{play, stop, repeat, mode})
    EXPECT_EQ(c->Hint(), "as stored");
}

// The two colours are kept but never drawn: a change repaints the button the
// same as before.
TEST_F(ButtonPropertiesTest, RepeatColoursRepaintWithoutChangingThePicture) {
  auto* b = Place<TRepeatButton>(20, 20);
  ShowForm();
  const std::string before = Picture(*b);
  b->SetActiveColor(clRed);
  // This has to be checked before Picture is called, because Picture processes messages and so
  // uses up the pending paint. For the same reason the later check sees only the paint caused by
  // SetDeactiveColor.
  EXPECT_TRUE(form->HasPendingPaint());
  EXPECT_EQ(Picture(*b), before);
  b->SetDeactiveColor(clYellow);
  EXPECT_TRUE(form->HasPendingPaint());
  EXPECT_EQ(Picture(*b), before);
  EXPECT_EQ(b->ActiveColor(), clRed);
  EXPECT_EQ(b->DeactiveColor(), clYellow);
}

TEST_F(ButtonPropertiesTest, ModeButtonRepaintsOnANewMode) {
  auto* b = Place<TModeButton>(20, 20);
  EXPECT_EQ(b->Mode(), TMyButtomMode::Mode_Normal);
  ShowForm();
  b->SetMode(TMyButtomMode::Mode_User);
  EXPECT_EQ(b->Mode(), TMyButtomMode::Mode_User);
  EXPECT_TRUE(form->HasPendingPaint());
}

// Size, and whether a repaint first restores the parent's background: a
// stain on the corner pixel (which no control draws) survives the repaint of
// an opaque control only.
struct StyleCase {
  const char* name;
  // Builds the control with the given owner. Returning the base pointer lets unrelated control
  // classes share one table.
  std::function<TControl*(TComponent*)> make;
  int width;
  int height;
  // True if the control paints without the parent's background being restored first, so that the
  // red stain is expected to stay.
  bool opaque;
};

// Wraps the constructor of C in a factory, since a table row cannot hold a type. The C* from the
// lambda converts to TControl* when it is stored in the std::function.
template <class C>
std::function<TControl*(TComponent*)> New() {
  return [](TComponent* owner) { return new C(owner); };
}

const StyleCase kStyles[] = {
    {"Play", New<TPlayButton>(), 18, 18, false},
    {"Stop", New<TStopButton>(), 18, 18, false},
    {"Track", New<TTrackButton>(), 18, 18, false},
    {"Prev", New<TPrevButton>(), 18, 18, true},
    {"Next", New<TNextButton>(), 18, 18, true},
    {"SkipBack", New<TSkipBackButton>(), 18, 18, true},
    {"SkipNext", New<TSkipNextButton>(), 18, 18, true},
    {"Power", New<TPowerButton>(), 18, 18, true},
    {"Minimize", New<TminimizeButton>(), 19, 19, true},
    {"Repeat", New<TRepeatButton>(), 18, 18, true},
    {"Mode", New<TModeButton>(), 19, 19, true},
    {"Digit", New<TDigit>(), 4, 10, false},
    {"Beeper", New<TBeeper>(), 8, 9, false},
    {"MBar", New<TMBar>(), 12, 16, false},
    {"Volumebar", New<TVolumebar>(), 16, 32, false},
};

class ControlStyle : public PanelFixture, public ::testing::WithParamInterface<StyleCase> {};

// Places the control by hand instead of through Place, which needs the class at compile time. No
// bounds are set, so the width and height checked are the ones the constructor chose.
TEST_P(ControlStyle, SizeAndBackground) {
  TControl* c = GetParam().make(form);
  c->SetParent(panel);
  c->SetLeft(20);
  c->SetTop(10);
  EXPECT_EQ(c->Width(), GetParam().width);
  EXPECT_EQ(c->Height(), GetParam().height);
  ShowForm();
  // The stain goes on after the first paint, straight into the form's picture at the control's top
  // left pixel. Invalidate then forces one more paint: if the panel's black is restored beneath
  // the control the red disappears, otherwise it remains because the control leaves its corner
  // alone.
  form->Picture().SetPixelAt(20, 10, PixelFromColor(clRed));
  c->Invalidate();
  ProcessMessages();
  const TColor corner = ColorFromPixel(form->Picture().PixelAt(20, 10));
  EXPECT_EQ(corner, GetParam().opaque ? clRed : clBlack);
}

// The row's name becomes the end of the test's name, so it must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllControls, ControlStyle, ::testing::ValuesIn(kStyles),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace controls_test

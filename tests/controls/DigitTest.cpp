// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Digit.h"
#include "PanelFixture.h"
#include "controls/Beeper.h"

using namespace tk;
using tk::testing::Rows;

namespace controls_test {
namespace {

// Checks two small display controls, the digit and the beeper, by comparing the pixels they paint
// with pictures drawn as text. Each case in the table pairs a value with the picture expected on a
// 5 x 9 digit, and single tests reuse some of those pictures. The tests share a pattern: place the
// control, set it up, show the form to use up the first paint, then change something and look at
// the picture or at whether a paint is pending.
struct DigitCase {
  int value;
  const char* picture;
};

// Entries 0 to 10 must stay at the index equal to their value, because other tests pick pictures
// by index, such as kDigits[10] for the blank. Horizontal bars lie on rows 0, 4 and 8 and upright
// ones on rows 1 to 3 and 5 to 7, so the corners are never lit. Values 10 and 255 light nothing.
const DigitCase kDigits[] = {
    {0, R"(
      .###.
      #...#
      #...#
      #...#
      .....
      #...#
      #...#
      #...#
      .###.
    )"},
    {1, R"(
      .....
      ....#
      ....#
      ....#
      .....
      ....#
      ....#
      ....#
      .....
    )"},
    {2, R"(
      .###.
      ....#
      ....#
      ....#
      .###.
      #....
      #....
      #....
      .###.
    )"},
    {3, R"(
      .###.
      ....#
      ....#
      ....#
      .###.
      ....#
      ....#
      ....#
      .###.
    )"},
    {4, R"(
      .....
      #...#
      #...#
      #...#
      .###.
      ....#
      ....#
      ....#
      .....
    )"},
    {5, R"(
      .###.
      #....
      #....
      #....
      .###.
      ....#
      ....#
      ....#
      .###.
    )"},
    // No top bar on the 6.
    {6, R"(
      .....
      #....
      #....
      #....
      .###.
      #...#
      #...#
      #...#
      .###.
    )"},
    {7, R"(
      .###.
      ....#
      ....#
      ....#
      .....
      ....#
      ....#
      ....#
      .....
    )"},
    {8, R"(
      .###.
      #...#
      #...#
      #...#
      .###.
      #...#
      #...#
      #...#
      .###.
    )"},
    // The 9 keeps its bottom bar.
    {9, R"(
      .###.
      #...#
      #...#
      #...#
      .###.
      ....#
      ....#
      ....#
      .###.
    )"},
    {10, R"(
      .....
      .....
      .....
      .....
      .....
      .....
      .....
      .....
      .....
    )"},
    {255, R"(
      .....
      .....
      .....
      .....
      .....
      .....
      .....
      .....
      .....
    )"},
};

class DigitPicture : public PanelFixture, public ::testing::WithParamInterface<DigitCase> {};

TEST_P(DigitPicture, LightsTheSegmentsOfItsValue) {
  auto* d = Place<TDigit>(10, 10);
  // The constructor's 4 x 10 would cut off the right-hand column, so the digit is widened to the 5
  // x 9 of the pictures.
  d->SetBounds(10, 10, 5, 9);
  d->SetColor(clBtnHighlight);
  // Start from an 8 so that every unlit segment has to go dark again.
  d->SetValue(8);
  // The 8 has to be really painted before the value changes; without this paint there would be no
  // lit segments to clear. In the case for 8 itself the second SetValue changes nothing and this
  // first paint is what gets compared.
  ShowForm();
  d->SetValue(static_cast<std::uint8_t>(GetParam().value));
  EXPECT_EQ(Picture(*d), Rows(GetParam().picture));
}

INSTANTIATE_TEST_SUITE_P(Values, DigitPicture, ::testing::ValuesIn(kDigits),
                         [](const auto& param) { return std::to_string(param.param.value); });

using DigitTest = PanelFixture;

TEST_F(DigitTest, BlankThenDigitAgain) {
  auto* d = Place<TDigit>(10, 10);
  d->SetBounds(10, 10, 5, 9);
  d->SetColor(clBtnHighlight);
  ShowForm();
  d->SetValue(10);
  // Picture runs the pending paint, so the blank is on the form before the 7 is set and the 7 is
  // drawn from nothing.
  EXPECT_EQ(Picture(*d), Rows(kDigits[10].picture));
  d->SetValue(7);
  EXPECT_EQ(Picture(*d), Rows(kDigits[7].picture));
}

// At the constructor's 4 x 10 the right-hand column (segments b and c) is cut
// off; nothing is scaled and nothing spills onto the panel.
TEST_F(DigitTest, NarrowDigitLosesItsRightColumn) {
  auto* d = Place<TDigit>(10, 10);
  EXPECT_EQ(d->Width(), 4);
  EXPECT_EQ(d->Height(), 10);
  d->SetColor(clBtnHighlight);
  d->SetValue(8);
  ShowForm();
  // The area is 5 wide although the digit is only 4, so the last column belongs to the panel and
  // would show any spill. The tenth row is inside the digit but below its bottom bar.
  EXPECT_EQ(PictureAt({10, 10, 15, 20}), Rows(R"(
      .###.
      #....
      #....
      #....
      .###.
      #....
      #....
      #....
      .###.
      .....
    )"));
}

TEST_F(DigitTest, BlackOnTheBlackPanelHidesItWithoutLosingTheValue) {
  auto* d = Place<TDigit>(10, 10);
  d->SetBounds(10, 10, 5, 9);
  d->SetColor(clBtnHighlight);
  d->SetValue(8);
  ShowForm();
  d->SetColor(clBlack);
  // Black segments on black look exactly like the blank, yet Value still reports 8, and restoring
  // the colour brings the picture back without another SetValue.
  EXPECT_EQ(Picture(*d), Rows(kDigits[10].picture));
  EXPECT_EQ(d->Value(), 8);
  d->SetColor(clBtnHighlight);
  EXPECT_EQ(Picture(*d), Rows(kDigits[8].picture));
}

TEST_F(DigitTest, SystemColourIsTakenAtDrawTime) {
  auto* d = Place<TDigit>(10, 10);
  d->SetBounds(10, 10, 5, 9);
  d->SetColor(clBtnHighlight);
  d->SetValue(1);
  ShowForm();
  // The digit was first painted with the old highlight colour, and none of its setters is called
  // after this. Yellow can appear only if the system colour is looked up again when painting.
  SystemPalette::Current().Set(COLOR_BTNHIGHLIGHT, clYellow);
  form->HostSystemColorsChanged();
  EXPECT_EQ(Picture(*d), Rows(R"(
      .....
      ....Y
      ....Y
      ....Y
      .....
      ....Y
      ....Y
      ....Y
      .....
    )"));
}

TEST_F(DigitTest, UnchangedValueOrColourSchedulesNoRepaint) {
  auto* d = Place<TDigit>(10, 10);
  d->SetColor(clBtnHighlight);
  d->SetValue(3);
  ShowForm();
  d->SetValue(3);
  d->SetColor(clBtnHighlight);
  EXPECT_FALSE(form->HasPendingPaint());
  // A real change must still schedule a paint, which shows that the check above did not pass
  // merely because paints are never reported.
  d->SetValue(4);
  EXPECT_TRUE(form->HasPendingPaint());
}

TEST_F(DigitTest, TakesNoMouseEvents) {
  auto* d = Place<TDigit>(10, 10);
  int events = 0;
  d->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++events; };
  d->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++events; };
  d->OnClick = [&](TObject*) { ++events; };
  ShowForm();
  // The point (11, 11) lies inside the digit, so the count stays at zero because the digit refuses
  // the mouse and not because the press missed it.
  Press(11, 11);
  Release(11, 11);
  EXPECT_EQ(events, 0);
}

using BeeperTest = PanelFixture;

TEST_F(BeeperTest, ShowsTwoDotsOnlyWhileActive) {
  auto* b = Place<TBeeper>(10, 10);
  EXPECT_EQ(b->Width(), 8);
  EXPECT_EQ(b->Height(), 9);
  // Narrowed from the constructor's 8 x 9 to match the pictures, where both dots are one pixel
  // wide and two high.
  b->SetBounds(10, 10, 4, 9);
  b->SetColor(clBtnHighlight);
  ShowForm();
  constexpr const char* kOff = R"(
      ....
      ....
      ....
      ....
      ....
      ....
      ....
      ....
      ....
    )";
  // Active has not been set yet, so this also pins down that a new beeper starts switched off.
  EXPECT_EQ(Picture(*b), Rows(kOff));
  b->SetActive(true);
  EXPECT_EQ(Picture(*b), Rows(R"(
      ....
      ....
      ..#.
      ..#.
      ....
      ....
      ..#.
      ..#.
      ....
    )"));
  b->SetActive(false);
  EXPECT_EQ(Picture(*b), Rows(kOff));
}

TEST_F(BeeperTest, UnchangedSettingsScheduleNoRepaint) {
  auto* b = Place<TBeeper>(10, 10);
  b->SetColor(clBtnHighlight);
  b->SetActive(true);
  ShowForm();
  b->SetActive(true);
  b->SetColor(clBtnHighlight);
  EXPECT_FALSE(form->HasPendingPaint());
  b->SetColor(clRed);
  EXPECT_TRUE(form->HasPendingPaint());
}

}  // namespace
}  // namespace controls_test

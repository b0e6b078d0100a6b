// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelFixture.h"
#include "controls/Mbar.h"
#include "controls/Volumebar.h"

using namespace tk;
using tk::testing::Rows;

namespace controls_test {
namespace {

// --- meter column ----------------------------------------------------------

struct PeakCase {
  // The number of lines expected to be lit. It is an int so that std::to_string can name the test,
  // and is narrowed to a byte for SetPeak.
  int peak;
  const char* picture;
};

// Lines are counted from the bottom with a dark row between them: line n lies on row 15 - 2 * (n -
// 1) of the 16 rows. Peak 1 lights row 15 alone, peak 7 reaches up to row 3, and peak 8 fills the
// column up to row 1. The first and last columns stay dark.
const PeakCase kPeaks[] = {
    {0, R"(
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
    )"},
    {1, R"(
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      ........
      .######.
    )"},
    {7, R"(
      ........
      ........
      ........
      .######.
      ........
      .######.
      ........
      .######.
      ........
      .######.
      ........
      .######.
      ........
      .######.
      ........
      .######.
    )"},
    {8, R"(
      ........
      .######.
      ........
      .######.
      ........
      .######.
      ........
      .######.
      ........
      .######.
      ........
      .######.
      ........
      .######.
      ........
      .######.
    )"},
};

class MeterColumnPicture : public PanelFixture, public ::testing::WithParamInterface<PeakCase> {};

TEST_P(MeterColumnPicture, StacksPeakLinesFromTheBottom) {
  auto* bar = Place<TMBar>(10, 4);
  // The pictures are 8 pixels wide, so the constructor's width of 12 has to be replaced.
  bar->SetBounds(10, 4, 8, 16);
  bar->SetColor(clBtnHighlight);
  // From a full column, so lines above the new peak must go dark again.
  bar->SetPeak(8);
  // Paints the full column first. Without that, a bar that failed to clear its old lines would
  // still match the pictures for lower peaks.
  ShowForm();
  bar->SetPeak(static_cast<std::uint8_t>(GetParam().peak));
  EXPECT_EQ(Picture(*bar), Rows(GetParam().picture));
}

INSTANTIATE_TEST_SUITE_P(Peaks, MeterColumnPicture, ::testing::ValuesIn(kPeaks),
                         [](const auto& param) { return std::to_string(param.param.peak); });

using MeterColumnTest = PanelFixture;

TEST_F(MeterColumnTest, StartsEmptyAt12By16AndTakesNoInput) {
  auto* bar = Place<TMBar>(10, 4);
  EXPECT_EQ(bar->Width(), 12);
  EXPECT_EQ(bar->Height(), 16);
  EXPECT_EQ(bar->Peak(), 0);
  int events = 0;
  bar->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++events; };
  bar->OnClick = [&](TObject*) { ++events; };
  ShowForm();
  // The bar covers 10 to 21 across and 4 to 19 down, so this press falls inside it.
  Press(14, 10);
  Release(14, 10);
  EXPECT_EQ(events, 0);
}

// A steady signal must not repaint the meter 22 times a second.
TEST_F(MeterColumnTest, UnchangedPeakOrColourSchedulesNoRepaint) {
  auto* bar = Place<TMBar>(10, 4);
  bar->SetColor(clBtnHighlight);
  bar->SetPeak(3);
  // Clears the paints queued by the first colour and peak, so that any paint still pending below
  // comes from the repeated calls.
  ShowForm();
  bar->SetPeak(3);
  bar->SetColor(clBtnHighlight);
  EXPECT_FALSE(form->HasPendingPaint());
  bar->SetPeak(4);
  EXPECT_TRUE(form->HasPendingPaint());
}

// Lines that would lie above the top are outside the control and not drawn
// on the panel.
TEST_F(MeterColumnTest, PeakAboveHalfTheHeightStaysInside) {
  auto* bar = Place<TMBar>(10, 10);
  // Only 6 pixels high, and placed at 10 so that there is panel above it to catch a spill. The
  // lines fall on rows 5, 3 and 1 of the bar; a fourth would need row -1. A peak of 200 therefore
  // shows the same three lines as a peak of 3 would.
  bar->SetBounds(10, 10, 8, 6);
  bar->SetColor(clBtnHighlight);
  bar->SetPeak(200);
  ShowForm();
  // Starts four rows above the bar, and those rows have to stay black.
  EXPECT_EQ(PictureAt({10, 6, 18, 16}), Rows(R"(
      ........
      ........
      ........
      ........
      ........
      .######.
      ........
      .######.
      ........
      .######.
    )"));
}

// --- volume bar ------------------------------------------------------------

struct VolumeCase {
  int width;
  int height;
  int volume;
  const char* top;  // the first 19 rows at most; the rest stays black
};

// Lines hang from the top on rows 1, 3, 5 and so on up to 17, whatever the height. From level 1
// upward, row 17 - 2 * i is lit for each i from 0 to the level. At level 5 that gives rows 17 up
// to 7, six lines, but a bar 16 high has no row 17 and shows five. At level 0 every line is grey,
// the one on row 17 included.
const VolumeCase kVolumes[] = {
    {15, 16, 0, R"(
      ...............
      .ggggggggggggg.
      ...............
      .ggggggggggggg.
      ...............
      .ggggggggggggg.
      ...............
      .ggggggggggggg.
      ...............
      .ggggggggggggg.
      ...............
      .ggggggggggggg.
      ...............
      .ggggggggggggg.
      ...............
      .ggggggggggggg.
    )"},
    {15, 16, 1, R"(
      ...............
      .ggggggggggggg.
      ...............
      .ggggggggggggg.
      ...............
      .ggggggggggggg.
      ...............
      .ggggggggggggg.
      ...............
      .ggggggggggggg.
      ...............
      .ggggggggggggg.
      ...............
      .ggggggggggggg.
      ...............
      .#############.
    )"},
    {15, 16, 5, R"(
      ...............
      .ggggggggggggg.
      ...............
      .ggggggggggggg.
      ...............
      .ggggggggggggg.
      ...............
      .#############.
      ...............
      .#############.
      ...............
      .#############.
      ...............
      .#############.
      ...............
      .#############.
    )"},
    {15, 16, 8, R"(
      ...............
      .#############.
      ...............
      .#############.
      ...............
      .#############.
      ...............
      .#############.
      ...............
      .#############.
      ...............
      .#############.
      ...............
      .#############.
      ...............
      .#############.
    )"},
    {16, 32, 0, R"(
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
    )"},
    {16, 32, 1, R"(
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
      .##############.
      ................
      .##############.
      ................
    )"},
    {16, 32, 5, R"(
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
      .gggggggggggggg.
      ................
      .##############.
      ................
      .##############.
      ................
      .##############.
      ................
      .##############.
      ................
      .##############.
      ................
      .##############.
      ................
    )"},
    {16, 32, 8, R"(
      ................
      .##############.
      ................
      .##############.
      ................
      .##############.
      ................
      .##############.
      ................
      .##############.
      ................
      .##############.
      ................
      .##############.
      ................
      .##############.
      ................
      .##############.
      ................
    )"},
};

class VolumePicture : public PanelFixture, public ::testing::WithParamInterface<VolumeCase> {};

// On the panel's 16-pixel bar exactly Volume lines show lit; on the default
// 32-pixel bar all nine show and a level of 1 or more lights Volume + 1.
TEST_P(VolumePicture, LightsTheLowerLines) {
  const VolumeCase& c = GetParam();
  auto* bar = Place<TVolumebar>(10, 4);
  bar->SetBounds(10, 4, c.width, c.height);
  // Starting from the highest level with all lines lit means that the lines above the new level
  // have to be painted grey again.
  bar->SetVolume(8);
  ShowForm();
  bar->SetVolume(c.volume);
  std::string expected = Rows(c.top);
  // Adds the black rows that the table leaves out: 13 of them, rows 19 to 31, for a bar 32 high.
  // For a height of 16 the table already holds every row and the loop does not run.
  for (int y = 19; y < c.height; ++y)
    expected += std::string(std::size_t(c.width), '.') + "\n";
  EXPECT_EQ(Picture(*bar), expected);
}

INSTANTIATE_TEST_SUITE_P(Levels, VolumePicture, ::testing::ValuesIn(kVolumes),
                         [](const auto& param) {
                           // Gives names such as 15x16_5. An underscore is used because test names
                           // may hold only letters, digits and underscores.
                           return std::to_string(param.param.width) + "x" +
                                  std::to_string(param.param.height) + "_" +
                                  std::to_string(param.param.volume);
                         });

// Gives each test a shown 15 x 16 bar at (20, 4), at level 0, whose handlers record what it
// reports. Presses at (25, 10) hit the bar.
class VolumebarTest : public PanelFixture {
 protected:
  VolumebarTest() {
    bar = Place<TVolumebar>(20, 4);
    bar->SetBounds(20, 4, 15, 16);
    // Stores the level as it stands when the click arrives, so a test can tell that the step was
    // made before the click and not after it.
    bar->OnClick = [this](TObject*) { clicks.push_back(bar->Volume()); };
    bar->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    bar->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    ShowForm();
  }
  // The lowest line (row 15): lit once the level is 1 or more.
  TColor LowestLine() const { return ColorFromPixel(form->Picture().PixelAt(25, 4 + 15)); }

  TVolumebar* bar;
  std::vector<int> clicks;  // the level at each click
  int downs = 0;
  int ups = 0;
};

TEST_F(VolumebarTest, StartsAtZeroOn16By32) {
  // A second bar is needed here because the fixture has already resized its own. This one gets no
  // parent, so the values read are those of the constructor alone.
  auto* fresh = new TVolumebar(form);
  EXPECT_EQ(fresh->Volume(), 0);
  EXPECT_EQ(fresh->Width(), 16);
  EXPECT_EQ(fresh->Height(), 32);
}

// One press: the level before it, the button used and the level expected after it.
struct StepCase {
  int start;
  TMouseButton button;
  int after;
};

TEST_F(VolumebarTest, PressStepsTheLevelAtOnceAndTheReleaseClicks) {
  // Left raises by one and stops at 8, right lowers by one and stops at 0, and the middle button
  // leaves the level alone. The rows that start at 8 and 0 check the two ends.
  const StepCase steps[] = {
      {4, TMouseButton::mbLeft, 5},  {8, TMouseButton::mbLeft, 8},   {4, TMouseButton::mbRight, 3},
      {0, TMouseButton::mbRight, 0}, {4, TMouseButton::mbMiddle, 4},
  };
  for (const StepCase& s : steps) {
    SCOPED_TRACE(s.start);
    bar->SetVolume(s.start);
    // Uses up the paint caused by SetVolume before the presents are counted, otherwise that paint
    // could be mistaken for the one made by the press.
    ProcessMessages();
    clicks.clear();
    const int presents = Presents();
    // Calls the form directly instead of using Press, which would process messages and run any
    // pending paint. The count can then rise only if the bar paints within the press itself.
    form->HostMouseDown(s.button, 0, 25, 10);
    EXPECT_EQ(bar->Volume(), s.after);
    EXPECT_GT(Presents(), presents) << "shown at once, even when the level did not move";
    EXPECT_TRUE(clicks.empty()) << "nothing is written before the release";
    // The release clicks for each button in the table, even the middle one, and even when the
    // level was already at its end.
    Release(25, 10, s.button);
    EXPECT_EQ(clicks, std::vector<int>{s.after}) << "one click per release";
  }
}

TEST_F(VolumebarTest, LevelShowsWhileTheButtonIsStillDown) {
  // At level 0 the right button has nothing to lower, so the lowest line stays grey.
  Press(25, 10, TMouseButton::mbRight);
  EXPECT_EQ(LowestLine(), ColorToRGB(clGray));
  Release(25, 10, TMouseButton::mbRight);
  // No messages are processed between this press and the reading of the pixel, and LowestLine does
  // not process any either. The line is lit only if the bar repaints itself during the press.
  form->HostMouseDown(TMouseButton::mbLeft, 0, 25, 10);
  EXPECT_EQ(LowestLine(), ColorToRGB(clBtnHighlight));
}

// The bar holds the mouse: released elsewhere, with either button, it keeps
// the new level and is told of the release, but nothing is written.
TEST_F(VolumebarTest, ReleasedAwayChangesTheLevelWithoutAClick) {
  const StepCase cases[] = {{4, TMouseButton::mbLeft, 5}, {4, TMouseButton::mbRight, 3}};
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.after);
    // Sets the level afresh for each row, as the row before has moved it. The counters start again
    // too, while clicks needs no clearing because it must stay empty throughout.
    bar->SetVolume(c.start);
    downs = ups = 0;
    Press(25, 10, c.button);
    // The point (80, 40) is on the panel, well outside the bar. The bar still has to receive the
    // release there, which is what the count of ups confirms.
    Move(80, 40);
    Release(80, 40, c.button);
    EXPECT_EQ(bar->Volume(), c.after);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(bar->MouseCapture());
    Press(80, 40, c.button);  // the next press goes where it is, not to the bar
    Release(80, 40, c.button);
    // Still 1 after a second press at the same point, so the bar let go of the mouse at the first
    // release.
    EXPECT_EQ(downs, 1);
  }
}

TEST_F(VolumebarTest, DoubleClickRaisesByTwo) {
  bar->SetVolume(2);
  Press(25, 10);
  Release(25, 10);
  // The second press of a double click arrives marked ssDouble and has to count as a full step of
  // its own: 2 becomes 3, then 4, with one click for each release.
  Press(25, 10, TMouseButton::mbLeft, ssDouble);
  Release(25, 10);
  EXPECT_EQ(bar->Volume(), 4);
  EXPECT_EQ(clicks, (std::vector<int>{3, 4}));
}

TEST_F(VolumebarTest, DisabledBarTakesNoInput) {
  int panelDowns = 0;
  panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++panelDowns; };
  bar->SetEnabled(false);
  Press(25, 10);
  Release(25, 10);
  // The level starts at 0 and a left press would have raised it to 1, so an unchanged 0 is a real
  // result here.
  EXPECT_EQ(bar->Volume(), 0);
  EXPECT_TRUE(clicks.empty());
  // The press is not lost: it goes to the panel underneath the disabled bar.
  EXPECT_EQ(panelDowns, 1);
}

TEST_F(VolumebarTest, LevelsOutsideTheRangeAreIgnored) {
  bar->SetVolume(3);
  ProcessMessages();
  // The levels run from 0 to 8. Values outside are dropped and not clamped: 9 leaves the level at
  // 3 instead of moving it to 8. The last value is the current level, which must not schedule a
  // paint either.
  for (int v : {9, -1, 100, 3}) {
    bar->SetVolume(v);
    EXPECT_EQ(bar->Volume(), 3);
  }
  EXPECT_FALSE(form->HasPendingPaint());
  // Zero is the lowest valid level and must be accepted. Unlike a mouse press, SetVolume leaves
  // its paint pending until messages are processed.
  bar->SetVolume(0);
  EXPECT_EQ(bar->Volume(), 0);
  EXPECT_TRUE(form->HasPendingPaint());
}

}  // namespace
}  // namespace controls_test

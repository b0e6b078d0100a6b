// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeDesktop.h"
#include "PixelGrid.h"
#include "audio/LevelMeter.h"
#include "controls/Mbar.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"

namespace {

// A captured buffer as the main window's capture gives it: 4048 samples.
std::vector<std::int16_t> Buffer() {
  return std::vector<std::int16_t>(4048, 0);
}

// MeterLevels takes its length in bytes, so the 4048 samples are passed as 8096.
TMeterLevels Read(const std::vector<std::int16_t>& b) {
  return MeterLevels(b.data(), std::int32_t(b.size() * 2));
}

TEST(AudioMeter, SilenceAndNegativeSignalsGiveNothing) {
  auto b = Buffer();
  EXPECT_EQ(Read(b), TMeterLevels{});
  // Every third sample is the lowest 16-bit value and the others run from -2 down to -4048, so no
  // sample is above zero. A meter that went by magnitude would light up here.
  for (std::size_t i = 0; i < b.size(); ++i)
    b[i] = std::int16_t(i % 3 == 0 ? -32768 : -1 - int(i % 20000));
  EXPECT_EQ(Read(b), TMeterLevels{});
}

// The channels are interleaved: even sample positions feed RBar and odd ones LBar. A peak of 20000
// is about 4.35 lines of 4596, which rounds to 4. Comparing whole TMeterLevels values also shows
// that no other column was lit.
TEST(AudioMeter, FirstChannelDrivesRBarsAndSecondTheLBars) {
  auto b = Buffer();
  b[0] = 20000;
  TMeterLevels right;
  right.RBar[0] = 4;
  EXPECT_EQ(Read(b), right);

  b[0] = 0;
  b[1] = 20000;
  TMeterLevels left;
  left.LBar[0] = 4;
  EXPECT_EQ(Read(b), left);
}

TEST(AudioMeter, LevelThresholdsRoundHalvesToEven) {
  // The lowest maximum of each level, and the one just below it.
  const int from[] = {0, 2299, 6894, 11491, 16086, 20683, 25278, 29875};
  // The table fits a line height of 4596. Two and a half lines is 11490, which goes to the even 2,
  // so level 3 starts at 11491. Three and a half lines is 16086, which goes to the even 4, so
  // level 4 starts on that very value.
  for (int level = 1; level < 8; ++level) {
    EXPECT_EQ(MeterLevel(from[level]), level) << from[level];
    EXPECT_EQ(MeterLevel(from[level] - 1), level - 1) << from[level] - 1;
  }
  EXPECT_EQ(MeterLevel(2298), 0);  // exactly half a line, to the even 0
  EXPECT_EQ(MeterLevel(6893), 1);  // one and a half lines is 6894, to the even 2
  EXPECT_EQ(MeterLevel(32767), 7);
  EXPECT_EQ(MeterLevel(0), 0);
  EXPECT_EQ(MeterLevel(-5), 0);

  auto b = Buffer();
  const std::pair<std::int16_t, int> lone[] = {{2298, 0}, {2299, 1}, {32767, 7}};
  for (auto [sample, level] : lone) {
    // The same sample is overwritten on each pass, so it is the only one above zero. Position 2 is
    // even and in the first stretch, hence RBar[0].
    b[2] = sample;
    EXPECT_EQ(Read(b).RBar[0], level) << sample;
  }
}

TEST(AudioMeter, EachStretchEndsWhereTheNextBegins) {
  // Stretch k covers samples kMeterStretches[k] up to the next start; both
  // ends of each stretch, in both channels, land in that stretch's columns.
  for (std::size_t k = 0; k < 8; ++k) {
    const int first = kMeterStretches[k];
    const int last = kMeterStretches[k + 1] - 1;
    // The starts are even, so `first` and `last - 1` belong to the first channel, and `first + 1`
    // and `last` to the second. For stretch 0 these are samples 0, 1, 30 and 31. An end that was
    // off by one would light a neighbouring column or none.
    for (int p : {first, first + 1, last - 1, last}) {
      auto b = Buffer();
      b[std::size_t(p)] = 32767;
      TMeterLevels want;
      (p % 2 == 0 ? want.RBar : want.LBar)[k] = 7;
      EXPECT_EQ(Read(b), want) << "sample " << p << " stretch " << k;
    }
  }
  // The loop above takes its positions from kMeterStretches itself and would follow a changed
  // table, so the numbers are pinned here. The ninth entry is the end of the last stretch, not the
  // start of another.
  const int bounds[] = {0, 32, 64, 130, 260, 500, 1000, 2000, 4000};
  for (std::size_t k = 0; k < 9; ++k)
    EXPECT_EQ(kMeterStretches[k], bounds[k]);
}

TEST(AudioMeter, HighestSampleOfAStretchCounts) {
  auto b = Buffer();
  b[500] = 3000;   // stretch 5, first channel
  b[998] = 25278;  // same stretch and channel: the higher wins
  // As a magnitude this would be the largest value in the stretch and give level 7; the expected 6
  // comes from 25278, so the sign counts.
  b[700] = -32768;
  b[1001] = 11491;  // stretch 6, second channel
  TMeterLevels want;
  want.RBar[5] = 6;
  want.LBar[6] = 3;
  EXPECT_EQ(Read(b), want);
}

TEST(AudioMeter, SamplesFrom4000OnAreIgnored) {
  auto b = Buffer();
  // Fills the last 48 samples of a full-size buffer, the part past the final stretch.
  for (std::size_t p = 4000; p < b.size(); ++p)
    b[p] = 32767;
  EXPECT_EQ(Read(b), TMeterLevels{});
}

TEST(AudioMeter, ShortBufferIsReadOnlyAsFarAsItGoes) {
  std::vector<std::int16_t> b(4000, 0);
  b[3] = 32767;
  // 3000 bytes are 1500 samples, so reading stops inside stretch 6. If the length were taken as a
  // count of samples, this one would be read and LBar[7] would show 7.
  b[2999] = 32767;  // beyond the 3000 bytes given
  TMeterLevels want;
  want.LBar[0] = 7;
  EXPECT_EQ(MeterLevels(b.data(), 3000), want);
  // A length of zero or below gives empty levels, not an error.
  EXPECT_EQ(MeterLevels(b.data(), 0), TMeterLevels{});
  EXPECT_EQ(MeterLevels(b.data(), -8), TMeterLevels{});
}

// The sixteen columns of the main window's meter, on a black panel.
class AudioMeterColumns : public ::testing::Test, public tk::testing::ToolkitFixture {
 protected:
  AudioMeterColumns() {
    form = new tk::TForm(app);
    form->SetBorderStyle(tk::TFormBorderStyle::bsNone);
    form->SetBounds(0, 0, 136, 24);
    auto* panel = new tk::TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 136, 24);
    panel->SetColor(tk::clBlack);
    panel->SetBevelOuter(tk::TPanelBevel::bvNone);
    // The two sets mirror each other: LBars run from x 4 to 60 left to right, RBars from 124 down
    // to 68. Index 0 is therefore at the outer edge on both sides, and the two index 7 columns
    // meet at x 68.
    for (int k = 0; k < 8; ++k) {
      LBars[k] = Column(panel, 4 + 8 * k);
      RBars[k] = Column(panel, 124 - 8 * k);
    }
    // Shown and painted before the test body runs, so a paint found pending later comes from the
    // test's own changes.
    form->Show();
    ProcessMessages();
  }

  TMBar* Column(tk::TPanel* panel, int x) {
    auto* c = new TMBar(form);
    c->SetParent(panel);
    c->SetBounds(x, 4, 8, 16);
    // Picture has a character for black and for white only, so the lit lines must paint as white
    // to show up as '#'.
    c->SetColor(tk::clBtnHighlight);
    return c;
  }

  // Runs the waiting paints first, then cuts out the 16 rows from y 4 to 20 that the columns
  // occupy. Row 0 of the result is thus the top of a column, not of the form.
  std::string Picture() {
    ProcessMessages();
    return tk::testing::Grid(form->Picture(), {0, 4, 136, 20},
                             {{tk::clBlack, '.'}, {tk::clWhite, '#'}});
  }

  tk::TForm* form;
  TMBar* LBars[8];
  TMBar* RBars[8];
};

TEST_F(AudioMeterColumns, ReadingLightsTheColumnsOuterOnesFirst) {
  auto b = Buffer();
  b[1] = 20000;     // LBar1: 4 lines
  b[3998] = 32767;  // RBar8: 7 lines
  b[2] = 2299;      // RBar1: 1 line
  ShowMeterLevels(Read(b), LBars, RBars);
  EXPECT_EQ(LBars[0]->Peak(), 4);
  EXPECT_EQ(RBars[7]->Peak(), 7);
  EXPECT_EQ(RBars[0]->Peak(), 1);
  // A line is six pixels wide, one pixel in from each side of its 8-pixel column, and lines stack
  // upward from row 15 on every second row. Four lines take rows 9, 11, 13 and 15; seven reach up
  // to row 3. LBars[0] at x 4 therefore lights pixels 5 to 10.
  EXPECT_EQ(Picture(), tk::testing::Rows(R"(
    ........................................................................................................................................
    ........................................................................................................................................
    ........................................................................................................................................
    .....................................................................######.............................................................
    ........................................................................................................................................
    .....................................................................######.............................................................
    ........................................................................................................................................
    .....................................................................######.............................................................
    ........................................................................................................................................
    .....######..........................................................######.............................................................
    ........................................................................................................................................
    .....######..........................................................######.............................................................
    ........................................................................................................................................
    .....######..........................................................######.............................................................
    ........................................................................................................................................
    .....######..........................................................######..................................................######.....
  )"));
}

TEST_F(AudioMeterColumns, ASteadySignalRepaintsNothing) {
  auto b = Buffer();
  b[0] = 16086;
  ShowMeterLevels(Read(b), LBars, RBars);
  ProcessMessages();
  EXPECT_FALSE(form->HasPendingPaint());
  // The levels equal those already shown. The check has to come before ProcessMessages, which
  // would carry out a pending paint and hide it.
  ShowMeterLevels(Read(b), LBars, RBars);
  EXPECT_FALSE(form->HasPendingPaint());
  // Going back to silence must ask for a paint, or the old lines would stay. It also proves that
  // HasPendingPaint can report one in this setup.
  b[0] = 0;
  ShowMeterLevels(Read(b), LBars, RBars);
  EXPECT_TRUE(form->HasPendingPaint());
  ProcessMessages();
  EXPECT_EQ(Picture().find('#'), std::string::npos);
}

}  // namespace

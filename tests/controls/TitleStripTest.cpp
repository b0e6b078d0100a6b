// SPDX-License-Identifier: GPL-3.0-or-later
// The title strip: the dot font, the rendered strip and the scroll, on the
// virtual clock. The strip lies at (4, 23) on a black panel, as on the panel.

#include <string>

#include "PanelFixture.h"
#include "controls/DotFont.h"
#include "controls/TitleStrip.h"

using namespace tk;
using tk::testing::Grid;
using tk::testing::Rows;

namespace controls_test {
namespace {

const tk::testing::Legend kDots = {{clBlack, '.'}, {clWhite, '#'}, {clYellow, 'Y'}};

struct FontBand {
  int left;
  int right;
  const char* picture;
};

// The 37 glyphs, 7 columns each: blank, 0 to 9, A to Z, then the blank
// column 259.
const FontBand kFontBands[] = {{0, 70, R"(
      .........#.#......#.##.#.#.##.#.#.##.....##.#.#.#..#.#.##.#.#.#..#.#..
      ......................................................................
      .......#...#.#......#......#......##.....##......#............##.....#
      ......................................................................
      .......#..#..#......##.#.#.#..#.#.##.#.#.##.#.#.##.#.#......#....#.#..
      ......................................................................
      .......#.#...#......##............#......#......##.....#..#....#.....#
      ......................................................................
      .........#.#........##.#.#.##.#.#.#......##.#.#.#..#.#..#........#.#..
    )"},
                               {70, 140, R"(
      ..#.#....#.#..#.#.#....#.#.##.#.#....#.#.##.#.#.#..#.#.##.....#..#.#..
      ......................................................................
      #.....##.....##.....##......#.....##......#......#......#.....#...#...
      ......................................................................
      ..#.#.##.#.#.##.#.#..#......#.....##.#.#..#.#.#..#...#.##.#.#.#...#...
      ......................................................................
      ......##.....##.....##......#.....##......#......#.....##.....#...#...
      ......................................................................
      ......##.....##.#.#....#.#.##.#.#....#.#.##........#.#.##.....#..#.#..
    )"},
                               {140, 210, R"(
      ......##.....##......#.....##.....#..#.#..#.#.#....#.#..#.#.#....#.#.#
      ......................................................................
      ......##...#..#......#.#.#.##.#...##.....##.....##.....##.....##......
      ......................................................................
      ......##.#....#......#..#..##...#.##.....##.#.#..#.....##.#.#....#.#..
      ......................................................................
      #.....##...#..#......#.....##.....##.....##......#...#..#.....#......#
      ......................................................................
      ..#.#..#.....##.#.#.##.....##.....#..#.#..#........#...##.....##.#.#..
    )"},
                               {210, 260, R"(
      .#.#.#.#.....##.....##.....##.....##.....##.#.#.#.
      ..................................................
      ...#...#.....##.....##.....#.#...#.#.....#.....#..
      ..................................................
      ...#...#.....##.....##..#..#...#....#...#....#....
      ..................................................
      ...#...#.....#.#...#.#..#..#.#...#....#....#......
      ..................................................
      ...#.....#.#....#.#....#.#..#.....#...#...#.#.#.#.
    )"}};

TEST(DotFont, PictureHoldsTheThirtySevenGlyphs) {
  TBitmap font;
  controls::LoadDotFontPicture(font);
  ASSERT_EQ(font.Width(), 260);
  ASSERT_EQ(font.Height(), 9);
  for (const FontBand& band : kFontBands) {
    SCOPED_TRACE(band.left);
    EXPECT_EQ(Grid(font, {band.left, 0, band.right, 9}, kDots), Rows(band.picture));
  }
}

constexpr const char* kNoDisc = R"(
      .#.....#....#.#.............#.#.#......#.#......#.#.#....#.#.#.
      ...............................................................
      .#.#...#..#.....#...........#.....#.....#.....#........#.......
      ...............................................................
      .#...#.#..#.....#...........#.....#.....#.......#.#....#.......
      ...............................................................
      .#.....#..#.....#...........#.....#.....#...........#..#.......
      ...............................................................
      .#.....#....#.#.............#.#.#......#.#....#.#.#......#.#.#.
    )";

constexpr const char* kZZ = R"(
      .#.#.#.#..#.#.#.#.
      ..................
      ......#........#..
      ..................
      ....#........#....
      ..................
      ..#........#......
      ..................
      .#.#.#.#..#.#.#.#.
    )";

constexpr const char* kZ9a0 = R"(
      .#.#.#.#....#.#......#.#......#.#...
      ....................................
      ......#...#.....#..#.....#..#...#.#.
      ....................................
      ....#.......#.#.#..#.#.#.#..#..#..#.
      ....................................
      ..#.............#..#.....#..#.#...#.
      ....................................
      .#.#.#.#........#..#.....#....#.#...
    )";

// B, J, O, R and K as the font's table has them.
constexpr const char* kBjork = R"(
      .#.#.#..........#....#.#....#.#.#....#.....#.
      .............................................
      .#.....#........#..#.....#..#.....#..#...#...
      .............................................
      .#.#.#..........#..#.....#..#.#.#....#.#.....
      .............................................
      .#.....#..#.....#..#.....#..#.....#..#...#...
      .............................................
      .#.#.#......#.#......#.#....#.....#..#.....#.
    )";

class TitleStripTest : public PanelFixture {
 protected:
  TitleStripTest() {
    strip = new TTitleStrip(form);
    strip->SetParent(panel);
    strip->SetLeft(4);
    strip->SetTop(23);
  }

  // Ticks of the 200 ms scroll timer.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i)
      Advance(TTitleStrip::kScrollMs);
  }
  std::string StripBitmap() const {
    return Grid(strip->TitleBitmap(), strip->TitleBitmap().BoundsRect(), kDots);
  }
  // Columns [from, to) of the box, in box coordinates, with the box's 11
  // rows and one row of the panel above and below it.
  std::string Box(int from, int to) { return PictureAt({4 + from, 22, 4 + to, 35}); }
  std::string BlackBox(int width) {
    std::string s;
    for (int y = 0; y < 13; ++y)
      s += std::string(std::size_t(width), '.') + "\n";
    return s;
  }

  TTitleStrip* strip;
};

TEST_F(TitleStripTest, BoxIs145By11AndScrollsFromTheStart) {
  EXPECT_EQ(strip->Width(), 145);
  EXPECT_EQ(strip->Height(), 11);
  ASSERT_NE(strip->MFTimer, nullptr);
  EXPECT_TRUE(strip->MFTimer->Enabled());
  EXPECT_EQ(strip->MFTimer->Interval(), 200);
  ShowForm();
  Tick(30);
  EXPECT_EQ(Box(-4, 149), BlackBox(153)) << "nothing to show before the first text";
}

TEST_F(TitleStripTest, FontIsRecolouredToTheHighlightColour) {
  SystemPalette::Current().Set(COLOR_BTNHIGHLIGHT, clYellow);
  auto* yellow = new TTitleStrip(form);
  // The A: glyph 11.
  EXPECT_EQ(Grid(yellow->FontBitmap(), {77, 0, 84, 9}, kDots), Rows(R"(
      ..Y.Y..
      .......
      Y.....Y
      .......
      Y.Y.Y.Y
      .......
      Y.....Y
      .......
      Y.....Y
    )"));
}

TEST_F(TitleStripTest, NoDiscIsRenderedGlyphByGlyph) {
  strip->SetTitleText("No Disc");
  EXPECT_EQ(strip->TitleLength(), 7);
  EXPECT_EQ(strip->TitleBitmap().Width(), 63);
  EXPECT_EQ(strip->TitleBitmap().Height(), 9);
  EXPECT_EQ(StripBitmap(), Rows(kNoDisc));
}

TEST_F(TitleStripTest, SmallLettersUseTheCapitalGlyphs) {
  strip->SetTitleText("ZZ");
  EXPECT_EQ(StripBitmap(), Rows(kZZ));
  strip->SetTitleText("zz");
  EXPECT_EQ(StripBitmap(), Rows(kZZ));
  strip->SetTitleText("Z9a0");
  EXPECT_EQ(StripBitmap(), Rows(kZ9a0));
}

// Anything but digits and letters is a blank cell, and a character written
// in several UTF-8 bytes still takes one cell.
TEST_F(TitleStripTest, OtherCharactersAreBlankCellsOfNineColumns) {
  strip->SetTitleText("-& \xE2\x99\xAA\xE2\x82\xAC.");  // - & blank note euro full-stop
  EXPECT_EQ(strip->TitleLength(), 6);
  EXPECT_EQ(strip->TitleBitmap().Width(), 54);
  std::string black;
  for (int y = 0; y < 9; ++y)
    black += std::string(54, '.') + "\n";
  EXPECT_EQ(StripBitmap(), black);
}

// Letters the font lacks are drawn as their Latin, unaccented form, for the
// strip only: the text itself (what a screen reader hears) stays.
TEST_F(TitleStripTest, LettersOfOtherScriptsAreDrawnInTheFontsLetters) {
  strip->SetTitleText("Bj\xC3\xB6rk");
  EXPECT_EQ(strip->TitleText(), "Bj\xC3\xB6rk");
  EXPECT_EQ(strip->TitleLength(), 5);
  EXPECT_EQ(StripBitmap(), Rows(kBjork));
  strip->SetTitleText("BJORK");
  EXPECT_EQ(StripBitmap(), Rows(kBjork));

  const struct {
    const char* what;
    const char* text;
    const char* drawn;  // as the same ASCII text would draw it
  } cases[] = {
      {"accents", "Gl\xC3\xB3s\xC3\xB3li", "GLOSOLI"},
      {"two words", "Sigur R\xC3\xB3s", "SIGUR ROS"},
      {"Cyrillic", "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", "KINO"},
      {"kana", "\xE3\x81\xA8\xE3\x81\x86\xE3\x81\x8D\xE3\x82\x87\xE3\x81\x86", "TOUKYOU"},
      {"a sign with no letters stays blank",
       "A\xE2\x99\xAA"
       "B",
       "A B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    strip->SetTitleText(c.drawn);
    const std::string ascii = StripBitmap();
    const int length = strip->TitleLength();
    strip->SetTitleText(c.text);
    EXPECT_EQ(strip->TitleText(), c.text);
    EXPECT_EQ(strip->TitleLength(), length);
    EXPECT_EQ(StripBitmap(), ascii);
  }
}

// Written out longer than given (one Han character is a syllable of Latin
// letters), the drawn text is cut after 255 characters as any text is.
TEST_F(TitleStripTest, ATransliterationLongerThanTheStripIsCut) {
  std::string han;
  for (int i = 0; i < 200; ++i)
    han += "\xE6\x9D\xB1";  // 200 characters, each "dong" and a blank
  strip->SetTitleText(han);
  EXPECT_EQ(strip->TitleText(), han);
  EXPECT_EQ(strip->TitleLength(), 255);
  EXPECT_EQ(strip->ShownText().size(), 255u);
  EXPECT_EQ(strip->ShownText().substr(0, 10), "dong dong ");
  EXPECT_EQ(strip->TitleBitmap().Width(), 2295);
}

TEST_F(TitleStripTest, StrayBytesCountOneCellEach) {
  strip->SetTitleText("A\xFF\xC3Z");
  EXPECT_EQ(strip->TitleLength(), 4);
  EXPECT_EQ(strip->TitleBitmap().Width(), 36);
}

// One character: the strip is 9 wide and starts at 145 + 9 = 154; the glyph
// first shows at 137 on the second tick and the strip starts over on the
// 19th.
TEST_F(TitleStripTest, OneCharacterScrollsIntoViewAndStartsOver) {
  ShowForm();
  strip->SetTitleText("Z");
  EXPECT_EQ(strip->TitlePos(), 154);
  Tick();
  EXPECT_EQ(strip->TitlePos(), 145);
  EXPECT_EQ(Box(120, 148), BlackBox(28)) << "still beyond the right edge";
  Tick();
  EXPECT_EQ(strip->TitlePos(), 136);
  EXPECT_EQ(Box(130, 148), Rows(R"(
      ..................
      .......#.#.#.#....
      ..................
      ............#.....
      ..................
      ..........#.......
      ..................
      ........#.........
      ..................
      .......#.#.#.#....
      ..................
      ..................
      ..................
    )"));
  Tick(16);
  EXPECT_EQ(strip->TitlePos(), -8);
  EXPECT_EQ(Box(-4, 20), BlackBox(24));
  Tick();
  EXPECT_EQ(strip->TitlePos(), 154) << "reset on the 19th tick";
  EXPECT_EQ(Box(-4, 149), BlackBox(153));
  Tick(2);
  EXPECT_EQ(strip->TitlePos(), 136) << "and the same again";
}

TEST_F(TitleStripTest, SevenCharactersRepeatEvery31Ticks) {
  ShowForm();
  strip->SetTitleText("No Disc");
  std::vector<int> positions;
  for (int tick = 1; tick <= 62; ++tick) {
    Tick();
    positions.push_back(strip->TitlePos());
  }
  for (int tick = 1; tick <= 30; ++tick)
    EXPECT_EQ(positions[tick - 1], 208 - 9 * tick) << tick;
  EXPECT_EQ(positions[30], 208) << "reset on tick 31";
  for (int tick = 1; tick <= 31; ++tick)
    EXPECT_EQ(positions[tick + 30], positions[tick - 1]) << tick;
}

// The strip is an opaque copy clipped to the box: rows 9 and 10 stay black
// and nothing reaches the panel on either side.
TEST_F(TitleStripTest, StripIsClippedToTheBox) {
  ShowForm();
  strip->SetTitleText("No Disc");
  Tick(8);
  EXPECT_EQ(strip->TitlePos(), 136);
  EXPECT_EQ(Box(134, 148), Rows(R"(
      ..............
      ...#.....#....
      ..............
      ...#.#...#....
      ..............
      ...#...#.#....
      ..............
      ...#.....#....
      ..............
      ...#.....#....
      ..............
      ..............
      ..............
    )"));
  Tick(16);
  EXPECT_EQ(strip->TitlePos(), -8);
  EXPECT_EQ(Box(-4, 14), Rows(R"(
      ..................
      ........#.#.......
      ..................
      ......#.....#.....
      ..................
      ......#.....#.....
      ..................
      ......#.....#.....
      ..................
      ........#.#.......
      ..................
      ..................
      ..................
    )"));
}

TEST_F(TitleStripTest, EmptyTextBlacksTheBoxAndStopsTheScroll) {
  ShowForm();
  strip->SetTitleText("No Disc");
  Tick(12);
  strip->SetTitleText("");
  EXPECT_EQ(strip->TitleLength(), 0);
  EXPECT_EQ(strip->TitleBitmap().Width(), 0);
  EXPECT_FALSE(strip->MFTimer->Enabled());
  EXPECT_EQ(Box(-4, 149), BlackBox(153));
  const int pos = strip->TitlePos();
  Tick(40);
  EXPECT_EQ(strip->TitlePos(), pos);
  EXPECT_EQ(Box(-4, 149), BlackBox(153));

  strip->SetTitleText("AB");
  EXPECT_TRUE(strip->MFTimer->Enabled());
  EXPECT_EQ(strip->TitlePos(), 18 + 145);
  Tick(3);
  EXPECT_EQ(strip->TitlePos(), 136);
}

// Off screen (hidden, minimised or wholly covered) no timer runs for the
// strip, yet it moves every 200 ms from the moment its text was set: seen
// again, it is drawn at once where it would be by then, and its next step
// comes on that grid, not a whole period after the show.
TEST_F(TitleStripTest, OffScreenNothingWakesAndSeenAgainTheStripIsWhereTheClockSays) {
  ShowForm();
  strip->SetTitleText("Z");  // 19 steps a cycle, from 154
  Tick(2);
  ASSERT_EQ(strip->TitlePos(), 136);
  struct Way {
    const char* name;
    std::function<void()> away, back;
  };
  const Way ways[] = {
      {"hidden", [&] { form->Hide(); }, [&] { form->Show(); }},
      {"minimised or covered", [&] { form->HostExposed(false); }, [&] { form->HostExposed(true); }},
  };
  int step = 2;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    way.away();
    EXPECT_FALSE(strip->MFTimer->Enabled());
    const int pos = strip->TitlePos();
    // Seventeen steps and a half away; with the two after the show, a
    // whole cycle: the glyph is back where it was.
    Advance(17 * TTitleStrip::kScrollMs + 100);
    EXPECT_EQ(strip->TitlePos(), pos) << "nothing drew it meanwhile";
    way.back();
    step += 17;
    EXPECT_EQ(strip->TitlePos(), 154 - 9 * (step % 19)) << "drawn at once where it is by now";
    ProcessMessages();
    EXPECT_TRUE(strip->MFTimer->Enabled());
    Advance(99);
    EXPECT_EQ(strip->TitlePos(), 154 - 9 * (step % 19));
    Advance(1);
    ++step;
    EXPECT_EQ(strip->TitlePos(), 154 - 9 * (step % 19)) << "the next step on the grid";
    Tick();
    ++step;
    EXPECT_EQ(strip->TitlePos(), 154 - 9 * (step % 19)) << "and then every 200 ms";
  }
  EXPECT_EQ(step, 40);
  EXPECT_EQ(strip->TitlePos(), 136);
  EXPECT_EQ(Box(130, 148), Rows(R"(
      ..................
      .......#.#.#.#....
      ..................
      ............#.....
      ..................
      ..........#.......
      ..................
      ........#.........
      ..................
      .......#.#.#.#....
      ..................
      ..................
      ..................
    )"));

  // A text set while hidden starts its cycle then, not at the show.
  form->Hide();
  Advance(50);
  strip->SetTitleText("AB");  // 163 at the start, 21 steps a cycle
  EXPECT_FALSE(strip->MFTimer->Enabled());
  Advance(3 * TTitleStrip::kScrollMs + 20);
  form->Show();
  EXPECT_EQ(strip->TitlePos(), 163 - 27);
  EXPECT_EQ(Box(134, 148), Rows(R"(
      ..............
      .....#.#......
      ..............
      ...#.....#....
      ..............
      ...#.#.#.#....
      ..............
      ...#.....#....
      ..............
      ...#.....#....
      ..............
      ..............
      ..............
    )"));
  Advance(179);
  EXPECT_EQ(strip->TitlePos(), 136);
  Advance(1);
  EXPECT_EQ(strip->TitlePos(), 127);
}

// A new text restarts the period: the first tick comes a full 200 ms later.
TEST_F(TitleStripTest, NewTextRestartsTheScroll) {
  ShowForm();
  strip->SetTitleText("No Disc");
  Advance(300);
  strip->SetTitleText("Track");
  EXPECT_EQ(strip->TitlePos(), 45 + 145);
  Advance(199);
  EXPECT_EQ(strip->TitlePos(), 190);
  Advance(1);
  EXPECT_EQ(strip->TitlePos(), 181);
}

TEST_F(TitleStripTest, LongTextsAreCutAfter255Characters) {
  for (std::size_t length : {255u, 256u, 300u, 600u}) {
    SCOPED_TRACE(length);
    strip->SetTitleText(std::string(length, 'A'));
    EXPECT_EQ(strip->TitleLength(), 255);
    EXPECT_EQ(strip->TitleText(), std::string(255, 'A'));
    EXPECT_EQ(strip->TitleBitmap().Width(), 2295);
    EXPECT_EQ(strip->TitlePos(), 2295 + 145);
    EXPECT_TRUE(strip->MFTimer->Enabled());
  }
  std::string accents;
  for (int i = 0; i < 300; ++i)
    accents += "\xC3\xA9";
  strip->SetTitleText(accents);
  EXPECT_EQ(strip->TitleLength(), 255);
  EXPECT_EQ(strip->TitleText().size(), 510u) << "cut between characters, not inside one";
}

TEST_F(TitleStripTest, LongestStripStillStartsOverOnTime) {
  ShowForm();
  strip->SetTitleText(std::string(255, 'W'));
  Tick(2 * 255 + 16);
  EXPECT_EQ(strip->TitlePos(), 2440 - 9 * (2 * 255 + 16));
  Tick();
  EXPECT_EQ(strip->TitlePos(), 2440);
}

TEST_F(TitleStripTest, ColourChangeRecoloursTheDotsAndRestarts) {
  ShowForm();
  strip->SetTitleText("No Disc");
  Tick(10);
  SystemPalette::Current().Set(COLOR_BTNHIGHLIGHT, clYellow);
  form->HostSystemColorsChanged();
  EXPECT_EQ(strip->TitlePos(), 208);
  std::string yellow = Rows(kNoDisc);
  for (char& c : yellow)
    if (c == '#') c = 'Y';
  EXPECT_EQ(StripBitmap(), yellow);
  Tick(8);
  EXPECT_EQ(Box(141, 145), Rows(R"(
      ....
      ..Y.
      ....
      ..Y.
      ....
      Y.Y.
      ....
      ..Y.
      ....
      ..Y.
      ....
      ....
      ....
    )"));
}

// Even with no text the colour change runs the timer, over an empty strip.
TEST_F(TitleStripTest, ColourChangeWithoutTextScrollsNothing) {
  ShowForm();
  strip->SetTitleText("");
  form->HostSystemColorsChanged();
  EXPECT_TRUE(strip->MFTimer->Enabled());
  EXPECT_EQ(strip->TitlePos(), 145);
  Tick(40);
  EXPECT_EQ(Box(-4, 149), BlackBox(153));
}

// Whatever repaints the box shows the panel's black until the next tick.
TEST_F(TitleStripTest, RepaintShowsBlackUntilTheNextTick) {
  ShowForm();
  strip->SetTitleText("No Disc");
  Tick(16);
  const std::string shown = Box(-4, 149);
  ASSERT_NE(shown, BlackBox(153));
  panel->Invalidate();
  EXPECT_EQ(Box(-4, 149), BlackBox(153));
  Tick();
  EXPECT_NE(Box(-4, 149), BlackBox(153));
}

// Each step reaches the window as one rectangle, the box, in one frame: the
// black box and the text drawn into it go out together, not one after the
// other. The reset step too, which blacks the box twice.
TEST_F(TitleStripTest, EachStepPresentsTheBoxOnceInOneFrame) {
  ShowForm();
  strip->SetTitleText("Z");
  ProcessMessages();
  tk::testing::FakeDesktop::HostLog& host = *desktop.hosts.front();
  for (int tick = 1; tick <= 21; ++tick) {
    SCOPED_TRACE(tick);
    const int presents = host.presents;
    const int frames = host.frames;
    host.presented = {};
    Tick();
    EXPECT_EQ(host.presents - presents, 1);
    EXPECT_EQ(host.frames - frames, 1);
    EXPECT_EQ(host.presented, Bounds(4, 23, 145, 11));
  }
  EXPECT_EQ(strip->TitlePos(), 136) << "the glyph in sight again, after the reset";
  EXPECT_EQ(Box(130, 148), Rows(R"(
      ..................
      .......#.#.#.#....
      ..................
      ............#.....
      ..................
      ..........#.......
      ..................
      ........#.........
      ..................
      .......#.#.#.#....
      ..................
      ..................
      ..................
    )"));
}

}  // namespace
}  // namespace controls_test

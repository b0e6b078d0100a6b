// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "PixelGrid.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"

namespace tk {
namespace {

using testing::Grid;
using testing::Legend;
using testing::Rows;

// Draws small shapes through a canvas and checks the result pixel by pixel. Many tests make a
// black Sheet, whose pen is red and brush blue, draw on it and compare its grid with a picture
// written inline, where the legend turns colours into letters. Others read single pixels, or
// collect the rectangles that the canvas reports through OnChange. Each test starts from new
// sheets, so pen, brush and clip settings do not carry over; only the system palette is shared.
constexpr TColor kPen = clRed;
constexpr TColor kBrush = clBlue;
const Legend kLegend = {{clBlack, '.'}, {kPen, 'o'}, {kBrush, 'b'}, {clWhite, 'w'}};

// A bitmap with its own canvas, ready to draw on. The pen and brush colours differ, so a picture
// shows which of the two lit a pixel.
struct Sheet {
  explicit Sheet(int w, int h) : bitmap(w, h, clBlack) {
    canvas().Pen().Color = kPen;
    canvas().Brush().Color = kBrush;
  }
  TCanvas& canvas() { return bitmap.Canvas(); }
  std::string grid() const { return Grid(bitmap, bitmap.BoundsRect(), kLegend); }
  TBitmap bitmap;
};

TEST(Canvas, LinesInEveryDirectionLightTheFirstPointAndStopBeforeTheLast) {
  Sheet s(13, 13);
  // Eight ends, each five pixels from the middle along its direction. From (6, 6) to (11, 6) the
  // pixels 6 to 10 are lit and 11 stays dark, yet the pen then stands at 11.
  const TPoint ends[] = {{1, 1}, {6, 1}, {11, 1}, {11, 6}, {11, 11}, {6, 11}, {1, 11}, {1, 6}};
  for (TPoint end : ends) {
    s.canvas().MoveTo(6, 6);
    s.canvas().LineTo(end.X, end.Y);
    EXPECT_EQ(s.canvas().PenPos(), end);
  }
  EXPECT_EQ(s.grid(), Rows(R"(
    .............
    .............
    ..o...o...o..
    ...o..o..o...
    ....o.o.o....
    .....ooo.....
    ..ooooooooo..
    .....ooo.....
    ....o.o.o....
    ...o..o..o...
    ..o...o...o..
    .............
    .............
  )"));
}

TEST(Canvas, PolylineLeavesItsLastPointDarkAndAZeroLengthLineDrawsNothing) {
  Sheet s(6, 3);
  // The corner (4, 0) is dark as the end of the first stretch but lit as the start of the second;
  // (4, 2) ends the last one and stays dark.
  s.canvas().Polyline({{0, 0}, {4, 0}, {4, 2}});
  s.canvas().MoveTo(1, 2);
  s.canvas().LineTo(1, 2);
  EXPECT_EQ(s.grid(), Rows(R"(
    ooooo.
    ....o.
    ......
  )"));
}

// A level or upright line, either way, clipped: what changed is told as
// exactly the pixels lit.
TEST(Canvas, StraightLinesTellThePixelsTheyLitEitherWay) {
  struct Case {
    TPoint from, to;
    TRect lit;
  };
  // Rectangles leave out their right and bottom edges. Going left from (5, 2) to (1, 2) lights
  // columns 5 down to 2, hence {2, 2, 6, 3}. The last two lines run off both sides of the 6 x 4
  // sheet and are told as clipped to it.
  const Case cases[] = {
      {{1, 1}, {5, 1}, {1, 1, 5, 2}},   {{5, 2}, {1, 2}, {2, 2, 6, 3}},
      {{0, 0}, {0, 3}, {0, 0, 1, 3}},   {{3, 3}, {3, 0}, {3, 1, 4, 4}},
      {{-4, 1}, {20, 1}, {0, 1, 6, 2}}, {{2, 9}, {2, -9}, {2, 0, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from.X) + "," + std::to_string(c.from.Y) + " to " +
                 std::to_string(c.to.X) + "," + std::to_string(c.to.Y));
    Sheet s(6, 4);
    std::vector<TRect> changed;
    s.canvas().OnChange = [&](const TRect& r) { changed.push_back(r); };
    s.canvas().MoveTo(c.from.X, c.from.Y);
    s.canvas().LineTo(c.to.X, c.to.Y);
    EXPECT_EQ(changed, std::vector<TRect>{c.lit});
    // The told rectangle is filled in the pen's colour on a second sheet, so a line that lights
    // more or fewer pixels than it tells fails here.
    Sheet expected(6, 4);
    expected.canvas().Brush().Color = kPen;
    expected.canvas().FillRect(c.lit);
    EXPECT_EQ(s.grid(), expected.grid());
  }
}

TEST(Canvas, BoxesIncludeLeftAndTopButNotRightAndBottom) {
  {
    Sheet s(7, 5);
    // Right 5 and bottom 4 are outside: the box covers columns 1 to 4 and rows 1 to 3, with the
    // pen on its edge and the brush inside. FillRect below covers the same pixels with the brush
    // alone.
    s.canvas().Rectangle(1, 1, 5, 4);
    EXPECT_EQ(s.grid(), Rows(R"(
      .......
      .oooo..
      .obbo..
      .oooo..
      .......
    )"));
  }
  {
    Sheet s(7, 5);
    s.canvas().FillRect({1, 1, 5, 4});
    EXPECT_EQ(s.grid(), Rows(R"(
      .......
      .bbbb..
      .bbbb..
      .bbbb..
      .......
    )"));
  }
  {
    Sheet s(6, 6);
    s.canvas().Ellipse(0, 0, 5, 5);
    EXPECT_EQ(s.grid(), Rows(R"(
      .ooo..
      obbbo.
      obbbo.
      obbbo.
      .ooo..
      ......
    )"));
  }
}

TEST(Canvas, ClearBrushLeavesInsidesAlone) {
  Sheet s(6, 6);
  s.canvas().Brush().Style = TBrushStyle::bsClear;
  s.canvas().Ellipse(0, 0, 5, 5);
  // With a clear brush FillRect has nothing to paint, so the bottom row stays black.
  s.canvas().FillRect({0, 5, 6, 6});
  EXPECT_EQ(s.grid(), Rows(R"(
    .ooo..
    o...o.
    o...o.
    o...o.
    .ooo..
    ......
  )"));
}

// The outline that Ellipse draws in the same box, for comparing arcs with.
std::vector<TPoint> Outline(int x1, int y1, int x2, int y2) {
  // The box must fit within 20 x 20, since only those pixels are searched.
  Sheet s(20, 20);
  s.canvas().Brush().Style = TBrushStyle::bsClear;
  s.canvas().Ellipse(x1, y1, x2, y2);
  std::vector<TPoint> lit;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (s.canvas().Pixels(x, y) == kPen) lit.push_back({x, y});
  return lit;
}

TEST(Canvas, ArcsRunCounterclockwiseOnScreenFromStartToEnd) {
  struct Case {
    const char* what;
    TPoint start, end;
    bool (*keeps)(TPoint);
  };
  // Start and end only give directions from the middle of the box, so they may lie outside it. (9,
  // 18) is straight below the middle and (18, 9) straight to its right; counterclockwise from the
  // first to the second passes the lower right. Swapping them gives the other three quarters.
  const Case cases[] = {
      {"lower-right quarter", {9, 18}, {18, 9}, [](TPoint p) { return p.X >= 9 && p.Y >= 9; }},
      {"lower half", {0, 9}, {18, 9}, [](TPoint p) { return p.Y >= 9; }},
      {"all but the lower-right quarter",
       {18, 9},
       {9, 18},
       [](TPoint p) { return !(p.X >= 9 && p.Y >= 9); }},
      {"equal rays: the whole outline", {18, 9}, {18, 9}, [](TPoint) { return true; }},
  };
  const std::vector<TPoint> outline = Outline(1, 1, 17, 17);
  // An empty or tiny outline would let the comparisons below pass without testing much.
  ASSERT_GT(outline.size(), 40u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sheet s(20, 20);
    s.canvas().Arc(1, 1, 17, 17, c.start.X, c.start.Y, c.end.X, c.end.Y);
    int expected = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        const bool on_outline =
            std::find(outline.begin(), outline.end(), TPoint{x, y}) != outline.end();
        // Every pixel of the sheet is checked, so one lit off the outline fails as well as one
        // missing from the arc.
        const bool want = on_outline && c.keeps({x, y});
        expected += want;
        EXPECT_EQ(s.canvas().Pixels(x, y) == kPen, want) << "at " << x << "," << y;
      }
    }
    EXPECT_GT(expected, 0);
  }
}

TEST(Canvas, FilledPolygonLightsEveryVertexAndEdge) {
  // The play button's triangle, moved to (1, 1).
  Sheet t(7, 11);
  // Unlike a line, the polygon closes on itself and lights all its corners: the tip (5, 5) is lit,
  // with the brush filling columns 2 to 4 of that row.
  t.canvas().Polygon({{1, 1}, {1, 9}, {5, 5}});
  EXPECT_EQ(t.grid(), Rows(R"(
    .......
    .o.....
    .oo....
    .obo...
    .obbo..
    .obbbo.
    .obbo..
    .obo...
    .oo....
    .o.....
    .......
  )"));
}

TEST(Canvas, BrushCopyReplacesExactlyTheWhitePixels) {
  TBitmap source(4, 1);
  source.Canvas().SetPixels(0, 0, clWhite);
  source.Canvas().SetPixels(1, 0, clBlack);
  source.Canvas().SetPixels(2, 0, 0xFFFFFE);  // almost white stays
  source.Canvas().SetPixels(3, 0, clWhite);
  Sheet s(5, 1);
  s.canvas().Brush().Color = kBrush;
  // Source column x lands in column x + 1. The white columns 0 and 3 become brush colour at 1 and
  // 4, the others are copied as they are, and column 0 of the sheet is not touched.
  s.canvas().BrushCopy({1, 0, 5, 1}, source, source.BoundsRect(), clWhite);
  EXPECT_EQ(s.canvas().Pixels(0, 0), clBlack);
  EXPECT_EQ(s.canvas().Pixels(1, 0), kBrush);
  EXPECT_EQ(s.canvas().Pixels(2, 0), clBlack);
  EXPECT_EQ(s.canvas().Pixels(3, 0), 0xFFFFFEu);
  EXPECT_EQ(s.canvas().Pixels(4, 0), kBrush);
}

TEST(Canvas, DrawAndCopyRectClipAtTheDestinationAndTheClip) {
  TBitmap block(4, 4, clWhite);
  {
    Sheet s(5, 5);
    // Of the 4 x 4 block, only its two right columns and two top rows fall on the sheet.
    s.canvas().Draw(-2, 3, block);
    EXPECT_EQ(s.grid(), Rows(R"(
      .....
      .....
      .....
      ww...
      ww...
    )"));
  }
  {
    // A canvas whose origin and clip are those of a 3 x 2 control at (1, 1).
    Sheet s(6, 5);
    // The clip is given in the bitmap's coordinates, while drawing counts from the origin. The
    // block drawn at (-1, -1) would cover bitmap pixels 0 to 3 each way, but only columns 1 to 3
    // of rows 1 and 2 may change.
    s.canvas().SetTarget(&s.bitmap, {1, 1}, Bounds(1, 1, 3, 2));
    s.canvas().Draw(-1, -1, block);
    s.canvas().CopyRect({0, 0, 8, 8}, block.Canvas(), {0, 0, 4, 4});
    s.canvas().Pen().Color = kPen;
    s.canvas().MoveTo(-5, 1);
    s.canvas().LineTo(10, 1);
    // Read back, the clip is in the canvas's own coordinates, so it starts at (0, 0).
    EXPECT_EQ(s.canvas().ClipRect(), Bounds(0, 0, 3, 2));
    EXPECT_EQ(s.grid(), Rows(R"(
      ......
      .www..
      .ooo..
      ......
      ......
    )"));
  }
}

// From a control's canvas (its origin one pixel in) and a source rectangle
// that runs off the source: only what the source has is copied, and what
// changed is told in the target's coordinates.
TEST(Canvas, CopyRectTakesOnlyWhatTheSourceHasAndTellsWhatChanged) {
  TBitmap source(4, 2);
  const TColor rows[2][4] = {{clWhite, kPen, kBrush, clWhite}, {kBrush, clWhite, kPen, kBrush}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      source.Canvas().SetPixels(x, y, rows[y][x]);
  TCanvas from;
  from.SetTarget(&source, {1, 0}, Bounds(1, 0, 3, 2));
  Sheet s(7, 4);
  std::vector<TRect> changed;
  s.canvas().OnChange = [&](const TRect& r) { changed.push_back(r); };
  // Column 1 of `from` is column 2 of the source. Four columns are asked for but only 2 and 3
  // exist, so two are copied, to columns 2 and 3 of the sheet, and the told rectangle is two wide.
  s.canvas().CopyRect({2, 1, 6, 3}, from, {1, 0, 5, 2});
  EXPECT_EQ(s.grid(), Rows(R"(
    .......
    ..bw...
    ..ob...
    .......
  )"));
  EXPECT_EQ(changed, std::vector<TRect>{Bounds(2, 1, 2, 2)});
  changed.clear();
  s.canvas().CopyRect({2, 1, 6, 3}, from, {5, 0, 9, 2});  // nothing of the source
  EXPECT_TRUE(changed.empty());
}

TEST(Canvas, SystemColoursAreResolvedWhenDrawing) {
  // The palette is shared by the whole program, so it is reset before the test and again at its
  // end, to keep the lime shadow out of other tests.
  SystemPalette::Current().ResetToDefaults();
  Sheet s(2, 1);
  s.canvas().Pen().Color = clBtnShadow;
  s.canvas().SetPixels(0, 0, clBtnShadow);
  SystemPalette::Current().Set(COLOR_BTNSHADOW, clLime);
  s.canvas().SetPixels(1, 0, clBtnShadow);
  // The first pixel keeps the colour it was drawn with; a later palette change does not recolour
  // it.
  EXPECT_EQ(s.canvas().Pixels(0, 0), 0x9F9F9Fu);
  EXPECT_EQ(s.canvas().Pixels(1, 0), clLime);
  SystemPalette::Current().ResetToDefaults();
}

}  // namespace
}  // namespace tk

// SPDX-License-Identifier: GPL-3.0-or-later
#include "IconPainter.h"

#include <initializer_list>
#include <vector>

#include "app/PlayerIcon.h"
#include "toolkit/Canvas.h"

using namespace tk;

namespace {

// The colours of PaintPlayerIcon.
constexpr TColor kBody = clYellow;
constexpr TColor kShade = 0x0000A8D8;
constexpr TColor kLidInside = 0x0090FFFF;
constexpr TColor kOutline = 0x00003040;
constexpr TColor kKey = clFuchsia;

// PaintPlayerIcon's drawing with every coordinate of its 32-pixel grid
// taken to a grid of `size`, rounded to the nearest pixel, so at 32 it is
// the same drawing, pixel for pixel. Across, the design fills the grid; down,
// it keeps its clear row above the lid and below the front at every size.
void Redraw(TBitmap& icon, int size) {
  const auto across = [size](int v) { return (v * size + 16) / 32; };
  const auto down = [size](int v) { return 1 + ((v - 1) * (size - 2) + 15) / 30; };
  const auto point = [&](int x, int y) { return TPoint{across(x), down(y)}; };
  const auto box = [&](int l, int t, int r, int b) {
    return TRect{across(l), down(t), across(r), down(b)};
  };
  const auto polygon = [&](std::initializer_list<TPoint> pts) {
    std::vector<TPoint> out;
    for (const TPoint& p : pts)
      out.push_back(point(p.X, p.Y));
    return out;
  };

  icon.SetSize(size, size);
  TCanvas& c = icon.Canvas();
  c.ResetClip();
  c.Brush().Style = TBrushStyle::bsSolid;
  c.Brush().Color = kKey;
  c.FillRect(icon.BoundsRect());
  c.Pen().Color = kOutline;

  c.Brush().Color = kLidInside;
  const std::vector<TPoint> lid = polygon({{5, 1}, {26, 1}, {29, 13}, {2, 13}});
  c.Polygon(lid);
  c.Pen().Color = kShade;
  c.MoveTo(across(6), down(3));
  c.LineTo(across(26), down(3));
  // On a small grid the shadow line reaches the lid's edge; the edge stays.
  c.Pen().Color = kOutline;
  c.Brush().Style = TBrushStyle::bsClear;
  c.Polygon(lid);
  c.Brush().Style = TBrushStyle::bsSolid;

  c.Pen().Color = kOutline;
  c.Brush().Color = kBody;
  c.Polygon(polygon({{2, 13}, {29, 13}, {31, 24}, {0, 24}}));

  c.Brush().Color = clSilver;
  const TRect disc = box(7, 14, 25, 24);
  c.Ellipse(disc.Left, disc.Top, disc.Right, disc.Bottom);
  c.Pen().Color = clWhite;
  c.Arc(across(9), down(15), across(23), down(23), across(23), down(15), across(9), down(19));
  c.Pen().Color = kOutline;
  c.Brush().Color = kBody;
  const TRect hub = box(14, 17, 18, 21);
  c.Ellipse(hub.Left, hub.Top, hub.Right, hub.Bottom);

  c.Brush().Color = kShade;
  const TRect front = box(0, 24, 32, 31);
  c.Rectangle(front);
  c.Brush().Color = clGray;
  c.FillRect(box(4, 27, 7, 29));
  c.FillRect(box(9, 27, 12, 29));
  c.FillRect(box(14, 27, 17, 29));
  c.Brush().Color = clLime;
  c.FillRect(box(25, 27, 28, 29));

  for (int y = 0; y < size; ++y) {
    TPixel* row = icon.Scanline(y);
    for (int x = 0; x < size; ++x)
      if (row[x] == PixelFromColor(kKey)) row[x] = 0;
  }
}

}  // namespace

void PaintPlayerIconAt(TBitmap& icon, int size) {
  if (size % 32 != 0) {
    Redraw(icon, size);
    return;
  }
  TBitmap small;
  PaintPlayerIcon(small);
  const int factor = size / 32;
  icon.SetSize(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      icon.SetPixelAt(x, y, small.PixelAt(x / factor, y / factor));
}

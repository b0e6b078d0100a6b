// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlayerIcon.h"

#include <initializer_list>
#include <vector>

#include "toolkit/Canvas.h"

using namespace tk;

namespace {

constexpr TColor kBody = clYellow;
constexpr TColor kShade = 0x0000A8D8;  // the player's front, in its shadow
constexpr TColor kLidInside = 0x0090FFFF;
constexpr TColor kOutline = 0x00003040;  // dark brown, softer than black
// Never drawn with: marks what is left of the background, made clear at the end.
constexpr TColor kKey = clFuchsia;

}  // namespace

// The design lives on a 32-pixel grid. On a grid of `size` every coordinate
// is taken there, rounded to the nearest pixel, so at 32 nothing moves.
// Across, the design fills the grid; down, it keeps its clear row above the
// lid and below the front at every size.
void PaintPlayerIcon(TBitmap& icon, int size) {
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

  // The lid stands open behind the player, its inside towards us.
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

  // The top of the player, with the hinge line along its back.
  c.Brush().Color = kBody;
  c.Polygon(polygon({{2, 13}, {29, 13}, {31, 24}, {0, 24}}));

  // The disc in its well: silver, a bright ring, the hub.
  c.Brush().Color = clSilver;
  const TRect disc = box(7, 14, 25, 24);
  c.Ellipse(disc.Left, disc.Top, disc.Right, disc.Bottom);
  c.Pen().Color = clWhite;
  c.Arc(across(9), down(15), across(23), down(23), across(23), down(15), across(9), down(19));
  c.Pen().Color = kOutline;
  c.Brush().Color = kBody;
  const TRect hub = box(14, 17, 18, 21);
  c.Ellipse(hub.Left, hub.Top, hub.Right, hub.Bottom);

  // The front, with its three keys and the lamp.
  c.Brush().Color = kShade;
  c.Rectangle(box(0, 24, 32, 31));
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

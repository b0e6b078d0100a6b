// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlayerIcon.h"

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

void PaintPlayerIcon(TBitmap& icon) {
  icon.SetSize(32, 32);
  TCanvas& c = icon.Canvas();
  c.ResetClip();
  c.Brush().Style = TBrushStyle::bsSolid;
  c.Brush().Color = kKey;
  c.FillRect(icon.BoundsRect());
  c.Pen().Color = kOutline;

  // The lid stands open behind the player, its inside towards us.
  c.Brush().Color = kLidInside;
  c.Polygon({{5, 1}, {26, 1}, {29, 13}, {2, 13}});
  c.Pen().Color = kShade;
  c.MoveTo(6, 3);
  c.LineTo(26, 3);

  // The top of the player, with the hinge line along its back.
  c.Pen().Color = kOutline;
  c.Brush().Color = kBody;
  c.Polygon({{2, 13}, {29, 13}, {31, 24}, {0, 24}});

  // The disc in its well: silver, a bright ring, the hub.
  c.Brush().Color = clSilver;
  c.Ellipse(7, 14, 25, 24);
  c.Pen().Color = clWhite;
  c.Arc(9, 15, 23, 23, 23, 15, 9, 19);
  c.Pen().Color = kOutline;
  c.Brush().Color = kBody;
  c.Ellipse(14, 17, 18, 21);

  // The front, with its three keys and the lamp.
  c.Brush().Color = kShade;
  c.Rectangle(0, 24, 32, 31);
  c.Brush().Color = clGray;
  c.FillRect({4, 27, 7, 29});
  c.FillRect({9, 27, 12, 29});
  c.FillRect({14, 27, 17, 29});
  c.Brush().Color = clLime;
  c.FillRect({25, 27, 28, 29});

  for (int y = 0; y < icon.Height(); ++y) {
    TPixel* row = icon.Scanline(y);
    for (int x = 0; x < icon.Width(); ++x)
      if (row[x] == PixelFromColor(kKey)) row[x] = 0;
  }
}

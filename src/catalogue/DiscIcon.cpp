// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/DiscIcon.h"

#include "toolkit/Canvas.h"

void PaintDiscIcon(tk::TBitmap& icon) {
  // Drawn on a colour the picture does not use, which then becomes
  // see-through.
  constexpr tk::TColor kKey = tk::clFuchsia;
  icon.SetSize(16, 16);
  tk::TCanvas& c = icon.Canvas();
  c.ResetClip();
  c.Brush().Style = tk::TBrushStyle::bsSolid;
  c.Brush().Color = kKey;
  c.FillRect(icon.BoundsRect());

  c.Pen().Color = tk::clGray;
  c.Brush().Color = tk::clSilver;
  c.Ellipse(0, 0, 16, 16);
  // Light caught on the playing surface, upper left and lower right.
  c.Pen().Color = tk::clWhite;
  c.MoveTo(3, 6);
  c.LineTo(6, 3);
  c.Pen().Color = tk::clAqua;
  c.MoveTo(10, 12);
  c.LineTo(13, 9);
  c.Pen().Color = tk::clGray;
  c.Brush().Color = tk::clWhite;
  c.Ellipse(5, 5, 11, 11);
  c.Brush().Color = kKey;
  c.FillRect({7, 7, 9, 9});

  const tk::TPixel key = tk::PixelFromColor(kKey);
  for (int y = 0; y < icon.Height(); ++y)
    for (int x = 0; x < icon.Width(); ++x)
      if (icon.PixelAt(x, y) == key) icon.SetPixelAt(x, y, 0);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/SkipBackButton.h"

using namespace tk;

// Being disabled overrides the pointer and pressed colours: both triangles then turn silver.
void TSkipBackButton::PaintGlyph(TCanvas& canvas) {
  UseColor(canvas, Enabled() ? SeekGlyphColor() : clSilver);
  canvas.Polygon({{11, 5}, {11, 11}, {8, 8}});
  canvas.Polygon({{7, 5}, {7, 11}, {4, 8}});
}

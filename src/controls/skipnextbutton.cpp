// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/skipnextbutton.h"

using namespace tk;

// The colour follows the pointer and press only while enabled; otherwise both triangles are
// silver.
void TSkipNextButton::PaintGlyph(TCanvas& canvas) {
  UseColor(canvas, Enabled() ? SeekGlyphColor() : clSilver);
  canvas.Polygon({{9, 5}, {9, 11}, {12, 8}});
  canvas.Polygon({{5, 5}, {5, 11}, {8, 8}});
}

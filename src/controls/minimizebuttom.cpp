// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/minimizebuttom.h"

using namespace tk;

TminimizeButton::TminimizeButton(TComponent* owner)
    : TPushButton(owner, 19, TRimShape::Quarter, true) {}

void TminimizeButton::PaintGlyph(TCanvas& canvas) {
  if (!Enabled()) {
    // The disabled glyph is a different triangle, its right angle at the
    // lower left.
    UseColor(canvas, clGray);
    canvas.Polygon({{4, 4}, {4, 11}, {8, 11}});
    return;
  }
  UseColor(canvas, GlyphColor(clRed));
  canvas.Polygon({{4, 7}, {12, 7}, {8, 11}});
}

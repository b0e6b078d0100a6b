// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/PrevButton.h"

using namespace tk;

// Paints the glyph over the shared face, orange while hovered and unpressed, otherwise white, and
// silver when disabled.
TPrevButton::TPrevButton(TComponent* owner) : TPushButton(owner, 18, TRimShape::Quarter, true) {}

void TPrevButton::PaintGlyph(TCanvas& canvas) {
  UseColor(canvas, Enabled() ? GlyphColor(clOrange) : clSilver);
  canvas.Polygon({{11, 5}, {11, 11}, {8, 8}});
  canvas.Rectangle(5, 5, 6, 12);
}

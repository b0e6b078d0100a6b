// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/NextButton.h"

using namespace tk;

// Paints the glyph over the shared face, orange while hovered and unpressed, otherwise white, and
// silver when disabled.
TNextButton::TNextButton(TComponent* owner) : TPushButton(owner, 18, TRimShape::Half, true) {}

void TNextButton::PaintGlyph(TCanvas& canvas) {
  UseColor(canvas, Enabled() ? GlyphColor(clOrange) : clSilver);
  canvas.Polygon({{5, 5}, {5, 11}, {8, 8}});
  canvas.Rectangle(11, 5, 12, 12);
}

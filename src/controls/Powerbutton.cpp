// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Powerbutton.h"

using namespace tk;

// Fills the bar with the brush alone, red while hovered and unpressed, otherwise white; disabled,
// it adds nothing.
TPowerButton::TPowerButton(TComponent* owner) : TPushButton(owner, 18, TRimShape::Quarter, true) {}

void TPowerButton::PaintGlyph(TCanvas& canvas) {
  if (!Enabled()) return;
  canvas.Brush().Color = GlyphColor(clRed);
  canvas.FillRect({3, 8, 14, 10});
}

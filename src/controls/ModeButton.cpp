// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ModeButton.h"

using namespace tk;

// Paints a round dot over the shared face, lime while hovered and unpressed, otherwise white, grey
// when disabled; FMode does not affect it.
TModeButton::TModeButton(TComponent* owner) : TPushButton(owner, 19, TRimShape::Half, true) {}

void TModeButton::SetMode(TMyButtomMode mode) {
  if (mode == FMode) return;
  FMode = mode;
  Invalidate();
}

void TModeButton::PaintGlyph(TCanvas& canvas) {
  UseColor(canvas, Enabled() ? GlyphColor(clLime) : clGray);
  canvas.Ellipse(5, 5, 12, 12);
}

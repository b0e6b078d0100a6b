// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/PlayButton.h"
#include "toolkit/Translate.h"

using namespace tk;

// Keeps the play or pause mode and draws it on the shared face: a changed mode swaps the hint and
// invalidates, and the next paint picks the shape.
TPlayButton::TPlayButton(TComponent* owner) : TPushButton(owner, 18, TRimShape::Quarter, false) {}

void TPlayButton::SetMode(TMyPlayButtonMode mode) {
  if (mode == FMode) return;
  FMode = mode;
  SetHint(mode == TMyPlayButtonMode::Play ? Tr("TPlayButton", "Play") : Tr("TPlayButton", "Pause"));
  Invalidate();
}

// The disc leaves pen and brush black, so each branch sets its colour before drawing.
void TPlayButton::PaintGlyph(TCanvas& canvas) {
  // Disabled, it shows the silver play triangle whatever the mode.
  if (!Enabled() || FMode == TMyPlayButtonMode::Play) {
    UseColor(canvas, Enabled() ? GlyphColor(clLime) : clSilver);
    canvas.Polygon({{7, 4}, {7, 12}, {11, 8}});
    return;
  }
  UseColor(canvas, GlyphColor(clYellow));
  canvas.Rectangle(5, 5, 7, 12);
  canvas.Rectangle(10, 5, 12, 12);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Beeper.h"

using namespace tk;

// Draws four pixels in one colour while active and nothing while inactive; both setters return
// early on an unchanged value, so only a real change asks for a repaint.
TBeeper::TBeeper(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 8, 9);
  SetControlStyle(csFixedWidth | csFixedHeight | csNoStdEvents);
}

void TBeeper::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Invalidate();
}

void TBeeper::SetActive(bool active) {
  if (active == FActive) return;
  FActive = active;
  Invalidate();
}

void TBeeper::Paint() {
  if (!FActive) return;
  TCanvas& canvas = Canvas();
  canvas.SetPixels(2, 2, FColor);
  canvas.SetPixels(2, 3, FColor);
  canvas.SetPixels(2, 6, FColor);
  canvas.SetPixels(2, 7, FColor);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Mbar.h"

using namespace tk;

TMBar::TMBar(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 12, 16);
  SetControlStyle(csNoStdEvents);
}

void TMBar::SetPeak(std::uint8_t peak) {
  if (peak == FPeak) return;
  FPeak = peak;
  Invalidate();
}

void TMBar::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Invalidate();
}

void TMBar::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Pen().Color = FColor;
  // Line n sits on row Height - (2n - 1) and leaves one column free each side.
  for (int n = 1; n <= FPeak; ++n) {
    const int y = Height() - (2 * n - 1);
    canvas.MoveTo(1, y);
    canvas.LineTo(Width() - 1, y);
  }
}

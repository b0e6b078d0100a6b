// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/StopButton.h"
#include "toolkit/Translate.h"

using namespace tk;

// Shows one of three modes through its hint and its glyph. SetMode stores a changed mode and
// invalidates; the next paint then draws either a square or a bar with an arrow.
TStopButton::TStopButton(TComponent* owner) : TPushButton(owner, 18, TRimShape::Quarter, false) {}

void TStopButton::SetMode(TMyStopButtonMode mode) {
  if (mode == FMode) return;
  switch (mode) {
    case TMyStopButtonMode::Stop:
      SetHint(Tr("TStopButton", "Stop"));
      break;
    case TMyStopButtonMode::Eject:
      SetHint(Tr("TStopButton", "Eject"));
      break;
    case TMyStopButtonMode::Inject:
      SetHint(Tr("TStopButton", "Inject"));
      break;
  }
  FMode = mode;
  Invalidate();
}

void TStopButton::PaintGlyph(TCanvas& canvas) {
  // Paint has already drawn rim and disc, so returning here leaves the bare face.
  if (!Enabled()) return;
  switch (FMode) {
    case TMyStopButtonMode::Stop:
      // Blue needs the pointer over a raised button; otherwise the square is white.
      UseColor(canvas, GlyphColor(clBlue));
      canvas.Rectangle(5, 5, 12, 12);
      return;
    case TMyStopButtonMode::Eject:
    case TMyStopButtonMode::Inject:
      // Eject and inject share the bar-and-arrow; only the hover colour differs.
      UseColor(canvas, GlyphColor(FMode == TMyStopButtonMode::Eject ? clRed : clFuchsia));
      canvas.Polygon({{4, 10}, {4, 11}, {12, 11}, {12, 10}});
      canvas.Polygon({{4, 7}, {12, 7}, {8, 3}});
      return;
  }
}

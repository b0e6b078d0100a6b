// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/SeekButton.h"

using namespace tk;

TSeekButton::TSeekButton(TComponent* owner) : TPushButton(owner, 18, TRimShape::Quarter, true) {}

TColor TSeekButton::SeekGlyphColor() const {
  if (!FMouseOver) return clWhite;
  return FState == TPushState::psUp ? clOrange : clLightOrange;
}

void TSeekButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbRight) return;
  TGraphicControl::MouseDown(button, shift, x, y);
  if (Enabled() && button == TMouseButton::mbLeft) {
    FState = TPushState::psPressed;
    Invalidate();
  }
  // A middle press starts the timer too, but without the pressed state its
  // ticks click nothing.
  if (!FRepeatTimer) {
    FRepeatTimer = new TTimer(this);
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->OnTimer = [this](TObject* sender) { RepeatTimerExpired(sender); };
  }
  FRepeatTimer->SetInterval(kFirstRepeatMs);
  FRepeatTimer->SetEnabled(true);
}

void TSeekButton::MouseMove(TShiftState shift, int x, int y) {
  // The pressed look stays while held, wherever the pointer goes.
  TGraphicControl::MouseMove(shift, x, y);
}

void TSeekButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbRight) return;
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!FRepeatTimer) return;
  FRepeatTimer->SetEnabled(false);
  FState = TPushState::psUp;
  UpdateMouseOver();
  Repaint();
}

void TSeekButton::RepeatTimerExpired(TObject*) {
  FRepeatTimer->SetInterval(kRepeatMs);
  if (FState != TPushState::psPressed || !MouseCapture()) return;
  try {
    Click();
  } catch (...) {
    // A failing handler must not keep firing every 100 ms.
    FRepeatTimer->SetEnabled(false);
    throw;
  }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Volumebar.h"

using namespace tk;

TVolumebar::TVolumebar(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 16, 32);
  // No toolkit click and no double clicks: the bar clicks on its own
  // release, once, and a quick second press is just another step.
  SetControlStyle(0);
}

void TVolumebar::SetVolume(int volume) {
  if (volume < 0 || volume > kMaxVolume || volume == FVolume) return;
  FVolume = volume;
  AccessibleChanged(TAccessibleChange::acValue);
  Invalidate();
}

void TVolumebar::DescribeAccessible(TAccessibleInfo& info) const {
  info.Role = TAccessibleRole::arSlider;
  info.Name = Hint();
  info.Value = FVolume;
  info.Minimum = 0;
  info.Maximum = kMaxVolume;
  info.Actions = aaIncrement | aaDecrement;
}

bool TVolumebar::DoAccessibleAction(TAccessibleAction action) {
  if (action == aaIncrement) ClickAsMouse(TMouseButton::mbLeft);
  if (action == aaDecrement) ClickAsMouse(TMouseButton::mbRight);
  return action == aaIncrement || action == aaDecrement;
}

void TVolumebar::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Pen().Color = clGray;
  // Line i (top to bottom) on row 2i + 1; from line 8 - Volume down they are
  // lit. On a 16-pixel bar the ninth line falls outside and exactly Volume
  // lines show lit.
  for (int i = 0; i <= kMaxVolume; ++i) {
    if (FVolume > 0 && i == kMaxVolume - FVolume) canvas.Pen().Color = clBtnHighlight;
    canvas.MoveTo(1, 2 * i + 1);
    canvas.LineTo(Width() - 1, 2 * i + 1);
  }
}

void TVolumebar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Held for any button, so that the release reaches the bar wherever it
  // happens: the player stops following the mixer from the press to it.
  SetMouseCapture(true);
  TGraphicControl::MouseDown(button, shift, x, y);
  const int before = FVolume;
  if (button == TMouseButton::mbLeft && FVolume < kMaxVolume) ++FVolume;
  if (button == TMouseButton::mbRight && FVolume > 0) --FVolume;
  if (FVolume != before) AccessibleChanged(TAccessibleChange::acValue);
  Repaint();
}

void TVolumebar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  SetMouseCapture(false);
  TGraphicControl::MouseUp(button, shift, x, y);
  // As for the push buttons, the row just below counts as inside.
  if (x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight()) Click();
  Invalidate();
}

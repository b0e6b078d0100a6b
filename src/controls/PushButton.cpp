// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/PushButton.h"

#include "toolkit/Application.h"

using namespace tk;

TPushButton::TPushButton(TComponent* owner, int size, TRimShape rim, bool opaque)
    : TGraphicControl(owner), rim_(rim) {
  SetBounds(0, 0, size, size);
  SetControlStyle(csCaptureMouse | (opaque ? csOpaque : 0u));
}

void TPushButton::Paint() {
  TCanvas& canvas = Canvas();
  // The rim is an arc one pixel inside the disc's box; the disc drawn over it
  // leaves only a one-pixel crescent along its lower edge.
  canvas.Pen().Color = FState == TPushState::psUp ? clBtnShadow : clBtnHighlight;
  if (rim_ == TRimShape::Quarter) {
    canvas.Arc(1, 1, 17, 17, 9, 18, 18, 9);
  } else {
    canvas.Arc(1, 1, 17, 17, 0, 9, 18, 9);
  }
  canvas.Brush().Style = TBrushStyle::bsSolid;
  UseColor(canvas, clBlack);
  canvas.Ellipse(0, 0, 17, 17);
  PaintGlyph(canvas);
}

TColor TPushButton::GlyphColor(TColor hover) const {
  return FMouseOver && FState == TPushState::psUp ? hover : clWhite;
}

void TPushButton::UseColor(TCanvas& canvas, TColor color) {
  canvas.Pen().Color = color;
  canvas.Brush().Color = color;
}

bool TPushButton::Inside(int x, int y) const {
  return x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight();
}

bool TPushButton::UpdateMouseOver() {
  FMouseOver = Enabled() && ControlUnderPointer(true) == this;
  return FMouseOver;
}

void TPushButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button == TMouseButton::mbLeft && Enabled()) {
    FState = TPushState::psPressed;
    Repaint();
    FTracking = true;
  }
}

void TPushButton::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!FTracking) return;
  // Outside, only the state changes: the leave notice repaints the raised face.
  FState = TPushState::psUp;
  if (Inside(x, y)) {
    FState = TPushState::psPressed;
    Repaint();
  }
}

void TPushButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  // The release of any button ends a tracked press.
  if (!FTracking) return;
  FTracking = false;
  const bool inside = Inside(x, y);
  FState = TPushState::psUp;
  FMouseOver = false;
  Repaint();
  if (inside) Click();
  UpdateMouseOver();
  Invalidate();
}

void TPushButton::DescribeAccessible(TAccessibleInfo& info) const {
  info.Role = TAccessibleRole::arPushButton;
  info.Name = Hint();
  info.Actions = aaPress;
}

void TPushButton::CMEnabledChanged(TMessage&) {
  UpdateMouseOver();
  Invalidate();
}

void TPushButton::CMMouseEnter(TMessage& message) {
  TGraphicControl::CMMouseEnter(message);
  // While another program's window is active the pointer lights nothing.
  if (Application && Application->Active() && !FMouseOver && Enabled()) {
    FMouseOver = true;
    Invalidate();
  }
}

void TPushButton::CMMouseLeave(TMessage& message) {
  TGraphicControl::CMMouseLeave(message);
  if (FMouseOver && Enabled()) {
    FMouseOver = false;
    Invalidate();
  }
}

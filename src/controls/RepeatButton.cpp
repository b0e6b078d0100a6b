// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/RepeatButton.h"
#include "toolkit/Translate.h"

using namespace tk;

// Draws repeat on or off as two stacked arrows and reports the same state to accessibility. The
// setters ignore an unchanged value; otherwise they store it and invalidate, and the base class's
// Paint later calls PaintGlyph over a fresh face.
TRepeatButton::TRepeatButton(TComponent* owner)
    : TPushButton(owner, 18, TRimShape::Quarter, true) {}

void TRepeatButton::SetActiveColor(TColor color) {
  if (color == FActiveColor) return;
  FActiveColor = color;
  Invalidate();
}

void TRepeatButton::SetDeactiveColor(TColor color) {
  if (color == FDeactiveColor) return;
  FDeactiveColor = color;
  Invalidate();
}

void TRepeatButton::SetContinue(bool value) {
  if (value == FContinue) return;
  FContinue = value;
  // The hint doubles as the accessible name, so it is updated before the change is announced.
  SetHint(value ? Tr("TRepeatButton", "Repeat") : Tr("TRepeatButton", "Non Repeat"));
  AccessibleChanged(TAccessibleChange::acState);
  Invalidate();
}

void TRepeatButton::DescribeAccessible(TAccessibleInfo& info) const {
  // The base fills in the name and the press action; only its push-button role is replaced.
  TPushButton::DescribeAccessible(info);
  info.Role = TAccessibleRole::arToggleButton;
  info.Checked = FContinue;
}

void TRepeatButton::PaintGlyph(TCanvas& canvas) {
  // Disabled, the glyph is the same whether FContinue is set or not.
  if (!Enabled()) {
    UseColor(canvas, clGray);
    canvas.MoveTo(5, 5);
    canvas.LineTo(8, 5);
    canvas.MoveTo(5, 10);
    canvas.LineTo(8, 10);
    canvas.Polygon({{8, 3}, {8, 8}, {11, 5}});
    return;
  }
  UseColor(canvas, GlyphColor(clLime));
  canvas.MoveTo(5, 5);
  canvas.LineTo(9, 5);
  canvas.Polygon({{9, 3}, {9, 7}, {11, 5}});
  if (FContinue) {
    canvas.MoveTo(5, 11);
    canvas.LineTo(11, 11);
    canvas.Polygon({{5, 11}, {7, 9}, {7, 13}});
  } else {
    canvas.MoveTo(5, 11);
    canvas.LineTo(9, 11);
    canvas.Polygon({{9, 9}, {9, 13}, {11, 11}});
  }
}

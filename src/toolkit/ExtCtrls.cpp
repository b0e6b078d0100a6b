// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/ExtCtrls.h"

namespace tk {

// Draws bevelled frames and paints three simple controls: a panel, a paint box and a picture.
// Frame3D shrinks the caller's rectangle with each ring, so TPanel::Paint can pass one rectangle
// through outer bevel, border and inner bevel and then fill whatever is left. The panel's setters
// return early on an unchanged value and otherwise store it and invalidate, leaving the drawing to
// the next paint.
void Frame3D(TCanvas& canvas, TRect& r, TColor topColor, TColor bottomColor, int width) {
  for (int i = 0; i < width && !r.IsEmpty(); ++i) {
    // Top and left stop one short of the far corners, which belong to the
    // bottom and right edges.
    canvas.Pen().Color = topColor;
    canvas.Polyline({{r.Left, r.Bottom - 1}, {r.Left, r.Top}, {r.Right - 1, r.Top}});
    canvas.Pen().Color = bottomColor;
    canvas.Polyline(
        {{r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left - 1, r.Bottom - 1}});
    // Each ring moves all four edges in by one: {0, 0, 10, 10} becomes {1, 1, 9, 9}.
    r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  }
}

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
  SetControlStyle(csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque);
  SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TPanelBevel b) {
  if (b == bevel_outer_) return;
  bevel_outer_ = b;
  Invalidate();
}

void TPanel::SetBevelInner(TPanelBevel b) {
  if (b == bevel_inner_) return;
  bevel_inner_ = b;
  Invalidate();
}

void TPanel::SetBevelWidth(int w) {
  if (w == bevel_width_) return;
  bevel_width_ = w;
  Invalidate();
}

void TPanel::SetBorderWidth(int w) {
  if (w == border_width_) return;
  border_width_ = w;
  Invalidate();
}

namespace {
void Bevel(TCanvas& c, TRect& r, TPanelBevel b, int width) {
  if (b == TPanelBevel::bvNone) return;
  const bool lowered = b == TPanelBevel::bvLowered;
  Frame3D(c, r, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow,
          width);
}
}  // namespace

void TPanel::Paint() {
  TCanvas& c = Canvas();
  TRect r = ClientRect();
  Bevel(c, r, bevel_outer_, bevel_width_);
  // Both edge colours are the panel's own, so the border is a plain band between the bevels.
  Frame3D(c, r, Color(), Color(), border_width_);
  Bevel(c, r, bevel_inner_, bevel_width_);
  c.Brush().Color = Color();
  c.Brush().Style = TBrushStyle::bsSolid;
  c.FillRect(r);
}

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
  // Keeps the flags the base constructor set, where TPanel replaces them.
  SetControlStyle(ControlStyle() | csCaptureMouse);
  SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
  if (OnPaint) OnPaint(this);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 105, 105);
}

void TImage::Paint() {
  Canvas().Draw(0, 0, picture_);
}

}  // namespace tk

// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Bevel.h"

#include "toolkit/ExtCtrls.h"

namespace tk {

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  SetControlStyle(0);  // no clicks, no capture: it is only a picture
  SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape shape) {
  if (shape == shape_) return;
  shape_ = shape;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle style) {
  if (style == style_) return;
  style_ = style;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas& c = Canvas();
  const bool lowered = style_ == TBevelStyle::bsLowered;
  const TColor first = lowered ? clBtnShadow : clBtnHighlight;
  const TColor second = lowered ? clBtnHighlight : clBtnShadow;
  const int w = Width();
  const int h = Height();
  // A line lights every pixel up to its end point, so ending one past the
  // box covers the whole edge.
  auto line = [&c](TColor color, int x1, int y1, int x2, int y2) {
    c.Pen().Color = color;
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
  };
  switch (shape_) {
    case TBevelShape::bsBox: {
      TRect r = ClientRect();
      Frame3D(c, r, first, second, 1);
      break;
    }
    case TBevelShape::bsFrame: {
      // Two rings, the second one pixel down and right, drawn first so the
      // outer ring's shadow stays whole.
      TRect inner{1, 1, w, h};
      Frame3D(c, inner, second, second, 1);
      TRect outer{0, 0, w - 1, h - 1};
      Frame3D(c, outer, first, first, 1);
      break;
    }
    case TBevelShape::bsTopLine:
      line(first, 0, 0, w, 0);
      line(second, 0, 1, w, 1);
      break;
    case TBevelShape::bsBottomLine:
      line(first, 0, h - 2, w, h - 2);
      line(second, 0, h - 1, w, h - 1);
      break;
    case TBevelShape::bsLeftLine:
      line(first, 0, 0, 0, h);
      line(second, 1, 0, 1, h);
      break;
    case TBevelShape::bsRightLine:
      line(first, w - 2, 0, w - 2, h);
      line(second, w - 1, 0, w - 1, h);
      break;
    case TBevelShape::bsSpacer:
      break;
  }
}

}  // namespace tk

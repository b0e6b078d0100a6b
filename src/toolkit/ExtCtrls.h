// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/Bitmap.h"
#include "toolkit/Control.h"

namespace tk {

enum class TPanelBevel { bvNone, bvLowered, bvRaised };

// Draws the classic 3-D frame: `width` rings, the top and left edges in
// `topColor`, the bottom and right ones in `bottomColor`; `r` shrinks by the
// rings drawn.
void Frame3D(TCanvas& canvas, TRect& r, TColor topColor, TColor bottomColor, int width);

// A filled container with an optional bevelled frame.
class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner);

  TPanelBevel BevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(TPanelBevel b);
  TPanelBevel BevelInner() const { return bevel_inner_; }
  void SetBevelInner(TPanelBevel b);
  int BevelWidth() const { return bevel_width_; }
  void SetBevelWidth(int w);
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int w);
  // Kept for the stored layouts; the drawing is the same either way.
  bool Ctl3D() const { return ctl3d_; }
  void SetCtl3D(bool v) { ctl3d_ = v; }
  bool Locked() const { return locked_; }
  void SetLocked(bool v) { locked_ = v; }

 protected:
  void Paint() override;

 private:
  TPanelBevel bevel_outer_ = TPanelBevel::bvRaised;
  TPanelBevel bevel_inner_ = TPanelBevel::bvNone;
  int bevel_width_ = 1;
  int border_width_ = 0;
  bool ctl3d_ = true;
  bool locked_ = false;
};

// A surface that its owner draws on, through OnPaint or straight on Canvas.
class TPaintBox : public TGraphicControl {
 public:
  explicit TPaintBox(TComponent* owner);
  TNotifyEvent OnPaint;

 protected:
  void Paint() override;
};

// Shows a picture at its top-left corner.
class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  TBitmap& Picture() { return picture_; }
  const TBitmap& Picture() const { return picture_; }

 protected:
  void Paint() override;

 private:
  TBitmap picture_;
};

}  // namespace tk

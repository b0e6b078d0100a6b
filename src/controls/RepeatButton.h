// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/PushButton.h"

// Repeat of the whole disc on or off (`Continue`), shown by the lower arrow:
// pointing back left while repeating, right otherwise. The hint names the
// state. ActiveColor and DeactiveColor are kept for the stored layout; the
// glyph does not use them.
class TRepeatButton : public TPushButton {
 public:
  explicit TRepeatButton(tk::TComponent* owner);

  tk::TColor ActiveColor() const { return FActiveColor; }
  void SetActiveColor(tk::TColor color);
  tk::TColor DeactiveColor() const { return FDeactiveColor; }
  void SetDeactiveColor(tk::TColor color);
  bool Continue() const { return FContinue; }
  void SetContinue(bool value);

 protected:
  void PaintGlyph(tk::TCanvas& canvas) override;
  // A toggle button, checked while repeating.
  void DescribeAccessible(tk::TAccessibleInfo& info) const override;

 private:
  tk::TColor FActiveColor = tk::clBlack;
  tk::TColor FDeactiveColor = tk::clBlack;
  bool FContinue = false;
};

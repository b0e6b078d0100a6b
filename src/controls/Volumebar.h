// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/Control.h"

// The master volume as nine lines, one every other row from the top: the
// `Volume` lowest lines (and the one above them) lit, the rest gray. A left
// press raises the level by one, a right press lowers it, at once; a release
// over the bar then clicks (the player writes the level to the mixer there).
// The bar holds the mouse from a press to its release, so a release away
// from it is still reported to it, without a click.
class TVolumebar : public tk::TGraphicControl {
 public:
  explicit TVolumebar(tk::TComponent* owner);

  static constexpr int kMaxVolume = 8;

  int Volume() const { return FVolume; }
  // Levels outside 0 to 8 are ignored.
  void SetVolume(int volume);

 protected:
  void Paint() override;
  void MouseDown(tk::TMouseButton button, tk::TShiftState shift, int x, int y) override;
  void MouseUp(tk::TMouseButton button, tk::TShiftState shift, int x, int y) override;
  // A slider over the levels, stepped as by the left and right buttons.
  void DescribeAccessible(tk::TAccessibleInfo& info) const override;
  bool DoAccessibleAction(tk::TAccessibleAction action) override;

 private:
  int FVolume = 0;
};

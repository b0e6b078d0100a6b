// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/Control.h"

// The colon between minutes and seconds: two dots of 1 x 2 pixels in column 2,
// level with rows 2-3 and 6-7 of the digits beside it. The player blinks it by
// toggling `active`.
class TBeeper : public tk::TGraphicControl {
 public:
  explicit TBeeper(tk::TComponent* owner);

  tk::TColor color() const { return FColor; }
  void SetColor(tk::TColor color);
  bool active() const { return FActive; }
  void SetActive(bool active);

 protected:
  void Paint() override;

 private:
  bool FActive = false;
  tk::TColor FColor = tk::clBlack;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "toolkit/Control.h"

// Draws `value` (0 to 9; anything else draws nothing) as the panel's
// seven-segment digit, a 5 x 9 cell with its top-left corner at (x, y), in the
// canvas's pen colour. The track buttons draw their numbers with it too.
void DrawSegmentDigit(tk::TCanvas& canvas, std::uint8_t value, int x, int y);

// One digit of the LED read-out. Only the lit segments are drawn; the parent's
// background shows everywhere else, so on the black panel unlit segments are
// simply black. The drawing is never scaled: a digit narrower than 5 pixels
// loses its right-hand column.
class TDigit : public tk::TGraphicControl {
 public:
  explicit TDigit(tk::TComponent* owner);

  std::uint8_t Value() const { return FValue; }
  void SetValue(std::uint8_t value);
  tk::TColor color() const { return FColor; }
  void SetColor(tk::TColor color);

 protected:
  void Paint() override;

 private:
  std::uint8_t FValue = 0;
  tk::TColor FColor = tk::clBlack;
};

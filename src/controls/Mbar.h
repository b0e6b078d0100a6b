// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "toolkit/Control.h"

// One column of the level meter: `Peak` short lines stacked from the bottom,
// one every other row. Lines above the top of the column are simply not seen.
// It takes no input and draws no background, so the panel shows between the
// lines and above them.
class TMBar : public tk::TGraphicControl {
 public:
  explicit TMBar(tk::TComponent* owner);

  std::uint8_t Peak() const { return FPeak; }
  void SetPeak(std::uint8_t peak);
  tk::TColor Color() const { return FColor; }
  void SetColor(tk::TColor color);

 protected:
  void Paint() override;

 private:
  std::uint8_t FPeak = 0;
  tk::TColor FColor = tk::clBlack;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "controls/PushButton.h"

// A round button carrying a track number in the read-out's segment digits,
// centred on column 8 of the face. Numbers above 99 show their last digit
// only; a disabled track button is a bare face.
class TTrackButton : public TPushButton {
 public:
  explicit TTrackButton(tk::TComponent* owner);

  std::uint8_t Number() const { return FNumber; }
  // A new number renames the hint ("Track 12") and repaints at once.
  void SetNumber(std::uint8_t number);
  // A button that starts the two-press choice of the tracks from `tens` on
  // (10 or 20; 0 for a plain track button). A reader hears what it does,
  // not the number on it; the hint keeps the number.
  std::uint8_t EntryTens() const { return FEntryTens; }
  void SetEntryTens(std::uint8_t tens);

 protected:
  void PaintGlyph(tk::TCanvas& canvas) override;
  void DescribeAccessible(tk::TAccessibleInfo& info) const override;

 private:
  void DrawDigit(tk::TCanvas& canvas, std::uint8_t digit, int x, int y);

  std::uint8_t FNumber = 0;
  std::uint8_t FEntryTens = 0;
};

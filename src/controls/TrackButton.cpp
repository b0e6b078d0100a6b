// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TrackButton.h"

#include <string>

#include "controls/Digit.h"
#include "toolkit/Translate.h"

using namespace tk;

// Shows a track number on a button and words its hint and accessible text. SetNumber stores the
// number, renames the hint and repaints; PaintGlyph then splits the number into tens and ones and
// places the digits. SetEntryTens changes only what DescribeAccessible reports, so the drawn
// number and the hint stay.
TTrackButton::TTrackButton(TComponent* owner) : TPushButton(owner, 18, TRimShape::Half, false) {
  SetShowHint(true);
}

void TTrackButton::SetNumber(std::uint8_t number) {
  // FNumber starts at 0, so SetNumber(0) on a new button ends here and sets no hint.
  if (number == FNumber) return;
  FNumber = number;
  SetHint(Args(Tr("TTrackButton", "Track %1"), {std::to_string(number)}));
  Repaint();
}

void TTrackButton::SetEntryTens(std::uint8_t tens) {
  if (tens == FEntryTens) return;
  FEntryTens = tens;
  AccessibleChanged(TAccessibleChange::acName);
}

void TTrackButton::DescribeAccessible(TAccessibleInfo& info) const {
  TPushButton::DescribeAccessible(info);
  // With 0 the base class's description stands; 10 replaces the name with "Tracks 10 to 19".
  if (FEntryTens == 0) return;
  const std::string tens = std::to_string(FEntryTens);
  info.Name = Args(Tr("TTrackButton", "Tracks %1 to %2"), {tens, std::to_string(FEntryTens + 9)});
  info.Description =
      Args(Tr("TTrackButton", "Shows the track buttons from %1 on; then press the track"), {tens});
}

void TTrackButton::DrawDigit(TCanvas& canvas, std::uint8_t digit, int x, int y) {
  DrawSegmentDigit(canvas, digit, x, y);
}

void TTrackButton::PaintGlyph(TCanvas& canvas) {
  if (!Enabled()) return;
  canvas.Pen().Color = GlyphColor(clAqua);
  const std::uint8_t tens = FNumber / 10;
  const std::uint8_t ones = FNumber % 10;
  // A "1" lights only its right-hand column (x + 4), so ones get their own
  // offsets to keep every number centred on column 8.
  constexpr int y = 4;
  if (tens == 0) {
    DrawDigit(canvas, ones, ones == 1 ? 4 : 6, y);
  } else if (tens == 1) {
    if (ones == 0) {
      DrawDigit(canvas, 1, 1, y);
      DrawDigit(canvas, 0, 7, y);
    } else if (ones == 1) {
      // The lit columns are 2 + 4 = 6 and 6 + 4 = 10, even about column 8.
      DrawDigit(canvas, 1, 2, y);
      DrawDigit(canvas, 1, 6, y);
    } else {
      DrawDigit(canvas, 1, 1, y);
      DrawDigit(canvas, ones, 8, y);
    }
  } else {
    // From 100 on the tens digit is 10 or more and draws nothing.
    DrawDigit(canvas, tens, 3, y);
    DrawDigit(canvas, ones, 9, y);
  }
}

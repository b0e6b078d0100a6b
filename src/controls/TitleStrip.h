// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/Bitmap.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Timer.h"

// The scrolling title strip below the level meter (145 x 11 on the black
// panel). The text is rendered once, in the dot font recoloured to
// clBtnHighlight, into a strip bitmap of 9 columns per character: a black
// column, the 7 of the glyph, a black column. Every 200 ms the strip is drawn
// 9 pixels further left; once it has left on the left it starts again one
// strip width beyond the right edge. The box has no picture of its own: any
// repaint shows the panel's black until the next tick draws the strip again.
// The steps are counted from the clock from the moment the text was set:
// out of sight the strip wakes nobody, and once seen again it is drawn at
// once where it would be by then.
//
// Only digits and the letters A to Z (either case) have glyphs. Letters of
// other scripts, accented ones included, are drawn as their Latin, unaccented
// form ("Björk" as BJORK, kana in romaji), for the strip only; every other
// character is a blank cell. Text is UTF-8, one cell per character drawn,
// and is cut after 255 characters, both as given and as drawn.
class TTitleStrip : public tk::TPaintBox {
 public:
  explicit TTitleStrip(tk::TComponent* owner);

  static constexpr int kCellWidth = 9;
  static constexpr int kMaxLength = 255;
  static constexpr int kScrollMs = 200;

  // Replaces the text and restarts the scroll; an empty text blacks the box
  // and stops it.
  void SetTitleText(std::string_view value);
  const std::string& TitleText() const { return FTitleText; }
  // The text as the strip draws it, one cell per character.
  const std::string& ShownText() const { return FShownText; }
  std::uint8_t TitleLength() const { return FTitleLength; }
  // Where the strip's left edge was last drawn, in box coordinates.
  std::int16_t TitlePos() const { return FTitlePos; }
  const tk::TBitmap& TitleBitmap() const { return FTitleBitmap; }
  const tk::TBitmap& FontBitmap() const { return FFontBitmap; }

  // The glyph (0 to 36) of one character (a Unicode code point).
  static int GlyphOf(char32_t c);

  // Told each new text, as kept (cut to 255 characters).
  std::function<void(const std::string& text)> OnTitleText;

  // Drives the scroll; the window disables it when it closes.
  tk::TTimer* MFTimer = nullptr;

 protected:
  // The dots take the new clBtnHighlight and the scroll starts afresh.
  void CMSysColorChange(tk::TMessage& message) override;
  // The whole text, not the part the scroll shows.
  void DescribeAccessible(tk::TAccessibleInfo& info) const override;
  // Off screen the text stands still, and goes on from there once seen.
  void CMShowingChanged(tk::TMessage& message) override;

 private:
  void PrepareFont();
  void RenderTitle();
  void MFTimerTimer(tk::TObject* Sender);
  int StripWidth() const { return kCellWidth * FTitleLength; }
  // Steps the scroll timer while `on` and seen; none while off screen.
  void Scroll(bool on);
  // Draws the strip where the clock says it is now.
  void Step();
  static timing::Duration Now();
  // Whole steps since the text's cycle began.
  std::int64_t StepsSinceStart() const;
  // Where the strip's left edge is at a step of its cycle.
  std::int16_t PosAt(std::int64_t step) const;

  bool FOffScreen = false;         // the form went off screen
  timing::Duration FStartedAt{0};  // when the text's cycle began
  tk::TBitmap FFontPicture;        // white dots on black, as stored
  tk::TBitmap FFontBitmap;         // the same in clBtnHighlight
  tk::TBitmap FTitleBitmap;
  std::string FTitleText;
  std::string FShownText;
  std::uint8_t FTitleLength = 0;
  std::int16_t FTitlePos = 0;
};

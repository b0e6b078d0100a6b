// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace tk {

// $00BBGGRR for an explicit colour. A value with the top byte $FF names a
// system colour (the low byte is its index) and is looked up in the current
// SystemPalette only when something is drawn with it.
using TColor = std::uint32_t;

constexpr TColor kSystemColorFlag = 0xFF000000u;

enum SystemColorIndex : unsigned {
  COLOR_WINDOW = 5,
  COLOR_WINDOWTEXT = 8,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  kSystemColorCount = 32,
};

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor clWindow = kSystemColorFlag | COLOR_WINDOW;
constexpr TColor clWindowText = kSystemColorFlag | COLOR_WINDOWTEXT;
constexpr TColor clHighlight = kSystemColorFlag | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = kSystemColorFlag | COLOR_HIGHLIGHTTEXT;
constexpr TColor clBtnFace = kSystemColorFlag | COLOR_BTNFACE;
constexpr TColor clBtnShadow = kSystemColorFlag | COLOR_BTNSHADOW;
constexpr TColor clGrayText = kSystemColorFlag | COLOR_GRAYTEXT;
constexpr TColor clBtnText = kSystemColorFlag | COLOR_BTNTEXT;
constexpr TColor clBtnHighlight = kSystemColorFlag | COLOR_BTNHIGHLIGHT;
constexpr TColor cl3DDkShadow = kSystemColorFlag | COLOR_3DDKSHADOW;
constexpr TColor cl3DLight = kSystemColorFlag | COLOR_3DLIGHT;
constexpr TColor clInfoText = kSystemColorFlag | COLOR_INFOTEXT;
constexpr TColor clInfoBk = kSystemColorFlag | COLOR_INFOBK;

constexpr bool IsSystemColor(TColor c) {
  return (c & kSystemColorFlag) == kSystemColorFlag;
}

// A pixel as bitmaps hold it: 0xFFRRGGBB (the layout of a 32-bit RGB image).
using TPixel = std::uint32_t;

constexpr TPixel PixelFromRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}
// Explicit colours only; system colours go through SystemPalette first.
constexpr TPixel PixelFromColor(TColor c) {
  return PixelFromRGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
constexpr TColor ColorFromPixel(TPixel p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// The desktop's colours for the system colour names. Until a desktop fills it
// in, it holds the look of Qt's built-in palette, so pictures drawn in tests
// and on bare X servers are the same everywhere.
class SystemPalette {
 public:
  static SystemPalette& Current();

  TColor Get(unsigned index) const { return index < kSystemColorCount ? colors_[index] : clBlack; }
  void Set(unsigned index, TColor explicitColor);
  void ResetToDefaults();

 private:
  SystemPalette();
  std::array<TColor, kSystemColorCount> colors_{};
};

// Resolves a system colour against the current palette; explicit colours
// pass through with their top byte cleared.
TColor ColorToRGB(TColor c);

}  // namespace tk

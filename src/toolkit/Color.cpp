// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Color.h"

namespace tk {

SystemPalette& SystemPalette::Current() {
  static SystemPalette palette;
  return palette;
}

SystemPalette::SystemPalette() {
  ResetToDefaults();
}

void SystemPalette::Set(unsigned index, TColor explicitColor) {
  if (index < kSystemColorCount) colors_[index] = explicitColor & 0x00FFFFFFu;
}

void SystemPalette::ResetToDefaults() {
  colors_.fill(clBlack);
  // Qt's own palette, written as $00BBGGRR.
  colors_[COLOR_WINDOW] = 0xFFFFFF;         // Base #ffffff
  colors_[COLOR_WINDOWTEXT] = 0x000000;     // WindowText #000000
  colors_[COLOR_HIGHLIGHT] = 0xC68C30;      // Highlight #308cc6
  colors_[COLOR_HIGHLIGHTTEXT] = 0xFFFFFF;  // HighlightedText #ffffff
  colors_[COLOR_BTNFACE] = 0xEFEFEF;        // Button #efefef
  colors_[COLOR_BTNSHADOW] = 0x9F9F9F;      // Dark #9f9f9f
  colors_[COLOR_GRAYTEXT] = 0xBEBEBE;       // disabled Text #bebebe
  colors_[COLOR_BTNTEXT] = 0x000000;        // ButtonText #000000
  colors_[COLOR_BTNHIGHLIGHT] = 0xFFFFFF;   // Light #ffffff
  colors_[COLOR_3DDKSHADOW] = 0x767676;     // Shadow #767676
  colors_[COLOR_3DLIGHT] = 0xCACACA;        // Midlight #cacaca
  colors_[COLOR_INFOTEXT] = 0x000000;       // ToolTipText #000000
  colors_[COLOR_INFOBK] = 0xDCFFFF;         // ToolTipBase #ffffdc
}

TColor ColorToRGB(TColor c) {
  if (IsSystemColor(c)) return SystemPalette::Current().Get(c & 0xFF);
  return c & 0x00FFFFFFu;
}

}  // namespace tk

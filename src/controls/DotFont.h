// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>

#include "toolkit/Bitmap.h"

namespace controls {

// The title strip's dot font: 37 glyphs of 7 x 9 pixels side by side, white
// dots on black. Glyph n starts at x = 7n; the last column (259) is blank.
constexpr int kDotFontGlyphs = 37;
constexpr int kDotFontCellWidth = 7;
constexpr int kDotFontWidth = 260;
constexpr int kDotFontHeight = 9;

// Dots stand only on the even rows 0, 2, 4, 6 and 8, so each glyph is kept as
// those five rows, '#' for a dot. Glyph 0 is the blank, 1 to 10 the digits,
// 11 to 36 the capitals A to Z.
using DotGlyph = std::array<std::string_view, 5>;
extern const std::array<DotGlyph, kDotFontGlyphs> kDotFontGlyphTable;

// The font as a picture (260 x 9), built from the table.
void LoadDotFontPicture(tk::TBitmap& picture);

}  // namespace controls

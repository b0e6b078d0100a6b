// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/Bitmap.h"

namespace tk::testing {

using Legend = std::vector<std::pair<TColor, char>>;

// One character per pixel of `r`, one line per row; colours not in the legend
// show as '?'. System colours in the legend are resolved first.
std::string Grid(const TBitmap& bitmap, const TRect& r, const Legend& legend);

// For pictures with see-through pixels (icons): '.' where a pixel is fully
// transparent, the legend's character where it is one of the legend's
// colours, opaque, '?' for anything else.
std::string IconGrid(const TBitmap& icon, const Legend& legend);

// Tidies a raw-string picture for comparison with Grid: drops the first and
// last line breaks and the indentation, so pictures can be written inline.
std::string Rows(std::string_view picture);

}  // namespace tk::testing

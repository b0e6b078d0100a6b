// SPDX-License-Identifier: GPL-3.0-or-later
#include "PixelGrid.h"

#include <sstream>

namespace tk::testing {

// Turns pixels into text so that pictures compare as strings, while Rows brings a handwritten
// picture to the same shape, a newline after each row. Grid leaves out the right and bottom edges
// of the rectangle and gives a space for a pixel outside the bitmap.
std::string Grid(const TBitmap& bitmap, const TRect& r, const Legend& legend) {
  std::string out;
  for (int y = r.Top; y < r.Bottom; ++y) {
    for (int x = r.Left; x < r.Right; ++x) {
      char ch = '?';
      if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height()) {
        ch = ' ';
      } else {
        const TColor c = ColorFromPixel(bitmap.PixelAt(x, y));
        for (const auto& [color, sym] : legend)
          if (ColorToRGB(color) == c) {
            ch = sym;
            break;
          }
      }
      out += ch;
    }
    out += '\n';
  }
  return out;
}

std::string IconGrid(const TBitmap& icon, const Legend& legend) {
  std::string out;
  for (int y = 0; y < icon.Height(); ++y) {
    for (int x = 0; x < icon.Width(); ++x) {
      const TPixel p = icon.PixelAt(x, y);
      char ch = p == 0 ? '.' : '?';
      // Without a break the last matching entry wins, whereas Grid takes the first.
      for (const auto& [color, sym] : legend)
        if (PixelFromColor(color) == p) ch = sym;
      out += ch;
    }
    out += '\n';
  }
  return out;
}

std::string Rows(std::string_view picture) {
  std::istringstream in{std::string(picture)};
  std::string line;
  std::string out;
  while (std::getline(in, line)) {
    const auto first = line.find_first_not_of(" \t");
    // Blank lines vanish wherever they stand; spaces after the first visible character are kept.
    if (first == std::string::npos) continue;
    out += line.substr(first);
    out += '\n';
  }
  return out;
}

}  // namespace tk::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "PixelGrid.h"

namespace tk::testing {

// The player's icon at any size, one letter per colour: Y body, l the inside
// of the open lid, s the front in shadow, # outline, o the disc, w its
// shine, k keys, g the lamp; '.' see-through.
inline std::string PlayerIconGrid(const TBitmap& icon) {
  return IconGrid(icon, {{clYellow, 'Y'},
                         {0x0000A8D8, 's'},
                         {0x0090FFFF, 'l'},
                         {0x00003040, '#'},
                         {clSilver, 'o'},
                         {clWhite, 'w'},
                         {clGray, 'k'},
                         {clLime, 'g'}});
}

}  // namespace tk::testing

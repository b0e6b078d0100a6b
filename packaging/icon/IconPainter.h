// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/Bitmap.h"

// The player's icon at the sizes a desktop theme asks for. A multiple of 32
// is the 32 x 32 icon with each pixel made a square of pixels (nearest
// neighbour, crisp like the panel on a dense screen); any other size is the
// same design drawn afresh on a grid of that size.
void PaintPlayerIconAt(tk::TBitmap& icon, int size);

// Sizes installed in the hicolor theme.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

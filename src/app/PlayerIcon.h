// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/Bitmap.h"

// The program's icon, for the notification area and the window: a yellow CD
// player seen from the front and above, its lid open and a disc inside.
// `icon` becomes `size` x `size` (the design is drawn for 32 and redrawn on
// other grids); the pixels around the player are see-through (top byte 0),
// the rest opaque.
void PaintPlayerIcon(tk::TBitmap& icon, int size = 32);

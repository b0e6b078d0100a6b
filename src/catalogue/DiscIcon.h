// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/Bitmap.h"

// The naming dialog's picture of a compact disc, for its list of tracks:
// 16 x 16, a silver disc with a grey rim, a white hub and a see-through hole
// (top byte 0, as everything around the disc).
void PaintDiscIcon(tk::TBitmap& icon);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "IconPainter.h"

#include "app/PlayerIcon.h"

using namespace tk;

// Fills the caller's bitmap, either by painting straight into it or by copying from a scratch
// icon.
void PaintPlayerIconAt(TBitmap& icon, int size) {
  if (size % 32 != 0) {
    PaintPlayerIcon(icon, size);
    return;
  }
  TBitmap small;
  PaintPlayerIcon(small);
  // At 128 the factor is 4, so x 127 reads column 31.
  const int factor = size / 32;
  icon.SetSize(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      icon.SetPixelAt(x, y, small.PixelAt(x / factor, y / factor));
}

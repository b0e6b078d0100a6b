// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "toolkit/Bitmap.h"

namespace tk::qt {

// Bitmap pixels are 0xAARRGGBB already; a top byte of 0 is see-through. The
// image is copied: the icon outlives the bitmap it was made from.
inline QIcon IconOf(const TBitmap& picture) {
  const QImage image(reinterpret_cast<const uchar*>(picture.Scanline(0)), picture.Width(),
                     picture.Height(), picture.Width() * 4, QImage::Format_ARGB32);
  return QIcon(QPixmap::fromImage(image.copy()));
}

}  // namespace tk::qt

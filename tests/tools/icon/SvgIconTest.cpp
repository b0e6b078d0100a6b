// SPDX-License-Identifier: GPL-3.0-or-later
// The scalable icon is the pixel icon's design: rendered at 32 and at 256 it
// covers the same pixels with the same colours, give or take the smoothed
// edges a vector drawing has.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cstdlib>

#include "app/PlayerIcon.h"

namespace {

struct Likeness {
  int pixels = 0;
  int coverage_differs = 0;  // see-through in one, not in the other
  int colour_differs = 0;    // covered in both, in clearly other colours
};

Likeness Compare(int size) {
  QSvgRenderer svg(QStringLiteral(QV_SVG_ICON));
  EXPECT_TRUE(svg.isValid()) << QV_SVG_ICON;
  QImage drawn(size, size, QImage::Format_ARGB32);
  drawn.fill(Qt::transparent);
  QPainter painter(&drawn);
  svg.render(&painter);
  painter.end();

  tk::TBitmap own;
  PaintPlayerIcon(own);
  const int f = size / own.Width();
  Likeness l;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      ++l.pixels;
      const QRgb want = own.PixelAt(x / f, y / f);  // 0xAARRGGBB, as QRgb
      const QRgb got = drawn.pixel(x, y);
      const bool want_covered = qAlpha(want) >= 128;
      if (want_covered != (qAlpha(got) >= 128)) {
        ++l.coverage_differs;
        continue;
      }
      if (!want_covered) continue;
      const int d =
          std::max({std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                    std::abs(qBlue(want) - qBlue(got))});
      l.colour_differs += d > 64;
    }
  }
  return l;
}

TEST(ScalableIcon, IsThePixelIconsDesignAtEverySize) {
  for (const int size : {32, 256}) {
    SCOPED_TRACE(size);
    const Likeness l = Compare(size);
    // The outlines are a pixel wide: smoothing touches a fringe along them.
    EXPECT_LT(l.coverage_differs, l.pixels * 4 / 100);
    EXPECT_LT(l.colour_differs, l.pixels * 12 / 100);
  }
}

}  // namespace

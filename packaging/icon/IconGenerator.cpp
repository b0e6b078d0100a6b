// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the player's icon for the hicolor theme at build time:
//   qv_icon_generator <dir> <name>
// makes <dir>/<n>x<n>/apps/<name>.png for every installed size.
#include <QImage>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <string>

#include "IconPainter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qv_icon_generator DIR NAME\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  for (const int size : kIconSizes) {
    tk::TBitmap icon;
    PaintPlayerIconAt(icon, size);
    // TBitmap pixels are 0xAARRGGBB with straight alpha, as QImage's ARGB32.
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        image.setPixel(x, y, icon.PixelAt(x, y));
    const std::string sized = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path apps = dir / sized / "apps";
    std::filesystem::create_directories(apps);
    const std::filesystem::path file = apps / (std::string(argv[2]) + ".png");
    if (!image.save(QString::fromStdString(file.string()), "PNG")) {
      std::fprintf(stderr, "qv_icon_generator: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}

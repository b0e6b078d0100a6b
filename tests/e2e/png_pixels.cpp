// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the colour of given pixels of a PNG file as #rrggbb, one per line,
// for the whole-program tests to compare with what the panel should show.
// `--diff A B` compares two pictures pixel for pixel instead: it prints how
// many pixels differ and the first of them, and succeeds only when none do.
// `--find BIG SMALL X,Y,W,H` looks for the rectangle X,Y,W,H of SMALL in BIG
// (a window inside a compositor's screen) and prints where SMALL's top-left
// corner lies in BIG, as X,Y; it fails when the rectangle is nowhere.
// `--bbox A B` prints the smallest rectangle holding every pixel in which
// two pictures of one size differ, as X,Y,W,H (a window that came up).
#include <QImage>
#include <cstdio>
#include <cstring>

namespace {

int Diff(const char* a_path, const char* b_path) {
  const QImage a = QImage(QString::fromLocal8Bit(a_path)).convertToFormat(QImage::Format_RGB32);
  const QImage b = QImage(QString::fromLocal8Bit(b_path)).convertToFormat(QImage::Format_RGB32);
  if (a.isNull() || b.isNull()) {
    std::fprintf(stderr, "png_pixels: cannot read %s\n", a.isNull() ? a_path : b_path);
    return 2;
  }
  if (a.size() != b.size()) {
    std::printf("sizes differ: %dx%d, %dx%d\n", a.width(), a.height(), b.width(), b.height());
    return 1;
  }
  long differ = 0;
  int first_x = -1, first_y = -1;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      if (differ++ == 0) first_x = x, first_y = y;
    }
  }
  if (differ == 0) {
    std::printf("same\n");
    return 0;
  }
  const QRgb p = a.pixel(first_x, first_y), q = b.pixel(first_x, first_y);
  std::printf("%ld pixels differ, the first at %d,%d: #%02x%02x%02x, #%02x%02x%02x\n", differ,
              first_x, first_y, qRed(p), qGreen(p), qBlue(p), qRed(q), qGreen(q), qBlue(q));
  return 1;
}

int Find(const char* big_path, const char* small_path, const char* rect) {
  const QImage big = QImage(QString::fromLocal8Bit(big_path)).convertToFormat(QImage::Format_RGB32);
  const QImage small =
      QImage(QString::fromLocal8Bit(small_path)).convertToFormat(QImage::Format_RGB32);
  int rx = 0, ry = 0, rw = 0, rh = 0;
  if (big.isNull() || small.isNull() || std::sscanf(rect, "%d,%d,%d,%d", &rx, &ry, &rw, &rh) != 4 ||
      rw <= 0 || rh <= 0 || !small.rect().contains(QRect(rx, ry, rw, rh))) {
    std::fprintf(stderr, "png_pixels: cannot read %s, %s or the rectangle %s\n", big_path,
                 small_path, rect);
    return 2;
  }
  for (int y = 0; y + rh <= big.height(); ++y) {
    for (int x = 0; x + rw <= big.width(); ++x) {
      bool same = true;
      for (int j = 0; same && j < rh; ++j)
        for (int i = 0; same && i < rw; ++i)
          same = big.pixel(x + i, y + j) == small.pixel(rx + i, ry + j);
      if (!same) continue;
      std::printf("%d,%d\n", x - rx, y - ry);
      return 0;
    }
  }
  std::printf("nowhere\n");
  return 1;
}

int Bbox(const char* a_path, const char* b_path) {
  const QImage a = QImage(QString::fromLocal8Bit(a_path)).convertToFormat(QImage::Format_RGB32);
  const QImage b = QImage(QString::fromLocal8Bit(b_path)).convertToFormat(QImage::Format_RGB32);
  if (a.isNull() || b.isNull() || a.size() != b.size()) {
    std::fprintf(stderr, "png_pixels: cannot compare %s and %s\n", a_path, b_path);
    return 2;
  }
  QRect box;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
  if (box.isNull()) {
    std::printf("same\n");
    return 1;
  }
  std::printf("%d,%d,%d,%d\n", box.x(), box.y(), box.width(), box.height());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--diff") == 0) return Diff(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--bbox") == 0) return Bbox(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "--find") == 0) return Find(argv[2], argv[3], argv[4]);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FILE X,Y...\n", argv[0]);
    return 2;
  }
  const QImage image(QString::fromLocal8Bit(argv[1]));
  if (image.isNull()) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    int x = 0, y = 0;
    if (std::sscanf(argv[i], "%d,%d", &x, &y) != 2 || !image.valid(x, y)) {
      std::printf("outside\n");
      continue;
    }
    const QRgb c = image.pixel(x, y);
    std::printf("#%02x%02x%02x\n", qRed(c), qGreen(c), qBlue(c));
  }
  return 0;
}

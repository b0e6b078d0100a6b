// Prints the colour of given pixels of a PNG file as #rrggbb, one per line,
// for the whole-program tests to compare with what the panel should show.
#include <QImage>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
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

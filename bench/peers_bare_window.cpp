// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt program does before its first frame: a window the size of
// the panel that paints itself once. It prints "first-frame <seconds>"
// (CLOCK_MONOTONIC) on stderr as it paints, as the player does when asked to,
// then ends. With QUORVANE_TRACE=startup it stamps its steps as the player
// does ("startup main", "startup qt").
#include <time.h>

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Step(const char* step) {
  const char* trace = std::getenv("QUORVANE_TRACE");
  if (trace == nullptr || std::strstr(trace, "startup") == nullptr) return;
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  std::fprintf(stderr, "startup %s %lld.%09ld\n", step, static_cast<long long>(t.tv_sec),
               t.tv_nsec);
}

class BareWindow final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
    if (painted_) return;
    painted_ = true;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    std::fprintf(stderr, "first-frame %lld.%09ld\n", static_cast<long long>(t.tv_sec), t.tv_nsec);
    QTimer::singleShot(0, qApp, &QApplication::quit);
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  Step("main");
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  QApplication app(argc, argv);
  Step("qt");
  BareWindow window;
  window.setFixedSize(350, 69);
  window.setWindowTitle("bare");
  window.show();
  return app.exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The floor the live panel is held to: a Qt program of the panel's size that
// does nothing but wake every 46 ms (the meter's buffers come that often)
// and, as asked, shows a 128 x 16 rectangle of changed pixels on each wake.
//
//   peers_floor            wakes only
//   peers_floor put        one xcb_put_image of the rectangle per wake
//   peers_floor qt         the rectangle through Qt's update() and paint event
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 16;

class Floor final : public QWidget {
 public:
  explicit Floor(const char* mode) : pixels_(std::size_t(kWidth * kHeight)) {
    put_ = std::strcmp(mode, "put") == 0;
    qt_ = std::strcmp(mode, "qt") == 0;
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Wake(); });
    timer_.start(46);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xEF, 0xEF, 0xEF));
    const QImage image(reinterpret_cast<const uchar*>(pixels_.data()), kWidth, kHeight, kWidth * 4,
                       QImage::Format_RGB32);
    painter.drawImage(QPoint(0, 0), image);
  }

 private:
  void Wake() {
    // Something new to show each time, as the meter has.
    ++tick_;
    for (std::size_t i = 0; i < pixels_.size(); ++i)
      pixels_[i] = (i / kWidth + tick_) % 2 != 0 ? 0xFFFFFFu : 0x000000u;
    if (qt_) update(0, 0, kWidth, kHeight);
    if (!put_ || !isVisible()) return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (c == nullptr) return;
    if (gc_ == 0) {
      gc_ = xcb_generate_id(c);
      const std::uint32_t no_exposures = 0;
      xcb_create_gc(c, gc_, std::uint32_t(winId()), XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    }
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, std::uint32_t(winId()), gc_, kWidth, kHeight, 0, 0,
                  0, 24, std::uint32_t(pixels_.size() * 4),
                  reinterpret_cast<const std::uint8_t*>(pixels_.data()));
    xcb_flush(c);
  }

  std::vector<std::uint32_t> pixels_;
  QTimer timer_;
  bool put_ = false;
  bool qt_ = false;
  std::uint32_t gc_ = 0;
  unsigned tick_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_XCB_NO_MITSHM", "1");  // as the player sends its frames
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  QApplication app(argc, argv);
  Floor window(argc > 1 ? argv[1] : "");
  window.setFixedSize(350, 69);
  window.setWindowTitle("floor");
  window.show();
  return app.exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The window's frames on their way to the screen: straight to the X11
// window or the Wayland surface, or through Qt's paint event; the cover
// watch and the exposures that say whether the form is seen.
#include "toolkit/qt/QtFormPresent.h"

#include <time.h>

#include <QtGui/qguiapplication_platform.h>
#include <qpa/qplatformnativeinterface.h>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tk::qt {

namespace {

// Whether QUORVANE_TRACE (a comma-separated list) names `what`.
bool Traced(std::string_view what) {
  const char* trace = std::getenv("QUORVANE_TRACE");
  std::string_view list = trace != nullptr ? trace : "";
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (list.substr(0, comma) == what) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// With QUORVANE_TRACE=first-frame the first picture put on screen prints one
// line with CLOCK_MONOTONIC, so that start-up can be timed from outside.
void TraceFirstFrame() {
  static bool pending = Traced("first-frame");
  if (!pending) return;
  pending = false;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "first-frame %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
}

// With QUORVANE_TRACE=frames every frame put on screen prints "frame", so
// that the frames a second can be counted from outside.
void TraceFrame() {
  static const bool traced = Traced("frames");
  if (traced) std::fputs("frame\n", stderr);
}

}  // namespace

bool OnWayland() {
  // Asked for every frame; the platform is the same for the whole run.
  static const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  return wayland;
}

// Qt's Wayland connection, or null on another platform.
wl_display* WaylandDisplay() {
  auto* native = QGuiApplication::platformNativeInterface();
  if (!OnWayland() || native == nullptr) return nullptr;
  return static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
}

// The Wayland surface Qt has for `window` now, or null.
wl_surface* WaylandSurface(QWindow* window) {
  auto* native = QGuiApplication::platformNativeInterface();
  if (!OnWayland() || native == nullptr || window == nullptr) return nullptr;
  return static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
}

// Qt's X11 connection, or null on another platform.
xcb_connection_t* XConnection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

namespace {

// Device pixels per form pixel, or 0 where that is not a whole number.
int WholeScale(qreal ratio) {
  const int scale = qRound(ratio);
  return scale >= 1 && qFuzzyCompare(ratio, qreal(scale)) ? scale : 0;
}

x11::Area AreaOf(const TRect& r) {
  return {r.Left, r.Top, r.Right, r.Bottom};
}

}  // namespace

PresentPath QtFormWindow::Path() const {
  return put_ || wl_put_ ? PresentPath::kDirect : PresentPath::kQt;
}

int QtFormWindow::Scale() {
  // Asking Qt walks to the screen and its scaling every time; the answer
  // only changes with the screen or its density.
  if (scale_ < 0) scale_ = WholeScale(devicePixelRatioF());
  return scale_;
}

void QtFormWindow::ScreenChanged() {
  scale_ = -1;
  QObject::disconnect(screen_density_);
  if (QScreen* now = screen()) {
    screen_density_ =
        QObject::connect(now, &QScreen::logicalDotsPerInchChanged, this, [this] { scale_ = -1; });
  }
}

namespace {
// QUORVANE_TRACE=present says which path the frames take, and why.
void TracePath(bool direct, int scale, const char* why) {
  static const bool traced = Traced("present");
  if (!traced) return;
  if (direct) {
    std::fprintf(stderr, "present: direct, scale %d\n", scale);
  } else {
    std::fprintf(stderr, "present: qt, %s\n", why != nullptr ? why : "refused");
  }
}
}  // namespace

const char* QtFormWindow::Refused(int scale) const {
  const char* asked = std::getenv("QUORVANE_PRESENT");
  if (asked != nullptr && std::string_view(asked) == "qt") return "QUORVANE_PRESENT=qt";
  if (scale == 0) return "the scale is not a whole number";
  return nullptr;
}

bool QtFormWindow::DirectWayland(int scale) {
  wl_surface* surface = WaylandSurface(windowHandle());
  if (surface == nullptr || surface != painted_surface_) return false;
  if (wl_put_ && wl_put_->Surface() == surface && scale == 1) return true;
  if (!wl_put_ && tried_surface_ == surface && tried_scale_ == scale) return false;
  wl_put_.reset();
  tried_surface_ = surface;
  tried_scale_ = scale;
  const char* why = Refused(scale);
  if (why == nullptr && scale != 1) why = "Wayland at a scale other than 1";
  // The buffer replaces all of Qt's on the surface: it must hold every
  // pixel, and native controls are painted by Qt alone.
  if (why == nullptr && !findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
    why = "the window holds native controls";
  if (why == nullptr)
    wl_put_ = wayland::SurfacePut::Open(WaylandDisplay(), surface, form_.ClientWidth(),
                                        form_.ClientHeight(), &why);
  TracePath(bool(wl_put_), scale, why);
  return bool(wl_put_);
}

bool QtFormWindow::Direct() {
  const int scale = Scale();
  if (OnWayland()) return DirectWayland(scale);
  const auto window = std::uint32_t(winId());
  if (put_ && put_->Window() == window && put_->Scale() == scale) return true;
  // A window that was refused stays refused until Qt makes another one or
  // the scale changes.
  if (!put_ && tried_window_ == window && tried_scale_ == scale) return false;
  put_.reset();
  tried_window_ = window;
  tried_scale_ = scale;
  const char* why = Refused(scale);
  if (why == nullptr && QGuiApplication::platformName() != QLatin1String("xcb")) {
    why = "not on X11 or Wayland";
  } else if (why == nullptr) {
    put_ = x11::WindowPut::Open(XConnection(), window, scale, &why);
  }
  TracePath(bool(put_), scale, why);
  return bool(put_);
}

void QtFormWindow::WatchCover() {
  xcb_connection_t* connection = XConnection();
  const auto window = std::uint32_t(internalWinId());
  // A watch asked for again starts from "not covered": the server tells
  // once the window is mapped.
  cover_.reset();
  if (connection == nullptr || window == 0) return;
  cover_ = x11::CoverWatch::Open(connection, window);
  if (cover_ && !x_events_) x_events_ = std::make_unique<XEvents>(*this);
}

void QtFormWindow::TakeXEvent(const void* event) {
  if (!cover_ || !cover_->Take(event)) return;
  // QUORVANE_TRACE=cover says each time the server says the window is
  // covered wholly, or no longer.
  static const bool traced = Traced("cover");
  if (traced) std::fputs(cover_->Covered() ? "cover: whole\n" : "cover: not whole\n", stderr);
  TellExposed();
}

void QtFormWindow::TellExposed() {
  const QWindow* handle = windowHandle();
  if (handle != nullptr && isVisible()) form_.HostExposed(handle->isExposed() && !Covered());
}

void QtFormWindow::CountFrame() {
  ++frames_;
  TraceFirstFrame();
  form_.HostFramePresented();
  if (watch_cover_) {
    watch_cover_ = false;
    WatchCover();
  }
  TraceFrame();
}

void QtFormWindow::Present(const TRect& r) {
  // Covered wholly nothing is put: the form paints all of itself once it is
  // seen again.
  if (Covered()) return;
  // Until the window is on screen its first exposure paints the whole of it.
  const QWindow* handle = windowHandle();
  if (handle != nullptr && handle->isExposed() && Direct()) {
    pending_.push_back(AreaOf(r));
    return;
  }
  update(r.Left, r.Top, r.Width(), r.Height());
}

void QtFormWindow::EndFrame() {
  if (pending_.empty()) return;
  // The window may have been covered since the frame's parts were painted.
  const TBitmap& picture = form_.Picture();
  const x11::Picture whole{picture.Scanline(0), picture.Width(), picture.Height(), picture.Width()};
  if (put_ && !Covered()) {
    put_->Put(whole, pending_);
    CountFrame();
  } else if (wl_put_) {
    wl_put_->Put(whole, pending_);
    CountFrame();
  }
  pending_.clear();
}

bool QtFormWindow::event(QEvent* e) {
  // The keyboard is ours again: the window is back from minimised.
  if (e->type() == QEvent::WindowActivate) minimised_ = false;
  // Hidden, a Wayland window's surface is gone (minimised, which Qt also
  // tells as a hide, it stays): the next frame opens the way again on the
  // surface there is then, and no frame goes to one that is gone.
  if (e->type() == QEvent::Hide) {
    wl_put_.reset();
    tried_surface_ = nullptr;
    painted_surface_ = nullptr;
  }
  // Qt's window may be made anew (a change of frame hints does it); its
  // exposures are watched on whichever is there now.
  if (e->type() == QEvent::ScreenChangeInternal) ScreenChanged();
  if (e->type() == QEvent::WinIdChange || e->type() == QEvent::Show) {
    ScreenChanged();
    QWindow* handle = windowHandle();
    if (handle != watched_window_) {
      if (watched_window_ != nullptr) watched_window_->removeEventFilter(this);
      if (handle != nullptr) handle->installEventFilter(this);
      watched_window_ = handle;
    }
    // Qt sets its window's events anew when it changes the window's flags,
    // which it does while the window is hidden: each show asks again, once
    // its first frame is out (the question takes two round trips to the
    // server, which the first frame need not wait for; a window covered
    // wholly from the start gets no frame until it is seen).
    cover_.reset();
    watch_cover_ = true;
  }
  return QWidget::event(e);
}

bool QtFormWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == watched_window_ && e->type() == QEvent::Expose) {
    // Minimised, unmapped or covered wholly (where the platform tells) the
    // form stops painting; back in sight it paints all at once.
    TellExposed();
    // Frames put directly never reached Qt's backing store: an exposure
    // must paint the current picture, not flush what Qt last painted.
    if (put_ || wl_put_) update();
  }
  return QWidget::eventFilter(watched, e);
}

void QtFormWindow::paintEvent(QPaintEvent*) {
  const TBitmap& picture = form_.Picture();
  if (picture.Width() == 0 || picture.Height() == 0) return;
  const QImage image(reinterpret_cast<const uchar*>(picture.Scanline(0)), picture.Width(),
                     picture.Height(), picture.Width() * 4, QImage::Format_RGB32);
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRect(0, 0, picture.Width(), picture.Height()), image);
  // Qt's buffer goes on the surface now, with what ours has not seen.
  if (wl_put_) wl_put_->Stale();
  if (OnWayland()) painted_surface_ = WaylandSurface(windowHandle());
  CountFrame();
}

}  // namespace tk::qt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/QtFormWindow.h"

#include <time.h>

#include <QtGui/qguiapplication_platform.h>
#include <qpa/qplatformnativeinterface.h>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QUrl>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/wayland/Activation.h"
#include "platform/x11/StartupNotice.h"
#include "toolkit/qt/QtAccessible.h"
#include "toolkit/qt/QtDesktop.h"
#include "toolkit/qt/QtFixedWindow.h"

namespace tk::qt {

namespace {

TMouseButton ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton:
      return TMouseButton::mbRight;
    case Qt::MiddleButton:
      return TMouseButton::mbMiddle;
    default:
      return TMouseButton::mbLeft;
  }
}

TShiftState ShiftOf(const QMouseEvent* e) {
  TShiftState s = 0;
  const auto mods = e->modifiers();
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::AltModifier) s |= ssAlt;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  const auto buttons = e->buttons();
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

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

bool OnWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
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

// Device pixels per form pixel, or 0 where that is not a whole number.
int WholeScale(qreal ratio) {
  const int scale = qRound(ratio);
  return scale >= 1 && qFuzzyCompare(ratio, qreal(scale)) ? scale : 0;
}

x11::Area AreaOf(const TRect& r) {
  return {r.Left, r.Top, r.Right, r.Bottom};
}

}  // namespace

// Qt does not ask the X server whether a window is covered; the answers to
// the question the cover watch asks come with Qt's own events, and are left
// to Qt as well, which does nothing with them.
class QtFormWindow::XEvents final : public QAbstractNativeEventFilter {
 public:
  explicit XEvents(QtFormWindow& window) : window_(window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type == "xcb_generic_event_t") window_.TakeXEvent(message);
    return false;
  }

 private:
  QtFormWindow& window_;
};

QtFormWindow::QtFormWindow(TForm& form) : QWidget(nullptr), form_(form) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);  // the panel takes keys
  setAcceptDrops(true);             // files dropped from a file manager
  InstallAccessibleFactory();       // the controls, for screen readers
  // Every form has a fixed size. A window of its own may be minimised (the
  // panel, standing in for a missing notification area); a dialog may not.
  KeepNormal(*this, [this] { return !owner_; });
}

QtFormWindow::~QtFormWindow() {
  ForgetAccessibleWindow(*this);
}

bool QtFormWindow::AccessibilityActive() const {
  return AccessibilityListening();
}

void QtFormWindow::AccessibleChanged(TControl& control, TAccessibleChange change) {
  NotifyAccessible(*this, control, change);
}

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

void QtFormWindow::SetVisible(bool visible) {
  QWidget::setVisible(visible);
}

void QtFormWindow::SetBounds(int left, int top, int, int) {
  // The window manager draws its own frame; the client area is what counts.
  move(left, top);
  setFixedSize(form_.ClientWidth(), form_.ClientHeight());
}

void QtFormWindow::SetCaption(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
}

void QtFormWindow::SetWindowStyle(std::uint32_t style) {
  style_ = style;
  ApplyFrame();
}

void QtFormWindow::SetOwner(TFormHost* owner) {
  owner_ = dynamic_cast<QtFormWindow*>(owner);
  ApplyFrame();
}

void QtFormWindow::ApplyFrame() {
  const bool captioned = (style_ & WS_CAPTION) == WS_CAPTION;
  const bool was_visible = isVisible();
  Qt::WindowFlags flags = Qt::Window;
  if (!captioned) {
    flags |= Qt::FramelessWindowHint;
  } else if (owner_) {
    // A dialog of another window: minimised, it would leave that one
    // disabled and out of reach. Only the title and the close box.
    flags = DialogFlags();
  }
  if (flags != windowFlags()) {
    setWindowFlags(flags);
    if (was_visible) show();
  }
  // Setting the flags may have made a new native window: name the owner to
  // it again. The owner's window exists once it has been shown.
  if (owner_ && owner_->windowHandle() != nullptr) {
    winId();
    windowHandle()->setTransientParent(owner_->windowHandle());
  }
}

void QtFormWindow::SetEnabled(bool enabled) {
  QWidget::setEnabled(enabled);
}

void QtFormWindow::SetActivationToken(const std::string& token) {
  token_ = token;
}

void QtFormWindow::Activate() {
  const std::string token = std::move(token_);
  token_.clear();
  if (!token.empty() && QGuiApplication::platformName() == QLatin1String("xcb")) {
    // The id of a launch on X11: the window carries it and the launch's
    // feedback ends; the window manager weighs the activation by its time.
    x11::EndStartup(XConnection(), std::uint32_t(winId()), token);
  } else if (!token.empty() && OnWayland()) {
    // Our own request (xdg-activation): Qt's would take the token from the
    // environment, which other threads read meanwhile.
    wayland::Activate(WaylandDisplay(), WaylandSurface(windowHandle()), token);
  }
  activateWindow();
  // Where the window manager refuses to hand over focus, ask for attention.
  if (!isActiveWindow()) QApplication::alert(this);
}

void QtFormWindow::BringToFront() {
  show();
  raise();
  Activate();
}

namespace {
// Whether the Wayland compositor can bring a window forward on request
// (xdg-activation); asked once.
bool CompositorActivates() {
  static const bool offered = wayland::Offers(WaylandDisplay(), "xdg_activation_v1");
  return offered;
}
}  // namespace

void QtFormWindow::Minimize() {
  showMinimized();
  // Wayland never tells a window that it is minimised, and Qt forgets it
  // once asked: it is minimised here until it has the keyboard again.
  if (OnWayland()) minimised_ = true;
}

void QtFormWindow::Restore() {
  if (!IsMinimized()) return;
  minimised_ = false;
  if (OnWayland() && !CompositorActivates()) {
    // Nothing can ask this compositor for a minimised window back: a new
    // one is shown in its place (where the compositor puts it).
    hide();
    show();
  } else {
    showNormal();
  }
  // A Wayland compositor gives a minimised window back only when it is
  // activated; the X11 window manager maps it again and focuses it.
  Activate();
}

bool QtFormWindow::IsMinimized() const {
  return isMinimized() || minimised_;
}

bool QtFormWindow::StartSystemMove() {
  // X11 lets a window place itself; elsewhere the compositor must move it.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) return false;
  return windowHandle() && windowHandle()->startSystemMove();
}

void QtFormWindow::SetIcon(const TBitmap& icon) {
  if (icon.Width() == 0 || icon.Height() == 0) return;
  const QImage image(reinterpret_cast<const uchar*>(icon.Scanline(0)), icon.Width(), icon.Height(),
                     icon.Width() * 4, QImage::Format_ARGB32);
  setWindowIcon(QIcon(QPixmap::fromImage(image.copy())));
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
  CountFrame();
}

void QtFormWindow::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  form_.HostMouseDown(ButtonOf(e->button()), ShiftOf(e), p.x(), p.y());
}

void QtFormWindow::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  form_.HostMouseDown(ButtonOf(e->button()), ShiftOf(e) | ssDouble, p.x(), p.y());
}

void QtFormWindow::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  form_.HostMouseMove(ShiftOf(e), p.x(), p.y());
}

void QtFormWindow::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  form_.HostMouseUp(ButtonOf(e->button()), ShiftOf(e), p.x(), p.y());
}

void QtFormWindow::leaveEvent(QEvent*) {
  form_.HostMouseLeave();
}

std::uint16_t VirtualKeyOf(int qtKey) {
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
    return std::uint16_t(qtKey);  // the same codes as the characters
  switch (qtKey) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Delete:
      return VK_DELETE;
    default:
      return 0;
  }
}

namespace {
TShiftState KeyShiftOf(const QKeyEvent* e) {
  TShiftState s = 0;
  if (e->modifiers() & Qt::ShiftModifier) s |= ssShift;
  if (e->modifiers() & Qt::AltModifier) s |= ssAlt;
  if (e->modifiers() & Qt::ControlModifier) s |= ssCtrl;
  return s;
}
}  // namespace

void QtFormWindow::keyPressEvent(QKeyEvent* e) {
  const std::uint16_t key = VirtualKeyOf(e->key());
  if (key == 0) return QWidget::keyPressEvent(e);
  form_.HostKeyDown(key, KeyShiftOf(e));
}

void QtFormWindow::keyReleaseEvent(QKeyEvent* e) {
  const std::uint16_t key = VirtualKeyOf(e->key());
  if (key == 0 || e->isAutoRepeat()) return QWidget::keyReleaseEvent(e);
  form_.HostKeyUp(key, KeyShiftOf(e));
}

namespace {
// The local files among what is dragged, in the file system's encoding; web
// links and remote files are not ours to open.
std::vector<std::string> LocalFilesOf(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return paths;
}
}  // namespace

void QtFormWindow::dragEnterEvent(QDragEnterEvent* e) {
  if (form_.OnDropFiles && form_.Enabled() && !LocalFilesOf(e->mimeData()).empty()) {
    e->acceptProposedAction();
  } else {
    e->ignore();
  }
}

void QtFormWindow::dropEvent(QDropEvent* e) {
  std::vector<std::string> paths = LocalFilesOf(e->mimeData());
  if (paths.empty()) return e->ignore();
  e->acceptProposedAction();
  // The form hears of it once the drop is over, so that a message box it
  // shows does not keep the file manager waiting for the drag to finish.
  QMetaObject::invokeMethod(
      this, [this, paths = std::move(paths)] { form_.HostDropFiles(paths); }, Qt::QueuedConnection);
}

void QtFormWindow::closeEvent(QCloseEvent* e) {
  // The form decides; it hides or ends the program itself.
  e->ignore();
  form_.HostCloseRequest();
}

void QtFormWindow::changeEvent(QEvent* e) {
  if (e->type() == QEvent::PaletteChange && QtDesktop::LoadSystemPalette()) {
    form_.HostSystemColorsChanged();
  }
  QWidget::changeEvent(e);
}

}  // namespace tk::qt

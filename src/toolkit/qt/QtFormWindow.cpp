// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/QtFormWindow.h"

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
#include <QPixmap>
#include <QUrl>
#include <QWindow>

#include "platform/wayland/Activation.h"
#include "platform/x11/StartupNotice.h"
#include "toolkit/qt/QtAccessible.h"
#include "toolkit/qt/QtDesktop.h"
#include "toolkit/qt/QtFixedWindow.h"
#include "toolkit/qt/QtFormPresent.h"
#include "toolkit/qt/QtIcon.h"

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

}  // namespace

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
  setWindowIcon(IconOf(icon));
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

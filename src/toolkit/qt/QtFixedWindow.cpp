// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/QtFixedWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <utility>

namespace tk::qt {

Qt::WindowFlags DialogFlags() {
  return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

namespace {

// States that a window of fixed size never keeps.
constexpr Qt::WindowStates kNeverKept = Qt::WindowMaximized | Qt::WindowFullScreen;

bool OnWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Watches one widget's window: the states it is asked for are seen as the
// request goes out (the window's own signal), before the compositor answers.
class NormalKeeper final : public QObject {
 public:
  NormalKeeper(QWidget& window, std::function<bool()> minimisable, bool recreate)
      : QObject(&window),
        window_(window),
        minimisable_(std::move(minimisable)),
        recreate_(recreate) {
    window.installEventFilter(this);
    Watch();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt may give the widget a new window (a change of frame hints does).
    if (watched == &window_ &&
        (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show))
      Watch();
    if (watched == &window_ && event->type() == QEvent::WindowStateChange)
      Check(window_.windowState());
    return false;
  }

 private:
  void Watch() {
    QWindow* handle = window_.windowHandle();
    if (handle == nullptr || handle == watched_) return;
    watched_ = handle;
    QObject::connect(handle, &QWindow::windowStateChanged, this,
                     [this](Qt::WindowState state) { Check(state); });
  }

  Qt::WindowStates Refused() const {
    return minimisable_() ? kNeverKept : kNeverKept | Qt::WindowMinimized;
  }

  void Check(Qt::WindowStates states) {
    if (!(states & Refused()) || pending_) return;
    pending_ = true;
    // Qt forgets a minimise as soon as it has asked for it (Wayland does not
    // tell a window that it is minimised), so what was asked is kept here.
    asked_ = states & Refused();
    // Not now: the request may come from inside the window's own decoration,
    // which giving up the window would destroy under it. The compositor's
    // answer comes with a later read of the connection.
    QMetaObject::invokeMethod(
        this, [this] { BackToNormal(); }, Qt::QueuedConnection);
  }

  void BackToNormal() {
    pending_ = false;
    const bool minimised = asked_ & Qt::WindowMinimized;
    asked_ = {};
    if (!minimised && !(window_.windowState() & Refused())) return;
    if (recreate_ && OnWayland() && window_.isVisible()) {
      window_.hide();
      window_.setWindowState(Qt::WindowNoState);
      window_.show();
    } else {
      window_.setWindowState(Qt::WindowNoState);
      if (minimised) window_.showNormal();
    }
  }

  QWidget& window_;  // the keeper is its child, and goes with it
  QPointer<QWindow> watched_;
  const std::function<bool()> minimisable_;
  const bool recreate_;
  bool pending_ = false;
  Qt::WindowStates asked_;
};

}  // namespace

void KeepNormal(QWidget& window, std::function<bool()> minimisable, bool recreate) {
  new NormalKeeper(window, std::move(minimisable), recreate);
}

}  // namespace tk::qt

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window's frames need of the platform under Qt, shared by the
// window's event handling and its presentation paths (QtFormPresent.cpp).

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include "toolkit/qt/QtFormWindow.h"

class QWindow;

namespace tk::qt {

// Qt's own connections and surfaces (QtFormPresent.cpp).
bool OnWayland();
wl_display* WaylandDisplay();
wl_surface* WaylandSurface(QWindow* window);
xcb_connection_t* XConnection();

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

}  // namespace tk::qt

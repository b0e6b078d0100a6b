// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <tuple>
#include <vector>

#include "toolkit/Tray.h"

namespace tk::qt {

// The notification-area icon on QSystemTrayIcon. The pointer over the icon is
// posted to the icon's window as the callback message with a mouse message:
// a left release is WM_LBUTTONUP, a left double click WM_LBUTTONDBLCLK, a
// right release WM_RBUTTONUP. The program shows one icon.
//
// The menu is the icon's context menu: Qt exports it over dbusmenu on a
// StatusNotifierItem tray, whose host opens it as it decides; on an X11 tray
// it opens at the pointer on the right button's release.
class QtTrayHost final : public QObject, public TTrayHost {
 public:
  QtTrayHost();
  ~QtTrayHost() override;

  bool Available() const override;
  bool Add(const TNotifyIconData& data) override;
  bool Modify(const TNotifyIconData& data) override;
  bool Delete(const TNotifyIconData& data) override;
  void SetForeground() override;
  bool SetMenu(const std::vector<TMenuLine>& lines) override;

  QSystemTrayIcon& Icon() { return icon_; }
  // What an activation that Qt reports means, where the icon's own window
  // does not tell us about presses and releases.
  void Activated(QSystemTrayIcon::ActivationReason reason);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Apply(const TNotifyIconData& data);
  void Report(std::uint32_t mouseMessage);
  // Watches the application's events until the icon's window turns up,
  // then that window's alone (again the application's once it is gone).
  void Adopt(QObject* window);
  void WatchApplication();

  QSystemTrayIcon icon_;
  QMenu menu_;
  std::vector<QAction*> actions_;                   // one a line, as last built
  std::vector<std::tuple<bool, int, bool>> shape_;  // each line's separator, level, submenu
  bool has_menu_ = false;
  HWND wnd_ = 0;
  std::uint32_t message_ = 0;
  bool added_ = false;
  bool has_picture_ = false;
  // Set once the icon's window has shown us a button of its own: from then
  // on, releases count and Qt's activations (which come on presses) do not.
  bool raw_mouse_ = false;
  bool warned_ = false;
  QPointer<QObject> window_;  // the icon's window, once found
};

}  // namespace tk::qt

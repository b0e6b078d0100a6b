// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/time/Scheduler.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Component.h"
#include "toolkit/Menus.h"
#include "toolkit/Messages.h"
#include "toolkit/Tray.h"

// Messages of the icon's hidden window.
constexpr std::uint32_t WM_TRAYNOTIFY = tk::WM_USER + 1;  // the pointer did something over the icon
constexpr std::uint32_t WM_TRAYREFRESH = tk::WM_USER + 2;  // send icon and tooltip once more
constexpr std::uint32_t WM_TRAYMENU = tk::WM_USER + 3;     // send the menu once more

// One icon with a tooltip in the desktop's notification area. A left release
// is OnClick, a left double click OnDblClick, a right click OnRightClick.
//
// PopupMenu is the icon's context menu. It is handed to the desktop, which
// opens it by itself (at the pointer on an X11 tray, as the panel's menu on a
// StatusNotifierItem tray) and is sent again whenever an item changes; its
// OnPopup runs just before the desktop shows it. Where the desktop takes no
// menu, a right release opens it at the pointer, then reports OnRightClick.
//
// Made with kAfterFirstFrame on a form, it reaches the notification area
// once the form's first frame is on screen (asking the desktop for it takes
// a session bus and a round trip the first look need not wait for), or a
// second after the start where no frame comes; at once when something asks
// whether it is there.
class TTrayIcon : public tk::TComponent {
 public:
  // Longest tooltip the notification area is given, in characters.
  static constexpr std::size_t kMaxToolTip = 62;

  enum TWhen { kAtOnce, kAfterFirstFrame };
  explicit TTrayIcon(tk::TComponent* owner, TWhen when = kAtOnce);
  ~TTrayIcon() override;

  // In a running program the icon is shown while Active; in a designer it
  // follows ShowDesigning instead.
  bool Active() const { return FActive; }
  void SetActive(bool value);
  bool ShowDesigning() const { return FShowDesigning; }
  void SetShowDesigning(bool value);
  // A copy of the picture is kept.
  const tk::TBitmap& Icon() const { return FIcon; }
  void SetIcon(const tk::TBitmap& icon);
  const std::string& ToolTip() const { return FToolTip; }
  // Longer texts are cut to their first kMaxToolTip characters.
  void SetToolTip(const std::string& text);
  // Not owned; a menu that is destroyed leaves the icon.
  tk::TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(tk::TPopupMenu* menu);

  // Whether the desktop has a notification area now. Where it has none, a
  // window must not hide "to the tray": there would be no way back to it.
  bool Available() const;

  // A second after the start at the latest.
  static constexpr int kLatestHostMs = 1000;

  tk::TNotifyEvent OnClick;
  tk::TNotifyEvent OnDblClick;
  tk::TMouseEvent OnRightClick;

 private:
  // Reaches the notification area and tells it what was set meanwhile.
  void MakeHost();
  void FillIconData();
  bool AddIcon();
  bool ModifyIcon();
  bool DeleteIcon();
  void PopupAtCursor();
  void MenuChanged(bool gone);
  void SendMenu();
  void MenuOpening();
  void MenuChosen(std::size_t line);
  void WndProc(tk::TMessage& message);

  tk::TNotifyIconData FIconData;
  tk::TBitmap FIcon;
  std::string FToolTip;
  tk::HWND FHandle = 0;
  bool FActive = false;
  bool FShowDesigning = false;
  tk::TPopupMenu* FPopupMenu = nullptr;
  // The item of each line the desktop was last given, and whether it took
  // them; a send is waiting in the queue.
  std::vector<tk::TMenuItem*> FMenuShown;
  bool FMenuTaken = false;
  bool FMenuPending = false;
  std::unique_ptr<tk::TTrayHost> FTrayHost;
  bool FHostMade = false;
  timing::Scheduler::TimerId FHostTimer = timing::Scheduler::kNoTimer;
  // Shared with a running handler, which must not touch the icon once a
  // menu command has freed it.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

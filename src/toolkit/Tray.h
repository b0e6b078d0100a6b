// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Menus.h"
#include "toolkit/Messages.h"

namespace tk {

// What the notification area is told about our one icon. The area reports the
// pointer over the icon by posting `CallbackMessage` to `Wnd`, with the mouse
// message (WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP, ...) as lParam.
struct TNotifyIconData {
  HWND Wnd = 0;
  unsigned ID = 0;
  std::uint32_t CallbackMessage = 0;
  // Null while there is no picture. Pixels whose top byte is 0 are
  // see-through; the desktop copies the picture, so it need not live on.
  const TBitmap* Icon = nullptr;
  std::string Tip;
};

// The desktop's notification area, one per icon. Results say whether the
// desktop took the request; callers are free to ignore them.
class TTrayHost {
 public:
  virtual ~TTrayHost() = default;
  // Whether the desktop has a notification area right now. Where it has
  // none, an added icon waits for one to appear, and a window hidden "to the
  // tray" would have no way back.
  virtual bool Available() const = 0;
  virtual bool Add(const TNotifyIconData& data) = 0;
  virtual bool Modify(const TNotifyIconData& data) = 0;
  virtual bool Delete(const TNotifyIconData& data) = 0;
  // Lets the program take the keyboard, so that a menu it opens next closes
  // again when the user clicks elsewhere. Raises and shows nothing.
  virtual void SetForeground() = 0;

  // The icon's menu, for the desktop to open by itself: at the pointer on a
  // right click (X11 trays), or as the panel's own menu (StatusNotifierItem
  // trays, which read it over D-Bus). Sent again after each change; no
  // lines take it away. A choice is posted as CallbackMessage with lParam
  // WM_COMMAND and the line's index in wParam. False where the desktop
  // takes no menu: then the program opens one itself on a right click.
  virtual bool SetMenu(const std::vector<TMenuLine>&) { return false; }
  // Runs just before the desktop shows the menu, while its lines can still
  // be brought up to date with SetMenu.
  std::function<void()> OnMenuOpening;
};

}  // namespace tk

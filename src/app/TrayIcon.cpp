// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TrayIcon.h"

#include "platform/time/StartTrace.h"
#include "toolkit/Application.h"
#include "toolkit/Form.h"

using namespace tk;

namespace {

// The first `count` characters of UTF-8 text; a character is never split.
std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    // The count is tested at the byte that starts a character. With a count of 1 and the bytes C3
    // A9 61, C3 raises chars to 1, A9 is passed over, and 61 finds the limit reached, so the two
    // bytes of the first character are returned.
    if (!continuation && chars++ == count) return text.substr(0, i);
  }
  return text;
}

}  // namespace

TTrayIcon::TTrayIcon(TComponent* owner, TWhen when) : TComponent(owner) {
  FHandle = AllocateHWnd([this](TMessage& m) { WndProc(m); });
  auto* form = when == kAfterFirstFrame ? dynamic_cast<TForm*>(owner) : nullptr;
  if (form == nullptr || !Application) {
    MakeHost();
    return;
  }
  // The frame callback holds only a weak reference, since the icon may be destroyed before that
  // frame comes.
  const std::weak_ptr<bool> alive = FAlive;
  form->AfterFirstFrame([this, alive] {
    if (!alive.expired()) MakeHost();
  });
  FHostTimer = Application->Scheduler().SingleShot(timing::Millis(kLatestHostMs), [this] {
    // This timer has fired, so its id is dropped before MakeHost would try to stop it.
    FHostTimer = timing::Scheduler::kNoTimer;
    MakeHost();
  });
}

// Runs its body once, whichever comes first: the frame, the timer or a call to Available.
// FHostMade is set even when no host results, so a failed attempt is not repeated.
void TTrayIcon::MakeHost() {
  if (FHostMade) return;
  FHostMade = true;
  if (FHostTimer != timing::Scheduler::kNoTimer && Application)
    Application->Scheduler().StopTimer(FHostTimer);
  FHostTimer = timing::Scheduler::kNoTimer;
  if (Application) FTrayHost = Application->Desktop().CreateTrayHost();
  if (!FTrayHost) return;
  FTrayHost->OnMenuOpening = [this] { MenuOpening(); };
  // SetActive may have run before there was a host, when Add could not reach the desktop; the icon
  // is added now from the stored state.
  if (IsDesigning() ? FShowDesigning : FActive) AddIcon();
  if (FPopupMenu) SendMenu();
  timing::TraceStartStep("tray");
}

TTrayIcon::~TTrayIcon() {
  if (FHostTimer != timing::Scheduler::kNoTimer && Application)
    Application->Scheduler().StopTimer(FHostTimer);
  const bool shown = IsDesigning() ? FShowDesigning : FActive;
  if (shown) DeleteIcon();
  if (FPopupMenu) FPopupMenu->SetWatcher(nullptr);
  if (FTrayHost) FTrayHost->OnMenuOpening = nullptr;
  // From here on the weak references held by waiting or running handlers read as expired.
  FAlive.reset();
  DeallocateHWnd(FHandle);
}

void TTrayIcon::SetPopupMenu(TPopupMenu* menu) {
  if (menu == FPopupMenu) return;
  if (FPopupMenu) FPopupMenu->SetWatcher(nullptr);
  FPopupMenu = menu;
  if (FPopupMenu) FPopupMenu->SetWatcher([this](bool gone) { MenuChanged(gone); });
  SendMenu();
}

void TTrayIcon::MenuChanged(bool gone) {
  if (gone) {
    FPopupMenu = nullptr;
    SendMenu();
    return;
  }
  // A handler often changes several items at once; they go out together.
  if (FMenuPending) return;
  // One message stands for a burst of changes: three items changed in one handler post one
  // WM_TRAYMENU, and the flag holds back the other two until SendMenu clears it.
  FMenuPending = true;
  PostMessage(FHandle, WM_TRAYMENU, 0, 0);
}

void TTrayIcon::SendMenu() {
  FMenuPending = false;
  std::vector<TMenuLine> lines;
  if (FPopupMenu) {
    // The lines and FMenuShown are filled together, so that a line number reported by the desktop
    // leads back to its item in MenuChosen.
    lines = FPopupMenu->VisibleLines(&FMenuShown);
  } else {
    FMenuShown.clear();
  }
  // An empty menu counts as not taken, which sends a right release through PopupAtCursor.
  FMenuTaken = FTrayHost && FTrayHost->SetMenu(lines) && !lines.empty();
}

// OnPopup may change items, so the menu is sent again after it. That handler may also free the
// icon, hence the check before SendMenu.
void TTrayIcon::MenuOpening() {
  if (!FPopupMenu) return;
  const std::weak_ptr<bool> alive = FAlive;
  if (FPopupMenu->OnPopup) FPopupMenu->OnPopup(FPopupMenu);
  if (!alive.expired()) SendMenu();
}

void TTrayIcon::MenuChosen(std::size_t line) {
  // The line number comes from the message and may belong to a longer menu sent earlier, so it is
  // checked against the current list.
  if (!FPopupMenu || line >= FMenuShown.size()) return;
  FPopupMenu->Choose(FMenuShown[line]);
}

bool TTrayIcon::Available() const {
  // Asked before the first frame: the desktop is asked now.
  if (!FHostMade) const_cast<TTrayIcon*>(this)->MakeHost();
  return FTrayHost && FTrayHost->Available();
}

void TTrayIcon::FillIconData() {
  FIconData.Wnd = FHandle;
  FIconData.ID = 0;
  FIconData.CallbackMessage = WM_TRAYNOTIFY;
  // Points at the member itself, and is null while the picture has no area.
  FIconData.Icon = FIcon.Width() > 0 && FIcon.Height() > 0 ? &FIcon : nullptr;
  FIconData.Tip = FToolTip;
}

bool TTrayIcon::AddIcon() {
  FillIconData();
  const bool ok = FTrayHost && FTrayHost->Add(FIconData);
  // A stored layout sets Active before Icon and ToolTip; once the message
  // that set them has been handled, this sends them again.
  if (FToolTip.empty()) PostMessage(FHandle, WM_TRAYREFRESH, 0, 0);
  return ok;
}

bool TTrayIcon::ModifyIcon() {
  FillIconData();
  // An inactive icon counts as success: the new data is stored, and AddIcon fills it in again when
  // the icon is shown.
  if (!FActive) return true;
  return FTrayHost && FTrayHost->Modify(FIconData);
}

bool TTrayIcon::DeleteIcon() {
  return FTrayHost && FTrayHost->Delete(FIconData);
}

void TTrayIcon::SetActive(bool value) {
  if (value == FActive) return;
  FActive = value;
  if (IsDesigning()) return;
  if (value) {
    AddIcon();
  } else {
    DeleteIcon();
  }
}

void TTrayIcon::SetShowDesigning(bool value) {
  if (!IsDesigning() || value == FShowDesigning) return;
  FShowDesigning = value;
  if (value) {
    AddIcon();
  } else {
    DeleteIcon();
  }
}

void TTrayIcon::SetIcon(const TBitmap& icon) {
  if (&icon != &FIcon) FIcon.Assign(icon);
  ModifyIcon();
}

void TTrayIcon::SetToolTip(const std::string& text) {
  FToolTip = FirstCharacters(text, kMaxToolTip);
  ModifyIcon();
}

void TTrayIcon::WndProc(TMessage& m) {
  if (m.Msg == WM_TRAYREFRESH) {
    // Setting the same text again goes through ModifyIcon, which sends the picture as well as the
    // tooltip.
    SetToolTip(FToolTip);
    return;
  }
  if (m.Msg == WM_TRAYMENU) {
    // The flag is already clear if SendMenu ran after the message was posted, for example from
    // MenuOpening; the menu is then not sent twice.
    if (FMenuPending) SendMenu();
    return;
  }
  if (m.Msg != WM_TRAYNOTIFY) return;
  // LParam says what happened; for WM_COMMAND, WParam is the chosen menu line.
  switch (std::uint32_t(m.LParam)) {
    case WM_COMMAND:
      MenuChosen(m.WParam);
      break;
    case WM_LBUTTONUP:
      if (OnClick) OnClick(this);
      break;
    case WM_LBUTTONDBLCLK:
      if (OnDblClick) OnDblClick(this);
      break;
    case WM_RBUTTONUP:
      if (FMenuTaken) {
        // The desktop opens the menu itself.
        const TPoint at = Application ? Application->Desktop().CursorPos() : TPoint{};
        if (OnRightClick) OnRightClick(this, TMouseButton::mbRight, 0, at.X, at.Y);
      } else {
        PopupAtCursor();
      }
      break;
    default:  // moves, presses and the middle button mean nothing here
      break;
  }
}

void TTrayIcon::PopupAtCursor() {
  const TPoint at = Application ? Application->Desktop().CursorPos() : TPoint{};
  if (FPopupMenu && Application) {
    const std::weak_ptr<bool> alive = FAlive;
    if (FTrayHost) FTrayHost->SetForeground();
    Application->ProcessMessages();
    // Handling the waiting messages can free the icon or take its menu away, so both are checked
    // before the menu opens.
    if (alive.expired() || !FPopupMenu) return;
    FPopupMenu->Popup(at.X, at.Y);
    // A menu command ("Exit", say) may have freed us meanwhile.
    if (alive.expired()) return;
  }
  if (OnRightClick) OnRightClick(this, TMouseButton::mbRight, 0, at.X, at.Y);
}

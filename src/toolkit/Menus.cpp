// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Menus.h"

#include <algorithm>

#include "toolkit/Application.h"

namespace tk {

// Holds a popup menu's items and runs the menu through the desktop. Popup lets OnPopup adjust the
// items, lists the visible ones and passes the lines to TrackPopupMenu, whose result is the index
// of the item to click; the -1 returned here means nothing was chosen. Menu and items point at
// each other, and each destructor clears the other side's pointer. Changes to either reach the
// watcher through Changed.
int TDesktop::TrackPopupMenu(const std::vector<TMenuLine>&, TPoint) {
  return -1;
}

// --- item --------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
  if (menu_) menu_->Remove(this);
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

void TMenuItem::Changed() {
  if (menu_) menu_->Changed();
}

void TMenuItem::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Changed();
}

void TMenuItem::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed();
}

void TMenuItem::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed();
}

void TMenuItem::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed();
}

// --- menu --------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner) {}

TPopupMenu::~TPopupMenu() {
  for (TMenuItem* item : items_)
    item->menu_ = nullptr;
  // Here true says the menu is going; Changed passes false for new contents.
  if (TWatcher watcher = std::move(watcher_)) watcher(true);
}

void TPopupMenu::Changed() {
  if (watcher_) watcher_(false);
}

void TPopupMenu::Add(TMenuItem* item) {
  if (!item) return;
  // An item sits in one menu at a time. Adding it again to the same menu moves it to the end.
  if (item->menu_) item->menu_->Remove(item);
  items_.push_back(item);
  item->menu_ = this;
  Changed();
}

void TPopupMenu::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->menu_ = nullptr;
  Changed();
}

std::vector<TMenuLine> TPopupMenu::VisibleLines(std::vector<TMenuItem*>* shown) const {
  std::vector<TMenuLine> lines;
  if (shown) shown->clear();
  for (TMenuItem* item : items_) {
    if (!item->Visible()) continue;
    // Grows in step with lines, so one index fits both: with the second of three items hidden,
    // index 1 is the third item.
    if (shown) shown->push_back(item);
    lines.push_back({item->Caption(), item->Checked(), item->Enabled(), item->IsLine()});
  }
  return lines;
}

void TPopupMenu::Choose(TMenuItem* item) {
  // The pointer is only compared until it is found, so it may name an item destroyed while the
  // menu was open.
  if (std::find(items_.begin(), items_.end(), item) == items_.end()) return;
  if (item->IsLine() || !item->Enabled()) return;
  item->Click();
}

void TPopupMenu::Popup(int x, int y) {
  if (!Application) return;
  // Lives on the stack, so it can still be asked after a handler has destroyed the menu.
  const std::weak_ptr<bool> alive = alive_;
  if (OnPopup) OnPopup(this);
  if (alive.expired()) return;

  std::vector<TMenuItem*> shown;
  const std::vector<TMenuLine> lines = VisibleLines(&shown);
  if (lines.empty()) return;

  // The desktop runs the event loop while the menu is open, so anything may
  // have happened by the time it returns: the menu or the item may be gone.
  const int chosen = Application->Desktop().TrackPopupMenu(lines, {x, y});
  if (alive.expired() || chosen < 0 || chosen >= int(shown.size())) return;
  Choose(shown[std::size_t(chosen)]);
}

}  // namespace tk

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

std::string TDesktop::ChooseFileToOpen(TForm*, const std::string&, const std::string&,
                                       const std::string&) {
  return {};
}

// --- item --------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
  for (TMenuItem* child : items_)
    child->parent_ = nullptr;
  Detach();
}

void TMenuItem::Detach() {
  if (menu_) menu_->Remove(this);
  if (parent_) parent_->Remove(this);
}

void TMenuItem::Add(TMenuItem* item) {
  if (!item || item == this) return;
  item->Detach();
  items_.push_back(item);
  item->parent_ = this;
  Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
  Changed();
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

void TMenuItem::Changed() {
  if (parent_) parent_->Changed();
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
  Insert(Count(), item);
}

void TPopupMenu::Insert(int index, TMenuItem* item) {
  if (!item) return;
  item->Detach();
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
  item->menu_ = this;
  Changed();
}

int TPopupMenu::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int(it - items_.begin());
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
  std::vector<TMenuItem*> items;
  auto add = [&](TMenuItem* item, int level) {
    lines.push_back({item->Caption(), item->Checked(), item->Enabled(), item->IsLine(), level});
    items.push_back(item);
  };
  for (TMenuItem* item : items_) {
    if (!item->Visible()) continue;
    if (item->IsLine() && (lines.empty() || lines.back().Separator)) continue;
    const std::size_t heading = lines.size();
    add(item, 0);
    if (item->IsLine()) continue;
    for (TMenuItem* child : item->Items()) {
      if (!child->Visible() || child->IsLine()) continue;
      lines[heading].Submenu = true;
      add(child, 1);
    }
  }
  if (!lines.empty() && lines.back().Separator) {
    lines.pop_back();
    items.pop_back();
  }
  if (shown) *shown = std::move(items);
  return lines;
}

void TPopupMenu::Choose(TMenuItem* item) {
  const bool ours = std::any_of(items_.begin(), items_.end(), [item](const TMenuItem* i) {
    return i == item || std::find(i->Items().begin(), i->Items().end(), item) != i->Items().end();
  });
  if (!ours || item->IsLine() || !item->Enabled() || !item->Items().empty()) return;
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

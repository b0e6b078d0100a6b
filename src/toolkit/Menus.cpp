#include "toolkit/Menus.h"

#include <algorithm>

#include "toolkit/Application.h"

namespace tk {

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

// --- menu --------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner) {}

TPopupMenu::~TPopupMenu() {
  for (TMenuItem* item : items_)
    item->menu_ = nullptr;
}

void TPopupMenu::Add(TMenuItem* item) {
  if (!item) return;
  if (item->menu_) item->menu_->Remove(item);
  items_.push_back(item);
  item->menu_ = this;
}

void TPopupMenu::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->menu_ = nullptr;
}

void TPopupMenu::Popup(int x, int y) {
  if (!Application) return;
  const std::weak_ptr<bool> alive = alive_;
  if (OnPopup) OnPopup(this);
  if (alive.expired()) return;

  std::vector<TMenuItem*> shown;
  std::vector<TMenuLine> lines;
  for (TMenuItem* item : items_) {
    if (!item->Visible()) continue;
    shown.push_back(item);
    lines.push_back({item->Caption(), item->Checked(), item->Enabled(), item->IsLine()});
  }
  if (lines.empty()) return;

  // The desktop runs the event loop while the menu is open, so anything may
  // have happened by the time it returns: the menu or the item may be gone.
  const int chosen = Application->Desktop().TrackPopupMenu(lines, {x, y});
  if (alive.expired() || chosen < 0 || chosen >= int(shown.size())) return;
  TMenuItem* item = shown[std::size_t(chosen)];
  if (std::find(items_.begin(), items_.end(), item) == items_.end()) return;
  if (item->IsLine() || !item->Enabled()) return;
  item->Click();
}

}  // namespace tk

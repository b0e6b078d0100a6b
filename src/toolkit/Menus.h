// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Component.h"
#include "toolkit/Types.h"

namespace tk {

class TPopupMenu;

// One line of a menu as the desktop shows it.
struct TMenuLine {
  std::string Caption;  // "&" marks the access key, "&&" is a plain "&"
  bool Checked = false;
  bool Enabled = true;
  bool Separator = false;
  // 0 for the menu's own lines; 1 for those of the submenu that the nearest
  // line before at level 0 opens (Submenu set on it).
  int Level = 0;
  bool Submenu = false;
  friend bool operator==(const TMenuLine&, const TMenuLine&) = default;
};

// An entry of a pop-up menu. The form owns it; the menu only lists it, and an
// item that goes leaves its menu.
class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  // Each setter tells the menu, so that a menu the desktop shows by itself
  // (the tray icon's) follows.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // A caption of "-" makes the item a separator line.
  bool IsLine() const { return caption_ == "-"; }

  TPopupMenu* Menu() const { return menu_; }

  // The items of this item's submenu (one level deep): appended, taken out
  // of any menu first; an item with visible ones opens a submenu and is
  // itself never chosen.
  void Add(TMenuItem* item);
  void Remove(TMenuItem* item);
  const std::vector<TMenuItem*>& Items() const { return items_; }
  TMenuItem* Parent() const { return parent_; }

  // Runs OnClick, as a choice of this item does.
  virtual void Click();

  TNotifyEvent OnClick;

 private:
  friend class TPopupMenu;
  void Changed();
  void Detach();
  std::string caption_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  TPopupMenu* menu_ = nullptr;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
};

// A menu that opens at a point of the screen.
class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;

  // Appends `item`, taking it out of any other menu first.
  void Add(TMenuItem* item);
  // The same, before the item at `index` (at the end past the last).
  void Insert(int index, TMenuItem* item);
  int IndexOf(const TMenuItem* item) const;
  void Remove(TMenuItem* item);
  const std::vector<TMenuItem*>& Items() const { return items_; }
  int Count() const { return int(items_.size()); }

  // Shows the visible items at a screen point and returns once the menu has
  // closed; by then the chosen item, if any, has run its OnClick. OnPopup
  // runs first, so captions and checks can be brought up to date.
  void Popup(int x, int y);

  // The visible items as the desktop shows them, and which item each line
  // is; a separator that would start or end the menu, or follow another,
  // is left out, so that a group with nothing in it shows no empty space.
  std::vector<TMenuLine> VisibleLines(std::vector<TMenuItem*>* shown) const;
  // Runs the item's OnClick as a choice of it in the menu does: only while it
  // is still in this menu, enabled and no separator.
  void Choose(TMenuItem* item);

  // One watcher, told after any item changed or items came or went, and with
  // `gone` set once the menu is being destroyed: the tray icon that hands
  // this menu to the desktop. Null stops it.
  using TWatcher = std::function<void(bool gone)>;
  void SetWatcher(TWatcher watcher) { watcher_ = std::move(watcher); }
  void Changed();

  TNotifyEvent OnPopup;

 private:
  std::vector<TMenuItem*> items_;
  TWatcher watcher_;
  // Shared with a running Popup, which outlives the menu if a handler frees it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tk

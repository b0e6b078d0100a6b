// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/ComCtrls.h"

#include <algorithm>

#include "toolkit/ImgList.h"
#include "toolkit/Menus.h"

namespace tk {

// --- item --------------------------------------------------------------------

int TListItem::Index() const {
  // Found by scanning the list, so the position is never stored and a deletion before this item
  // needs no renumbering.
  return view_->Items().IndexOf(this);
}

void TListItem::SetCaption(std::string caption) {
  // An equal caption stops here, so the view is told only of real changes.
  if (caption == caption_) return;
  caption_ = std::move(caption);
  view_->ItemChanged(*this);
}

void TListItem::SetAccessibleName(std::string name) {
  if (name == accessible_name_) return;
  accessible_name_ = std::move(name);
  view_->ItemChanged(*this);
}

void TListItem::SetImageIndex(int index) {
  if (index == image_index_) return;
  image_index_ = index;
  view_->ItemChanged(*this);
}

bool TListItem::Selected() const {
  return view_->Selected() == this;
}

void TListItem::SetSelected(bool selected) {
  if (selected) {
    view_->SetSelected(this);
  } else if (Selected()) {
    // Clears the view's selection only if this item holds it; deselecting an unselected item must
    // not disturb another item's selection.
    view_->SetSelected(nullptr);
  }
}

bool TListItem::Focused() const {
  return view_->ItemFocused() == this;
}

void TListItem::SetFocused(bool focused) {
  if (focused) {
    view_->SetItemFocused(this);
  } else if (Focused()) {
    view_->SetItemFocused(nullptr);
  }
}

bool TListItem::EditCaption() {
  return view_->BeginEdit(Index());
}

// --- items -------------------------------------------------------------------

TListItem* TListItems::Add() {
  items_.push_back(std::unique_ptr<TListItem>(new TListItem(&view_)));
  // Told after the push, so the index names an item that already exists: 0 for the first one
  // added, 4 for the fifth.
  view_.ItemsChanged(Count() - 1);
  return items_.back().get();
}

void TListItems::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  // Erasing destroys the item, so every TListItem pointer to it dangles from here on. The view is
  // given the index, not the pointer, to correct its marks.
  items_.erase(items_.begin() + index);
  view_.Removed(index);
}

void TListItems::Clear() {
  if (items_.empty()) return;
  items_.clear();
  // -1 stands for all items and makes Removed() reset every mark.
  view_.Removed(-1);
}

TListItem* TListItems::Item(int index) const {
  return index >= 0 && index < Count() ? items_[std::size_t(index)].get() : nullptr;
}

// Compares addresses and never reads through `item`, so it may be asked about an item that has
// since been deleted. Null or another view's item gives -1, which the view's setters store as
// "none".
int TListItems::IndexOf(const TListItem* item) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[std::size_t(i)].get() == item) return i;
  return -1;
}

// --- view --------------------------------------------------------------------

TListView::TListView(TComponent* owner) : TNativeControl(owner) {
  SetBounds(0, 0, 121, 97);
}

TListView::~TListView() {
  // The listener captures this view, so it must be withdrawn before the view is gone.
  if (large_images_) large_images_->Unlisten(images_listener_);
}

void TListView::SetSelected(TListItem* item) {
  const int index = items_.IndexOf(item);
  if (index == selected_) return;
  selected_ = index;
  Changed(TNativeAspect::Selection);
}

void TListView::SetItemFocused(TListItem* item) {
  const int index = items_.IndexOf(item);
  if (index == focused_) return;
  focused_ = index;
  Changed(TNativeAspect::Selection);
}

void TListView::SetReadOnly(bool value) {
  if (value == read_only_) return;
  read_only_ = value;
  Changed(TNativeAspect::Options);
}

void TListView::SetHideSelection(bool value) {
  if (value == hide_selection_) return;
  hide_selection_ = value;
  Changed(TNativeAspect::Options);
}

void TListView::SetAutoArrange(bool value) {
  if (value == auto_arrange_) return;
  auto_arrange_ = value;
  Changed(TNativeAspect::Options);
}

void TListView::SetLargeImages(TImageList* images) {
  if (images == large_images_) return;
  // Leaves the old list before joining the new one; otherwise a change in the old list would still
  // reach this view.
  if (large_images_) large_images_->Unlisten(images_listener_);
  large_images_ = images;
  images_listener_ = 0;
  if (large_images_) {
    images_listener_ = large_images_->Listen([this](bool gone) {
      // A list that is going away clears the pointer, so neither the destructor nor a later
      // SetLargeImages calls Unlisten on it.
      if (gone) large_images_ = nullptr;
      Changed(TNativeAspect::Items, -1);
    });
  }
  Changed(TNativeAspect::Items, -1);
}

void TListView::ItemChanged(const TListItem& item) {
  Changed(TNativeAspect::Items, item.Index());
}

void TListView::ItemsChanged(int index) {
  Changed(TNativeAspect::Items, index);
}

// Marks behind a removed item move up with it; marks on it go.
void TListView::Removed(int index) {
  // Removing item 2 turns a mark of 5 into 4 and a mark of 2 into -1, and leaves 1 alone. A mark
  // already at -1 matches neither branch and stays.
  auto follow = [index](int& mark) {
    if (index < 0 || mark == index) {
      mark = -1;
    } else if (mark > index) {
      --mark;
    }
  };
  follow(selected_);
  follow(focused_);
  follow(editing_);
  Changed(TNativeAspect::Items, -1);
  Changed(TNativeAspect::Selection);
}

bool TListView::BeginEdit(int index) {
  // HostEditing runs the OnEditing handler and records the edit, so a request from code passes the
  // same checks as one from the user. The native editor opens only after that consent.
  if (!items_.Item(index) || !HostEditing(index)) return false;
  if (Native()) Native()->EditItem(index);
  return true;
}

void TListView::HostSelect(int index) {
  // An index outside the list becomes -1. No Changed() is sent, because the news came from the
  // widget itself.
  selected_ = items_.Item(index) ? index : -1;
}

void TListView::HostFocusItem(int index) {
  focused_ = items_.Item(index) ? index : -1;
}

bool TListView::HostEditing(int index) {
  TListItem* item = items_.Item(index);
  if (!item || read_only_ || !Enabled()) return false;
  // Editing is allowed unless a handler clears this, so a view without OnEditing permits it.
  bool allow = true;
  RunGuarded([&] {
    if (OnEditing) OnEditing(this, item, allow);
  });
  if (allow) editing_ = index;
  return allow;
}

void TListView::HostEdited(int index, const std::string& text) {
  // Reset before the handler runs, so IsEditing() is already false inside OnEdited and an index
  // that no longer exists still ends the edit.
  editing_ = -1;
  TListItem* item = items_.Item(index);
  if (!item) return;
  // A handler that fails leaves the caption as it was.
  RunGuarded([&] {
    std::string s = text;
    if (OnEdited) OnEdited(this, item, s);
    // The handler may have deleted the item, so its pointer is looked up in the list before it is
    // used.
    if (items_.IndexOf(item) >= 0) item->SetCaption(std::move(s));
  });
}

void TListView::HostEditCancelled(int) {
  editing_ = -1;
}

void TListView::HostContextMenu(TPoint screen) {
  if (!popup_menu_) return;
  RunGuarded([&] { popup_menu_->Popup(screen.X, screen.Y); });
}

}  // namespace tk

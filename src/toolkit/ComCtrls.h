// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Native.h"

namespace tk {

class TImageList;
class TListView;
class TPopupMenu;

// One entry of a list view: a caption (plain text; a carriage return starts
// a new line of it) under an icon from the view's image list.
class TListItem : public TObject {
 public:
  TListView* ListView() const { return view_; }
  // The place in the list, from 0.
  int Index() const;

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  // What a screen reader says for the item; the caption when empty.
  const std::string& AccessibleName() const { return accessible_name_; }
  void SetAccessibleName(std::string name);

  // The view selects one item at most: selecting this one deselects any other.
  bool Selected() const;
  void SetSelected(bool selected);
  // The item with the keyboard's focus mark; at most one.
  bool Focused() const;
  void SetFocused(bool focused);

  // Opens the in-place editor on the caption, as a click on the label of a
  // selected item does. False where the view allows no editing.
  bool EditCaption();

 private:
  friend class TListItems;
  explicit TListItem(TListView* view) : view_(view) {}
  TListView* view_;
  std::string caption_;
  std::string accessible_name_;
  int image_index_ = -1;
};

// The items of a list view, in the order they were added: the view never
// sorts them.
class TListItems {
 public:
  TListItem* Add();
  void Delete(int index);
  void Clear();
  int Count() const { return int(items_.size()); }
  TListItem* operator[](int index) const { return Item(index); }
  // Null outside the list.
  TListItem* Item(int index) const;
  int IndexOf(const TListItem* item) const;

 private:
  friend class TListView;
  explicit TListItems(TListView& view) : view_(view) {}
  TListView& view_;
  std::vector<std::unique_ptr<TListItem>> items_;
};

using TLVEditingEvent = std::function<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
// The end of an in-place edit: `S` holds the new text, and whatever the
// handler leaves in it becomes the item's caption.
using TLVEditedEvent = std::function<void(TObject* Sender, TListItem* Item, std::string& S)>;

// A list of icons with captions under them, arranged in rows by the window
// system, one item selected at most, with in-place editing of captions.
class TListView : public TNativeControl {
 public:
  explicit TListView(TComponent* owner);
  ~TListView() override;

  TListItems& Items() { return items_; }
  const TListItems& Items() const { return items_; }

  // The selected item, or null.
  TListItem* Selected() const { return items_.Item(selected_); }
  void SetSelected(TListItem* item);
  TListItem* ItemFocused() const { return items_.Item(focused_); }
  void SetItemFocused(TListItem* item);

  // Captions may be edited in place unless the view is read-only.
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value);
  // Whether the selection is hidden while the view has no keyboard focus.
  bool HideSelection() const { return hide_selection_; }
  void SetHideSelection(bool value);
  // Whether the items are laid out again whenever the view changes.
  bool AutoArrange() const { return auto_arrange_; }
  void SetAutoArrange(bool value);
  // The icons, by each item's ImageIndex. The list may go before the view.
  TImageList* LargeImages() const { return large_images_; }
  void SetLargeImages(TImageList* images);
  // Opens on a right click, or the menu key, over the view.
  TPopupMenu* PopupMenu() const { return popup_menu_; }
  void SetPopupMenu(TPopupMenu* menu) { popup_menu_ = menu; }

  // The item whose caption is being edited, or null.
  TListItem* EditingItem() const { return items_.Item(editing_); }
  bool IsEditing() const { return editing_ >= 0; }

  TLVEditingEvent OnEditing;
  TLVEditedEvent OnEdited;

  // From the widget. The user moved the selection or the focus mark (-1 for
  // none).
  void HostSelect(int index);
  void HostFocusItem(int index);
  // The user asks to edit the caption of `index`; true lets the editor open.
  bool HostEditing(int index);
  // The editor closed with Enter or by losing the focus, holding `text`.
  void HostEdited(int index, const std::string& text);
  // The editor closed with Escape: nothing changes, nothing is told.
  void HostEditCancelled(int index);
  // A right click or the menu key, at a point of the screen.
  void HostContextMenu(TPoint screen);

 private:
  friend class TListItem;
  friend class TListItems;
  void ItemChanged(const TListItem& item);
  void ItemsChanged(int index);
  void Removed(int index);
  bool BeginEdit(int index);

  TListItems items_{*this};
  int selected_ = -1;
  int focused_ = -1;
  int editing_ = -1;
  bool read_only_ = false;
  bool hide_selection_ = true;
  bool auto_arrange_ = true;
  TImageList* large_images_ = nullptr;
  int images_listener_ = 0;
  TPopupMenu* popup_menu_ = nullptr;
};

}  // namespace tk

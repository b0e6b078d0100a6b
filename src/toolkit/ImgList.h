// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Component.h"

namespace tk {

class TCanvas;

// Pictures of one size, numbered from 0, for controls that show icons.
// Pixels whose top byte is 0 are see-through.
class TImageList : public TComponent {
 public:
  explicit TImageList(TComponent* owner, int width = 16, int height = 16);
  ~TImageList() override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return int(images_.size()); }

  // Copies `image` in, cut or padded (see-through) to the list's size;
  // returns its number.
  int Add(const TBitmap& image);
  void Clear();
  // Null for a number the list does not hold.
  const TBitmap* Image(int index) const;
  // Draws picture `index` with its top-left corner at (x, y), leaving the
  // see-through pixels as they were.
  void Draw(TCanvas& canvas, int x, int y, int index) const;

  // Told after every change, and once with `gone` set when the list is
  // destroyed; the returned number takes the listener off again.
  using TListener = std::function<void(bool gone)>;
  int Listen(TListener listener);
  void Unlisten(int id);

 private:
  void Notify(bool gone);

  int width_;
  int height_;
  std::vector<std::unique_ptr<TBitmap>> images_;
  std::vector<std::pair<int, TListener>> listeners_;
  int next_listener_ = 1;
};

}  // namespace tk

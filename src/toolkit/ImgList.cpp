// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/ImgList.h"

#include <algorithm>

#include "toolkit/Canvas.h"

namespace tk {

// Keeps a numbered list of equally sized bitmaps and tells listeners when it changes. Add stores
// its own copy and Clear drops them all, both reporting through Notify; the destructor reports
// with true, so that holders can let go of the list. Sizes below 1 are raised to 1.
TImageList::TImageList(TComponent* owner, int width, int height)
    : TComponent(owner), width_(std::max(width, 1)), height_(std::max(height, 1)) {}

TImageList::~TImageList() {
  Notify(true);
}

int TImageList::Add(const TBitmap& image) {
  // In a 16 by 16 list, a 10 by 20 image loses rows 16 to 19 and gets see-through columns 10 to
  // 15.
  auto copy = std::make_unique<TBitmap>(width_, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      copy->SetPixelAt(x, y, x < image.Width() && y < image.Height() ? image.PixelAt(x, y) : 0);
  images_.push_back(std::move(copy));
  Notify(false);
  return Count() - 1;
}

void TImageList::Clear() {
  if (images_.empty()) return;
  images_.clear();
  Notify(false);
}

const TBitmap* TImageList::Image(int index) const {
  return index >= 0 && index < Count() ? images_[std::size_t(index)].get() : nullptr;
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index) const {
  const TBitmap* image = Image(index);
  if (!image) return;
  for (int row = 0; row < height_; ++row)
    for (int col = 0; col < width_; ++col) {
      const TPixel p = image->PixelAt(col, row);
      // The test is all or nothing: a top byte of 1 passes just as 255 does.
      if (p >> 24) canvas.SetPixels(x + col, y + row, ColorFromPixel(p));
    }
}

int TImageList::Listen(TListener listener) {
  listeners_.emplace_back(next_listener_, std::move(listener));
  // Numbers only count up, so one taken off is not handed to a later listener.
  return next_listener_++;
}

void TImageList::Unlisten(int id) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [id](const auto& l) { return l.first == id; }),
                   listeners_.end());
}

void TImageList::Notify(bool gone) {
  const auto listeners = listeners_;  // a listener may take itself off
  for (const auto& [id, listener] : listeners)
    listener(gone);
}

}  // namespace tk

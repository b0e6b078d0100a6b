// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Bitmap.h"

#include "toolkit/Canvas.h"

namespace tk {

// Keeps a picture as one row-major array of width times height pixels, and resets the canvas, made
// on first use, whenever the size changes so its clip matches the new bounds.
TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TColor fill) {
  SetSize(width, height);
  std::fill(pixels_.begin(), pixels_.end(), PixelFromColor(ColorToRGB(fill)));
}

// Defined here because unique_ptr needs the complete TCanvas type to delete it.
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == width_ && h == height_) return;
  std::vector<TPixel> next(std::size_t(w) * h, PixelFromColor(clBlack));
  // PixelAt still uses the old width, so the members change only after this copy: widening from 4
  // to 6 moves pixel (1, 2) from index 9 to 13.
  for (int y = 0; y < std::min(h, height_); ++y) {
    for (int x = 0; x < std::min(w, width_); ++x)
      next[std::size_t(y) * w + x] = PixelAt(x, y);
  }
  pixels_ = std::move(next);
  width_ = w;
  height_ = h;
  if (canvas_) canvas_->ResetClip();
}

TCanvas& TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(this);
  return *canvas_;
}

void TBitmap::Assign(const TBitmap& other) {
  if (&other == this) return;
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = other.pixels_;
  // The canvas keeps its pen and brush; only its origin and clip start over.
  if (canvas_) canvas_->ResetClip();
}

}  // namespace tk

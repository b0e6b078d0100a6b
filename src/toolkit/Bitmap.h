// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <vector>

#include "toolkit/Color.h"
#include "toolkit/Types.h"

namespace tk {

class TCanvas;

// An off-screen picture of 32-bit pixels (0xFFRRGGBB), with its own canvas.
class TBitmap : public TObject {
 public:
  TBitmap();
  TBitmap(int width, int height, TColor fill = clBlack);
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Resizing keeps the pixels that still fit; new ones are black.
  void SetWidth(int w) { SetSize(w, height_); }
  void SetHeight(int h) { SetSize(width_, h); }
  void SetSize(int w, int h);

  TCanvas& Canvas();

  TPixel PixelAt(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }
  void SetPixelAt(int x, int y, TPixel p) { pixels_[std::size_t(y) * width_ + x] = p; }
  TPixel* Scanline(int y) { return pixels_.data() + std::size_t(y) * width_; }
  const TPixel* Scanline(int y) const { return pixels_.data() + std::size_t(y) * width_; }
  TRect BoundsRect() const { return {0, 0, width_, height_}; }

  // Copies another bitmap's size and pixels.
  void Assign(const TBitmap& other);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TPixel> pixels_;
  std::unique_ptr<TCanvas> canvas_;
};

}  // namespace tk

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;

namespace x11 {

// A rectangle of a picture, in its own pixels: left and top inside, right
// and bottom outside.
struct Area {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Rows of 32-bit pixels (0x..RRGGBB), `stride` pixels apart.
struct Picture {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// Copies `area` of `picture` (cut to the picture) into `out`, every pixel
// made a `scale` x `scale` square, row after row; returns the pixels written.
std::size_t ScaleArea(const Picture& picture, const Area& area, int scale,
                      std::vector<std::uint32_t>& out);

// Puts parts of a picture straight on one X11 window, as images on the
// connection the window belongs to. Only windows whose pixels are ours as they
// stand (depth 24, 32 bits a pixel, red-green-blue masks of 0xFF0000, 0xFF00,
// 0xFF, least significant byte first) are taken.
class WindowPut {
 public:
  // Null, with the reason in `why`, when the window does not take our pixels.
  static std::unique_ptr<WindowPut> Open(xcb_connection_t* connection, std::uint32_t window,
                                         int scale, const char** why = nullptr);
  ~WindowPut();
  WindowPut(const WindowPut&) = delete;
  WindowPut& operator=(const WindowPut&) = delete;

  std::uint32_t Window() const { return window_; }
  int Scale() const { return scale_; }
  // Puts every area (picture pixels; the window's are `scale` times as many)
  // and sends them together.
  void Put(const Picture& picture, const std::vector<Area>& areas);

 private:
  WindowPut(xcb_connection_t* connection, std::uint32_t window, std::uint32_t gc, int scale,
            std::size_t max_bytes);

  xcb_connection_t* connection_;
  const std::uint32_t window_;
  const std::uint32_t gc_;
  const int scale_;
  // The largest image one request may carry.
  const std::size_t max_bytes_;
  std::vector<std::uint32_t> scratch_;
};

}  // namespace x11

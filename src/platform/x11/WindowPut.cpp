// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/WindowPut.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace x11 {

namespace {

// Draws parts of a 32-bit picture on an X11 window, enlarged by a whole factor, without converting
// pixels. Open first checks that the server stores the window's pixels in the picture's layout,
// then makes a graphics context that the WindowPut frees when destroyed. Put cuts each area to the
// picture, splits it into bands and has ScaleArea enlarge each band into one reused scratch buffer
// before sending it. Cut may return an empty or inverted area, so its callers test the edges
// before using it.
Area Cut(const Picture& picture, const Area& a) {
  return {std::max(a.left, 0), std::max(a.top, 0), std::min(a.right, picture.width),
          std::min(a.bottom, picture.height)};
}

// The window's visual and depth, if its pixels are 0x..RRGGBB words.
const char* CheckPixels(xcb_connection_t* c, xcb_window_t window) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
    return "the server's pixels are big-endian";
  // Both requests go out before either reply is awaited, so the two answers cost one round trip.
  auto attributes_cookie = xcb_get_window_attributes(c, window);
  auto geometry_cookie = xcb_get_geometry(c, window);
  // Errors are taken here, so that they do not reach the owner's event loop.
  xcb_generic_error_t* attributes_error = nullptr;
  xcb_generic_error_t* geometry_error = nullptr;
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(c, attributes_cookie, &attributes_error);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, geometry_cookie, &geometry_error);
  std::free(attributes_error);
  std::free(geometry_error);
  const char* why = nullptr;
  if (attributes == nullptr || geometry == nullptr) {
    why = "the window is gone";
  } else if (geometry->depth != 24) {
    why = "the window's depth is not 24";
  } else {
    // Failure is assumed and cleared on a match. The window gives only its visual's id, so the
    // masks are looked up in the lists of every screen.
    why = "the window's visual is not 8 bits of red, green and blue";
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
      for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
           xcb_depth_next(&depths)) {
        if (depths.data->depth != 24) continue;
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
          const xcb_visualtype_t* v = visuals.data;
          if (v->visual_id != attributes->visual) continue;
          if ((v->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
               v->_class == XCB_VISUAL_CLASS_DIRECT_COLOR) &&
              v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF)
            why = nullptr;
        }
      }
    }
    // Depth alone does not say how many bits a pixel takes in an image; the server lists that per
    // depth, and Put sends four bytes a pixel.
    if (why == nullptr) {
      why = "depth 24 is not stored in 32 bits a pixel";
      for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
           xcb_format_next(&formats)) {
        if (formats.data->depth == 24 && formats.data->bits_per_pixel == 32 &&
            formats.data->scanline_pad == 32)
          why = nullptr;
      }
    }
  }
  std::free(attributes);
  std::free(geometry);
  return why;
}

}  // namespace

std::size_t ScaleArea(const Picture& picture, const Area& area, int scale,
                      std::vector<std::uint32_t>& out) {
  const Area a = Cut(picture, area);
  if (a.right <= a.left || a.bottom <= a.top || scale < 1) return 0;
  // Both count output pixels: an area 3 wide and 2 high at scale 2 gives a row of 6 and a total of
  // 24.
  const std::size_t row = std::size_t(a.right - a.left) * std::size_t(scale);
  const std::size_t total = row * std::size_t(a.bottom - a.top) * std::size_t(scale);
  // The buffer only grows, so reusing it for a smaller area costs no allocation; the returned
  // total, not out.size(), tells how much of it is valid.
  if (out.size() < total) out.resize(total);
  std::uint32_t* to = out.data();
  for (int y = a.top; y < a.bottom; ++y) {
    const std::uint32_t* from = picture.pixels + std::size_t(y) * std::size_t(picture.stride);
    if (scale == 1) {
      std::copy(from + a.left, from + a.right, to);
    } else {
      for (int x = a.left; x < a.right; ++x)
        to = std::fill_n(to, scale, from[x]);
      // The fill left `to` past the row; stepping back lets the copies below read the row just
      // made.
      to -= row;
    }
    for (int copy = 1; copy < scale; ++copy)
      std::copy(to, to + row, to + row * std::size_t(copy));
    to += row * std::size_t(scale);
  }
  return total;
}

std::unique_ptr<WindowPut> WindowPut::Open(xcb_connection_t* connection, std::uint32_t window,
                                           int scale, const char** why) {
  const char* problem = nullptr;
  if (connection == nullptr || xcb_connection_has_error(connection)) {
    problem = "no X connection";
  } else if (window == 0) {
    problem = "no window";
  } else if (scale < 1) {
    problem = "the scale is not a whole number";
  } else {
    problem = CheckPixels(connection, window);
  }
  if (problem != nullptr) {
    if (why != nullptr) *why = problem;
    return nullptr;
  }
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  const std::uint32_t no_exposures = 0;
  xcb_create_gc(connection, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
  // Requests count four-byte words; the image request's own fields take 24
  // bytes.
  const std::size_t max_bytes = std::size_t(xcb_get_maximum_request_length(connection)) * 4 - 24;
  return std::unique_ptr<WindowPut>(new WindowPut(connection, window, gc, scale, max_bytes));
}

WindowPut::WindowPut(xcb_connection_t* connection, std::uint32_t window, std::uint32_t gc,
                     int scale, std::size_t max_bytes)
    : connection_(connection), window_(window), gc_(gc), scale_(scale), max_bytes_(max_bytes) {}

// The connection must outlive this object. xcb only queues the free request, so the flush sends it
// now.
WindowPut::~WindowPut() {
  xcb_free_gc(connection_, gc_);
  xcb_flush(connection_);
}

void WindowPut::Put(const Picture& picture, const std::vector<Area>& areas) {
  bool sent = false;
  for (const Area& whole : areas) {
    const Area a = Cut(picture, whole);
    if (a.right <= a.left || a.bottom <= a.top) continue;
    // Bands of whole rows, each small enough for one request.
    const std::size_t row_bytes = std::size_t(a.right - a.left) * std::size_t(scale_) * 4;
    // Each picture row becomes scale_ window rows. With max_bytes_ 262116, a width of 400 and
    // scale 2, row_bytes is 3200 and a band holds 262116 / 6400 = 40 rows, so 100 rows go as 40,
    // 40 and 20. The minimum of 1 keeps the loop moving.
    const int band = std::max(1, int(max_bytes_ / (row_bytes * std::size_t(scale_))));
    for (int top = a.top; top < a.bottom; top += band) {
      const Area part{a.left, top, a.right, std::min(a.bottom, top + band)};
      const std::size_t pixels = ScaleArea(picture, part, scale_, scratch_);
      // Rows lie in scratch_ without gaps, as the 32-bit scanline pad checked by CheckPixels
      // allows. xcb is done with the data when the call returns, so the next band can overwrite
      // it.
      xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_,
                    std::uint16_t((part.right - part.left) * scale_),
                    std::uint16_t((part.bottom - part.top) * scale_),
                    std::int16_t(part.left * scale_), std::int16_t(part.top * scale_), 0, 24,
                    std::uint32_t(pixels * 4),
                    reinterpret_cast<const std::uint8_t*>(scratch_.data()));
      sent = true;
    }
  }
  if (sent) xcb_flush(connection_);
}

}  // namespace x11

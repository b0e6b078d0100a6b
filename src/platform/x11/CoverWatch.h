// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace x11 {

// Whether other windows cover one X11 window wholly, as the X server tells a
// client that asks (VisibilityNotify: wholly covered, partly covered or not
// covered, each time that changes and each time the window is mapped). Where
// a compositing window manager keeps every window's pixels, the server never
// says a window is covered, and it is taken to be seen.
class CoverWatch {
 public:
  // Asks the server for `window`'s cover on `connection` (the connection
  // whose events the owner reads), keeping every event that connection
  // already takes from the window. Null, with the reason in `why`, when the
  // window is gone.
  static std::unique_ptr<CoverWatch> Open(xcb_connection_t* connection, std::uint32_t window,
                                          const char** why = nullptr);
  CoverWatch(const CoverWatch&) = delete;
  CoverWatch& operator=(const CoverWatch&) = delete;

  std::uint32_t Window() const { return window_; }
  // Whether the server last said that the window is wholly covered; false
  // until it says anything.
  bool Covered() const { return covered_; }
  // Takes one event read from the connection (an xcb_generic_event_t); true
  // when it was about this window's cover and changed Covered().
  bool Take(const void* event);

 private:
  explicit CoverWatch(std::uint32_t window) : window_(window) {}

  const std::uint32_t window_;
  bool covered_ = false;
};

}  // namespace x11

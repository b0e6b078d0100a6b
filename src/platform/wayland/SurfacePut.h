// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/x11/WindowPut.h"  // Area, Picture

struct wl_display;
struct wl_surface;

namespace wayland {

// Whether the compositor on `display` offers the global `interface` (such
// as "xdg_activation_v1"); asked on a queue of its own, so that nothing of
// the toolkit's is handled meanwhile.
bool Offers(wl_display* display, const char* interface);

// Puts parts of a picture straight on a Wayland surface that a toolkit owns,
// on the toolkit's own connection: one shared-memory buffer of the picture's
// size, made once and attached again for every frame, with only the changed
// rectangles written into it and damaged (wl_surface.damage_buffer). No
// frame callback is asked for and the buffer's release is not waited for,
// so the compositor wakes the program for nothing.
//
// The buffer is written again while the compositor may still hold it; only
// the rectangles about to be committed change, so at worst a repaint of the
// compositor's own in between shows a rectangle half a frame early. Only
// scale 1 is served (the toolkit sets the buffer scale).
class SurfacePut {
 public:
  // Null, with the reason in `why`, when the connection offers no shared
  // memory in our pixel format or the buffer cannot be made. Through the
  // Wayland module (WaylandModule.h), loaded by the first call.
  static std::unique_ptr<SurfacePut> Open(wl_display* display, wl_surface* surface, int width,
                                          int height, const char** why = nullptr);
  virtual ~SurfacePut() = default;

  virtual wl_surface* Surface() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Writes every area of `picture` (of the buffer's size) into the buffer
  // and commits them together. The first time, and after Stale, all of the
  // picture is written (only the areas are damaged: the rest is on screen
  // already).
  virtual void Put(const x11::Picture& picture, const std::vector<x11::Area>& areas) = 0;
  // The surface showed frames of the toolkit's since: the buffer no longer
  // holds the picture.
  virtual void Stale() = 0;
};

}  // namespace wayland

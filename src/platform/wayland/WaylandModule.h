// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/wayland/SurfacePut.h"

// The Wayland module (wayland.so), which alone links libwayland-client: the
// program speaks Wayland only in a Wayland session, where Qt's platform
// plugin maps that library anyway; under X11 neither it nor libffi, which
// it needs, is mapped. Offers, Activate and SurfacePut::Open load the module
// at the first call with a display and keep it.
namespace wayland {

// What the module holds: Offers, Activate and SurfacePut::Open on a
// display the caller has.
struct ModuleFunctions {
  bool (*offers)(wl_display* display, const char* interface);
  bool (*activate)(wl_display* display, wl_surface* surface, const std::string& token);
  SurfacePut* (*open)(wl_display* display, wl_surface* surface, int width, int height,
                      const char** why);
};

// The module's one function.
extern "C" const ModuleFunctions* quorvane_wayland_functions();
inline constexpr char kWaylandModuleEntry[] = "quorvane_wayland_functions";

// The module's own code (Activation.cpp, SurfacePut.cpp).
namespace client {
bool Offers(wl_display* display, const char* interface);
bool Activate(wl_display* display, wl_surface* surface, const std::string& token);
SurfacePut* OpenSurfacePut(wl_display* display, wl_surface* surface, int width, int height,
                           const char** why);
}  // namespace client

}  // namespace wayland

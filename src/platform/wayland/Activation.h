// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

struct wl_display;
struct wl_surface;

namespace wayland {

// Asks the compositor on `display` to activate `surface` with a token a
// launcher or a later start gave (xdg-activation), on a queue of its own.
// False where the compositor offers no activation.
bool Activate(wl_display* display, wl_surface* surface, const std::string& token);

}  // namespace wayland

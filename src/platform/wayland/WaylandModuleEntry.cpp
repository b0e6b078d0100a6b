// SPDX-License-Identifier: GPL-3.0-or-later
// The Wayland module's entry (wayland.so), over Activation.cpp and
// SurfacePut.cpp.
#include "platform/wayland/WaylandModule.h"

namespace wayland {

extern "C" __attribute__((visibility("default"))) const ModuleFunctions*
quorvane_wayland_functions() {
  static const ModuleFunctions functions = {client::Offers, client::Activate,
                                            client::OpenSurfacePut};
  return &functions;
}

}  // namespace wayland

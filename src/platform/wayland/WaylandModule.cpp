// SPDX-License-Identifier: GPL-3.0-or-later
// The program's side of the Wayland module: loaded by the first call that
// has a Wayland display, and kept (its objects live on in the toolkit).
#include "platform/wayland/WaylandModule.h"

#include <cstdio>

#include "platform/modules/Module.h"
#include "platform/wayland/Activation.h"

namespace wayland {

namespace {

// Null when the module cannot be loaded, said once on stderr.
const ModuleFunctions* Loaded() {
  static const ModuleFunctions* const functions = []() -> const ModuleFunctions* {
    std::string why;
    const modules::Entry entry = modules::LoadEntry(modules::PathOf("wayland.so"),
                                                    kWaylandModuleEntry, "Wayland module", &why);
    if (entry.function == nullptr) {
      std::fprintf(
          stderr,
          "quorvane-cdplayer: %s; the panel is painted through Qt and not activated by token\n",
          why.c_str());
      return nullptr;
    }
    using Get = const ModuleFunctions* (*)();
    return reinterpret_cast<Get>(entry.function)();
  }();
  return functions;
}

}  // namespace

bool Offers(wl_display* display, const char* interface) {
  if (display == nullptr || interface == nullptr) return false;
  const ModuleFunctions* module = Loaded();
  return module != nullptr && module->offers(display, interface);
}

bool Activate(wl_display* display, wl_surface* surface, const std::string& token) {
  if (display == nullptr || surface == nullptr || token.empty()) return false;
  const ModuleFunctions* module = Loaded();
  return module != nullptr && module->activate(display, surface, token);
}

std::unique_ptr<SurfacePut> SurfacePut::Open(wl_display* display, wl_surface* surface, int width,
                                             int height, const char** why) {
  if (display == nullptr || surface == nullptr) {
    if (why != nullptr) *why = "no Wayland surface";
    return nullptr;
  }
  const ModuleFunctions* module = Loaded();
  if (module == nullptr) {
    if (why != nullptr) *why = "the Wayland module cannot be loaded";
    return nullptr;
  }
  return std::unique_ptr<SurfacePut>(module->open(display, surface, width, height, why));
}

}  // namespace wayland

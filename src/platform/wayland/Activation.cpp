// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandModule.h"

#include <wayland-client.h>

#include <cstdint>
#include <string_view>

namespace wayland::client {

namespace {

// The xdg-activation-v1 protocol's interfaces, as its XML describes them
// (requests in order; only "activate" is sent).
extern const wl_interface kTokenInterface;
// Hand-written protocol tables let libwayland marshal xdg-activation requests without generated
// code. Activate looks up the global through a registry on a private queue, binds it, sends the
// token with the surface and drops the binding again, so nothing is kept between calls.
const wl_interface* kTypes[] = {nullptr, &wl_surface_interface, &kTokenInterface,
                                &wl_seat_interface};
// Each message points at the slot where its argument types begin. "activate" takes a string and an
// object ("so"), so from slot 0 it reads null for the string and wl_surface for the object.
const wl_message kActivationRequests[] = {
    {"destroy", "", kTypes},
    {"get_activation_token", "n", kTypes + 2},
    {"activate", "so", kTypes},
};
const wl_interface kActivationInterface = {"xdg_activation_v1", 1, 3,
                                           kActivationRequests, 0, nullptr};
const wl_message kTokenRequests[] = {
    {"set_serial", "uo", kTypes + 2},  // the uint's slot is not read; then a wl_seat
    {"set_app_id", "s", kTypes},      {"set_surface", "o", kTypes + 1},
    {"commit", "", kTypes},           {"destroy", "", kTypes},
};
const wl_message kTokenEvents[] = {{"done", "s", kTypes}};
const wl_interface kTokenInterface = {
    "xdg_activation_token_v1", 1, 5, kTokenRequests, 1, kTokenEvents};

// Opcodes are positions in kActivationRequests, so reordering that table changes what is sent.
constexpr std::uint32_t kDestroy = 0;
constexpr std::uint32_t kActivate = 2;

struct Found {
  std::uint32_t name = 0;
};

void Global(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t) {
  if (std::string_view(interface) == kActivationInterface.name)
    static_cast<Found*>(data)->name = name;
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry = {Global, GlobalRemove};

}  // namespace

bool Activate(wl_display* display, wl_surface* surface, const std::string& token) {
  if (display == nullptr || surface == nullptr || token.empty()) return false;
  wl_event_queue* queue = wl_display_create_queue(display);
  // The registry inherits its queue from the wrapper, so its events cannot land on the display's
  // default queue, and the caller's display proxy stays as it was.
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
  wl_registry* registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  Found found;
  wl_registry_add_listener(registry, &kRegistry, &found);
  wl_display_roundtrip_queue(display, queue);
  if (found.name != 0) {
    auto* activation =
        static_cast<wl_proxy*>(wl_registry_bind(registry, found.name, &kActivationInterface, 1));
    wl_proxy_marshal_flags(activation, kActivate, nullptr, 1, 0, token.c_str(), surface);
    // The flag also frees the client's proxy, which must be gone before its queue is destroyed.
    wl_proxy_marshal_flags(activation, kDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_display_flush(display);
  }
  wl_registry_destroy(registry);
  wl_event_queue_destroy(queue);
  // True means that the request was sent, not that the compositor granted it.
  return found.name != 0;
}

}  // namespace wayland::client

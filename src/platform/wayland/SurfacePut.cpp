// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandModule.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace wayland::client {

namespace {

// Frames reach the surface through one shared-memory buffer that is mapped here and handed to the
// compositor. ReadGlobals fills a Found in one of two ways: Offers sets `wanted` and only learns
// whether that name is announced, while OpenSurfacePut leaves it null, so that wl_shm is bound and
// its formats are noted. OpenSurfacePut then builds the buffer, and each Put copies pixels into
// the mapping, marks the damage and commits. The proxies made here live on a private queue, which
// has to outlast them.
struct Found {
  const char* wanted = nullptr;  // a global asked about
  bool offered = false;
  wl_shm* shm = nullptr;  // bound when wanted is null
  bool xrgb = false;
};

void Format(void* data, wl_shm*, std::uint32_t format) {
  if (format == WL_SHM_FORMAT_XRGB8888) static_cast<Found*>(data)->xrgb = true;
}
const wl_shm_listener kShm = {Format};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
  auto* found = static_cast<Found*>(data);
  if (found->wanted != nullptr) {
    if (std::string_view(interface) == found->wanted) found->offered = true;
  } else if (found->shm == nullptr && std::string_view(interface) == wl_shm_interface.name) {
    found->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    // At once: the formats follow the bind and may be read in the same pass
    // as the roundtrip's end, and an event with no listener yet is lost.
    wl_shm_add_listener(found->shm, &kShm, found);
  }
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry = {Global, GlobalRemove};

// The globals of `display` as `found` wants them, on `queue`.
void ReadGlobals(wl_display* display, wl_event_queue* queue, Found& found) {
  // A proxy takes the queue of the one that creates it. Setting the queue on a wrapper puts the
  // registry, and the wl_shm bound from it, on `queue` from birth, without moving the toolkit's
  // display proxy.
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
  wl_registry* registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  wl_registry_add_listener(registry, &kRegistry, &found);
  wl_display_roundtrip_queue(display, queue);
  wl_registry_destroy(registry);
}

// The shared-memory buffer of SurfacePut.h.
class ShmSurfacePut final : public SurfacePut {
 public:
  ShmSurfacePut() = default;
  ~ShmSurfacePut() override;
  ShmSurfacePut(const ShmSurfacePut&) = delete;
  ShmSurfacePut& operator=(const ShmSurfacePut&) = delete;

  wl_surface* Surface() const override { return surface_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Put(const x11::Picture& picture, const std::vector<x11::Area>& areas) override;
  void Stale() override { whole_ = true; }

  wl_display* display_ = nullptr;
  wl_surface* surface_ = nullptr;
  wl_event_queue* queue_ = nullptr;
  wl_shm* shm_ = nullptr;
  wl_buffer* buffer_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  std::size_t bytes_ = 0;
  int width_ = 0;
  int height_ = 0;
  // True while the mapping may differ from the picture outside the changed areas; the next Put
  // then copies all of it.
  bool whole_ = true;
};

}  // namespace

bool Offers(wl_display* display, const char* interface) {
  if (display == nullptr || interface == nullptr) return false;
  wl_event_queue* queue = wl_display_create_queue(display);
  Found found;
  // With a name set, Global binds nothing, so no proxy is left on the queue when it is destroyed
  // below.
  found.wanted = interface;
  ReadGlobals(display, queue, found);
  wl_event_queue_destroy(queue);
  return found.offered;
}

SurfacePut* OpenSurfacePut(wl_display* display, wl_surface* surface, int width, int height,
                           const char** why) {
  auto fail = [why](const char* problem) -> SurfacePut* {
    if (why != nullptr) *why = problem;
    return nullptr;
  };
  if (display == nullptr || surface == nullptr) return fail("no Wayland surface");
  if (width <= 0 || height <= 0) return fail("no picture");
  // Filled in step by step: when a later step fails, the unique_ptr runs the destructor, which
  // skips what is still null.
  auto put = std::make_unique<ShmSurfacePut>();
  put->display_ = display;
  put->surface_ = surface;
  put->width_ = width;
  put->height_ = height;
  // Our own queue: what the compositor says of our objects waits there and
  // never wakes the toolkit's handling of its own.
  put->queue_ = wl_display_create_queue(display);
  Found found;
  ReadGlobals(display, put->queue_, found);
  // The formats the bind brought.
  if (found.shm != nullptr) wl_display_roundtrip_queue(display, put->queue_);
  put->shm_ = found.shm;
  if (found.shm == nullptr) return fail("no shared memory on the connection");
  if (!found.xrgb) return fail("shared memory without XRGB8888");

  // Four bytes a pixel and no padding between rows: 400 by 100 takes 160000 bytes.
  put->bytes_ = std::size_t(width) * std::size_t(height) * 4;
  const int fd = memfd_create("quorvane-panel", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, off_t(put->bytes_)) != 0) {
    if (fd >= 0) close(fd);
    return fail("no shared memory for the buffer");
  }
  void* map = mmap(nullptr, put->bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    close(fd);
    return fail("no shared memory for the buffer");
  }
  // Set only once the mapping has succeeded, so the destructor never unmaps MAP_FAILED.
  put->pixels_ = static_cast<std::uint32_t*>(map);
  wl_shm_pool* pool = wl_shm_create_pool(found.shm, fd, std::int32_t(put->bytes_));
  put->buffer_ =
      wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive on the compositor's side, and libwayland duplicated
  // the descriptor when it queued the request, so both can go now. The mapping also outlives the
  // closed descriptor.
  wl_shm_pool_destroy(pool);
  close(fd);
  // The caller owns the result; SurfacePut::Open wraps it in a unique_ptr again.
  return put.release();
}

// The proxies go before their queue, and the flush sends the buffer's destroy request now rather
// than with some later traffic. The surface and the display belong to the toolkit and are left
// alone.
ShmSurfacePut::~ShmSurfacePut() {
  if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (pixels_ != nullptr) munmap(pixels_, bytes_);
  if (display_ != nullptr) wl_display_flush(display_);
  if (queue_ != nullptr) wl_event_queue_destroy(queue_);
}

void ShmSurfacePut::Put(const x11::Picture& picture, const std::vector<x11::Area>& areas) {
  if (picture.width != width_ || picture.height != height_ || areas.empty()) return;
  // Releases and the like for our objects, read by the toolkit: let go.
  wl_display_dispatch_queue_pending(display_, queue_);
  if (whole_) {
    // Row by row, because the picture's stride, counted in pixels, may be larger than its width,
    // while the buffer's rows are packed.
    for (int y = 0; y < height_; ++y)
      std::memcpy(pixels_ + std::size_t(y) * std::size_t(width_),
                  picture.pixels + std::size_t(y) * std::size_t(picture.stride),
                  std::size_t(width_) * 4);
  }
  // wl_surface has damage_buffer only from version 4 on; sending it to an older one would be a
  // protocol error.
  const bool buffer_damage = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= 4;
  for (const x11::Area& a : areas) {
    // Clipped to the buffer, so the copy stays inside the mapping. At width 400, an area from 390
    // to 420 becomes 390 to 400, and one from 410 to 420 shrinks to nothing and is skipped.
    const int left = std::clamp(a.left, 0, width_), right = std::clamp(a.right, 0, width_);
    const int top = std::clamp(a.top, 0, height_), bottom = std::clamp(a.bottom, 0, height_);
    if (left >= right || top >= bottom) continue;
    // After a whole copy the pixels are already there, and only the damage is still needed.
    for (int y = top; y < bottom && !whole_; ++y)
      std::memcpy(pixels_ + std::size_t(y) * std::size_t(width_) + std::size_t(left),
                  picture.pixels + std::size_t(y) * std::size_t(picture.stride) + std::size_t(left),
                  std::size_t(right - left) * 4);
    // At scale 1 the surface's and the buffer's pixels are the same.
    if (buffer_damage) {
      wl_surface_damage_buffer(surface_, left, top, right - left, bottom - top);
    } else {
      wl_surface_damage(surface_, left, top, right - left, bottom - top);
    }
  }
  // Cleared only after the loop, which still reads it.
  whole_ = false;
  // Attached each time, since the toolkit may have put a buffer of its own on the surface in
  // between.
  wl_surface_attach(surface_, buffer_, 0, 0);
  wl_surface_commit(surface_);
  wl_display_flush(display_);
}

}  // namespace wayland::client

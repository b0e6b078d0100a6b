// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/recorder/RecorderTap.h"

#include <algorithm>
#include <cstring>

namespace sound {

// At least one frame, or the modulo by capacity_ would divide by zero.
RecorderTap::RecorderTap(std::size_t capacity_frames)
    : capacity_(std::max<std::size_t>(capacity_frames, 1)), samples_(capacity_ * kChannels) {}

void RecorderTap::Heard(const std::int16_t* interleaved, std::size_t frames) {
  const std::uint64_t w = written_.load(std::memory_order_relaxed);
  // Acquire: the reader is done with the frames it has released.
  const std::uint64_t r = read_.load(std::memory_order_acquire);
  // w - r is the number of unread frames. When room is short, the end of the incoming block is
  // dropped and unread frames stay.
  const std::size_t n = std::min(frames, capacity_ - std::size_t(w - r));
  const std::size_t at = std::size_t(w % capacity_);
  // The copy may wrap: with capacity 10, w = 8 and n = 5, two frames go to places 8 and 9 and
  // three to the start.
  const std::size_t first = std::min(n, capacity_ - at);
  std::memcpy(&samples_[at * kChannels], interleaved, first * kBytesPerFrame);
  std::memcpy(&samples_[0], interleaved + first * kChannels, (n - first) * kBytesPerFrame);
  // Release makes the samples visible before the count that announces them.
  written_.store(w + n, std::memory_order_release);
}

std::size_t RecorderTap::Available() const {
  return std::size_t(written_.load(std::memory_order_acquire) -
                     read_.load(std::memory_order_relaxed));
}

void RecorderTap::Discard(std::size_t frames) {
  const std::size_t n = std::min(frames, Available());
  read_.store(read_.load(std::memory_order_relaxed) + n, std::memory_order_release);
}

std::size_t RecorderTap::Read(void* out, std::size_t frames) {
  const std::size_t n = std::min(frames, Available());
  const std::uint64_t r = read_.load(std::memory_order_relaxed);
  const std::size_t at = std::size_t(r % capacity_);
  const std::size_t first = std::min(n, capacity_ - at);
  auto* bytes = static_cast<std::uint8_t*>(out);
  std::memcpy(bytes, &samples_[at * kChannels], first * kBytesPerFrame);
  std::memcpy(bytes + first * kBytesPerFrame, &samples_[0], (n - first) * kBytesPerFrame);
  // Moved only after both copies, since Heard may overwrite these frames as soon as it sees the
  // new count.
  read_.store(r + n, std::memory_order_release);
  return n;
}

}  // namespace sound

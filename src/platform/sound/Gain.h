// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace sound {

// The software volume in front of the sink, one 16-bit level per channel as
// an auxiliary volume device has them. 0xFFFF is unity and costs nothing.
// Set from the main thread, applied on the sink's thread.
class Gain {
 public:
  static constexpr std::uint16_t kUnity = 0xFFFF;

  void Set(std::uint16_t left, std::uint16_t right) {
    levels_.store(std::uint32_t(left) | (std::uint32_t(right) << 16), std::memory_order_relaxed);
  }
  std::uint16_t Left() const { return std::uint16_t(levels_.load(std::memory_order_relaxed)); }
  std::uint16_t Right() const {
    return std::uint16_t(levels_.load(std::memory_order_relaxed) >> 16);
  }
  bool IsUnity() const { return levels_.load(std::memory_order_relaxed) == 0xFFFFFFFFu; }

  void Apply(std::int16_t* interleaved, std::size_t frames) const;

 private:
  std::atomic<std::uint32_t> levels_{0xFFFFFFFFu};
};

}  // namespace sound

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/Gain.h"

namespace sound {

void Gain::Apply(std::int16_t* interleaved, std::size_t frames) const {
  const std::uint32_t levels = levels_.load(std::memory_order_relaxed);
  if (levels == 0xFFFFFFFFu) return;
  // Level + 1 over 65536 makes 0xFFFF exactly unity and 0 exactly silence.
  const std::int32_t left = std::int32_t(levels & 0xFFFF) + 1;
  const std::int32_t right = std::int32_t(levels >> 16) + 1;
  for (std::size_t i = 0; i < frames; ++i) {
    interleaved[2 * i] = std::int16_t(interleaved[2 * i] * left / 65536);
    interleaved[2 * i + 1] = std::int16_t(interleaved[2 * i + 1] * right / 65536);
  }
}

}  // namespace sound

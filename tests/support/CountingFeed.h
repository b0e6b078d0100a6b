// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/sound/Feed.h"

namespace sound::testing {

// Sound without end whose first channel counts the frames, 1 to 30000 and
// round again, with the second silent: a frame's first sample tells which
// it was, and no frame is silence.
class CountingFeed final : public Feed {
 public:
  static int SampleOf(std::uint64_t frame) { return int(frame % 30000 + 1); }

  Pulled Pull(std::int16_t* out, std::size_t frames, timing::Duration) override {
    for (std::size_t i = 0; i < frames; ++i, ++next) {
      out[2 * i] = std::int16_t(SampleOf(next));
      out[2 * i + 1] = 0;
    }
    return {frames, false};
  }

  std::uint64_t next = 0;
};

}  // namespace sound::testing

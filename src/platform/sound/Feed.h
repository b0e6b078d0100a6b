// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/time/Scheduler.h"

namespace sound {

struct Pulled {
  std::size_t frames = 0;
  // The stream has finished: this pull came up short and nothing is left.
  bool ended = false;
  // The stream was abandoned: stop at once; nothing more is to be played.
  bool abandoned = false;
};

// What a sink plays from, seen from the consuming side.
class Feed {
 public:
  virtual ~Feed() = default;

  // Copies up to `frames` frames into `out`. When fewer are buffered and the
  // stream is still running, first waits up to `wait` for the rest.
  virtual Pulled Pull(std::int16_t* out, std::size_t frames, timing::Duration wait) = 0;
};

}  // namespace sound

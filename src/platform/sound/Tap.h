#pragma once

#include <cstddef>
#include <cstdint>

namespace sound {

// Hears every frame as the sink plays it, after the software gain; the
// recorder listens here so that the level meter follows what is heard.
// Called on the sink's consuming thread (the main thread for the null sink,
// the writer thread for ALSA); it must not block.
class Tap {
 public:
  virtual ~Tap() = default;
  virtual void Heard(const std::int16_t* interleaved, std::size_t frames) = 0;
};

}  // namespace sound

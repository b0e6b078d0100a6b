// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace sound {

// A sink that hands its frames to the tap in steps, slower than a reader
// wants them: the reader asks it for everything played up to now.
class TapSource {
 public:
  virtual ~TapSource() = default;
  // Main thread.
  virtual void CatchUp() = 0;
};

// Hears every frame as the sink plays it, after the software gain; the
// recorder listens here so that the level meter follows what is heard.
// Called on the sink's consuming thread (the main thread for the null sink,
// the writer thread for ALSA); it must not block.
class Tap {
 public:
  virtual ~Tap() = default;
  virtual void Heard(const std::int16_t* interleaved, std::size_t frames) = 0;
  // The source to ask before reading, from now on; null when the frames
  // come as they play. Main thread.
  virtual void SetSource(TapSource* source) { (void)source; }
};

}  // namespace sound

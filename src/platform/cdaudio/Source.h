// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace cdaudio {

enum class ReadResult {
  kOk,
  kUnreadable,  // retried and given up: the caller plays silence there
  kGone,        // the disc or the drive is no longer there
};

// Audio sectors of the disc in a drive, read by the playback worker. One
// thread at a time.
class Source {
 public:
  virtual ~Source() = default;
  // Reads `count` sectors from `sector` on into `out` (count * 1176 samples,
  // host byte order).
  virtual ReadResult Read(std::int32_t sector, int count, std::int16_t* out) = 0;
};

}  // namespace cdaudio

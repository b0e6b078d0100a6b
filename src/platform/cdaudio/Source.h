// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace cdaudio {

enum class ReadResult {
  kOk,
  kUnreadable,  // retried and given up: the caller plays silence there
  kGone,        // the disc or the drive is no longer there
};

// How much sound the playback keeps read ahead of the speaker, and how much
// room comes free before its worker reads again (each refill one wake of the
// worker, two a second either way).
struct ReadAhead {
  std::size_t frames;
  std::size_t refill;
};
// A drive spins up, seeks and retries a bad stretch: two seconds.
inline constexpr ReadAhead kDriveReadAhead{2 * 44100, 44100 / 2};
// A disc image reads from the page cache, or decodes, in a few milliseconds
// a refill: a second, half of it still there when the worker wakes.
inline constexpr ReadAhead kFileReadAhead{44100, 44100 / 2};

// Audio sectors of the disc in a drive, read by the playback worker. One
// thread at a time.
class Source {
 public:
  virtual ~Source() = default;
  virtual ReadAhead Ahead() const { return kDriveReadAhead; }
  // Reads `count` sectors from `sector` on into `out` (count * 1176 samples,
  // host byte order).
  virtual ReadResult Read(std::int32_t sector, int count, std::int16_t* out) = 0;
};

}  // namespace cdaudio

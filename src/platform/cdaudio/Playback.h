// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <thread>

#include "platform/cdaudio/Source.h"
#include "platform/cdaudio/Toc.h"
#include "platform/sound/Ring.h"

namespace sound {
class Output;
}

namespace cdaudio {

// One unbroken stretch of playing, from a frame of the disc to a sector: the
// worker thread reads the sectors into the ring (as much as the source reads
// ahead, Source.h) as fast as the disc allows while the output plays the
// ring. Main thread, apart from the worker.
class Playback {
 public:
  enum class State { kPlaying, kEnded, kSourceGone, kSinkFailed };

  // Sectors per read: small enough that the first sound comes quickly.
  static constexpr int kChunkSectors = 8;

  Playback(Source& source, const Toc& toc, std::uint64_t from_frame, std::int32_t end_sector,
           sound::Output& output, char letter);
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  // Ends the play as a pause: the output keeps a sound server's stream,
  // corked, for the resume. The playback is then only destroyed.
  void Pause();

  // The disc frame being heard now.
  std::uint64_t Frame() const;
  State Poll() const;

 private:
  void Read();

  Source& source_;
  const Toc toc_;
  const std::uint64_t from_;
  const std::int32_t end_;
  sound::Output& output_;
  const char letter_;
  sound::Ring ring_;
  bool paused_ = false;
  std::uint64_t paused_at_ = 0;  // frames played when paused
  std::thread worker_;
};

}  // namespace cdaudio

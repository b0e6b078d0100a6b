// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound/Pcm.h"
#include "platform/sound/Tap.h"

namespace sound {

// Keeps the most recent stretch of what the sink played (CD audio, Pcm.h)
// for the recorder to take. The sink's thread writes and the main thread
// reads; they share two counters and nothing else, so neither ever waits.
// What does not fit while the recorder is not taking is dropped.
class RecorderTap final : public Tap {
 public:
  // The meter takes a buffer of 46 ms each wake and keeps at most two
  // buffers' worth (TapRecorder::Fill); between its wakes a sink hears up
  // to its latency ahead at once (ALSA's 200 ms as it starts, the server's
  // 100 ms). Half a second holds all of that and 200 ms more for a late
  // wake; what does not fit is only missing from the meter.
  static constexpr std::size_t kMeterFrames = kSampleRate / 2;
  explicit RecorderTap(std::size_t capacity_frames = kMeterFrames);

  // Sink side.
  void Heard(const std::int16_t* interleaved, std::size_t frames) override;
  void SetSource(TapSource* source) override { source_ = source; }

  // Main-thread side.
  // Has a sink that hands its frames over in steps hand over what has
  // played by now; to be called before reading.
  void CatchUp() {
    if (source_ != nullptr) source_->CatchUp();
  }
  std::size_t Available() const;
  // Drops the oldest `frames` (at most what is there).
  void Discard(std::size_t frames);
  // Takes up to `frames` of the oldest frames into `out` (any alignment:
  // a recording buffer is bytes); returns how many it took.
  std::size_t Read(void* out, std::size_t frames);
  std::size_t Capacity() const { return capacity_; }

 private:
  const std::size_t capacity_;
  std::vector<std::int16_t> samples_;
  // Frames written and read since the start; only the sink moves the first
  // and only the main thread the second.
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::uint64_t> read_{0};
  TapSource* source_ = nullptr;  // main thread
};

}  // namespace sound

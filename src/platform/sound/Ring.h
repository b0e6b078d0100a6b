// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sound/Feed.h"

namespace sound {

// The buffer between the playback worker, which fills it as fast as the disc
// reads, and the sink, which drains it at the playing rate. One producer, one
// consumer.
class Ring final : public Feed {
 public:
  // Once full, the producer waits for `refill_frames` of room (a quarter of
  // the ring when 0).
  explicit Ring(std::size_t capacity_frames, std::size_t refill_frames = 0);

  // Producer side. Writes what fits; once the ring is full, blocks until its
  // refill (or all of `frames`, if more) is free again, or until the
  // consumer comes up short. False once the ring is closed.
  bool Push(const std::int16_t* interleaved, std::size_t frames);
  // No more frames will come. `failed` tells a source that went away from
  // one that reached its end; the consumer still plays what is buffered.
  void Finish(bool failed);

  Pulled Pull(std::int16_t* out, std::size_t frames, timing::Duration wait) override;

  // Abandons the stream: both sides return at once and stay returned.
  void Close();

  bool Failed() const;
  std::size_t Buffered() const;
  std::size_t Capacity() const { return capacity_; }
  // How many times the producer has had to wait for room: each is a wake-up
  // of the worker.
  std::uint64_t ProducerWaits() const;

 private:
  std::size_t BufferedLocked() const { return std::size_t(written_ - read_); }
  const std::size_t capacity_;
  // The room a producer waits for once the ring is full.
  const std::size_t refill_;
  std::vector<std::int16_t> samples_;
  mutable std::mutex mutex_;
  std::condition_variable data_;
  std::condition_variable room_;
  std::uint64_t written_ = 0;  // frames, since the start
  std::uint64_t read_ = 0;
  std::size_t room_wanted_ = 0;  // what a waiting producer waits for, else 0
  std::uint64_t producer_waits_ = 0;
  bool finished_ = false;
  bool failed_ = false;
  bool closed_ = false;
};

}  // namespace sound

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/Ring.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/sound/Pcm.h"

namespace sound {

Ring::Ring(std::size_t capacity_frames, std::size_t refill_frames)
    : capacity_(std::max<std::size_t>(capacity_frames, 1)),
      refill_(std::clamp<std::size_t>(refill_frames != 0 ? refill_frames : (capacity_ + 3) / 4, 1,
                                      capacity_)),
      samples_(capacity_ * kChannels) {}

bool Ring::Push(const std::int16_t* interleaved, std::size_t frames) {
  while (frames > 0) {
    std::unique_lock lock(mutex_);
    if (BufferedLocked() == capacity_) {
      // Waiting for the refill rather than for the next chunk's room makes
      // the worker wake a couple of times a second, not once a chunk; a
      // pull that comes up short lowers the bar (see Pull).
      room_wanted_ = std::min(capacity_, std::max(refill_, frames));
      ++producer_waits_;
      room_.wait(lock, [&] { return closed_ || capacity_ - BufferedLocked() >= room_wanted_; });
      room_wanted_ = 0;
    }
    if (closed_) return false;
    const std::size_t n = std::min(frames, capacity_ - BufferedLocked());
    const std::size_t at = std::size_t(written_ % capacity_);
    lock.unlock();
    // Free room belongs to the one producer until written_ moves, so the
    // copy needs no lock.
    const std::size_t first = std::min(n, capacity_ - at);
    std::memcpy(&samples_[at * kChannels], interleaved, first * kBytesPerFrame);
    std::memcpy(&samples_[0], interleaved + first * kChannels, (n - first) * kBytesPerFrame);
    lock.lock();
    written_ += n;
    lock.unlock();
    data_.notify_one();
    interleaved += n * kChannels;
    frames -= n;
  }
  return true;
}

void Ring::Finish(bool failed) {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    failed_ = failed;
  }
  data_.notify_all();
}

Pulled Ring::Pull(std::int16_t* out, std::size_t frames, timing::Duration wait) {
  std::unique_lock lock(mutex_);
  if (closed_) return {0, false, true};
  // A full ring is all there can be: waiting for more would only time out.
  const std::size_t enough = std::min(frames, capacity_);
  if (BufferedLocked() < enough && !finished_) {
    // Short while the producer waits for its refill: it is to write what
    // fits now, or a consumer wanting most of the ring would wait out its
    // bound on a producer waiting for it.
    if (room_wanted_ > capacity_ - BufferedLocked()) {
      room_wanted_ = 1;
      room_.notify_one();
    }
    if (wait > timing::Duration::zero()) {
      data_.wait_for(lock, wait,
                     [&] { return closed_ || finished_ || BufferedLocked() >= enough; });
      if (closed_) return {0, false, true};
    }
  }
  const std::size_t n = std::min(frames, BufferedLocked());
  const std::size_t at = std::size_t(read_ % capacity_);
  const bool finished = finished_;
  lock.unlock();
  // Buffered frames stay put until read_ moves: the one consumer copies them
  // without the lock.
  const std::size_t first = std::min(n, capacity_ - at);
  std::memcpy(out, &samples_[at * kChannels], first * kBytesPerFrame);
  std::memcpy(out + first * kChannels, &samples_[0], (n - first) * kBytesPerFrame);
  lock.lock();
  read_ += n;
  // The end is told by a pull that comes up short, never along with the last
  // frames: so it falls on the same pull whether or not the producer had
  // finished by the time those frames were taken.
  const bool ended = finished && BufferedLocked() == 0 && n < frames;
  const bool wake = room_wanted_ != 0 && capacity_ - BufferedLocked() >= room_wanted_;
  lock.unlock();
  if (wake) room_.notify_one();
  return {n, ended};
}

void Ring::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  data_.notify_all();
  room_.notify_all();
}

bool Ring::Failed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

std::uint64_t Ring::ProducerWaits() const {
  std::lock_guard lock(mutex_);
  return producer_waits_;
}

std::size_t Ring::Buffered() const {
  std::lock_guard lock(mutex_);
  return BufferedLocked();
}

}  // namespace sound

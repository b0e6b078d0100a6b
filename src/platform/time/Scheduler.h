// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace timing {

using Duration = std::chrono::microseconds;
using Millis = std::chrono::milliseconds;

// The one source of time for timers, the null sink and anything else that
// waits. The program runs it on the Qt event loop; tests use a
// VirtualScheduler whose clock only moves when they say so.
//
// Every timer has a slack: how much later than due it may fire. A real clock
// uses it to wake once for timers that fall due close together (the panel's
// timers and the meter's buffers then ride on the sound's ticks); the
// virtual clock fires every timer on time, which is always allowed.
//
// Everything but Now() belongs to the main thread. Now() may be read from any
// thread (the playback worker paces the null sink by it).
class Scheduler {
 public:
  using TimerId = std::uint64_t;
  static constexpr TimerId kNoTimer = 0;

  // Timers under this interval pace sound and have no slack by default.
  static constexpr Millis kPacing{100};
  // The most slack a timer gets by default: more than the meter's buffers
  // (46 ms), so that while they come a slow timer always finds one of their
  // wakes to fire with.
  static constexpr Millis kMostSlack{50};

  virtual ~Scheduler() = default;

  // Time since the scheduler was created.
  virtual Duration Now() const = 0;

  // Calls `fire` every `interval` (at least 1 ms) until stopped. The first
  // call comes one interval after this one; calls stay on that grid (a late
  // call does not move the next one), and a call that would be more than one
  // interval late is skipped.
  virtual TimerId StartTimer(Millis interval, Millis slack, std::function<void()> fire) = 0;
  // With the default slack: none under kPacing, else a quarter of the
  // interval, at most kMostSlack.
  TimerId StartTimer(Millis interval, std::function<void()> fire);
  virtual void StopTimer(TimerId id) = 0;

  // Calls `fire` once, `delay` from now. A clock that keeps one-shot timers
  // of its own does it without a repeating timer stopped at its first call.
  virtual TimerId SingleShot(Millis delay, Millis slack, std::function<void()> fire);
  TimerId SingleShot(Millis delay, std::function<void()> fire);

  static Millis DefaultSlack(Millis interval);

  // Calls `readable` each time `fd` has something to read, until
  // StopWatching; `readable` reads it. Nothing wakes in between. kNoWatch
  // where this clock watches no descriptors: the caller then looks on a
  // timer of its own.
  using WatchId = std::uint64_t;
  static constexpr WatchId kNoWatch = 0;
  virtual WatchId WatchReadable(int fd, std::function<void()> readable);
  virtual void StopWatching(WatchId id);
};

}  // namespace timing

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
// Everything but Now() belongs to the main thread. Now() may be read from any
// thread (the playback worker paces the null sink by it).
class Scheduler {
 public:
  using TimerId = std::uint64_t;
  static constexpr TimerId kNoTimer = 0;

  virtual ~Scheduler() = default;

  // Time since the scheduler was created.
  virtual Duration Now() const = 0;

  // Calls `fire` every `interval` (at least 1 ms) until stopped. The first
  // call comes one interval after this one.
  virtual TimerId StartTimer(Millis interval, std::function<void()> fire) = 0;
  virtual void StopTimer(TimerId id) = 0;

  // Calls `fire` once, `delay` from now.
  TimerId SingleShot(Millis delay, std::function<void()> fire);
};

}  // namespace timing

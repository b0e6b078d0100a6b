// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <map>

#include "platform/time/Scheduler.h"
#include "platform/time/TimerQueue.h"

namespace timing {

// A clock that stands still until Advance() moves it. Timers fire in order of
// their due time, each with Now() equal to that time, so a test sees exactly
// the ticks a real run would have, in microseconds of wall time. Slack is
// not used: every timer fires on time, the earliest a real clock could.
//
// With ShareWakes(true) it wakes as the program's clock does instead (the
// timer queue's rules: timers due within each other's slack fire together),
// for what depends on how late a timer may come.
class VirtualScheduler final : public Scheduler {
 public:
  using Scheduler::StartTimer;
  // Before any timer is started.
  void ShareWakes(bool on) { shared_ = on; }
  Duration Now() const override { return Duration(now_.load()); }
  TimerId StartTimer(Millis interval, Millis slack, std::function<void()> fire) override;
  void StopTimer(TimerId id) override;
  // The descriptors are looked at (without waiting) as the clock moves:
  // before each timer fires and once it has moved, as a loop would have
  // woken for them meanwhile.
  WatchId WatchReadable(int fd, std::function<void()> readable) override;
  void StopWatching(WatchId id) override;

  // Moves the clock forward by `by`, firing every timer that falls due on the
  // way. `between` runs after each fired timer (tests drain posted messages
  // there, as the event loop would).
  void Advance(Duration by, const std::function<void()>& between = {});
  void AdvanceTo(Duration when, const std::function<void()>& between = {});

  // Of the timers on time (not those of shared wakes).
  bool HasTimer(TimerId id) const { return timers_.count(id) != 0; }
  std::size_t ActiveTimers() const { return timers_.size(); }

 private:
  struct Timer {
    Duration interval;
    Duration due;
    std::uint64_t order;  // ties at one due time fire in start order
    std::function<void()> fire;
  };
  // Calls the watch of every descriptor that has something to read; true
  // when any had.
  bool PollWatched();

  std::atomic<Duration::rep> now_{0};
  static constexpr TimerId kSharedBit = TimerId(1) << 63;
  bool shared_ = false;
  TimerQueue queue_;  // the timers of shared wakes
  std::map<TimerId, Timer> timers_;
  TimerId next_id_ = 1;
  std::uint64_t next_order_ = 0;
  struct Watched {
    int fd;
    std::function<void()> readable;
  };
  std::map<WatchId, Watched> watched_;
  WatchId next_watch_ = 1;
};

}  // namespace timing

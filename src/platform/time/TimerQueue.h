// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/time/Scheduler.h"

namespace timing {

// The timers of a real clock, kept apart from the clock so that their rules
// can be tested on their own. The owner wakes at NextWake() and calls
// FireDue(): one wake-up serves every timer due by then.
//
// The timers lie in one array in the order they fall due, so that a wake
// looks only at the timers it fires (and the one after them), not at every
// timer there is; a handful of timers fit in a few cache lines.
class TimerQueue {
 public:
  using TimerId = Scheduler::TimerId;

  TimerId Add(Duration now, Duration interval, Duration slack, std::function<void()> fire);
  // Fires once, `delay` from `now`, and is gone before its callback runs.
  TimerId AddOnce(Duration now, Duration delay, Duration slack, std::function<void()> fire);
  void Remove(TimerId id);
  bool Empty() const { return timers_.empty(); }

  // When the owner should wake: the timers due before the earliest due time
  // plus slack all fire then, as soon as the last of them is due.
  std::optional<Duration> NextWake() const;

  // Fires every timer due by `now`: those without slack first (the sound's
  // ticks feed what the others read), then by due time, then in the order
  // they were started. A callback may add or remove timers (one added here
  // waits for the next wake) and may call FireDue itself, as an event loop
  // run inside it does: nothing fires twice for one due time.
  void FireDue(Duration now);

 private:
  struct Timer {
    TimerId id;
    Duration interval;
    Duration slack;
    Duration due;
    std::uint64_t order;
    bool once;
    // Shared, so that a firing holds it without copying the callback: it may
    // stop its own timer.
    std::shared_ptr<const std::function<void()>> fire;
  };
  struct Due {
    bool slack;
    Duration due;
    std::uint64_t order;
    TimerId id;
  };
  TimerId Insert(Duration now, Duration interval, Duration slack, bool once,
                 std::function<void()> fire);
  // Puts `timer` where its due time belongs: after every timer due before
  // it or at the same time.
  void Place(Timer&& timer);
  // The timer `id` among the first ones (those due soonest), else anywhere.
  std::vector<Timer>::iterator Find(TimerId id);

  // By due time, then by start order.
  std::vector<Timer> timers_;
  TimerId next_id_ = 1;
  std::uint64_t next_order_ = 0;
  // The list of timers due, one per FireDue under way (a loop run inside a
  // callback fires too), kept for the next wake instead of made afresh.
  std::vector<std::vector<Due>> due_lists_;
  std::size_t depth_ = 0;
};

}  // namespace timing

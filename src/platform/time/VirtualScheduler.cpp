// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/time/VirtualScheduler.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace timing {

// Time moves only inside AdvanceTo, which hops from one due time to the next and runs the
// callbacks in the caller's thread, without sleeping. StartTimer files a timer in queue_ or in
// timers_, depending on shared_, and marks the id so that StopTimer looks in the right one.
// Watched descriptors are polled between the hops and once more at the end.
Scheduler::TimerId VirtualScheduler::StartTimer(Millis interval, Millis slack,
                                                std::function<void()> fire) {
  // The ids of the two kinds are kept apart by the top bit.
  if (shared_) return queue_.Add(Now(), interval, slack, std::move(fire)) | kSharedBit;
  // At least 1 ms: with a zero interval the due time would never move and AdvanceTo's loop would
  // not end.
  const Duration period = std::max<Duration>(interval, Millis(1));
  const TimerId id = next_id_++;
  timers_[id] = Timer{period, Now() + period, next_order_++, std::move(fire)};
  return id;
}

void VirtualScheduler::StopTimer(TimerId id) {
  if (id & kSharedBit) {
    queue_.Remove(id & ~kSharedBit);
    return;
  }
  timers_.erase(id);
}

Scheduler::WatchId VirtualScheduler::WatchReadable(int fd, std::function<void()> readable) {
  const WatchId id = next_watch_++;
  watched_[id] = Watched{fd, std::move(readable)};
  return id;
}

void VirtualScheduler::StopWatching(WatchId id) {
  watched_.erase(id);
}

bool VirtualScheduler::PollWatched() {
  std::vector<pollfd> fds;
  std::vector<WatchId> ids;
  // A snapshot, fds and ids matched by index, since callbacks may change watched_.
  for (const auto& [id, w] : watched_) {
    fds.push_back({w.fd, POLLIN, 0});
    ids.push_back(id);
  }
  if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0) return false;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    // A watch may stop itself or another.
    auto it = watched_.find(ids[i]);
    if (it == watched_.end()) continue;
    // Copied, because a callback that stops its own watch destroys the stored function.
    auto readable = it->second.readable;
    readable();
  }
  return true;
}

void VirtualScheduler::Advance(Duration by, const std::function<void()>& between) {
  AdvanceTo(Now() + by, between);
}

void VirtualScheduler::AdvanceTo(Duration when, const std::function<void()>& between) {
  // The program's wakes: what a wake's timers post runs at its end.
  while (shared_) {
    const std::optional<Duration> wake = queue_.NextWake();
    if (!wake || *wake > when) break;
    PollWatched();
    now_ = std::max(Now(), *wake).count();
    queue_.FireDue(Now());
    if (between) between();
  }
  for (;;) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.due > when) continue;
      if (next == timers_.end() || it->second.due < next->second.due ||
          (it->second.due == next->second.due && it->second.order < next->second.order)) {
        next = it;
      }
    }
    if (next == timers_.end()) break;
    PollWatched();
    now_ = std::max(Now(), next->second.due).count();
    Timer& t = next->second;
    // Counted from the old due time, so a 10 ms timer stays on 10, 20, 30. The new order puts it
    // behind timers already waiting for the same moment: with A every 10 ms and B every 20 ms,
    // both started at 0, B fires first at 20.
    t.due += t.interval;
    t.order = next_order_++;
    // The callback may stop this timer or start others; copy it out first.
    auto fire = t.fire;
    fire();
    if (between) between();
  }
  now_ = std::max(Now(), when).count();
  if (PollWatched() && between) between();
}

}  // namespace timing

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/time/TimerQueue.h"

#include <algorithm>
#include <tuple>

namespace timing {

TimerQueue::TimerId TimerQueue::Add(Duration now, Duration interval, Duration slack,
                                    std::function<void()> fire) {
  return Insert(now, interval, slack, false, std::move(fire));
}

TimerQueue::TimerId TimerQueue::AddOnce(Duration now, Duration delay, Duration slack,
                                        std::function<void()> fire) {
  return Insert(now, delay, slack, true, std::move(fire));
}

TimerQueue::TimerId TimerQueue::Insert(Duration now, Duration interval, Duration slack, bool once,
                                       std::function<void()> fire) {
  const Duration period = std::max<Duration>(interval, Millis(1));
  const TimerId id = next_id_++;
  Place(Timer{id, period, std::max(slack, Duration(0)), now + period, next_order_++, once,
              std::make_shared<const std::function<void()>>(std::move(fire))});
  return id;
}

void TimerQueue::Place(Timer&& timer) {
  // Start orders only grow, so a timer goes after all that are due with it.
  auto at = std::upper_bound(timers_.begin(), timers_.end(), timer.due,
                             [](Duration due, const Timer& t) { return due < t.due; });
  timers_.insert(at, std::move(timer));
}

std::vector<TimerQueue::Timer>::iterator TimerQueue::Find(TimerId id) {
  return std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

void TimerQueue::Remove(TimerId id) {
  auto it = Find(id);
  if (it != timers_.end()) timers_.erase(it);
}

std::optional<Duration> TimerQueue::NextWake() const {
  // The wake may come no later than the earliest due time plus slack; every
  // timer due by then fires with it, so it comes when the last of those is
  // due: a timer with nothing to share its wake with fires on time. In due
  // order, the walk ends at the first timer due after that limit: none
  // later can lower it or fire with it.
  if (timers_.empty()) return std::nullopt;
  Duration latest = timers_.front().due + timers_.front().slack;
  Duration wake = timers_.front().due;
  for (const Timer& t : timers_) {
    if (t.due > latest) break;
    latest = std::min(latest, t.due + t.slack);
    wake = t.due;
  }
  return wake;
}

void TimerQueue::FireDue(Duration now) {
  if (due_lists_.size() <= depth_) due_lists_.resize(depth_ + 1);
  std::vector<Due>& due = due_lists_[depth_];
  due.clear();
  for (const Timer& t : timers_) {
    if (t.due > now) break;
    due.push_back({t.slack > Duration(0), t.due, t.order, t.id});
  }
  std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
    return std::tie(a.slack, a.due, a.order) < std::tie(b.slack, b.due, b.order);
  });
  ++depth_;
  struct Leave {
    std::size_t& depth;
    ~Leave() { --depth; }
  } leave{depth_};
  // A callback may run a loop that fires again and grows the lists: index,
  // not a reference held across the calls.
  const std::size_t level = depth_ - 1;
  for (std::size_t i = 0; i < due_lists_[level].size(); ++i) {
    const Due d = due_lists_[level][i];
    // Due timers lie at the front, so the search is short.
    auto it = Find(d.id);
    // Stopped by an earlier callback, or fired meanwhile by a FireDue of a
    // loop that one of them ran (a modal dialog).
    if (it == timers_.end() || it->due > now) continue;
    // The callback may stop this timer or start others: hold it, not the
    // timer.
    const std::shared_ptr<const std::function<void()>> fire = it->fire;
    if (it->once) {
      timers_.erase(it);
    } else {
      // On the grid of the first due time; calls missed by more than an
      // interval are dropped rather than fired in a burst.
      Timer t = std::move(*it);
      timers_.erase(it);
      do {
        t.due += t.interval;
      } while (t.due <= now);
      Place(std::move(t));
    }
    (*fire)();
  }
}

}  // namespace timing

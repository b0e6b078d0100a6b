// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/time/Scheduler.h"

#include <algorithm>
#include <memory>

namespace timing {

Millis Scheduler::DefaultSlack(Millis interval) {
  if (interval < kPacing) return Millis(0);
  return std::min(interval / 4, kMostSlack);
}

Scheduler::TimerId Scheduler::StartTimer(Millis interval, std::function<void()> fire) {
  return StartTimer(interval, DefaultSlack(interval), std::move(fire));
}

Scheduler::TimerId Scheduler::SingleShot(Millis delay, Millis slack, std::function<void()> fire) {
  // The id is only known after StartTimer returns, so the callback reads it
  // through a shared cell.
  auto id = std::make_shared<TimerId>(kNoTimer);
  *id = StartTimer(delay, slack, [this, id, fire = std::move(fire)] {
    StopTimer(*id);
    fire();
  });
  return *id;
}

Scheduler::TimerId Scheduler::SingleShot(Millis delay, std::function<void()> fire) {
  return SingleShot(delay, DefaultSlack(delay), std::move(fire));
}

Scheduler::WatchId Scheduler::WatchReadable(int, std::function<void()>) {
  return kNoWatch;
}

void Scheduler::StopWatching(WatchId) {}

}  // namespace timing

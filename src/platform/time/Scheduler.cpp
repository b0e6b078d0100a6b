#include "platform/time/Scheduler.h"

#include <memory>

namespace timing {

Scheduler::TimerId Scheduler::SingleShot(Millis delay, std::function<void()> fire) {
  // The id is only known after StartTimer returns, so the callback reads it
  // through a shared cell.
  auto id = std::make_shared<TimerId>(kNoTimer);
  *id = StartTimer(delay, [this, id, fire = std::move(fire)] {
    StopTimer(*id);
    fire();
  });
  return *id;
}

}  // namespace timing

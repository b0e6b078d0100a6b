// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/hotplug/DriveEvent.h"

namespace hotplug {

// Where news of optical drives comes from. The program waits on Fd() in its
// event loop, so nothing runs while nothing happens. Main thread.
class Monitor {
 public:
  virtual ~Monitor() = default;
  // Readable while events wait.
  virtual int Fd() const = 0;
  // The optical drives' events waiting now, in order; never blocks.
  virtual std::vector<DriveEvent> Take() = 0;
};

// libudev's monitor on block devices, fed by udev once its rules have run
// (so ID_CDROM is known); null, with the reason, when there is none.
std::unique_ptr<Monitor> MakeUdevMonitor(std::string* why);

}  // namespace hotplug

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "platform/files/FolderWatch.h"
#include "platform/sound/PulseModule.h"
#include "platform/time/Scheduler.h"

namespace sound {

// The places where a sound server would appear (ServerPlaces), watched
// through inotify on the scheduler: the folders of its sockets and of
// client.conf, or, for a folder not there yet, the nearest one above it. A
// server that starts makes its socket (and maybe its folder) there, so
// while nothing changes nothing is read and no socket is tried. Where a
// place cannot be watched (no inotify, a folder refused, a clock that
// watches no descriptors) every look reads and tries as before. A server
// named by a host or a port is not looked for here, as before: it is tried
// at each start. Main thread.
class ServerWatch {
 public:
  // After a change, a socket made may not take connections yet (a server
  // binds, then listens): the looks try it again for this long.
  static constexpr timing::Millis kSettle{2000};
  // Meanwhile a socket that is there but refuses is news again this soon,
  // for the caller to look, not left to its next look.
  static constexpr timing::Millis kRetry{100};

  // `changed`: something changed where a server would appear; a look now
  // may find it. Nothing is watched before the first look.
  ServerWatch(timing::Scheduler& scheduler, std::function<void()> changed);
  ~ServerWatch();
  ServerWatch(const ServerWatch&) = delete;
  ServerWatch& operator=(const ServerWatch&) = delete;

  // SoundServerMayAnswer, reading client.conf and the folders again only
  // after a change, and trying the sockets only after a change (for
  // kSettle) or while the last try found one that answered.
  bool MayAnswer();

  // Whether the places are watched (else every look reads and tries).
  bool Watching() const { return !broken_; }
  // How often the places were read, and the sockets tried.
  int Reads() const { return reads_; }
  int Tries() const { return tries_; }

 private:
  // Reads the places and watches where they were found from; false when
  // some place cannot be watched.
  bool Arm();

  timing::Scheduler& scheduler_;
  const std::function<void()> changed_;
  files::FolderWatch folders_;
  bool broken_ = false;  // watching failed: every look reads and tries
  ServerPlaces places_;
  bool stale_ = true;  // the places must be read again
  bool answered_ = false;
  timing::Scheduler::TimerId retry_ = timing::Scheduler::kNoTimer;
  timing::Duration settle_until_{0};
  int reads_ = 0;
  int tries_ = 0;
};

}  // namespace sound

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/time/Scheduler.h"

namespace cdaudio {

// The tray of a drive that has none: disc images and the demo disc. Open,
// the drive is not ready; closed again, the disc comes ready after a short
// spin-up, as a real drive's would.
class VirtualTray {
 public:
  static constexpr timing::Millis kSpinUp{2000};

  explicit VirtualTray(timing::Scheduler& scheduler) : scheduler_(scheduler) {}
  ~VirtualTray();
  VirtualTray(const VirtualTray&) = delete;
  VirtualTray& operator=(const VirtualTray&) = delete;

  bool IsOpen() const { return open_; }
  bool IsReady() const { return !open_ && spin_up_ == timing::Scheduler::kNoTimer; }

  void Open();
  void Close();

 private:
  timing::Scheduler& scheduler_;
  bool open_ = false;
  timing::Scheduler::TimerId spin_up_ = timing::Scheduler::kNoTimer;
};

}  // namespace cdaudio

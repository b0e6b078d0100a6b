// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/VirtualTray.h"

namespace cdaudio {

// Runs the spin-up on one single-shot timer: closing an open tray starts it, while opening or
// destruction stops it, because its callback writes to this object.
VirtualTray::~VirtualTray() {
  if (spin_up_ != timing::Scheduler::kNoTimer) scheduler_.StopTimer(spin_up_);
}

void VirtualTray::Open() {
  if (spin_up_ != timing::Scheduler::kNoTimer) scheduler_.StopTimer(spin_up_);
  spin_up_ = timing::Scheduler::kNoTimer;
  open_ = true;
}

void VirtualTray::Close() {
  if (!open_) return;
  open_ = false;
  spin_up_ = scheduler_.SingleShot(kSpinUp, [this] { spin_up_ = timing::Scheduler::kNoTimer; });
}

}  // namespace cdaudio

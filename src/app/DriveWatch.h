// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/cdaudio/Drives.h"
#include "platform/hotplug/DriveEvent.h"
#include "platform/hotplug/Monitor.h"

class TMainForm;

// Brings udev's news of optical drives to the drive letters and the panel.
// With `new_drives` false (the drives were listed in QUORVANE_CDROM) only
// the listed drives are followed: no letter is added, and the player stays
// on the drive it was given. Main thread.
class TDriveWatch {
 public:
  TDriveWatch(cdaudio::Drives& drives, TMainForm& form, bool new_drives)
      : drives_(drives), form_(form), new_drives_(new_drives) {}

  void Handle(const hotplug::DriveEvent& event);
  // Everything `monitor` has waiting.
  void HandleWaiting(hotplug::Monitor& monitor);

 private:
  // The drive's letter, given one when it is new and may be.
  char Arrived(const hotplug::DriveEvent& event, cdaudio::Drives::Arrival* how);

  cdaudio::Drives& drives_;
  TMainForm& form_;
  const bool new_drives_;
};

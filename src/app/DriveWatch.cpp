// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DriveWatch.h"

#include "app/FMainForm.h"

using hotplug::DriveEvent;

char TDriveWatch::Arrived(const DriveEvent& event) {
  if (!new_drives_ && drives_.LetterOf(event.node, event.number) == 0) return 0;
  return drives_.Plugged(event.node, event.number);
}

void TDriveWatch::Handle(const DriveEvent& event) {
  switch (event.kind) {
    case DriveEvent::Kind::kAdded:
    case DriveEvent::Kind::kChanged: {
      // A change from a drive we did not know is its arrival too.
      const bool known = drives_.LetterOf(event.node, event.number) != 0;
      const char letter = Arrived(event);
      if (letter == 0) break;
      if (event.media) {
        form_.DiscArrived(letter, new_drives_);
      } else if (event.kind == DriveEvent::Kind::kAdded || !known) {
        form_.DriveArrived(letter, new_drives_);
      }
      break;
    }
    case DriveEvent::Kind::kRemoved:
      if (const char letter = drives_.Unplugged(event.node, event.number)) form_.DriveLeft(letter);
      break;
  }
}

void TDriveWatch::HandleWaiting(hotplug::Monitor& monitor) {
  for (const DriveEvent& event : monitor.Take())
    Handle(event);
}

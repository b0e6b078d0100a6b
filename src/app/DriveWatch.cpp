// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DriveWatch.h"

#include "app/FMainForm.h"

using hotplug::DriveEvent;

// Turns hotplug events into calls on the form, once the drive list has matched the event's node
// and number to a letter. HandleWaiting feeds Handle, which asks Arrived about additions and
// changes and the drive list about removals; a letter of 0 ends the event without telling the
// form.
char TDriveWatch::Arrived(const DriveEvent& event, cdaudio::Drives::Arrival* how) {
  // Must come before Plugged, which may give an unknown drive a letter.
  if (!new_drives_ && drives_.LetterOf(event.node, event.number) == 0) return 0;
  return drives_.Plugged(event.node, event.number, how);
}

void TDriveWatch::Handle(const DriveEvent& event) {
  using Arrival = cdaudio::Drives::Arrival;
  switch (event.kind) {
    case DriveEvent::Kind::kAdded:
    case DriveEvent::Kind::kChanged: {
      Arrival how = Arrival::kHere;
      const char letter = Arrived(event, &how);
      if (letter == 0) break;
      // A change from a drive we did not know, or one that had gone, is its
      // arrival too.
      if (how != Arrival::kHere || event.kind == DriveEvent::Kind::kAdded) {
        form_.DriveArrived(letter, new_drives_);
      } else if (event.media) {
        form_.DiscArrived(letter, new_drives_);
      }
      break;
    }
    case DriveEvent::Kind::kRemoved:
      // No new_drives_ test is needed here, since a removal adds no letter.
      if (const char letter = drives_.Unplugged(event.node, event.number)) form_.DriveLeft(letter);
      break;
  }
}

void TDriveWatch::HandleWaiting(hotplug::Monitor& monitor) {
  for (const DriveEvent& event : monitor.Take())
    Handle(event);
}

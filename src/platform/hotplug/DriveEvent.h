// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

namespace hotplug {

// News of one optical drive: it appeared, its disc changed, or it went.
struct DriveEvent {
  enum class Kind { kAdded, kChanged, kRemoved };
  Kind kind = Kind::kAdded;
  std::string node;    // the device node, /dev/sr1
  dev_t number = 0;    // its device number, 0 when not said
  bool media = false;  // a disc is in (udev's ID_CDROM_MEDIA)
  friend bool operator==(const DriveEvent&, const DriveEvent&) = default;
};

// The event udev's properties describe (ACTION, SUBSYSTEM, DEVTYPE,
// DEVNAME, MAJOR, MINOR, ID_CDROM, ID_CDROM_MEDIA: the set udev sends after
// its rules have run), or nothing when they are not about an optical drive
// as a whole: a partition, another kind of disk, an action we have no use
// for.
std::optional<DriveEvent> ParseDriveEvent(const std::map<std::string, std::string>& properties);

}  // namespace hotplug

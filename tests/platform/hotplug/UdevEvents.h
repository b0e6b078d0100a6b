// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>

// What udev sends about optical drives, in the KEY=value form it sends
// (`udevadm monitor --udev --property` shows the same lines), as a USB drive
// is plugged in with a disc, has its disc taken out and put back, and is
// unplugged; and events that are not about a drive.
namespace hotplug::testing {

// sr1 appears with an audio CD in it.
extern const char kAddWithDisc[];
// sr1 appears with no disc in it.
extern const char kAddEmpty[];
// A disc goes into sr1 (udev re-reads the medium and says so).
extern const char kChangeWithDisc[];
// The disc comes out of sr1.
extern const char kChangeEmpty[];
// sr1 is unplugged.
extern const char kRemove[];
// Not about an optical drive: a USB stick's disk and its partition.
extern const char kAddStick[];
extern const char kAddStickPartition[];

// The lines as properties.
std::map<std::string, std::string> Properties(const std::string& lines);

}  // namespace hotplug::testing

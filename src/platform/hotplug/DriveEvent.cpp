// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hotplug/DriveEvent.h"

#include <sys/sysmacros.h>

#include <cstdlib>

namespace hotplug {

namespace {

// Turns a map of udev properties into a DriveEvent by filtering first and filling in after. A
// missing property reads as an empty string, so it fails the filters or leaves a default without a
// separate check. Anything that is not a whole optical disk, has an unhandled action or lacks a
// usable node yields nothing.
std::string Get(const std::map<std::string, std::string>& p, const char* key) {
  const auto it = p.find(key);
  return it == p.end() ? std::string() : it->second;
}

// A decimal number, or -1.
long Number(const std::string& text) {
  // Nine digits at most keeps the value within a 32-bit long; a missing property arrives empty and
  // gives -1.
  if (text.empty() || text.size() > 9) return -1;
  for (char c : text)
    if (c < '0' || c > '9') return -1;
  return std::strtol(text.c_str(), nullptr, 10);
}

}  // namespace

std::optional<DriveEvent> ParseDriveEvent(const std::map<std::string, std::string>& properties) {
  if (Get(properties, "SUBSYSTEM") != "block" || Get(properties, "DEVTYPE") != "disk" ||
      Get(properties, "ID_CDROM") != "1") {
    return std::nullopt;
  }
  DriveEvent event;
  const std::string action = Get(properties, "ACTION");
  if (action == "add") {
    event.kind = DriveEvent::Kind::kAdded;
  } else if (action == "change") {
    event.kind = DriveEvent::Kind::kChanged;
  } else if (action == "remove") {
    event.kind = DriveEvent::Kind::kRemoved;
  } else {
    return std::nullopt;
  }
  event.node = Get(properties, "DEVNAME");
  // udev names the node in full; the kernel's own events name it under /dev.
  if (!event.node.empty() && event.node[0] != '/') event.node = "/dev/" + event.node;
  // "/dev/" alone is five characters, so a node needs something after it; an empty DEVNAME ends
  // here too.
  if (event.node.size() <= 5 || event.node.find("/../") != std::string::npos) return std::nullopt;
  const long major = Number(Get(properties, "MAJOR"));
  const long minor = Number(Get(properties, "MINOR"));
  // Both halves are needed, since one alone names no device; otherwise number stays 0 and the
  // event is still reported.
  if (major >= 0 && minor >= 0) event.number = makedev(unsigned(major), unsigned(minor));
  event.media = Get(properties, "ID_CDROM_MEDIA") == "1";
  return event;
}

}  // namespace hotplug

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hotplug/UdevMonitor.h"

#include <libudev.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/hotplug/Monitor.h"

namespace hotplug {

namespace {

// Receives block-device events from libudev and passes their properties through ParseDriveEvent,
// keeping those about optical drives. MakeUdevMonitor sets up the context and the filtered
// monitor, then hands both references to the object, whose destructor releases them. Take drains
// the socket and converts each device through EventOfDevice.
class UdevMonitor final : public Monitor {
 public:
  UdevMonitor(udev* u, udev_monitor* m) : udev_(u), monitor_(m) {}
  ~UdevMonitor() override {
    udev_monitor_unref(monitor_);
    udev_unref(udev_);
  }
  int Fd() const override { return udev_monitor_get_fd(monitor_); }

  std::vector<DriveEvent> Take() override {
    std::vector<DriveEvent> events;
    // The monitor's socket does not block: null once nothing is left.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
      if (std::optional<DriveEvent> e = EventOfDevice(device)) events.push_back(std::move(*e));
      // Each received device comes with a reference of its own, released here whether or not it
      // gave an event.
      udev_device_unref(device);
    }
    return events;
  }

 private:
  udev* const udev_;
  udev_monitor* const monitor_;
};

}  // namespace

std::optional<DriveEvent> EventOfDevice(udev_device* device) {
  std::map<std::string, std::string> properties;
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device)) {
    const char* value = udev_list_entry_get_value(entry);
    // A std::string cannot be built from null, so a property without a value is kept as empty.
    properties[udev_list_entry_get_name(entry)] = value != nullptr ? value : "";
  }
  if (const char* action = udev_device_get_action(device)) properties["ACTION"] = action;
  return ParseDriveEvent(properties);
}

std::unique_ptr<Monitor> MakeUdevMonitor(std::string* why) {
  udev* u = udev_new();
  if (u == nullptr) {
    *why = std::strerror(errno);
    return nullptr;
  }
  udev_monitor* m = udev_monitor_new_from_netlink(u, "udev");
  // The filter is added before receiving is enabled, so other devices' events do not queue up in
  // between.
  if (m == nullptr || udev_monitor_filter_add_match_subsystem_devtype(m, "block", "disk") < 0 ||
      udev_monitor_enable_receiving(m) < 0) {
    *why = std::strerror(errno);
    // The reason is already stored by now, as these releases may change errno.
    if (m != nullptr) udev_monitor_unref(m);
    udev_unref(u);
    return nullptr;
  }
  return std::make_unique<UdevMonitor>(u, m);
}

}  // namespace hotplug

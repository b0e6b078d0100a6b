// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "platform/hotplug/DriveEvent.h"

struct udev_device;

namespace hotplug {

// The event a device libudev handed over describes: its properties, read
// by ParseDriveEvent.
std::optional<DriveEvent> EventOfDevice(udev_device* device);

}  // namespace hotplug

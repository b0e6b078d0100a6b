// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <libudev.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "UdevEvents.h"
#include "platform/hotplug/DriveEvent.h"
#include "platform/hotplug/Monitor.h"
#include "platform/hotplug/UdevMonitor.h"

namespace hotplug::testing {
namespace {

using Kind = DriveEvent::Kind;
const dev_t kSr1 = makedev(11, 1);

struct Case {
  const char* name;
  std::string lines;
  std::optional<DriveEvent> event;
};

std::vector<Case> Cases() {
  return {
      {"added with a disc", kAddWithDisc, DriveEvent{Kind::kAdded, "/dev/sr1", kSr1, true}},
      {"added empty", kAddEmpty, DriveEvent{Kind::kAdded, "/dev/sr1", kSr1, false}},
      {"a disc put in", kChangeWithDisc, DriveEvent{Kind::kChanged, "/dev/sr1", kSr1, true}},
      {"the disc taken out", kChangeEmpty, DriveEvent{Kind::kChanged, "/dev/sr1", kSr1, false}},
      {"removed", kRemove, DriveEvent{Kind::kRemoved, "/dev/sr1", kSr1, false}},
      {"a USB stick", kAddStick, std::nullopt},
      {"a partition, whatever it claims", kAddStickPartition, std::nullopt},
      {"an action of no use", std::string("ACTION=bind\n") + (kAddWithDisc + 11), std::nullopt},
  };
}

TEST(DriveEvent, UdevsPropertiesTellWhatHappenedToWhichDrive) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseDriveEvent(Properties(c.lines)), c.event);
  }
}

TEST(DriveEvent, OddPropertiesAreReadSafely) {
  auto p = Properties(kAddWithDisc);
  p["DEVNAME"] = "sr1";  // as the kernel's own events name it
  ASSERT_TRUE(ParseDriveEvent(p).has_value());
  EXPECT_EQ(ParseDriveEvent(p)->node, "/dev/sr1");
  p["MAJOR"] = "eleven";
  EXPECT_EQ(ParseDriveEvent(p)->number, dev_t(0));  // a node name still finds it
  for (const char* bad : {"", "/dev/", "/dev/../etc/passwd"}) {
    SCOPED_TRACE(bad);
    p["DEVNAME"] = bad;
    EXPECT_FALSE(ParseDriveEvent(p).has_value());
  }
  p = Properties(kAddWithDisc);
  p.erase("ID_CDROM");
  EXPECT_FALSE(ParseDriveEvent(p).has_value());
}

// The same events through libudev's own reading of the property form (the
// form udev hands to the programs its rules run), to our reading of a
// libudev device. libudev reads the process environment and cuts its
// strings up as it goes, so each event gets an environment of its own.
std::optional<DriveEvent> ThroughLibudev(udev* u, const std::string& lines) {
  std::vector<std::string> strings;
  for (const auto& [key, value] : Properties(lines))
    strings.push_back(key + "=" + value);
  std::vector<char*> env;
  for (std::string& s : strings)
    env.push_back(s.data());
  env.push_back(nullptr);
  char** const saved = environ;
  environ = env.data();
  udev_device* device = udev_device_new_from_environment(u);
  environ = saved;
  if (device == nullptr) {
    ADD_FAILURE() << "libudev read no device from:\n" << lines;
    return std::nullopt;
  }
  std::optional<DriveEvent> event = EventOfDevice(device);
  udev_device_unref(device);
  return event;
}

TEST(UdevDevice, LibudevsReadingOfTheEventGivesTheSameNews) {
  udev* u = udev_new();
  ASSERT_NE(u, nullptr);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ThroughLibudev(u, c.lines), c.event);
  }
  udev_unref(u);
}

TEST(UdevMonitor, OpensOnTheEventLoopAndHasNothingWhenNothingHappened) {
  std::string why;
  auto monitor = MakeUdevMonitor(&why);
  if (!monitor) GTEST_SKIP() << "no udev monitor here: " << why;
  EXPECT_GE(monitor->Fd(), 0);
  // Asked with nothing waiting, it answers at once and with nothing.
  EXPECT_TRUE(monitor->Take().empty());
}

}  // namespace
}  // namespace hotplug::testing

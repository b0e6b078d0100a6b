// SPDX-License-Identifier: GPL-3.0-or-later
#include "UdevEvents.h"

#include <sstream>

namespace hotplug::testing {

// Composes the event texts for the drive tests by joining string literals at compile time: an
// action header, then the block of device properties, then the disc block where a medium is
// present. Properties turns such a text into a map, which the tests hand to ParseDriveEvent
// directly or rebuild as an environment for libudev. Because the sr1 texts share one device block,
// they differ only in header and disc lines, so a differing result must come from those.
#define QV_SR1_DEVICE                                                                          \
  "DEVPATH=/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/" \
  "sr1\n"                                                                                      \
  "SUBSYSTEM=block\n"                                                                          \
  "DEVNAME=/dev/sr1\n"                                                                         \
  "DEVTYPE=disk\n"                                                                             \
  "DISKSEQ=14\n"                                                                               \
  "MAJOR=11\n"                                                                                 \
  "MINOR=1\n"                                                                                  \
  "USEC_INITIALIZED=4231190932\n"                                                              \
  "ID_CDROM=1\n"                                                                               \
  "ID_CDROM_CD=1\n"                                                                            \
  "ID_CDROM_CD_R=1\n"                                                                          \
  "ID_CDROM_DVD=1\n"                                                                           \
  "ID_VENDOR=HL-DT-ST\n"                                                                       \
  "ID_MODEL=DVDRAM_GP57EB40\n"                                                                 \
  "ID_BUS=usb\n"                                                                               \
  "ID_PATH=pci-0000:00:14.0-usb-0:1:1.0-scsi-0:0:0:0\n"                                        \
  "DEVLINKS=/dev/cdrom /dev/disk/by-path/pci-0000:00:14.0-usb-0:1:1.0-scsi-0:0:0:0\n"          \
  "TAGS=:systemd:seat:uaccess:\n"                                                              \
  "CURRENT_TAGS=:systemd:seat:uaccess:\n"

// These lines are all that separates kAddWithDisc from kAddEmpty, so the expected disc flag, true
// against false, rests on them alone.
#define QV_AUDIO_DISC                \
  "ID_CDROM_MEDIA=1\n"               \
  "ID_CDROM_MEDIA_CD=1\n"            \
  "ID_CDROM_MEDIA_SESSION_COUNT=1\n" \
  "ID_CDROM_MEDIA_TRACK_COUNT=12\n"  \
  "ID_CDROM_MEDIA_TRACK_COUNT_AUDIO=12\n"

// The test of an unused action skips the first 11 characters, "ACTION=add\n", to put another
// action in front, so that line has to stay first and keep its length.
const char kAddWithDisc[] = "ACTION=add\nSEQNUM=5081\n" QV_SR1_DEVICE QV_AUDIO_DISC;
const char kAddEmpty[] = "ACTION=add\nSEQNUM=5081\n" QV_SR1_DEVICE;
const char kChangeWithDisc[] =
    "ACTION=change\nSEQNUM=5090\nDISK_MEDIA_CHANGE=1\n" QV_SR1_DEVICE QV_AUDIO_DISC;
const char kChangeEmpty[] = "ACTION=change\nSEQNUM=5093\nDISK_EJECT_REQUEST=1\n" QV_SR1_DEVICE;
const char kRemove[] = "ACTION=remove\nSEQNUM=5102\n" QV_SR1_DEVICE;
const char kAddStick[] =
    "ACTION=add\nSEQNUM=5110\n"
    "DEVPATH=/devices/pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/target7:0:0/7:0:0:0/block/"
    "sdb\n"
    "SUBSYSTEM=block\nDEVNAME=/dev/sdb\nDEVTYPE=disk\nMAJOR=8\nMINOR=16\nID_BUS=usb\n"
    "ID_TYPE=disk\n";
// ID_CDROM=1 is there on purpose: the partition claims to be a drive, and the tests still expect
// no event from it.
const char kAddStickPartition[] =
    "ACTION=add\nSEQNUM=5111\n"
    "DEVPATH=/devices/pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/target7:0:0/7:0:0:0/block/sdb/"
    "sdb1\n"
    "SUBSYSTEM=block\nDEVNAME=/dev/sdb1\nDEVTYPE=partition\nMAJOR=8\nMINOR=17\nID_CDROM=1\n";

std::map<std::string, std::string> Properties(const std::string& lines) {
  std::map<std::string, std::string> properties;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    const std::size_t eq = line.find('=');
    // Splitting at the first '=' keeps later ones in the value: "A=b=c" gives A the value "b=c". A
    // line without '=' is dropped, and a repeated key keeps its last value.
    if (eq != std::string::npos) properties[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return properties;
}

}  // namespace hotplug::testing

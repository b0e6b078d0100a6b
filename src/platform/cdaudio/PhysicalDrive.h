// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/cdaudio/Drive.h"
#include "platform/cdaudio/DriveHardware.h"

namespace cdaudio {

// A CD drive of this machine, through libcdio: the tray is real, reading is
// digital through libcdio-paranoia, and a device holds the drive exclusively.
// `hardware` opens it and works its door (the machine's own unless a test
// says otherwise); its model is read under `sysfs` (DriveModel).
std::unique_ptr<Drive> MakePhysicalDrive(std::string path, char letter,
                                         std::unique_ptr<DriveHardware> hardware,
                                         std::string sysfs = "/sys");
std::unique_ptr<Drive> MakePhysicalDrive(std::string path, char letter);

// The make and model of the drive whose device node is `node` (a link such
// as /dev/cdrom is followed), from the kernel's `vendor` and `model` of the
// block device under `sysfs` (class/block/sr0/device/...), read without
// opening the drive and cleaned as any text from outside; empty when
// neither can be read.
std::string DriveModel(const std::string& sysfs, const std::string& node);

// What stops the drive at `path` from being opened, for the user: the
// system's reason and, where there is one, what to do about it. `error` is
// errno's code; `group` owns the device node ("" when unknown).
std::string OpenProblem(const std::string& path, int error, const std::string& group);

}  // namespace cdaudio

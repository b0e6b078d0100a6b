#pragma once

#include <memory>
#include <string>

#include "platform/cdaudio/Drive.h"

namespace cdaudio {

// A CD drive of this machine, through libcdio: the tray is real, reading is
// digital through libcdio-paranoia, and a device holds the drive exclusively.
std::unique_ptr<Drive> MakePhysicalDrive(std::string path, char letter);

}  // namespace cdaudio

// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/CDROM.h"

#include <cstdio>

#include "platform/cdaudio/Drives.h"

// Forwards each question about the disc to FDrives with the current drive letter, and gives an
// empty answer while FDrives is null.
TCDROM::TCDROM(tk::TComponent* owner) : tk::TComponent(owner) {}

void TCDROM::SetDrive(char value) {
  if (value == FDrive) return;
  FDrive = value;
}

bool TCDROM::GetAudioDisc() const {
  return FDrives != nullptr && FDrives->HoldsAudioDisc(FDrive);
}

TMYSerialString TCDROM::GetSerialID() const {
  // A null FDrives and a drive without a serial both become 0, hence "00000000".
  return SerialText(FDrives ? FDrives->Serial(FDrive).value_or(0) : 0);
}

cdaudio::DiscNames TCDROM::DiscNames() const {
  return FDrives != nullptr ? FDrives->Names(FDrive) : cdaudio::DiscNames{};
}

TMYSerialString SerialText(std::uint32_t serial) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", unsigned(serial));
  return text;
}

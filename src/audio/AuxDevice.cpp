// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/AuxDevice.h"

#include <algorithm>

namespace {
// Finds a mixer device by a word in its product name and maps its 16-bit channel volumes to levels
// 0 to 8 and back. Select stores the choice with the mixer's generation number. Volume calls go
// through Device, which compares that number and, if it is stale, searches the new list without
// storing the result; that is left to Follow. Setting a stereo device reads its volume first, so
// the balance carries over.
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
}  // namespace

bool AuxNameMatches(std::string_view name, std::string_view key, int tail) {
  // With a 10-character name and a tail of 3, starts 1 to 7 are tried; a name no longer than the
  // tail never matches.
  const int last = int(name.size()) - tail;
  for (int k = 1; k <= last; ++k) {
    bool same = true;
    for (std::size_t i = 0; i < key.size() && same; ++i)
      same = std::size_t(k) + i < name.size() && Upper(name[std::size_t(k) + i]) == key[i];
    if (same) return true;
  }
  return false;
}

std::uint32_t AuxVolumeOf(int level, bool stereo) {
  level = std::clamp(level, 0, 8);
  const std::uint32_t channel = level == 8 ? 0xFFFF : std::uint32_t(level) * 0x2222;
  return stereo ? channel | (channel << 16) : channel;
}

int AuxLevelOf(std::uint32_t volume, bool stereo) {
  // A balance to one side is not a lower volume: the louder channel counts.
  const std::uint32_t channel = stereo ? std::max(volume & 0xFFFF, volume >> 16) : volume & 0xFFFF;
  // Level 4 is written as 0x8888 (34952) and reads back as 39048 / 8192 = 4.
  return int((channel + 4096) / 8192);
}

std::uint32_t AuxBalancedVolumeOf(int level, std::uint32_t current) {
  const std::uint32_t left = current & 0xFFFF;
  const std::uint32_t right = current >> 16;
  const std::uint32_t louder = std::max(left, right);
  const std::uint32_t target = AuxVolumeOf(level, false);
  // Level 0 itself writes zeros, so raising the volume from there starts centred.
  if (louder == 0) return target | (target << 16);
  auto scaled = [&](std::uint32_t c) {
    // Level 4 on 0x40008000: left becomes 0x8888, and right, half as loud, 0x4444.
    return std::uint32_t((std::uint64_t(c) * target + louder / 2) / louder);
  };
  return scaled(left) | (scaled(right) << 16);
}

TAuxDevice::TAuxDevice(tk::TComponent* owner, sound::Mixer& mixer, std::string_view key, int tail)
    : TComponent(owner), FMixer(mixer), FKey(key), FTail(tail) {
  Select();
}

void TAuxDevice::Select() {
  // Taken before the scan, so a relisting during it still shows up in Follow.
  FGeneration = FMixer.Generation();
  FActive = false;
  FStereo = false;
  FDeviceID = 0;
  for (int d = 0; d < FMixer.DeviceCount(); ++d) {
    if (AuxNameMatches(FMixer.ProductName(d), FKey, FTail)) {
      FActive = true;
      FDeviceID = d;
      FStereo = FMixer.Stereo(d);
      break;
    }
  }
}

bool TAuxDevice::Follow() {
  if (FMixer.Generation() == FGeneration) return false;
  Select();
  return true;
}

int TAuxDevice::Device() const {
  if (FMixer.Generation() == FGeneration) return FDeviceID;
  // Listed anew and not followed yet: the device of the same rule in the
  // new list, never another one at the old index.
  for (int d = 0; d < FMixer.DeviceCount(); ++d)
    if (AuxNameMatches(FMixer.ProductName(d), FKey, FTail)) return d;
  return -1;
}

int TAuxDevice::GetVolume() const {
  std::uint32_t volume = 0;
  if (!FMixer.GetVolume(Device(), volume)) return 0;
  return AuxLevelOf(volume, FStereo);
}

void TAuxDevice::SetVolume(int Level) {
  const int device = Device();
  std::uint32_t current = 0;
  if (FStereo && FMixer.GetVolume(device, current)) {
    FMixer.SetVolume(device, AuxBalancedVolumeOf(Level, current));
  } else {
    FMixer.SetVolume(device, AuxVolumeOf(Level, FStereo));
  }
}

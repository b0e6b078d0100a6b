// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/mixer/Mixer.h"
#include "toolkit/Component.h"

// Whether `key` (upper case) occurs in `name`, compared upper-cased, at a
// position from 1 (never at the very start) up to `name.size() - tail`.
bool AuxNameMatches(std::string_view name, std::string_view key, int tail);

// The value written for a level 0 ... 8: $2222 a step on each channel, the
// top one $FFFF; the high half only on a stereo device. Levels outside are
// taken as the nearer end.
std::uint32_t AuxVolumeOf(int level, bool stereo);
// The level of a volume, to nearest: (channel + 4096) div 8192 of the
// louder channel of a stereo value, of the low half of a mono one.
int AuxLevelOf(std::uint32_t volume, bool stereo = false);
// The stereo value for a level that keeps the balance of `current`: the
// louder channel takes the level's value and the other keeps its ratio to
// it. A silent `current` has no balance: both channels alike.
std::uint32_t AuxBalancedVolumeOf(int level, std::uint32_t current);

// One mixer device chosen by a word in its product name (the first matching
// device wins), with its volume on the nine levels of the volume bar. It is
// chosen when the component is made, and again by Follow once the mixer has
// listed its devices anew (the way out changed).
class TAuxDevice : public tk::TComponent {
 public:
  // A matching device was found.
  bool Active() const { return FActive; }
  // It has separate left and right volumes.
  bool Stereo() const { return FStereo; }
  // Its index; 0 when none was found.
  int DeviceID() const { return FDeviceID; }

  // Chooses again if the mixer's devices changed since the last choice;
  // true then.
  bool Follow();
  // The mixer has not listed its devices yet: what is chosen now is not
  // the last word.
  bool Waiting() const { return !FMixer.Listed(); }

  // The device's level, from its louder channel. 0 when it cannot be read.
  int GetVolume() const;
  // The one channel of a mono device; on a stereo device both, keeping the
  // balance between them.
  void SetVolume(int Level);

 protected:
  TAuxDevice(tk::TComponent* owner, sound::Mixer& mixer, std::string_view key, int tail);

 private:
  void Select();
  // The index to use now: -1 when a new list holds no matching device.
  int Device() const;

  sound::Mixer& FMixer;
  const std::string_view FKey;
  const int FTail;
  std::uint64_t FGeneration = 0;  // of the mixer's list the choice was made in
  bool FActive = false;
  bool FStereo = false;
  int FDeviceID = 0;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sound {

class Gain;

// One volume device of the mixer. A volume is two 16-bit halves: the low
// half the left (or only) channel, the high half the right; 0 is silent and
// 0xFFFF the loudest.
class MixerDevice {
 public:
  virtual ~MixerDevice() = default;
  virtual std::string ProductName() const = 0;
  // Separate left and right volumes.
  virtual bool Stereo() const = 0;
  // False when the device cannot be read; `volume` is left alone then.
  virtual bool GetVolume(std::uint32_t& volume) = 0;
  virtual bool SetVolume(std::uint32_t volume) = 0;
};

// The volume devices, listed once when the mixer is made and numbered from 0
// in that order. Main thread.
class Mixer {
 public:
  explicit Mixer(std::vector<std::unique_ptr<MixerDevice>> devices);

  int DeviceCount() const { return int(devices_.size()); }
  // Empty and false for an index that names no device.
  std::string ProductName(int device) const;
  bool Stereo(int device) const;
  bool GetVolume(int device, std::uint32_t& volume) const;
  bool SetVolume(int device, std::uint32_t volume) const;

 private:
  MixerDevice* At(int device) const;

  std::vector<std::unique_ptr<MixerDevice>> devices_;
};

// The program's mixer: first "Digital CD Audio", which sets `digital` (the
// gain of the player's own output), then every ALSA playback volume of the
// `default` device and of each card.
std::unique_ptr<Mixer> CreateMixer(Gain& digital);

}  // namespace sound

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

// The volume devices, numbered from 0 in their order. Listed when the mixer
// is made, and again when the way out changes (the sound server came or
// went): each new list counts one more generation, for the volume devices
// to choose theirs again. Main thread.
class Mixer {
 public:
  // A mixer not `listed` holds only what needs no device (the program's,
  // until its way out is opened): the volume devices wait for the list.
  explicit Mixer(std::vector<std::unique_ptr<MixerDevice>> devices, bool listed = true);

  bool Listed() const { return listed_; }
  void Replace(std::vector<std::unique_ptr<MixerDevice>> devices);
  std::uint64_t Generation() const { return generation_; }

  int DeviceCount() const { return int(devices_.size()); }
  // Empty and false for an index that names no device.
  std::string ProductName(int device) const;
  bool Stereo(int device) const;
  bool GetVolume(int device, std::uint32_t& volume) const;
  bool SetVolume(int device, std::uint32_t volume) const;

 private:
  MixerDevice* At(int device) const;

  std::vector<std::unique_ptr<MixerDevice>> devices_;
  std::uint64_t generation_ = 0;
  bool listed_ = true;
};

class ServerConnection;

// The program's devices: first "Digital CD Audio", which sets `digital` (the
// gain of the player's own output); then, where a sound server is connected,
// its master volume on that connection ("Sound server: Master"); else every
// ALSA playback volume of the `default` device and of each card.
std::vector<std::unique_ptr<MixerDevice>> ProgramVolumes(
    Gain& digital, const std::shared_ptr<ServerConnection>& server);
// The program's mixer until its way out is opened: "Digital CD Audio" alone,
// not yet listed.
std::unique_ptr<Mixer> CreateUnlistedMixer(Gain& digital);
// A mixer of ProgramVolumes.
std::unique_ptr<Mixer> CreateMixer(Gain& digital,
                                   const std::shared_ptr<ServerConnection>& server = nullptr);

}  // namespace sound

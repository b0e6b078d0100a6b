// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mixer/Mixer.h"

#include "platform/mixer/AlsaVolumes.h"
#include "platform/mixer/SoftwareVolume.h"
#include "platform/sound/PulseSink.h"

namespace sound {

Mixer::Mixer(std::vector<std::unique_ptr<MixerDevice>> devices, bool listed)
    : devices_(std::move(devices)), listed_(listed) {}

void Mixer::Replace(std::vector<std::unique_ptr<MixerDevice>> devices) {
  devices_ = std::move(devices);
  listed_ = true;
  ++generation_;
}

MixerDevice* Mixer::At(int device) const {
  if (device < 0 || device >= DeviceCount()) return nullptr;
  return devices_[std::size_t(device)].get();
}

std::string Mixer::ProductName(int device) const {
  MixerDevice* d = At(device);
  return d ? d->ProductName() : std::string();
}

bool Mixer::Stereo(int device) const {
  MixerDevice* d = At(device);
  return d && d->Stereo();
}

bool Mixer::GetVolume(int device, std::uint32_t& volume) const {
  MixerDevice* d = At(device);
  return d && d->GetVolume(volume);
}

bool Mixer::SetVolume(int device, std::uint32_t volume) const {
  MixerDevice* d = At(device);
  return d && d->SetVolume(volume);
}

namespace {

// The server's volume on the player's own connection, as its "Master".
class ServerVolume final : public MixerDevice {
 public:
  explicit ServerVolume(std::shared_ptr<ServerConnection> server) : server_(std::move(server)) {}
  std::string ProductName() const override { return "Sound server: Master"; }
  bool Stereo() const override { return server_->Stereo(); }
  bool GetVolume(std::uint32_t& volume) override { return server_->GetVolume(volume); }
  bool SetVolume(std::uint32_t volume) override { return server_->SetVolume(volume); }

 private:
  const std::shared_ptr<ServerConnection> server_;
};

}  // namespace

std::vector<std::unique_ptr<MixerDevice>> ProgramVolumes(
    Gain& digital, const std::shared_ptr<ServerConnection>& server) {
  std::vector<std::unique_ptr<MixerDevice>> devices;
  // Our own output first: it is what plays the disc, so the CD rule finds it
  // before any analogue CD line a card may still list.
  devices.push_back(std::make_unique<SoftwareVolume>(digital));
  if (server) {
    // ALSA's default mixer would reach the same server again through its
    // plugin, on connections of its own.
    devices.push_back(std::make_unique<ServerVolume>(server));
  } else if (std::shared_ptr<AlsaControls> alsa = OpenAlsaControls()) {
    for (auto& d : AlsaVolumeDevices(alsa))
      devices.push_back(std::move(d));
  }
  return devices;
}

std::unique_ptr<Mixer> CreateUnlistedMixer(Gain& digital) {
  std::vector<std::unique_ptr<MixerDevice>> devices;
  devices.push_back(std::make_unique<SoftwareVolume>(digital));
  return std::make_unique<Mixer>(std::move(devices), false);
}

std::unique_ptr<Mixer> CreateMixer(Gain& digital, const std::shared_ptr<ServerConnection>& server) {
  return std::make_unique<Mixer>(ProgramVolumes(digital, server));
}

}  // namespace sound

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mixer/Mixer.h"

#include "platform/mixer/AlsaVolumes.h"
#include "platform/mixer/SoftwareVolume.h"

namespace sound {

Mixer::Mixer(std::vector<std::unique_ptr<MixerDevice>> devices) : devices_(std::move(devices)) {}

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

std::unique_ptr<Mixer> CreateMixer(Gain& digital) {
  std::vector<std::unique_ptr<MixerDevice>> devices;
  // Our own output first: it is what plays the disc, so the CD rule finds it
  // before any analogue CD line a card may still list.
  devices.push_back(std::make_unique<SoftwareVolume>(digital));
  if (std::shared_ptr<AlsaControls> alsa = OpenAlsaControls()) {
    for (auto& d : AlsaVolumeDevices(alsa))
      devices.push_back(std::move(d));
  }
  return std::make_unique<Mixer>(std::move(devices));
}

}  // namespace sound

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mixer/AlsaVolumes.h"

#include <algorithm>

namespace sound {

namespace {

class AlsaVolume final : public MixerDevice {
 public:
  // The element index stays valid because the list of controls does not change after it is made.
  AlsaVolume(std::shared_ptr<AlsaControls> controls, std::size_t element)
      : controls_(std::move(controls)), element_(element) {}

  std::string ProductName() const override {
    const AlsaElement& e = Info();
    std::string name = e.source + ": " + e.name;
    // Only later elements of one name get a suffix: index 0 stays "default: Master", index 1
    // becomes "default: Master,1".
    if (e.index > 0) name += "," + std::to_string(e.index);
    return name;
  }
  bool Stereo() const override { return Info().stereo; }

  bool GetVolume(std::uint32_t& volume) override {
    const AlsaElement& e = Info();
    long left = 0;
    long right = 0;
    if (!controls_->Get(element_, 0, left)) return false;
    if (!e.stereo) {
      volume = ScaleFromRaw(left, e.min, e.max);
      return true;
    }
    if (!controls_->Get(element_, 1, right)) return false;
    // Written only after both reads succeeded, so a failure on the right leaves the caller's value
    // alone.
    volume =
        ScaleFromRaw(left, e.min, e.max) | (std::uint32_t(ScaleFromRaw(right, e.min, e.max)) << 16);
    return true;
  }

  bool SetVolume(std::uint32_t volume) override {
    const AlsaElement& e = Info();
    const bool left = controls_->Set(element_, 0, ScaleToRaw(volume & 0xFFFF, e.min, e.max));
    if (!e.stereo) return left;
    // The right side is set even if the left one failed; a mono element takes the low half only
    // and returned above.
    const bool right = controls_->Set(element_, 1, ScaleToRaw(volume >> 16, e.min, e.max));
    return left && right;
  }

 private:
  const AlsaElement& Info() const { return controls_->Elements()[element_]; }

  std::shared_ptr<AlsaControls> controls_;
  std::size_t element_;
};

}  // namespace

std::uint16_t ScaleFromRaw(long raw, long min, long max) {
  // An empty range would make the division below divide by zero.
  if (max <= min) return 0;
  const long long span = static_cast<long long>(max) - min;
  const long long at = std::clamp<long long>(raw, min, max) - min;
  // Adding half the span rounds to nearest: raw 43 in 0 to 87 gives (2818005 + 43) / 87 = 32391.
  return std::uint16_t((at * 0xFFFF + span / 2) / span);
}

long ScaleToRaw(std::uint16_t volume, long min, long max) {
  if (max <= min) return min;
  const long long span = static_cast<long long>(max) - min;
  // The way back for the same example: (32391 * 87 + 32767) / 65535 = 43, the raw value it came
  // from.
  return long(min + (volume * span + 0xFFFF / 2) / 0xFFFF);
}

std::vector<std::unique_ptr<MixerDevice>> AlsaVolumeDevices(
    std::shared_ptr<AlsaControls> controls) {
  std::vector<std::unique_ptr<MixerDevice>> devices;
  const auto& elements = controls->Elements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    // The device keeps `i`, its place in the full list, so skipping an element does not shift the
    // others.
    if (elements[i].max <= elements[i].min) continue;
    devices.push_back(std::make_unique<AlsaVolume>(controls, i));
  }
  return devices;
}

}  // namespace sound

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/mixer/Mixer.h"

namespace sound {

// "Digital CD Audio": the volume of the player's own output, which plays the
// disc digitally, so it is the program's CD line.
class SoftwareVolume final : public MixerDevice {
 public:
  static constexpr const char* kName = "Digital CD Audio";

  explicit SoftwareVolume(Gain& gain) : gain_(gain) {}

  std::string ProductName() const override { return kName; }
  bool Stereo() const override { return true; }
  bool GetVolume(std::uint32_t& volume) override;
  bool SetVolume(std::uint32_t volume) override;

 private:
  Gain& gain_;
};

}  // namespace sound

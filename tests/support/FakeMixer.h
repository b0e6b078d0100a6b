// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mixer/Mixer.h"

// A mixer device whose volume another program may change behind the
// player's back (by writing `volume`).
class FakeMixerDevice final : public sound::MixerDevice {
 public:
  FakeMixerDevice(std::string product, std::uint32_t start)
      : name(std::move(product)), volume(start) {}
  std::string ProductName() const override { return name; }
  bool Stereo() const override { return true; }
  bool GetVolume(std::uint32_t& v) override {
    v = volume;
    return true;
  }
  bool SetVolume(std::uint32_t v) override {
    volume = v;
    writes.push_back(v);
    return true;
  }
  std::string name;
  std::uint32_t volume;
  std::vector<std::uint32_t> writes;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mixer/Mixer.h"

namespace audio_test {

// A mixer device that holds its volume and remembers what was written.
class FakeDevice final : public sound::MixerDevice {
 public:
  // Held by both the device and the test, so a test can set the volume or make reads fail after
  // the mixer has taken the device.
  struct State {
    std::uint32_t volume = 0;
    bool readable = true;
    std::vector<std::uint32_t> writes;
  };

  FakeDevice(std::string name, bool stereo, std::shared_ptr<State> state)
      : name_(std::move(name)), stereo_(stereo), state_(std::move(state)) {}

  std::string ProductName() const override { return name_; }
  bool Stereo() const override { return stereo_; }
  bool GetVolume(std::uint32_t& volume) override {
    // A failed read leaves the caller's variable untouched.
    if (!state_->readable) return false;
    volume = state_->volume;
    return true;
  }
  bool SetVolume(std::uint32_t volume) override {
    // Repeated values are logged too, so the size of the list is the number of writes.
    state_->writes.push_back(volume);
    state_->volume = volume;
    return true;
  }

 private:
  std::string name_;
  bool stereo_;
  std::shared_ptr<State> state_;
};

// Builds a mixer of fake devices; each device's state stays reachable.
class FakeMixer {
 public:
  // Devices keep the order they are added in: the fourth one added gets DeviceID 3.
  std::shared_ptr<FakeDevice::State> Add(std::string name, bool stereo = true) {
    auto state = std::make_shared<FakeDevice::State>();
    devices_.push_back(std::make_unique<FakeDevice>(std::move(name), stereo, state));
    return state;
  }
  std::unique_ptr<sound::Mixer> Make() {
    // Moves the devices out, so every Add must come before this call; the states Add returned stay
    // valid.
    return std::make_unique<sound::Mixer>(std::move(devices_));
  }

 private:
  std::vector<std::unique_ptr<sound::MixerDevice>> devices_;
};

}  // namespace audio_test

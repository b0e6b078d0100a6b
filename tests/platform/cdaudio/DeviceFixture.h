// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "DiscImages.h"
#include "platform/cdaudio/Device.h"
#include "platform/cdaudio/Drives.h"
#include "platform/sound/Output.h"
#include "platform/time/VirtualScheduler.h"

namespace cdaudio::testing {

// The real device on generated images, the null sink and a virtual clock.
// The null sink waits for the worker thread on each tick, so every run plays
// the same frames at the same virtual times.
class DeviceFixture : public ::testing::Test {
 protected:
  struct Notice {
    std::uint32_t code;
    std::uint16_t id;
    std::int64_t at_ms;
    friend bool operator==(const Notice&, const Notice&) = default;
  };

  static constexpr auto kCatchUp = std::chrono::seconds(20);

  DeviceFixture() { output->SetTap(&heard); }
  ~DeviceFixture() override {
    device.reset();
    output->SetTap(nullptr);
  }

  // Drives D, E, ... from a QUORVANE_CDROM-style list, and a device on them.
  void UseDrives(const std::string& list) {
    device.reset();
    drives = Drives::FromList(list, clock);
    device = MakeDevice(*drives, clock, *output);
  }
  void UseDrives(std::vector<std::unique_ptr<Drive>> list) {
    device.reset();
    drives = std::make_unique<Drives>(std::move(list));
    device = MakeDevice(*drives, clock, *output);
  }

  Notify Recorder() {
    return [this](std::uint32_t code, std::uint16_t id) { notices.push_back({code, id, NowMs()}); };
  }

  std::int64_t NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now()).count();
  }
  void Advance(std::int64_t ms) { clock.Advance(std::chrono::milliseconds(ms)); }

  // Position as (track, minutes, seconds, frames).
  std::vector<int> Where() {
    const std::uint32_t p = device->Position().value;
    return {TmsfTrack(p), TmsfMinutes(p), TmsfSeconds(p), TmsfFrames(p)};
  }

  // Opens drive D on a rip of the readers' three-track disc (track 2 at
  // sector 120, the lead-out at 260), seeks 01:10 into track 2 and plays:
  // from sector 205 to the end, unbroken, and one successful end.
  void SeekIntoTrack2AndPlayToTheEnd() {
    heard.runs.clear();
    notices.clear();
    ASSERT_EQ(device->Open('D'), 0u);
    ASSERT_EQ(device->TrackCount().value, 3u);
    ASSERT_EQ(device->SeekTo(MakeTmsf(2, 0, 1, 10)), 0u);
    ASSERT_EQ(device->Play(Recorder()), 0u);
    Advance(30000);
    EXPECT_EQ(heard.runs, (std::vector<Listener::Run>{{205 * 588, 55 * 588, false}}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
    device->Close();
  }

  TempDir dir;
  timing::VirtualScheduler clock;
  Listener heard;
  std::unique_ptr<sound::Output> output = std::make_unique<sound::Output>(clock, nullptr, kCatchUp);
  std::unique_ptr<Drives> drives;
  std::unique_ptr<Device> device;
  std::vector<Notice> notices;
};

}  // namespace cdaudio::testing

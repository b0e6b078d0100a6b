// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Mapped.h"
#include "platform/mixer/AlsaVolumes.h"
#include "platform/mixer/Mixer.h"
#include "platform/mixer/SoftwareVolume.h"
#include "platform/sound/Gain.h"

using namespace sound;

namespace {

// The simple mixer as a table of elements with raw volumes per channel.
class FakeControls final : public AlsaControls {
 public:
  explicit FakeControls(std::vector<AlsaElement> e) : elements(std::move(e)) {}
  const std::vector<AlsaElement>& Elements() const override { return elements; }
  bool Get(std::size_t element, int channel, long& value) override {
    // Leaves value untouched, so a test can see whether the mixer keeps its caller's variable
    // unchanged on failure.
    if (unreadable) return false;
    // A channel that was never set reads as 0, because the map adds missing entries with that
    // value.
    value = raw[{element, channel}];
    return true;
  }
  // Logs the write and stores it, so a later Get returns it. The value is not held to the
  // element's range, which leaves any wrong scaling visible to the test.
  bool Set(std::size_t element, int channel, long value) override {
    sets.push_back({element, channel, value});
    raw[{element, channel}] = value;
    return true;
  }

  struct Write {
    std::size_t element;
    int channel;
    long value;
    // Lets whole lists of writes be compared with one EXPECT_EQ.
    friend bool operator==(const Write&, const Write&) = default;
  };
  std::vector<AlsaElement> elements;
  // Keyed by the element's place in the table and the channel, where 0 is left and 1 is right.
  std::map<std::pair<std::size_t, int>, long> raw;
  std::vector<Write> sets;
  bool unreadable = false;
};

// A name is the device or card, a colon and the element, with the element's index added only when
// it is not 0. Since Capture is left out, mixer numbers and table places part ways: device 1 is
// table entry 2.
TEST(MixerAlsa, NamesEveryElementAfterItsDeviceOrCard) {
  auto controls = std::make_shared<FakeControls>(std::vector<AlsaElement>{
      {"default", "Master", 0, 0, 65536, true},
      {"default", "Capture", 0, 0, 0, true},  // no range to speak of: left out
      {"HDA Intel PCH", "PCM", 0, 0, 255, true},
      {"HDA Intel PCH", "PCM", 1, 0, 255, false},
      {"USB Audio", "Speaker", 0, -10239, 400, false},
  });
  Mixer mixer(AlsaVolumeDevices(controls));
  ASSERT_EQ(mixer.DeviceCount(), 4);
  EXPECT_EQ(mixer.ProductName(0), "default: Master");
  EXPECT_EQ(mixer.ProductName(1), "HDA Intel PCH: PCM");
  EXPECT_EQ(mixer.ProductName(2), "HDA Intel PCH: PCM,1");
  EXPECT_EQ(mixer.ProductName(3), "USB Audio: Speaker");
  EXPECT_TRUE(mixer.Stereo(0));
  EXPECT_FALSE(mixer.Stereo(2));
  EXPECT_EQ(mixer.ProductName(4), "");
  EXPECT_EQ(mixer.ProductName(-1), "");
  std::uint32_t v = 7;
  EXPECT_FALSE(mixer.GetVolume(4, v));
  EXPECT_FALSE(mixer.SetVolume(-1, 0));
  // A failed read must not touch the caller's variable.
  EXPECT_EQ(v, 7u);
}

// Both directions round to the nearest step and hold the result to the ends of the range. For
// example, 16 of 31 steps is 33824.5 of 65535 and reads as 33825.
TEST(MixerAlsa, ScalesFromEachElementsOwnRange) {
  struct Case {
    long min, max, raw;
    std::uint16_t volume;
  };
  const Case cases[] = {
      {0, 31, 0, 0},
      {0, 31, 31, 0xFFFF},
      {0, 31, 16, 33825},  // 16/31 of 65535
      {-10239, 400, -10239, 0},
      {-10239, 400, 400, 0xFFFF},
      {-10239, 400, -4919, 32771},  // 5320/10639 of 65535 is 32770.6
      {0, 31, -5, 0},
      {0, 31, 40, 0xFFFF},  // outside the range: its ends
      {5, 5, 5, 0},         // an empty range reads as silent
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaleFromRaw(c.raw, c.min, c.max), c.volume)
        << c.min << ".." << c.max << " " << c.raw;
  EXPECT_EQ(ScaleToRaw(0, 0, 31), 0);
  EXPECT_EQ(ScaleToRaw(0xFFFF, 0, 31), 31);
  EXPECT_EQ(ScaleToRaw(0x8888, 0, 31), 17);  // 16.53
  EXPECT_EQ(ScaleToRaw(0xFFFF, -10239, 400), 400);
  EXPECT_EQ(ScaleToRaw(0, -10239, 400), -10239);
  // A wide range gives every 16-bit volume back unchanged.
  for (std::uint32_t v = 0; v <= 0xFFFF; v += 0x111)
    EXPECT_EQ(ScaleFromRaw(ScaleToRaw(std::uint16_t(v), 0, 65536), 0, 65536), v);
}

TEST(MixerAlsa, StereoElementsTakeAVolumePerChannelMonoOnesOne) {
  auto controls = std::make_shared<FakeControls>(std::vector<AlsaElement>{
      {"default", "Master", 0, 0, 31, true},
      {"card", "Speaker", 0, 0, 31, false},
  });
  Mixer mixer(AlsaVolumeDevices(controls));
  // The low half is the left channel, the high half the right. Left 0xFFFF becomes raw 31; right
  // 0x2222 is 8738 of 65535, or 4.13 of 31 steps, and becomes 4.
  ASSERT_TRUE(mixer.SetVolume(0, 0x2222FFFF));
  // A mono element takes its volume from the low half, 0x8888, which gives 17. The high half is
  // ignored, so only one write follows.
  ASSERT_TRUE(mixer.SetVolume(1, 0xFFFF8888));
  const std::vector<FakeControls::Write> sets = {{0, 0, 31}, {0, 1, 4}, {1, 0, 17}};
  EXPECT_EQ(controls->sets, sets);
  std::uint32_t v = 0;
  ASSERT_TRUE(mixer.GetVolume(0, v));
  // The right side does not come back as 0x2222: raw 4 of 31 reads as 8456, not 8738. The expected
  // value is therefore scaled from the raw step.
  EXPECT_EQ(v, 0xFFFFu | (std::uint32_t(ScaleFromRaw(4, 0, 31)) << 16));
  ASSERT_TRUE(mixer.GetVolume(1, v));
  EXPECT_EQ(v, ScaleFromRaw(17, 0, 31));  // nothing in the high half

  controls->unreadable = true;
  v = 123;
  EXPECT_FALSE(mixer.GetVolume(0, v));
  EXPECT_EQ(v, 123u);
}

TEST(MixerSoftware, DigitalCdAudioIsTheOutputsGain) {
  Gain gain;
  SoftwareVolume device(gain);
  EXPECT_EQ(device.ProductName(), "Digital CD Audio");
  EXPECT_TRUE(device.Stereo());
  std::uint32_t v = 0;
  ASSERT_TRUE(device.GetVolume(v));
  EXPECT_EQ(v, 0xFFFFFFFFu);  // unity to begin with
  // Left and right differ so that swapped halves would show up in the gain.
  ASSERT_TRUE(device.SetVolume(0x2222AAAA));
  EXPECT_EQ(gain.Left(), 0xAAAA);
  EXPECT_EQ(gain.Right(), 0x2222);
  ASSERT_TRUE(device.GetVolume(v));
  EXPECT_EQ(v, 0x2222AAAAu);
}

// Without a server the volumes are ALSA's, loaded by this first call.
TEST(MixerSystem, ListsOurOwnOutputFirst) {
  Gain gain;
  // Has to come before CreateMixer, and holds only as long as nothing earlier in this process has
  // loaded the library.
  EXPECT_FALSE(modules::testing::Mapped("/libasound.so")) << "mapped before the first call";
  auto mixer = CreateMixer(gain);
  EXPECT_TRUE(modules::testing::Mapped("/libasound.so.2"));
  ASSERT_GE(mixer->DeviceCount(), 1);
  EXPECT_EQ(mixer->ProductName(0), "Digital CD Audio");
  // Only device 0 is written, so the volumes of the machine running the test stay as they are.
  ASSERT_TRUE(mixer->SetVolume(0, 0x66666666));
  EXPECT_EQ(gain.Left(), 0x6666);
  // What follows depends on the machine and may be nothing, so only the "device: element" form of
  // the names is checked.
  for (int d = 1; d < mixer->DeviceCount(); ++d)
    EXPECT_NE(mixer->ProductName(d).find(": "), std::string::npos) << mixer->ProductName(d);
}

}  // namespace

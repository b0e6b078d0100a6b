// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "FakeDesktop.h"
#include "FakeMixer.h"
#include "audio/CDAux.h"
#include "audio/masteraux.h"
#include "platform/mixer/AlsaVolumes.h"

using audio_test::FakeMixer;

namespace {

struct NameCase {
  const char* name;
  bool cd;
  bool master;
};

// Where the key stands decides: never at the first character; "CD" may end
// the name, "MASTE" must be followed by something.
const NameCase kNames[] = {
    {"Digital CD Audio", true, false},
    {"xCD", true, false},        // at 1 and the very end
    {"xcdx", true, false},       // any case
    {"CD Audio", false, false},  // only at 0
    {"C", false, false},
    {"", false, false},
    {"CDxCD", true, false},  // a later match still counts
    {"default: Master", false, true},
    {"xMaster", false, true},  // at 1, "r" after it
    {"Master", false, false},  // only at 0
    {"Master Volume", false, false},
    {"Master, Master", false, true},  // a later match counts
    {"My MASTE", false, false},       // ends with the key
    {"My MASTEr", false, true},
    {"My maste!", false, true},
    {"Mixer: MASTER CD", true, true},
};

TEST(AudioAux, NameRules) {
  for (const auto& c : kNames) {
    EXPECT_EQ(AuxNameMatches(c.name, "CD", 2), c.cd) << c.name;
    EXPECT_EQ(AuxNameMatches(c.name, "MASTE", 6), c.master) << c.name;
  }
}

TEST(AudioAux, DevicesAreChosenByNameLowerIndexFirst) {
  tk::testing::ToolkitFixture fx;
  FakeMixer fake;
  fake.Add("CD first");  // "CD" at 0: no
  fake.Add("Line In");
  fake.Add("Sound: Master", false);
  fake.Add("Digital CD Audio", true);
  fake.Add("Other CD", false);
  fake.Add("Other: Master", true);
  auto mixer = fake.Make();
  TCDAux cd(fx.app, *mixer);
  TMasterAux master(fx.app, *mixer);
  EXPECT_TRUE(cd.Active());
  EXPECT_EQ(cd.DeviceID(), 3);
  EXPECT_TRUE(cd.Stereo());
  EXPECT_TRUE(master.Active());
  EXPECT_EQ(master.DeviceID(), 2);
  EXPECT_FALSE(master.Stereo());
}

TEST(AudioAux, NoMatchingDeviceIsInactive) {
  tk::testing::ToolkitFixture fx;
  FakeMixer fake;
  fake.Add("Master");
  fake.Add("CD");
  auto mixer = fake.Make();
  TCDAux cd(fx.app, *mixer);
  TMasterAux master(fx.app, *mixer);
  EXPECT_FALSE(cd.Active());
  EXPECT_EQ(cd.DeviceID(), 0);
  EXPECT_FALSE(master.Active());

  FakeMixer empty;
  auto none = empty.Make();
  EXPECT_FALSE(TCDAux(fx.app, *none).Active());
}

TEST(AudioAux, LevelTable) {
  const std::uint32_t stereo[] = {0x00000000, 0x22222222, 0x44444444, 0x66666666, 0x88888888,
                                  0xAAAAAAAA, 0xCCCCCCCC, 0xEEEEEEEE, 0xFFFFFFFF};
  for (int level = 0; level <= 8; ++level) {
    EXPECT_EQ(AuxVolumeOf(level, true), stereo[level]) << level;
    EXPECT_EQ(AuxVolumeOf(level, false), stereo[level] & 0xFFFF) << level;
  }
  EXPECT_EQ(AuxVolumeOf(9, true), 0xFFFFFFFFu);
  EXPECT_EQ(AuxVolumeOf(-1, true), 0u);
}

TEST(AudioAux, WritesAndReadsEveryLevel) {
  tk::testing::ToolkitFixture fx;
  FakeMixer fake;
  auto state = fake.Add("Speaker: Master", false);
  auto mixer = fake.Make();
  TMasterAux master(fx.app, *mixer);
  master.SetVolume(8);
  ASSERT_EQ(state->writes.size(), 1u);
  EXPECT_EQ(state->writes.back(), 0x0000FFFFu);  // mono: the low half only
  for (int level = 0; level <= 8; ++level) {
    master.SetVolume(level);
    EXPECT_EQ(master.GetVolume(), level) << level;
  }
}

TEST(AudioAux, ReadsTheLouderChannelToNearestLevel) {
  tk::testing::ToolkitFixture fx;
  FakeMixer fake;
  auto state = fake.Add("Digital CD Audio");
  auto mixer = fake.Make();
  TCDAux cd(fx.app, *mixer);
  const std::pair<std::uint32_t, int> reads[] = {
      {4095, 0},       {4096, 1},       {12287, 1},      {12288, 2},      {61439, 7},
      {61440, 8},      {65535, 8},      {0xFFFF0000, 8}, {0x0000FFFF, 8},  // either side
      {0x33331000, 2}, {0x2000FFFF, 8}, {0x10001FFF, 1},
  };
  for (auto [volume, level] : reads) {
    state->volume = volume;
    EXPECT_EQ(cd.GetVolume(), level) << std::hex << volume;
  }
  state->readable = false;
  state->volume = 0xFFFFFFFF;
  EXPECT_EQ(cd.GetVolume(), 0);
}

// A write keeps the ratio of the two channels: the louder takes the level.
TEST(AudioAux, AStereoWriteKeepsTheBalance) {
  tk::testing::ToolkitFixture fx;
  FakeMixer fake;
  auto state = fake.Add("default: Master");
  auto mixer = fake.Make();
  TMasterAux master(fx.app, *mixer);
  struct Case {
    std::uint32_t before;
    int level;
    std::uint32_t after;
  };
  const Case cases[] = {
      {0x3333FFFF, 8, 0x3333FFFF},  // 100 % left, 20 % right: kept
      {0x3333FFFF, 4, 0x1B4E8888},  // halved: 13107 * 34952 / 65535 on the right
      {0xFFFF3333, 4, 0x88881B4E},  // the same to the other side
      {0x80008000, 6, 0xCCCCCCCC},  // centred stays centred
      {0x0000FFFF, 2, 0x00004444},  // a silent side stays silent
      {0x00000000, 3, 0x66666666},  // silence has no balance: both alike
      {0x40002000, 0, 0x00000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.before << " to " << c.level);
    state->volume = c.before;
    master.SetVolume(c.level);
    EXPECT_EQ(state->writes.back(), c.after);
    EXPECT_EQ(master.GetVolume(), c.level);
  }
}

// An ALSA element with the usual 0 ... 31 range, through the mixer devices.
class OneElement final : public sound::AlsaControls {
 public:
  explicit OneElement(sound::AlsaElement e) : elements_{std::move(e)} {}
  const std::vector<sound::AlsaElement>& Elements() const override { return elements_; }
  bool Get(std::size_t, int channel, long& raw) override {
    raw = raw_[channel];
    return true;
  }
  bool Set(std::size_t, int channel, long raw) override {
    raw_[channel] = raw;
    return true;
  }

 private:
  std::vector<sound::AlsaElement> elements_;
  long raw_[2] = {0, 0};
};

TEST(AudioAux, AlsaMasterTakesEveryLevelBack) {
  tk::testing::ToolkitFixture fx;
  for (long max : {31L, 64L, 87L, 255L}) {
    auto controls =
        std::make_shared<OneElement>(sound::AlsaElement{"default", "Master", 0, 0, max, true});
    sound::Mixer mixer(sound::AlsaVolumeDevices(controls));
    TMasterAux master(fx.app, mixer);
    ASSERT_TRUE(master.Active()) << max;
    for (int level = 0; level <= 8; ++level) {
      master.SetVolume(level);
      EXPECT_EQ(master.GetVolume(), level) << "range 0.." << max << " level " << level;
    }
  }
}

}  // namespace

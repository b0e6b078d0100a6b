// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "../platform/cdaudio/DiscImages.h"
#include "device/CDROM.h"
#include "platform/cdaudio/Device.h"
#include "platform/cdaudio/Drives.h"
#include "platform/sound/Output.h"
#include "platform/time/VirtualScheduler.h"

namespace {

using cdaudio::testing::TempDir;
using cdaudio::testing::WriteCueBin;

// The worked example's disc: tracks at 00:02:00 and 04:08:57, lead-out at
// 07:32:42; its .bin is a hole, only the table of contents matters.
std::string WorkedExample(const TempDir& dir) {
  // Lengths are in frames, 75 to the second, counted from the first track's start at frame 150:
  // 04:08:57 is frame 18657, less 150 gives 18507, and the lead-out at frame 33942 gives 33792.
  return WriteCueBin(dir, "worked", {{18507}, {33792 - 18507}}, /*sparse=*/true);
}

class CDROMProbe : public ::testing::Test {
 protected:
  // The probe gets a plain pointer, so `drives` must outlive its use; declared before `probe`, it
  // is destroyed after it.
  void Use(const std::string& list) {
    drives = cdaudio::Drives::FromList(list, clock);
    probe.SetDrives(drives.get());
  }
  TempDir dir;
  timing::VirtualScheduler clock;
  std::unique_ptr<cdaudio::Drives> drives;
  TCDROM probe{nullptr};
};

TEST_F(CDROMProbe, StartsAtDAndTakesAnyLetterWithoutAsking) {
  EXPECT_EQ(probe.Drive(), 'D');
  probe.SetDrive('D');
  EXPECT_EQ(probe.Drive(), 'D');
  for (char c : {'E', 'Z', 'a', '\0', char(0xFF)}) {
    probe.SetDrive(c);
    EXPECT_EQ(probe.Drive(), c);
  }
  EXPECT_FALSE(probe.AudioDisc());  // no drives given: every drive is empty
  EXPECT_EQ(probe.SerialID(), "00000000");
}

TEST_F(CDROMProbe, FindsTheAudioDiscAndItsIdentifier) {
  // The list is split at colons and lettered from D: the audio disc is D, the data disc E, the
  // missing sheet F. G lies past the list's end and C before its start.
  Use(WorkedExample(dir) + ":" + WriteCueBin(dir, "data", {{300, false}}) + ":" +
      dir.File("missing.cue"));
  ::testing::internal::CaptureStderr();
  struct Case {
    char drive;
    bool audio;
  };
  for (const Case& c :
       {Case{'D', true}, Case{'E', false}, Case{'F', false}, Case{'G', false}, Case{'C', false}}) {
    probe.SetDrive(c.drive);
    EXPECT_EQ(probe.AudioDisc(), c.audio) << c.drive;
  }
  ::testing::internal::GetCapturedStderr();
  probe.SetDrive('D');
  // The digits add up from 0x000200 and 0x040839, the track starts as minute, second and frame
  // bytes, plus 0x8400, the disc's 33792 frames.
  EXPECT_EQ(probe.SerialID(), "00048E39");
  EXPECT_EQ(probe.SerialID(), "00048E39");
}

TEST_F(CDROMProbe, TheIdentifierIsTheSameInEveryRun) {
  const std::string cue = WorkedExample(dir);
  Use(cue);
  const TMYSerialString first = probe.SerialID();
  // A later run: drives and probe made afresh.
  auto later = cdaudio::Drives::FromList(cue, clock);
  TCDROM again(nullptr);
  again.SetDrives(later.get());
  EXPECT_EQ(again.SerialID(), first);
  EXPECT_EQ(first.size(), 8u);
}

TEST_F(CDROMProbe, AnOpenTrayHoldsNoDisc) {
  Use(WorkedExample(dir));
  sound::Output output(clock, nullptr);
  // Device and probe share one `Drives`, so a door moved through the device changes what the probe
  // finds.
  auto device = cdaudio::MakeDevice(*drives, clock, output);
  ASSERT_EQ(device->Open('D'), 0u);
  ASSERT_EQ(device->OpenDoor(), 0u);
  EXPECT_FALSE(probe.AudioDisc());
  ASSERT_EQ(device->CloseDoor(), 0u);
  EXPECT_FALSE(probe.AudioDisc());  // still spinning up
  // The clock is virtual: the spin-up ends only because the test moves time on.
  clock.Advance(std::chrono::seconds(2));
  EXPECT_TRUE(probe.AudioDisc());
  EXPECT_EQ(probe.SerialID(), "00048E39");
}

TEST(CDROMSerialText, IsEightUpperCaseHexDigits) {
  EXPECT_EQ(SerialText(255), "000000FF");
  EXPECT_EQ(SerialText(0), "00000000");
  EXPECT_EQ(SerialText(0xFFFFFFFFu), "FFFFFFFF");
  // A value with its top bit set must come out as eight digits, with neither a sign nor an
  // extension to more.
  EXPECT_EQ(SerialText(0x80ABCDEFu), "80ABCDEF");
}

TEST(CDROMOwnership, IsFreedByItsOwner) {
  tk::TComponent owner(nullptr);
  // No delete here: the probe is left to `owner`, which goes at the end of the scope.
  auto* probe = new TCDROM(&owner);
  probe->SetName("CDROM1");
  EXPECT_EQ(owner.FindComponent("CDROM1"), probe);
}

}  // namespace

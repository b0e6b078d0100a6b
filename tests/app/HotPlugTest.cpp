// SPDX-License-Identifier: GPL-3.0-or-later
// Drives that come and go: udev's events as udev sends them, through a
// monitor double, to the drive letters and the real player on the virtual
// clock. The drives that appear are the physical drive's code on disc images
// (ImageHardware.h).
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../platform/cdaudio/DiscImages.h"
#include "../platform/cdaudio/ImageHardware.h"
#include "../platform/hotplug/UdevEvents.h"
#include "RealPlayerFixture.h"
#include "app/DriveWatch.h"
#include "platform/cdaudio/Mci.h"
#include "platform/hotplug/Monitor.h"

using namespace tk;
using namespace cdaudio;
using cdaudio::testing::ImageDriveState;
using cdaudio::testing::MakeImagePhysicalDrive;
using cdaudio::testing::WriteCueBin;
namespace events = hotplug::testing;

namespace {

// Hands over what it was sent as the udev monitor would: read from udev's
// properties, only optical drives.
class FedMonitor final : public hotplug::Monitor {
 public:
  int Fd() const override { return -1; }
  std::vector<hotplug::DriveEvent> Take() override { return std::move(waiting_); }
  void Send(const std::string& lines) {
    if (auto e = hotplug::ParseDriveEvent(events::Properties(lines))) waiting_.push_back(*e);
  }

 private:
  std::vector<hotplug::DriveEvent> waiting_;
};

// The same event about another node.
std::string About(std::string lines, const std::string& node, int minor) {
  for (std::size_t at; (at = lines.find("sr1")) != std::string::npos;)
    lines.replace(at, 3, node);
  const std::size_t at = lines.find("MINOR=1\n");
  if (at != std::string::npos) lines.replace(at, 8, "MINOR=" + std::to_string(minor) + "\n");
  return lines;
}

class HotPlug : public RealPlayerTest {
 protected:
  HotPlug()
      : plugged(
            std::make_shared<ImageDriveState>(WriteCueBin(dir, "plugged", {{300}, {300}, {300}}))) {
  }

  // Drives from a list; CD drives, listed or plugged in, are made on
  // `plugged` unless named in `own`.
  void StartOn(const std::string& list, bool new_drives = true,
               std::map<std::string, std::shared_ptr<ImageDriveState>> own = {}) {
    Start(Drives::FromList(list, scheduler, [this, own](const std::string& node, char letter) {
      made.push_back(node);
      const auto it = own.find(node);
      return MakeImagePhysicalDrive(it != own.end() ? it->second : plugged, letter, node);
    }));
    watch = std::make_unique<TDriveWatch>(*drives, *form, new_drives);
  }
  void Send(const std::string& lines) {
    monitor.Send(lines);
    watch->HandleWaiting(monitor);
    ProcessMessages();
  }
  std::string Setting(const std::string& name) {
    store::TRegIniFile ini(store, "Quorvane");
    return ini.ReadString("CD Player", name, "");
  }

  std::shared_ptr<ImageDriveState> plugged;
  std::vector<std::string> made;
  FedMonitor monitor;
  std::unique_ptr<TDriveWatch> watch;
};

TEST_F(HotPlug, ADriveThatAppearsInPlaceOfTheDemoIsPlayedAndTheDemoStays) {
  StartOn("demo");
  Advance(3000);
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  ASSERT_EQ(form->FTrackCount, 12);

  Send(events::kAddWithDisc);
  EXPECT_EQ(made, (std::vector<std::string>{"/dev/sr1"}));
  EXPECT_EQ(drives->Letters(), (std::vector<char>{'D', 'E'}));
  // The panel's own wait for a disc, on the new drive.
  EXPECT_EQ(form->CDROM1->Drive(), 'E');
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_NOT_READY);
  EXPECT_TRUE(form->SeekDisc->Enabled());
  Advance(1000);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->FTrackCount, 3);
  EXPECT_EQ(device->Mode().value, MCI_MODE_PLAY);
  EXPECT_TRUE(desktop.boxes.empty());
  // The demo is still in its drive, and the stored choice is as it was.
  EXPECT_EQ(drives->Find('D')->Name(), "demo");
  EXPECT_TRUE(drives->HoldsAudioDisc('D'));
  EXPECT_EQ(Setting("Default Drive"), "D");
}

TEST_F(HotPlug, ADriveThatGoesWhilePlayingEndsThePlayAndComesBackOnItsLetter) {
  StartOn("demo");
  Send(events::kAddWithDisc);
  Advance(2000);
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  ASSERT_EQ(form->CDROM1->Drive(), 'E');

  Send(events::kRemove);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_NOT_READY);
  EXPECT_EQ(form->PaintBox1->TitleText(), "No Disc");
  EXPECT_FALSE(form->PlayButton->Enabled());
  Advance(3000);  // what was read before it went plays out, then the play fails
  EXPECT_EQ(device->Mode().value, MCI_MODE_NOT_READY);
  EXPECT_FALSE(drives->HoldsAudioDisc('E'));

  const int holds = plugged->ExclusiveOpens();
  Send(events::kAddWithDisc);
  EXPECT_EQ(made.size(), 1u);  // the same drive on the same letter
  EXPECT_EQ(form->CDROM1->Drive(), 'E');
  // Taken afresh: the hold on the drive that went is no hold on this one.
  EXPECT_EQ(plugged->ExclusiveOpens(), holds + 1);
  EXPECT_TRUE(form->SeekDisc->Enabled());
  Advance(1000);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->FTrackCount, 3);
}

TEST_F(HotPlug, AnEmptyDriveIsWaitedForThenItsDiscPlaysWhenItGoesIn) {
  plugged->SetDiscIn(false);
  StartOn("demo");
  Send(events::kAddEmpty);
  EXPECT_EQ(form->CDROM1->Drive(), 'E');
  EXPECT_TRUE(form->SeekDisc->Enabled());
  Advance(23000);  // the wait gives up
  EXPECT_FALSE(form->SeekDisc->Enabled());
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_NOT_READY);
  EXPECT_EQ(form->PaintBox1->TitleText(), "No Disc");

  plugged->SetDiscIn(true);
  Send(events::kChangeWithDisc);
  EXPECT_TRUE(form->SeekDisc->Enabled());
  Advance(1000);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->FTrackCount, 3);
}

TEST_F(HotPlug, APlayingCdIsLeftAloneByOtherDrivesAndByNewsOfItsOwnDisc) {
  auto cd = std::make_shared<ImageDriveState>(WriteCueBin(dir, "cd", {{300}, {300}}));
  StartOn("/dev/sr0", true, {{"/dev/sr0", cd}});  // and the image drive E
  Advance(2000);
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  const std::uint32_t before = device->Position().value;

  Send(events::kAddWithDisc);                      // a second drive: the next letter
  Send(About(events::kChangeWithDisc, "sr0", 0));  // udev re-reads the disc playing
  Send(events::kAddStick);                         // no drive at all
  EXPECT_EQ(drives->Letters(), (std::vector<char>{'D', 'E', 'F'}));
  EXPECT_EQ(form->CDROM1->Drive(), 'D');
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_FALSE(form->SeekDisc->Enabled());
  Advance(1000);
  EXPECT_EQ(device->Mode().value, MCI_MODE_PLAY);
  EXPECT_EQ(TmsfSeconds(device->Position().value), TmsfSeconds(before) + 1);
  // Unplugged, the other drive's going changes nothing here either.
  Send(events::kRemove);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
}

TEST_F(HotPlug, ADriveItMayNotOpenSaysWhyAndThePlayerStaysWhereItWas) {
  StartOn("demo");
  Advance(3000);
  plugged->RefuseOpens(EACCES);
  ::testing::internal::CaptureStderr();
  Send(events::kAddWithDisc);
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text,
            "Drive E: cannot be opened.\r"
            "Permission denied on /dev/sr1: add the user to the cdrom group");
  EXPECT_EQ(desktop.boxes[0].type, MB_OK | MB_ICONERROR);
  EXPECT_EQ(form->CDROM1->Drive(), 'D');
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(device->Mode().value, MCI_MODE_PLAY);
}

TEST_F(HotPlug, WithListedDrivesOnlyTheListedAreFollowed) {
  ::testing::internal::CaptureStderr();
  plugged->SetDiscIn(false);
  StartOn("demo:/dev/sr1", /*new_drives=*/false);
  Advance(3000);
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);  // the demo, as listed
  Send(About(events::kAddWithDisc, "sr2", 2));
  EXPECT_EQ(made, (std::vector<std::string>{"/dev/sr1"}));
  EXPECT_EQ(drives->Letters(), (std::vector<char>{'D', 'E'}));

  // The listed drive is followed as it goes and comes back, and the player
  // stays on the demo it was given.
  Send(events::kRemove);
  plugged->SetDiscIn(true);
  EXPECT_FALSE(drives->HoldsAudioDisc('E'));
  Send(events::kAddWithDisc);
  EXPECT_TRUE(drives->HoldsAudioDisc('E'));
  EXPECT_EQ(form->CDROM1->Drive(), 'D');
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_FALSE(form->SeekDisc->Enabled());
  ::testing::internal::GetCapturedStderr();
}

// A two-press entry pending on the demo ends when the player moves to a new
// drive: the new disc's three tracks get the buttons 1 to 3.
TEST_F(HotPlug, AMoveToANewDriveEndsAPendingEntry) {
  StartOn("demo");
  Advance(3000);
  ASSERT_EQ(form->FTrackCount, 12);
  Click(form->TrackButton10Plus);
  ASSERT_TRUE(form->PreTrackTimer->Enabled());
  Send(events::kAddWithDisc);
  Advance(1000);
  ASSERT_EQ(form->FTrackCount, 3);
  EXPECT_FALSE(form->PreTrackTimer->Enabled());
  std::vector<int> shown;
  for (TTrackButton* b : form->TrackButton)
    if (b->Visible()) shown.push_back(b->Number());
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3}));
  Click(form->TrackButton[3]);
  EXPECT_EQ(form->FTrack, 3);
}

}  // namespace

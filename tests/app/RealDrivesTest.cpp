// SPDX-License-Identifier: GPL-3.0-or-later
// The player on a CD drive: the physical drive's code on a disc image
// (ImageHardware.h), the real device, the null sink and the virtual clock.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../platform/cdaudio/DiscImages.h"
#include "../platform/cdaudio/ImageHardware.h"
#include "RealPlayerFixture.h"
#include "platform/cdaudio/ImageDrive.h"
#include "platform/cdaudio/Mci.h"
#include "platform/cdaudio/PhysicalDrive.h"

using namespace tk;
using namespace cdaudio;
using cdaudio::testing::ImageDriveState;
using cdaudio::testing::MakeImagePhysicalDrive;
using cdaudio::testing::WriteCueBin;

namespace {

// D is a CD drive holding a two-track disc; E is the image drive.
class OnACdDrive : public RealPlayerTest {
 protected:
  OnACdDrive() : cd(std::make_shared<ImageDriveState>(WriteCueBin(dir, "cd", {{300}, {300}}))) {}

  std::unique_ptr<Drives> CdAndImageDrive() {
    std::vector<std::unique_ptr<Drive>> list;
    list.push_back(MakeImagePhysicalDrive(cd, 'D', "/dev/sr0"));
    list.push_back(std::make_unique<ImageDrive>("", 'E', scheduler));
    return std::make_unique<Drives>(std::move(list));
  }
  std::string Setting(const std::string& name) {
    store::TRegIniFile ini(store, "Quorvane");
    return ini.ReadString("CD Player", name, "");
  }

  std::shared_ptr<ImageDriveState> cd;
};

TEST_F(OnACdDrive, ADropWhilePlayingMovesToTheImageDriveForThisRun) {
  Start(CdAndImageDrive());
  Advance(1000);
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  ASSERT_EQ(form->CDROM1->Drive(), 'D');
  ASSERT_EQ(Setting("Default Drive"), "D");

  const std::string image = WriteCueBin(dir, "dropped", {{300}, {300}, {300}});
  form->HostDropFiles({image});
  ProcessMessages();
  EXPECT_TRUE(desktop.boxes.empty());
  // On the image drive now, through its eject and load and the panel's wait.
  EXPECT_EQ(form->CDROM1->Drive(), 'E');
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_NOT_READY);
  EXPECT_EQ(form->StopButton->Mode(), TMyStopButtonMode::Inject);
  EXPECT_TRUE(form->SeekDisc->Enabled());
  Advance(3000);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->FTrackCount, 3);
  EXPECT_EQ(drives->Find('E')->Name(), image);
  EXPECT_EQ(device->Mode().value, MCI_MODE_PLAY);

  // The CD drive's tray never moved, and the drive is free for others.
  EXPECT_EQ(cd->Ejects(), 0);
  MciError error = 0;
  EXPECT_NE(drives->Find('D')->Acquire(&error), nullptr);
  // The stored choice stays: the next start is on the CD drive again.
  EXPECT_EQ(Setting("Default Drive"), "D");
}

TEST_F(OnACdDrive, ADropEndsAPendingTwoPressChoice) {
  cd = std::make_shared<ImageDriveState>(
      WriteCueBin(dir, "long", std::vector<cdaudio::testing::TrackLayout>(12, {150})));
  Start(CdAndImageDrive());
  Advance(1000);
  ASSERT_TRUE(form->TrackButton10Plus->Visible());
  form->TrackButton20PlusClick(form->TrackButton10Plus);
  ASSERT_TRUE(form->PreTrackTimer->Enabled());
  ASSERT_EQ(form->TrackButton[1]->Number(), 11);

  form->HostDropFiles({WriteCueBin(dir, "dropped", {{300}, {300}})});
  ProcessMessages();
  EXPECT_FALSE(form->PreTrackTimer->Enabled());
  EXPECT_FALSE(form->TrackButton[0]->Visible());
  Advance(3000);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->TrackButton[1]->Number(), 1);
  EXPECT_TRUE(form->TrackButton[2]->Visible());
  EXPECT_FALSE(form->TrackButton[3]->Visible());
}

TEST_F(OnACdDrive, ADropTheImageDriveRefusesLeavesTheCdPlaying) {
  Start(CdAndImageDrive());
  Advance(1000);
  ::testing::internal::CaptureStderr();
  form->HostDropFiles({dir.File("missing.cue")});
  ProcessMessages();
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text.rfind("missing.cue cannot be played:\r", 0), 0u);
  EXPECT_EQ(form->CDROM1->Drive(), 'D');
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(device->Mode().value, MCI_MODE_PLAY);
}

TEST_F(OnACdDrive, ADriveItMayNotOpenSaysWhyAndWhatToDoInTheStartBox) {
  cd->RefuseOpens(EACCES);
  ::testing::internal::CaptureStderr();
  Start(CdAndImageDrive());
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(form->StartFailed());
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text,
            "CD-Audio Device not read\r"
            "Permission denied on /dev/sr0: add the user to the cdrom group\r"
            "then restart Quorvane CD Player");
  EXPECT_EQ(desktop.boxes[0].type, MB_OK | MB_ICONERROR);
  EXPECT_NE(err.find("drive D: Permission denied on /dev/sr0"), std::string::npos) << err;
}

TEST_F(OnACdDrive, ADriveHeldByAnotherProgramKeepsTheClassicAdvice) {
  cd->HeldElsewhere(true);
  ::testing::internal::CaptureStderr();
  Start(CdAndImageDrive());
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(form->StartFailed());
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text,
            "CD-Audio Device not read\ror being used by another application\r"
            "Close others CD-Audio Application\rand restart Quorvane CD Player again");
}

// The tray menu names a CD drive by its make and model where the kernel
// knows them, and by its device node alone where it does not.
TEST_F(OnACdDrive, TheMenuNamesACdDriveByItsMakeAndModel) {
  const std::string attributes = dir.File("sys/class/block/sr0/device");
  std::filesystem::create_directories(attributes);
  std::ofstream(attributes + "/vendor") << "HL-DT-ST\n";
  std::ofstream(attributes + "/model") << "DVD&RW GH24NSD1 \n";
  auto other = std::make_shared<ImageDriveState>(WriteCueBin(dir, "other", {{300}}));
  std::vector<std::unique_ptr<Drive>> list;
  list.push_back(MakeImagePhysicalDrive(cd, 'D', "/dev/sr0", dir.File("sys")));
  list.push_back(MakeImagePhysicalDrive(other, 'E', "/dev/sr1", dir.File("sys")));
  list.push_back(std::make_unique<ImageDrive>("", 'F', scheduler));
  Start(std::make_unique<Drives>(std::move(list)));
  Advance(1000);

  form->PopupMenu1Popup(form->PopupMenu1);
  const auto& items = form->PopupMenu1->Items();
  const std::size_t first = std::size_t(form->PopupMenu1->IndexOf(form->RecentDiscs1)) + 1;
  ASSERT_GT(items.size(), first + 2);
  // An '&' of the model is shown as it is, not taken for an access key.
  EXPECT_EQ(items[first]->Caption(), "D: HL-DT-ST DVD&&RW GH24NSD1 (/dev/sr0)");
  EXPECT_TRUE(items[first]->Checked());
  EXPECT_EQ(items[first + 1]->Caption(), "E: /dev/sr1");
  EXPECT_EQ(items[first + 2]->Caption(), "F: Disc Image");
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The physical drive's code (paranoia's reads, what a failed read means, the
// table of contents, the exclusive open, the door) on libcdio's image
// drivers, with the drive's own answers pretended (ImageHardware.h).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "ImageHardware.h"
#include "platform/cdaudio/PhysicalDrive.h"

namespace cdaudio::testing {
namespace {

// Two tracks, 4 and 6 seconds.
const std::vector<TrackLayout> kDisc = {{300}, {450}};
// Both tracks' lengths added, 300 + 450, so it has to follow kDisc. The tests use it as the
// expected lead-out and, at 588 frames a sector, as the length of a whole play: 441000 frames.
constexpr std::int32_t kDiscSectors = 750;

// Puts a physical drive backed by an image under the fixture's device. The test keeps the drive's
// state in its own hands, so it can change the drive's answers while the device is using it.
class PhysicalPath : public DeviceFixture {
 protected:
  // Writes the image and makes a fresh state on each call, so faults and counts from an earlier
  // drive do not carry over. The state has to exist before the drive is made from it.
  void UseDrive() {
    state = std::make_shared<ImageDriveState>(WriteCueBin(dir, "disc", kDisc));
    std::vector<std::unique_ptr<Drive>> list;
    list.push_back(MakeImagePhysicalDrive(state, 'D'));
    UseDrives(std::move(list));
  }
  // The object the drive was made with: a fault set here reaches a drive already in use, and its
  // counts tell what was asked of that drive.
  std::shared_ptr<ImageDriveState> state;
};

// One fault of the drive, with the notice, the sound and the messages it must lead to.
struct ReadCase {
  const char* name;
  // Run once the drive exists and before the device opens it.
  std::function<void(ImageDriveState&)> fault;
  std::uint32_t notice;
  // What is heard: every frame, or a stretch of silence of at most
  // `most_silent` sectors that covers sector 100, or the sound up to the
  // place the disc went.
  enum { kAll, kSilenceAt100, kUpTo400 } heard;
  // Whether any read failed at all, even one a later try made good.
  bool retried;
  int lines;  // on stderr
};

TEST_F(PhysicalPath, ParanoiaReadsHealsSkipsAndNoticesAVanishedDisc) {
  const std::vector<ReadCase> cases = {
      {"a clean read", [](ImageDriveState&) {}, MCI_NOTIFY_SUCCESSFUL, ReadCase::kAll, false, 0},
      {"one bad sector healed by a retry", [](ImageDriveState& s) { s.FailReads(100, 1); },
       MCI_NOTIFY_SUCCESSFUL, ReadCase::kAll, true, 0},
      {"a sector that never reads",
       [](ImageDriveState& s) { s.FailReads(100, ImageDriveState::kNever); }, MCI_NOTIFY_SUCCESSFUL,
       ReadCase::kSilenceAt100, true, 1},
      {"the disc gone mid-track", [](ImageDriveState& s) { s.GoneFrom(400); }, MCI_NOTIFY_FAILURE,
       ReadCase::kUpTo400, true, 0},
  };
  // The fixture outlives a single case, so what was noticed and heard is cleared by hand and the
  // drive is made anew.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    notices.clear();
    heard.runs.clear();
    UseDrive();
    c.fault(*state);
    ASSERT_EQ(device->Open('D'), 0u);
    ASSERT_EQ(device->Ready().value, 1u);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(device->Play(Recorder()), 0u);
    // The disc lasts 750 / 75 = 10 seconds, so 15 leave room for the notice to arrive after the
    // last sound.
    Advance(15000);
    const std::string err = ::testing::internal::GetCapturedStderr();

    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, c.notice);
    EXPECT_EQ(state->FailedReads() > 0, c.retried);
    EXPECT_EQ(Occurrences(err, "\n"), c.lines) << err;
    switch (c.heard) {
      case ReadCase::kAll:
        // Every frame, once, in order: a healed read loses nothing.
        EXPECT_EQ(heard.runs,
                  (std::vector<Listener::Run>{{0, std::uint64_t(kDiscSectors) * 588, false}}));
        break;
      case ReadCase::kSilenceAt100: {
        // Sound, silence, sound: the play goes on past the bad sector and still ends as a success.
        ASSERT_EQ(heard.runs.size(), 3u);
        const Listener::Run& gap = heard.runs[1];
        EXPECT_TRUE(gap.silent);
        // Paranoia gives up on the stretch it read the sector with, no more.
        EXPECT_LE(heard.runs[0].frames, 100u * 588);
        // With the bound before it, this puts sector 100 wholly inside the silence: it begins at
        // frame 58800 or earlier and ends at 59388 or later.
        EXPECT_GE(heard.runs[0].frames + gap.frames, 101u * 588);
        EXPECT_LE(gap.frames, 64u * 588);
        // The sound resumes on the very frame where the silence ends. Silence takes the place of
        // the lost sectors, so what follows keeps its place on the disc and the total stays whole.
        EXPECT_EQ(heard.runs[2].first, heard.runs[0].frames + gap.frames);
        EXPECT_EQ(heard.Total(), std::uint64_t(kDiscSectors) * 588);
        // The time shown counts the two-second lead-in: (100 + 150) / 75 is a little over 3
        // seconds. Any sector from 75 to 149 would show the same.
        EXPECT_EQ(Occurrences(err, "drive D: cannot read the disc near 00:03."), 1) << err;
        break;
      }
      // The sound must stop by sector 400, where the disc went, but may stop up to 100 sectors
      // sooner, since what was being read at that moment can be lost. No silence is put in for the
      // rest.
      case ReadCase::kUpTo400:
        ASSERT_EQ(heard.runs.size(), 1u);
        EXPECT_FALSE(heard.runs[0].silent);
        EXPECT_LE(heard.runs[0].frames, 400u * 588);
        EXPECT_GT(heard.runs[0].frames, 300u * 588);
        EXPECT_EQ(device->Mode().value, MCI_MODE_NOT_READY);
        EXPECT_EQ(device->Play(Recorder()), MCIERR_DEVICE_NOT_READY);
        break;
    }
    // The device still has this round's drive open, so it goes before the next UseDrive brings
    // another drive list.
    device.reset();
  }
}

TEST_F(PhysicalPath, TheTableOfContentsComesThroughLibcdio) {
  UseDrive();
  const DriveStatus s = drives->Find('D')->Check();
  ASSERT_EQ(s.media, Media::kReady);
  // Starts are counted from the program area, without the 150 sectors of lead-in, so track 2
  // begins at 300, the length of track 1.
  EXPECT_EQ(s.toc.tracks, (std::vector<Track>{{1, 0, true}, {2, 300, true}}));
  EXPECT_EQ(s.toc.leadout, kDiscSectors);
  EXPECT_TRUE(drives->HoldsAudioDisc('D'));
}

TEST_F(PhysicalPath, TheDiscsCdTextComesThroughLibcdioAsItsNames) {
  // This call supplies text.bin, the sound. The sheet written next points at it and adds the
  // names; its 00:04:00 is sector 4 * 75 = 300, where kDisc has the second track.
  WriteCueBin(dir, "text", kDisc);
  state = std::make_shared<ImageDriveState>(
      WriteFile(dir, "text.cue",
                "PERFORMER \"Night Ferry\"\nTITLE \"Harbour Lights\"\n"
                "FILE \"text.bin\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"Opening\"\n"
                "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Duet\"\n"
                "    PERFORMER \"Ana Flores\"\n    INDEX 01 00:04:00\n"));
  std::vector<std::unique_ptr<Drive>> list;
  list.push_back(MakeImagePhysicalDrive(state, 'D'));
  UseDrives(std::move(list));
  // A track's own performer is added to its title in brackets, as for the duet; a track without
  // one keeps the bare title.
  EXPECT_EQ(drives->Names('D'),
            (DiscNames{"Night Ferry", "Harbour Lights", {"Opening", "Duet (Ana Flores)"}}));
  // Without a disc, no names.
  state->SetDiscIn(false);
  EXPECT_TRUE(drives->Names('D').Empty());
}

TEST_F(PhysicalPath, TheDoorOpensThroughTheHeldDriveAndTheDiscComesBack) {
  UseDrive();
  ASSERT_EQ(device->Open('D'), 0u);
  ASSERT_EQ(device->Play(Recorder()), 0u);
  // A second of play moves the position off the start, so that the position checked at the end
  // shows a real return to it.
  Advance(1000);
  ASSERT_EQ(device->OpenDoor(), 0u);
  EXPECT_EQ(state->Ejects(), 1);
  EXPECT_EQ(device->Mode().value, MCI_MODE_OPEN);
  ASSERT_EQ(notices.size(), 1u);
  // Opening the door cuts the play short, which is told as aborted, not as a failure: the user
  // asked for it.
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_ABORTED);
  ASSERT_EQ(device->CloseDoor(), 0u);
  EXPECT_EQ(state->Closes(), 1);
  EXPECT_EQ(device->Mode().value, MCI_MODE_STOP);
  EXPECT_EQ(Where(), (std::vector<int>{1, 0, 0, 0}));  // a disc newly in: at its start
}

TEST_F(PhysicalPath, TheDriveIsHeldAloneAndSaysWhyItCannotBeTaken) {
  UseDrive();
  Drive* drive = drives->Find('D');
  ::testing::internal::CaptureStderr();
  MciError error = 0;
  auto first = drive->Acquire(&error);
  ASSERT_NE(first, nullptr);
  // A second hold (another program, or a second device) is refused.
  EXPECT_EQ(drive->Acquire(&error), nullptr);
  EXPECT_EQ(error, MCIERR_MUST_USE_SHAREABLE);
  // The reason is kept with the drive after a refused hold, and a hold that succeeds empties it.
  EXPECT_EQ(drive->Problem(), "/dev/sr-test is in use by another program");
  // Let go, it can be taken again.
  first.reset();
  // This hold is a temporary, given back at the end of the statement. Were it kept, the next
  // refusal would not show the permission error alone.
  EXPECT_NE(drive->Acquire(&error), nullptr);
  EXPECT_EQ(drive->Problem(), "");

  state->RefuseOpens(EACCES);
  EXPECT_EQ(drive->Acquire(&error), nullptr);
  EXPECT_EQ(error, MCIERR_HARDWARE);
  // rfind from position 0 tests for a prefix. The group's name comes after it and is left open
  // here; the OpenProblem test covers that part.
  EXPECT_EQ(drive->Problem().rfind("Permission denied on /dev/sr-test: add the user to the ", 0),
            0u)
      << drive->Problem();
  // The probe on a drive it may not open: empty, said once.
  EXPECT_FALSE(drives->HoldsAudioDisc('D'));
  // Asked again on purpose: the count below shows that a repeated probe adds no second line.
  EXPECT_FALSE(drives->HoldsAudioDisc('D'));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Occurrences(err, "in use by another program"), 1) << err;
  EXPECT_EQ(Occurrences(err, "Permission denied on /dev/sr-test"), 2)
      << err;  // the hold, the probe
}

TEST_F(PhysicalPath, AnUnpluggedDriveEndsItsPlayAndIsEmptyUntilItComesBack) {
  UseDrive();
  ASSERT_EQ(device->Open('D'), 0u);
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(2000);
  // Pulled out in mid-play, with the device still holding the drive.
  drives->Find('D')->Unplugged();
  Advance(3000);  // what the ring held plays out
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_FAILURE);
  ASSERT_EQ(heard.runs.size(), 1u);
  // The clock ran 2 + 3 seconds, so less than 5 seconds of sound shows that the play stopped early
  // instead of running on through the rest of the ten-second disc.
  EXPECT_LT(heard.runs[0].frames, 5u * 44100);
  EXPECT_EQ(device->Mode().value, MCI_MODE_NOT_READY);
  EXPECT_FALSE(drives->HoldsAudioDisc('D'));

  drives->Find('D')->Plugged();
  EXPECT_TRUE(drives->HoldsAudioDisc('D'));
  // No second Open is needed: the device stayed open while the drive was away and is ready to play
  // once it returns.
  EXPECT_EQ(device->Mode().value, MCI_MODE_STOP);
  EXPECT_EQ(device->Play(Recorder()), 0u);
}

TEST(OpenProblem, SaysTheSystemsReasonAndWhatToDo) {
  struct Case {
    int error;
    const char* group;
    const char* text;
  };
  // Errors that mean the same to the user share a text: EACCES with EPERM, ENOENT with ENXIO. One
  // without a text of its own, such as EIO, gets the system's wording.
  const std::vector<Case> cases = {
      {EACCES, "cdrom", "Permission denied on /dev/sr0: add the user to the cdrom group"},
      {EPERM, "optical", "Permission denied on /dev/sr0: add the user to the optical group"},
      // A node only root may use names no group to join: the usual one.
      {EACCES, "root", "Permission denied on /dev/sr0: add the user to the cdrom group"},
      {EACCES, "", "Permission denied on /dev/sr0: add the user to the cdrom group"},
      {EBUSY, "cdrom", "/dev/sr0 is in use by another program"},
      {ENOENT, "", "/dev/sr0: no such drive"},
      {ENXIO, "cdrom", "/dev/sr0: no such drive"},
      {EIO, "cdrom", "Input/output error on /dev/sr0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OpenProblem("/dev/sr0", c.error, c.group), c.text);
  }
}

// A sysfs of the test's own making: the kernel's attributes of block
// devices, class/block/NAME/device/ATTRIBUTE.
class FakeSysfs {
 public:
  // Only forms the path; folders appear when an attribute is first asked for.
  explicit FakeSysfs(const TempDir& dir) : root_(dir.File("sys")) {}
  const std::string& Root() const { return root_; }
  // Makes the device's folder but not the attribute itself, so a test can put something other than
  // a file at the path returned.
  std::string Attribute(const std::string& device, const std::string& attribute) const {
    const std::string folder = root_ + "/class/block/" + device + "/device";
    std::filesystem::create_directories(folder);
    return folder + "/" + attribute;
  }
  // Without bytes the attribute is left missing, while an empty string leaves an empty file: two
  // different cases for the reader.
  void Write(const std::string& device, const std::string& attribute,
             const std::optional<std::string>& bytes) const {
    const std::string path = Attribute(device, attribute);
    // Clears whatever is there first, be it a file, a link or a folder. Writing straight to a
    // leftover FIFO would wait for a reader, and through a link would change its target.
    std::filesystem::remove_all(path);
    if (bytes) std::ofstream(path, std::ios::binary) << *bytes;
  }

 private:
  const std::string root_;
};

TEST(DriveModel, TheKernelsVendorAndModelCleanedAsTextFromOutside) {
  TempDir dir;
  const FakeSysfs sysfs(dir);
  // U+FFFD in UTF-8, expected once for each byte that cannot be decoded.
  const std::string kReplacement = "\xEF\xBF\xBD";
  struct Case {
    const char* what;
    std::optional<std::string> vendor;  // nothing: no such file
    std::optional<std::string> model;
    std::string shown;
  };
  // The rules shown: control characters become blanks, runs of blanks shrink to one and the ends
  // are trimmed, so "DVD\aRAM\r\n" gives "DVD RAM". A bidirectional override vanishes without
  // leaving a blank. An overlong field is dropped whole, not cut short, and the other field still
  // counts.
  const std::vector<Case> cases = {
      {"as the kernel gives them", "HL-DT-ST\n", "DVDRAM GH24NSD1 \n", "HL-DT-ST DVDRAM GH24NSD1"},
      {"padded to their fields", "ASUS    \n", "BW-16D1HT       \n", "ASUS BW-16D1HT"},
      {"the vendor alone", "PIONEER \n", std::nullopt, "PIONEER"},
      {"the model alone", std::nullopt, "BD-RW   BDR-XD05\n", "BD-RW BDR-XD05"},
      {"neither", std::nullopt, std::nullopt, ""},
      {"only blanks", "        \n", " \t \n", ""},
      {"control characters", "HL\x1b[31m\n", "DVD\aRAM\r\n", "HL [31m DVD RAM"},
      {"not UTF-8", "\xff\xfeLG\n", "Caf\xe9\n",
       kReplacement + kReplacement + "LG Caf" + kReplacement},
      {"a bidirectional override", "\xE2\x80\xAEGL\n", "GH24\n", "GL GH24"},
      {"a vendor too long to be one", std::string(1 << 20, 'A'), "GH24NSD1\n", "GH24NSD1"},
      {"an empty file", "", "GH24NSD1\n", "GH24NSD1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sysfs.Write("sr0", "vendor", c.vendor);
    sysfs.Write("sr0", "model", c.model);
    EXPECT_EQ(DriveModel(sysfs.Root(), "/dev/sr0"), c.shown);
  }

  // What is not a file is not opened (a FIFO would wait for a writer, a
  // device could read for ever).
  sysfs.Write("sr0", "model", "GH24NSD1\n");
  // The model stays a proper file throughout, so each answer below shows that an odd vendor costs
  // only the vendor and does not hold up the reading.
  const std::string vendor = sysfs.Attribute("sr0", "vendor");
  std::filesystem::remove_all(vendor);
  ASSERT_EQ(::mkfifo(vendor.c_str(), 0600), 0);
  EXPECT_EQ(DriveModel(sysfs.Root(), "/dev/sr0"), "GH24NSD1") << "a FIFO";
  std::filesystem::remove(vendor);
  std::filesystem::create_symlink("/dev/zero", vendor);
  EXPECT_EQ(DriveModel(sysfs.Root(), "/dev/sr0"), "GH24NSD1") << "an endless device";
  std::filesystem::remove(vendor);
  std::filesystem::create_directories(vendor);
  EXPECT_EQ(DriveModel(sysfs.Root(), "/dev/sr0"), "GH24NSD1") << "a folder";
  // No sysfs at all.
  EXPECT_EQ(DriveModel(dir.File("no-sys"), "/dev/sr0"), "");
}

TEST(DriveModel, FollowsTheNodesLinkToTheKernelsNameOfTheDevice) {
  TempDir dir;
  const FakeSysfs sysfs(dir);
  sysfs.Write("sr1", "vendor", "TSSTcorp\n");
  sysfs.Write("sr1", "model", "CDDVDW SH-224DB\n");
  std::filesystem::create_directories(dir.File("dev"));
  // An empty ordinary file does for the node, since only its name is used to find the attributes.
  WriteFile(dir, "dev/sr1", "");
  // The link's target is relative, so it leads to sr1 in the link's own folder.
  std::filesystem::create_symlink("sr1", dir.File("dev/cdrom"));
  EXPECT_EQ(DriveModel(sysfs.Root(), dir.File("dev/cdrom")), "TSSTcorp CDDVDW SH-224DB");
  // A node not there (yet) is taken by its name.
  EXPECT_EQ(DriveModel(sysfs.Root(), "/dev/quorvane-no-such/sr1"), "TSSTcorp CDDVDW SH-224DB");
  // A name that would climb out of the devices' folder names none.
  sysfs.Write("..", "vendor", "OUTSIDE\n");
  // The line before really made a vendor file, at class/device/vendor, since ".." leaves the block
  // folder. An empty answer therefore means the name was refused, not that nothing was found. A
  // path ending in a slash leaves no name at all.
  EXPECT_EQ(DriveModel(sysfs.Root(), "/dev/quorvane-no-such/.."), "");
  EXPECT_EQ(DriveModel(sysfs.Root(), "/dev/quorvane-no-such/"), "");
}

TEST_F(PhysicalPath, TheDrivesModelIsReadOnceAndAgainWhenItIsPluggedInAgain) {
  const FakeSysfs sysfs(dir);
  sysfs.Write("sr0", "vendor", "HL-DT-ST\n");
  sysfs.Write("sr0", "model", "DVDRAM GH24NSD1\n");
  state = std::make_shared<ImageDriveState>(WriteCueBin(dir, "disc", kDisc));
  auto drive = MakeImagePhysicalDrive(state, 'D', "/dev/sr0", sysfs.Root());
  EXPECT_EQ(drive->Model(), "HL-DT-ST DVDRAM GH24NSD1");
  EXPECT_EQ(drive->Name(), "/dev/sr0");
  sysfs.Write("sr0", "model", "BW-16D1HT\n");
  // The file has changed, but the model read first is kept until the drive is plugged in again.
  EXPECT_EQ(drive->Model(), "HL-DT-ST DVDRAM GH24NSD1");
  drive->Unplugged();
  drive->Plugged();
  EXPECT_EQ(drive->Model(), "HL-DT-ST BW-16D1HT") << "another drive may be at the node now";
  // A physical drive without the kernel's word has no model.
  auto unknown = MakeImagePhysicalDrive(state, 'E', "/dev/sr0");
  EXPECT_EQ(unknown->Model(), "");
}

}  // namespace
}  // namespace cdaudio::testing

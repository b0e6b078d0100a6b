// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "platform/cdaudio/ImageDrive.h"
#include "platform/cdaudio/PhysicalDrive.h"
#include "platform/cdaudio/Serial.h"

namespace cdaudio::testing {
namespace {

// Whether another program could lock the file now (it lets go at once).
bool FreeForOthers(const std::string& path) {
  // flock ties a lock to the open file description, not to the process. This fresh open therefore
  // conflicts with a lock the drive holds in this same process, just as another program's open
  // would.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened counts as not free.
  if (fd < 0) return false;
  // Without LOCK_NB a held lock would make the test wait instead of answering no.
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// What a player does around a change: the tray out and in again, then the
// spin-up.
class CdImageChange : public DeviceFixture {
 protected:
  // A changed image comes into use on the way through here. Callers need the device open, and
  // return with the disc ready at its start.
  void CycleTray() {
    ASSERT_EQ(device->OpenDoor(), 0u);
    ASSERT_EQ(device->CloseDoor(), 0u);
    // Long enough for the spin-up, which has to be over before Ready answers 1.
    Advance(2000);
    ASSERT_EQ(device->Ready().value, 1u);
  }
  // The result of Find is dereferenced unchecked, so a drive D must have been set up with
  // UseDrives first.
  Drive& D() { return *drives->Find('D'); }
};

TEST_F(CdImageChange, AnImageDriveTakesTheNewImageAtTheNextTrayCycle) {
  const std::string old_cue = WriteCueBin(dir, "old", {{150}, {150}});
  // Four tracks of one second against two of two seconds: both the track count and the place after
  // one second tell the two discs apart.
  const std::string new_cue = WriteCueBin(dir, "new", {{75}, {75}, {75}, {75}});
  UseDrives(old_cue);
  ASSERT_EQ(device->Open('D'), 0u);
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(500);
  ASSERT_TRUE(D().TakesImages());

  std::string why;
  ASSERT_TRUE(D().ChangeImage(new_cue, &why)) << why;
  // The name changes at once, while the disc being played does not.
  EXPECT_EQ(D().Name(), new_cue);
  // The play of the old disc goes on until the tray is opened.
  Advance(500);
  // Track, minute, second, frame. After 1000 ms the old disc is one second into its first track;
  // the new one would already be at the start of track 2.
  EXPECT_EQ(Where(), (std::vector<int>{1, 0, 1, 0}));

  CycleTray();
  EXPECT_EQ(device->TrackCount().value, 4u);
  EXPECT_EQ(Where(), (std::vector<int>{1, 0, 0, 0}));
  Toc new_toc;
  ASSERT_EQ(ReadDiscImage(new_cue, &new_toc), "");
  // The serial is worked out from the table of contents, so it has to follow the new image too.
  EXPECT_EQ(drives->Serial('D'), VolumeSerial(new_toc));

  // What plays now is the new image's own sound from its first frame.
  heard.runs.clear();
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(1000);
  ASSERT_FALSE(heard.runs.empty());
  // One second is 44100 frames, and the run starts at 0 because playing resumes from the new
  // disc's start.
  EXPECT_EQ(heard.runs.front(), (Listener::Run{0, 44100, false}));
}

TEST_F(CdImageChange, TheDemoDriveTakesAnImageAndKeepsIt) {
  const std::string toc = WriteToc(dir, "dropped", {75, 150});
  UseDrives("demo");
  ASSERT_EQ(device->Open('D'), 0u);
  // The demo disc's twelve tracks cannot be mistaken for the two of the dropped image.
  ASSERT_EQ(device->TrackCount().value, 12u);
  ASSERT_TRUE(D().TakesImages());

  std::string why;
  ASSERT_TRUE(D().ChangeImage(toc, &why)) << why;
  EXPECT_EQ(D().Name(), toc);
  CycleTray();
  EXPECT_EQ(device->TrackCount().value, 2u);
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(500);
  ASSERT_FALSE(heard.runs.empty());
  EXPECT_FALSE(heard.runs.front().silent);
  EXPECT_EQ(heard.runs.front().first, 0u);  // the image's marks, not the demo's tune

  // Out and in once more: still the image, never the demo disc again.
  CycleTray();
  EXPECT_EQ(device->TrackCount().value, 2u);
}

struct Refused {
  const char* name;
  // Writes the bad image into the test's directory and returns its path. The cases are functions
  // because that directory exists only while a test runs.
  std::function<std::string(const TempDir&)> make;
  const char* reason;  // part of what the refusal says
};

TEST_F(CdImageChange, AnImageThatCannotBePlayedIsRefusedAndTheDiscStays) {
  const std::vector<Refused> cases = {
      {"missing", [](const TempDir& d) { return d.File("gone.cue"); }, "gone.cue: no such file"},
      {"garbage cue",
       [](const TempDir& d) { return WriteFile(d, "noise.cue", "\x01\xff TRACK\x80 junk"); },
       "noise.cue line 1: not a cue sheet command"},
      {"truncated bin",
       [](const TempDir& d) {
         const std::string cue = WriteCueBin(d, "cut", {{75}, {75}, {75}});
         std::filesystem::resize_file(d.File("cut.bin"), 100 * kSectorBytes);
         return cue;
       },
       "cut.cue line 7: track 3 starts at 00:02:00, after the end of cut.bin"},
      {"data only",
       [](const TempDir& d) {
         // The false makes the 300 sectors a data track, so the image is well formed but has
         // nothing to play.
         return WriteCueBin(d, "data", {{300, false}});
       },
       "data.cue: no audio tracks in it"},
      {"a folder",
       [](const TempDir& d) {
         std::filesystem::create_directory(d.File("folder.cue"));
         return d.File("folder.cue");
       },
       "folder.cue: a folder, not a file"},
  };
  const std::string disc = WriteCueBin(dir, "disc", {{300}});
  UseDrives(disc);
  ASSERT_EQ(device->Open('D'), 0u);
  ASSERT_EQ(device->Play(Recorder()), 0u);
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    // The image is made before stderr is captured, so the capture holds nothing but what
    // ChangeImage writes.
    const std::string path = c.make(dir);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(D().ChangeImage(path, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(D().Name(), disc);
    // The caller shows it where the user looks; one line keeps it.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "quorvane-cdplayer: drive D: disc image " + path + " refused: " + why + "\n");
  }
  Advance(1000);
  EXPECT_EQ(device->Mode().value, MCI_MODE_PLAY);
  // The refusals take no time on the test's clock and do not disturb the play, so the place is
  // exactly one second in.
  EXPECT_EQ(Where(), (std::vector<int>{1, 0, 1, 0}));
  CycleTray();
  // Still the one-track disc after a tray cycle: a refused image is not kept for later.
  EXPECT_EQ(device->TrackCount().value, 1u);
}

TEST_F(CdImageChange, ThePhysicalDrivesTakeNoImages) {
  const std::string cue = WriteCueBin(dir, "disc", {{75}});
  // No such device exists, yet the drive can be made and asked; the answer does not depend on
  // hardware.
  auto drive = MakePhysicalDrive("/dev/quorvane-no-such-drive", 'D');
  EXPECT_FALSE(drive->TakesImages());
  std::string why;
  EXPECT_FALSE(drive->ChangeImage(cue, &why));
  EXPECT_FALSE(why.empty());
}

TEST_F(CdImageChange, TheLockAgainstOtherProgramsMovesToTheNewImage) {
  const std::string a = WriteCueBin(dir, "a", {{75}});
  const std::string b = WriteCueBin(dir, "b", {{150}});
  const std::string c = WriteCueBin(dir, "c", {{225}});
  UseDrives(a);
  ASSERT_EQ(device->Open('D'), 0u);
  // Opening the device is what locks the drive's image.
  EXPECT_FALSE(FreeForOthers(a));

  std::string why;
  ASSERT_TRUE(D().ChangeImage(b, &why)) << why;
  // The lock moves when the image is accepted, without waiting for the tray cycle that puts the
  // new disc into use.
  EXPECT_TRUE(FreeForOthers(a));
  EXPECT_FALSE(FreeForOthers(b));
  // The same image once more keeps its lock.
  ASSERT_TRUE(D().ChangeImage(b, &why)) << why;
  // Locking the file through a second open would clash with the drive's own lock, so changing to
  // the image already in place must not be refused as in use.
  EXPECT_FALSE(FreeForOthers(b));

  // An image another program holds is refused, and ours stays locked.
  const int theirs = ::open(c.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(theirs, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(D().ChangeImage(c, &why));
  EXPECT_NE(why.find("in use by another program"), std::string::npos) << why;
  EXPECT_EQ(D().Name(), b);
  EXPECT_FALSE(FreeForOthers(b));
  ::close(theirs);

  ASSERT_EQ(device->Close(), 0u);
  EXPECT_TRUE(FreeForOthers(b));
}

TEST_F(CdImageChange, AnUnheldDriveTakesAnImageWithoutLockingIt) {
  const std::string a = WriteCueBin(dir, "a", {{75}});
  const std::string b = WriteToc(dir, "b", {75, 75, 75});
  UseDrives(a);
  std::string why;
  // The device is not open here, so no lock is held that could move to the new image.
  ASSERT_TRUE(D().ChangeImage(b, &why)) << why;
  EXPECT_TRUE(FreeForOthers(b));
  EXPECT_TRUE(drives->Serial('D').has_value());
  ASSERT_EQ(device->Open('D'), 0u);
  // With nothing playing from the old disc, the new image is in use at the next open, with no tray
  // cycle needed.
  EXPECT_EQ(device->TrackCount().value, 3u);
  EXPECT_FALSE(FreeForOthers(b));
}

}  // namespace
}  // namespace cdaudio::testing

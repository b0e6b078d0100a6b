// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "DiscImages.h"
#include "ImageHardware.h"
#include "platform/cdaudio/Device.h"
#include "platform/cdaudio/Drives.h"
#include "platform/sound/Output.h"
#include "platform/time/VirtualScheduler.h"

namespace cdaudio::testing {
namespace {

// Checks how a colon-separated list of images, device nodes and "demo" becomes lettered drives,
// and what an unusable entry does. The tests write images into a temporary folder, build Drives
// from a list, and ask it about letters and discs; several go on to open an MCI device on drive D.
// Error cases capture stderr around the whole sequence, because how many lines are said matters as
// much as their text. The capture must start before the drives are built and end after the last
// call that might speak.
class CdDrives : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so image names such as "a" can be reused. The
  // drives and devices are locals of the test body and are gone before the folder is removed.
  TempDir dir;
  timing::VirtualScheduler clock;
};

TEST_F(CdDrives, LettersFollowTheListFromD) {
  const std::string a = WriteCueBin(dir, "a", {{75}});
  const std::string b = WriteToc(dir, "b", {75});
  // The doubled colon and the trailing one leave empty entries, which must not use up a letter:
  // the second image is F, not G.
  auto drives = Drives::FromList(a + ":demo::" + b + ":", clock);
  EXPECT_EQ(drives->Letters(), (std::vector<char>{'D', 'E', 'F'}));
  EXPECT_EQ(drives->Find('D')->Name(), a);
  EXPECT_EQ(drives->Find('E')->Name(), "demo");
  EXPECT_EQ(drives->Find('F')->Name(), b);
  EXPECT_EQ(drives->Find('C'), nullptr);
  EXPECT_EQ(drives->Find('G'), nullptr);
  EXPECT_TRUE(drives->HoldsAudioDisc('D'));
  EXPECT_TRUE(drives->HoldsAudioDisc('E'));
  EXPECT_TRUE(drives->HoldsAudioDisc('F'));
  EXPECT_FALSE(drives->HoldsAudioDisc('G'));
}

// The list has five entries but two drives. The image is spelled by its plain path, with a "./" in
// it and through a symlink, so comparing the strings would not be enough; the repeated demo is
// folded as well.
TEST_F(CdDrives, TwoNamesOfOneImageAreOneDrive) {
  const std::string a = WriteCueBin(dir, "a", {{75}});
  std::filesystem::create_symlink(a, dir.File("link.cue"));
  const std::string list =
      a + ":" + dir.File("./a.cue") + ":demo:" + dir.File("link.cue") + ":demo";
  auto drives = Drives::FromList(list, clock);
  EXPECT_EQ(drives->Letters(), (std::vector<char>{'D', 'E'}));
}

// Sets QUORVANE_CDROM for one test and puts it back after.
class DriveList {
 public:
  explicit DriveList(const std::string& value) {
    // Copied at once, since the setenv below may invalidate the pointer getenv gave. If the
    // variable was unset, saved_ stays empty and the destructor unsets it again.
    if (const char* was = std::getenv(kName)) saved_ = was;
    ::setenv(kName, value.c_str(), 1);
  }
  ~DriveList() {
    if (saved_) {
      ::setenv(kName, saved_->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }

 private:
  static constexpr const char* kName = "QUORVANE_CDROM";
  std::optional<std::string> saved_;
};

TEST_F(CdDrives, TheEnvironmentListReplacesTheMachinesDrives) {
  const std::string a = WriteCueBin(dir, "a", {{75}});
  {
    // The inner scope puts the variable back before the second half of the test sets its own
    // value.
    DriveList list(a + ":demo");
    auto listed = Drives::FromSystem(clock);
    EXPECT_EQ(listed->Letters(), (std::vector<char>{'D', 'E'}));
    EXPECT_EQ(listed->Find('D')->Name(), a);
  }
  // Empty (or unset), the machine's drives count; with none, D is the demo.
  DriveList empty("");
  auto machine = Drives::FromSystem(clock);
  // Fatal on failure, because the next lines dereference the drive at D.
  ASSERT_FALSE(machine->Letters().empty());
  // The rest holds only on a machine without a CD drive, so a real one skips the test instead of
  // failing it.
  if (machine->Find('D')->Name() != "demo") {
    GTEST_SKIP() << "this machine has a CD drive: " << machine->Find('D')->Name();
  }
  EXPECT_EQ(machine->Letters(), (std::vector<char>{'D'}));
  EXPECT_TRUE(machine->HoldsAudioDisc('D'));
}

// A missing device node differs from a missing image: here Open itself fails and no device id is
// given, while a drive whose image is missing still opens and reports that it is not ready.
TEST_F(CdDrives, ADeviceThatIsNotThereIsEmptyAndCannotBeOpened) {
  const std::string path = "/dev/qv-no-such-drive";
  ::testing::internal::CaptureStderr();
  auto drives = Drives::FromList(path, clock);
  EXPECT_FALSE(drives->HoldsAudioDisc('D'));
  // Asked again on purpose: a probe that spoke each time would bring the count below to three
  // lines.
  EXPECT_FALSE(drives->HoldsAudioDisc('D'));
  sound::Output output(clock, nullptr);
  auto device = MakeDevice(*drives, clock, output);
  EXPECT_NE(device->Open('D'), 0u);
  EXPECT_EQ(device->DeviceId(), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // One line from the probe (said once) and one from the failed open.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  EXPECT_NE(err.find("drive D: " + path), std::string::npos) << err;
}

// Bytes that are no disc image, a NUL among them.
constexpr char kNoise[] = "\x01\xff\x7fTRACK\0\x80 garbage";

// The image is made by a function, not in advance, because it needs the fixture's folder and is to
// be written just before its own case runs.
struct BadImage {
  const char* name;
  std::function<std::string(const TempDir&)> make;  // returns the path to list
  const char* reason;                               // part of the line on stderr
};

TEST_F(CdDrives, AMissingTruncatedOrGarbageImageIsAnEmptyDrive) {
  const std::vector<BadImage> cases = {
      {"missing", [](const TempDir& d) { return d.File("gone.cue"); }, "gone.cue: no such file"},
      {"cue without its bin",
       [](const TempDir& d) {
         const std::string cue = WriteCueBin(d, "lonely", {{75}});
         std::filesystem::remove(d.File("lonely.bin"));
         return cue;
       },
       "lonely.bin: no such file (named by lonely.cue line 1)"},
      {"truncated bin",
       [](const TempDir& d) {
         // The cue promises three tracks; the bin ends inside the second.
         const std::string cue = WriteCueBin(d, "cut", {{75}, {75}, {75}});
         std::filesystem::resize_file(d.File("cut.bin"), 100 * kSectorBytes + 17);
         return cue;
       },
       "cut.cue line 7: track 3 starts at 00:02:00, after the end of cut.bin (00:01:25)"},
      {"garbage cue",
       [](const TempDir& d) {
         // The length is given because a NUL inside the bytes would otherwise end the string
         // early; the - 1 drops the literal's own terminator.
         return WriteFile(d, "noise.cue", std::string(kNoise, sizeof kNoise - 1));
       },
       "noise.cue: not a cue sheet (binary data)"},
      {"empty cue", [](const TempDir& d) { return WriteFile(d, "empty.cue", ""); },
       "empty.cue: no tracks in it"},
      {"garbage toc",
       [](const TempDir& d) { return WriteFile(d, "noise.toc", "CD_DA\nTRACK WHAT\n\x01\x02"); },
       "noise.toc line 3: unexpected"},
      {"toc whose data ends inside its first track",
       [](const TempDir& d) {
         const std::string toc = WriteToc(d, "short", {75, 75});
         std::filesystem::resize_file(d.File("short.bin"), 60 * kSectorBytes);
         return toc;
       },
       "short.toc line 5: short.bin has no audio at 00:01:00, it ends at 00:00:60"},
      {"a directory",
       [](const TempDir& d) {
         // The folder's name ends like a sheet's, so the name alone cannot reject it.
         std::filesystem::create_directory(d.File("folder.cue"));
         return d.File("folder.cue");
       },
       "a folder"},
  };
  for (const BadImage& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.make(dir);
    ::testing::internal::CaptureStderr();
    auto drives = Drives::FromList(path, clock);
    EXPECT_FALSE(drives->HoldsAudioDisc('D'));
    EXPECT_FALSE(drives->Serial('D').has_value());
    EXPECT_FALSE(drives->HoldsAudioDisc('D'));  // asked again: nothing more said
    sound::Output output(clock, nullptr);
    auto device = MakeDevice(*drives, clock, output);
    // The open succeeds although there is no disc; the trouble shows only in the status and in
    // Play.
    EXPECT_EQ(device->Open('D'), 0u);
    EXPECT_EQ(device->Ready().value, 0u);
    EXPECT_EQ(device->Mode().value, MCI_MODE_NOT_READY);
    EXPECT_EQ(device->Play({}), MCIERR_DEVICE_NOT_READY);
    // Destroyed before the capture ends, so that anything said while closing is counted too.
    device.reset();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // One line has to cover three questions to the drives, the open, the status queries and the
    // refused Play.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("drive D: disc image " + path + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_NE(err.find("; the drive is empty\n"), std::string::npos) << err;
  }
}

// A path in the list that is no CD drive must never hang the start (a FIFO
// opened for reading waits for a writer) nor crash it: one line, an empty
// drive that opens, and the image drive still after it.
TEST_F(CdDrives, ANodeThatIsNoCdDriveIsOneLineAndAnEmptyDrive) {
  struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> make;
    const char* line;  // what stderr says after "drive D: <path>"
    char image;        // where dropped images go
    MciError door;     // an empty drive with no door says so
  };
  const std::vector<Case> cases = {
      {"/dev/null", [](const TempDir&) { return std::string("/dev/null"); },
       " is not a CD drive (a character device); the drive is empty\n", 'E', MCIERR_HARDWARE},
      {"a FIFO",
       [](const TempDir& d) {
         // (A FIFO named as a sheet is an image drive's to refuse.)
         const std::string fifo = d.File("pipe");
         // No writer ever opens this FIFO, so a blocking open for reading would hang the test
         // here.
         EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         return fifo;
       },
       " is not a CD drive (a FIFO); the drive is empty\n", 'E', MCIERR_HARDWARE},
      {"a regular file", [](const TempDir& d) { return WriteFile(d, "sr0", "just some bytes"); },
       ": ", 'D', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.make(dir);
    ::testing::internal::CaptureStderr();
    auto drives = Drives::FromList(path, clock);
    EXPECT_FALSE(drives->HoldsAudioDisc('D'));
    EXPECT_FALSE(drives->HoldsAudioDisc('D'));
    sound::Output output(clock, nullptr);
    auto device = MakeDevice(*drives, clock, output);
    EXPECT_EQ(device->Open('D'), 0u);
    EXPECT_EQ(device->Ready().value, 0u);
    EXPECT_EQ(device->Play({}), MCIERR_DEVICE_NOT_READY);
    EXPECT_EQ(device->OpenDoor(), c.door);
    device.reset();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("drive D: "), std::string::npos) << err;
    // The path and the text after it are matched as one piece, which ties the reason to this
    // entry.
    EXPECT_NE(err.find(path + c.line), std::string::npos) << err;
    // Dropped images still have somewhere to go.
    EXPECT_EQ(drives->ImageLetter(), c.image);
  }
}

// Each list is checked for its letters and for which of them takes images. One extra drive is
// added at the end only if no listed entry can take an image.
TEST_F(CdDrives, ThereIsAlwaysAnImageDriveAfterTheListedDrives) {
  const std::string a = WriteCueBin(dir, "a", {{75}});
  struct Case {
    std::string list;
    std::vector<char> letters;
    char image;
  };
  const std::vector<Case> cases = {
      // CD drives only: an empty image drive after them.
      {"/dev/qv-none-1:/dev/qv-none-2", {'D', 'E', 'F'}, 'F'},
      // An image or the demo among them is the image drive; none is added.
      {"/dev/qv-none-1:" + a, {'D', 'E'}, 'E'},
      {"demo:/dev/qv-none-1", {'D', 'E'}, 'D'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    ::testing::internal::CaptureStderr();
    auto drives = Drives::FromList(c.list, clock);
    EXPECT_EQ(drives->Letters(), c.letters);
    EXPECT_EQ(drives->ImageLetter(), c.image);
    Drive* image = drives->Find(c.image);
    // Fatal on failure, since the pointer is used right below.
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->TakesImages());
    // True only for the first case, the one with three letters, where F was added. In the second
    // case the image drive is also last, but there it was listed and already holds a disc.
    if (c.image == c.letters.back() && c.letters.size() == 3) {
      // The added one is empty and says nothing.
      EXPECT_FALSE(drives->HoldsAudioDisc(c.image));
      std::string why;
      // The added drive must be usable, not just present: after taking an image it holds an audio
      // disc.
      EXPECT_TRUE(image->ChangeImage(a, &why)) << why;
      EXPECT_TRUE(drives->HoldsAudioDisc(c.image));
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The other letters may complain about their missing nodes; only the image drive has to stay
    // silent.
    EXPECT_EQ(err.find("drive " + std::string(1, c.image)), std::string::npos) << err;
  }
}

TEST_F(CdDrives, APluggedDriveTakesTheNextLetterAndKeepsItWhileAway) {
  ::testing::internal::CaptureStderr();
  // Stands in for the hardware. The factory below hands the same state to each drive it makes, so
  // a newly plugged drive finds a disc in it at once.
  auto state = std::make_shared<ImageDriveState>(WriteCueBin(dir, "a", {{75}}));
  // The factory holds this and state by reference, so both are declared before the drives and
  // outlive them.
  std::vector<std::string> made;
  // D, and the image drive E.
  auto drives =
      Drives::FromList("/dev/qv-none-1", clock, [&](const std::string& node, char letter) {
        made.push_back(node + " " + letter);
        return MakeImagePhysicalDrive(state, letter, node);
      });

  using Arrival = Drives::Arrival;
  Arrival how = Arrival::kHere;
  // D is the listed node and E the added image drive, which leaves F as the next letter.
  EXPECT_EQ(drives->Plugged("/dev/qv-sr7", 0, &how), 'F');
  EXPECT_EQ(how, Arrival::kNew);
  EXPECT_TRUE(drives->HoldsAudioDisc('F'));
  EXPECT_EQ(drives->LetterOf("/dev/qv-sr7", 0), 'F');
  // Told twice, or about a drive it was started with: the same letter.
  EXPECT_EQ(drives->Plugged("/dev/qv-sr7", 0, &how), 'F');
  EXPECT_EQ(how, Arrival::kHere);
  EXPECT_EQ(drives->Plugged("/dev/qv-none-1", 0, &how), 'D');
  EXPECT_EQ(how, Arrival::kHere);

  EXPECT_EQ(drives->Unplugged("/dev/qv-sr7", 0), 'F');
  EXPECT_FALSE(drives->HoldsAudioDisc('F'));
  EXPECT_EQ(drives->Letters().size(), 3u);  // the letter stays, empty
  // A node that never had a letter gives 0, and no drive is changed.
  EXPECT_EQ(drives->Unplugged("/dev/qv-sr9", 0), 0);
  EXPECT_EQ(drives->Plugged("/dev/qv-sr7", 0, &how), 'F');
  // Coming back is told apart from a first arrival, though the letter is the same.
  EXPECT_EQ(how, Arrival::kBack);
  EXPECT_TRUE(drives->HoldsAudioDisc('F'));
  // Two entries only: neither the repeated Plugged calls nor the return of sr7 ran the factory
  // again. Checked before the loop below, which makes many more drives.
  EXPECT_EQ(made, (std::vector<std::string>{"/dev/qv-none-1 D", "/dev/qv-sr7 F"}));

  // Up to Z, then no letter is left.
  for (char want = 'G'; want <= 'Z'; ++want)
    EXPECT_EQ(drives->Plugged("/dev/qv-sr-" + std::string(1, want), 0), want);
  // D to Z are 23 letters and all are taken now, so the next node gets 0 and a line on stderr.
  EXPECT_EQ(drives->Plugged("/dev/qv-sr-last", 0), 0);
  // The refused node must not have added an entry after Z.
  EXPECT_EQ(drives->Letters().back(), 'Z');
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no drive letter left for /dev/qv-sr-last"), std::string::npos) << err;
}

TEST_F(CdDrives, AnImageThatComesBackIsReadAgain) {
  const std::string cue = WriteCueBin(dir, "back", {{75}});
  // The sheet stays in place and only its data goes missing; renaming keeps the bytes for the
  // return.
  std::filesystem::rename(dir.File("back.bin"), dir.File("away.bin"));
  ::testing::internal::CaptureStderr();
  auto drives = Drives::FromList(cue, clock);
  EXPECT_FALSE(drives->HoldsAudioDisc('D'));
  std::filesystem::rename(dir.File("away.bin"), dir.File("back.bin"));
  // The same Drives object has to notice the file. Saying a failure only once must not mean
  // remembering the failure itself.
  EXPECT_TRUE(drives->HoldsAudioDisc('D'));
  ::testing::internal::GetCapturedStderr();
}

TEST_F(CdDrives, ADataOnlyDiscIsAnEmptyDriveThatSaysWhy) {
  // The sheet and its .bin are sound, with 300 sectors of MODE1/2352; the drive counts as empty
  // only because no track is audio.
  const std::string cue = WriteCueBin(dir, "data", {{300, false}});
  ::testing::internal::CaptureStderr();
  auto drives = Drives::FromList(cue, clock);
  EXPECT_FALSE(drives->HoldsAudioDisc('D'));
  EXPECT_FALSE(drives->Serial('D').has_value());
  // Compares the whole output, so a second line from the Serial call would fail here. The path is
  // given in full once, and the reason then uses the bare file name.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "quorvane-cdplayer: drive D: disc image " + cue +
                ": data.cue: no audio tracks in it; the drive is empty\n");
}

}  // namespace
}  // namespace cdaudio::testing

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "DiscImages.h"
#include "platform/cdaudio/Device.h"
#include "platform/cdaudio/Drives.h"
#include "platform/sound/Output.h"
#include "platform/time/VirtualScheduler.h"

namespace cdaudio::testing {
namespace {

class CdDrives : public ::testing::Test {
 protected:
  TempDir dir;
  timing::VirtualScheduler clock;
};

TEST_F(CdDrives, LettersFollowTheListFromD) {
  const std::string a = WriteCueBin(dir, "a", {{75}});
  const std::string b = WriteToc(dir, "b", {75});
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
    DriveList list(a + ":demo");
    auto listed = Drives::FromSystem(clock);
    EXPECT_EQ(listed->Letters(), (std::vector<char>{'D', 'E'}));
    EXPECT_EQ(listed->Find('D')->Name(), a);
  }
  // Empty (or unset), the machine's drives count; with none, D is the demo.
  DriveList empty("");
  auto machine = Drives::FromSystem(clock);
  ASSERT_FALSE(machine->Letters().empty());
  if (machine->Find('D')->Name() != "demo") {
    GTEST_SKIP() << "this machine has a CD drive: " << machine->Find('D')->Name();
  }
  EXPECT_EQ(machine->Letters(), (std::vector<char>{'D'}));
  EXPECT_TRUE(machine->HoldsAudioDisc('D'));
}

TEST_F(CdDrives, ADeviceThatIsNotThereIsEmptyAndCannotBeOpened) {
  const std::string path = "/dev/qv-no-such-drive";
  ::testing::internal::CaptureStderr();
  auto drives = Drives::FromList(path, clock);
  EXPECT_FALSE(drives->HoldsAudioDisc('D'));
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

struct BadImage {
  const char* name;
  std::function<std::string(const TempDir&)> make;  // returns the path to list
  const char* reason;                               // part of the line on stderr
};

TEST_F(CdDrives, AMissingTruncatedOrGarbageImageIsAnEmptyDrive) {
  const std::vector<BadImage> cases = {
      {"missing", [](const TempDir& d) { return d.File("gone.cue"); }, "No such file or directory"},
      {"cue without its bin",
       [](const TempDir& d) {
         const std::string cue = WriteCueBin(d, "lonely", {{75}});
         std::filesystem::remove(d.File("lonely.bin"));
         return cue;
       },
       "lonely.bin"},
      {"truncated bin",
       [](const TempDir& d) {
         // The cue promises three tracks; the bin ends inside the second.
         const std::string cue = WriteCueBin(d, "cut", {{75}, {75}, {75}});
         std::filesystem::resize_file(d.File("cut.bin"), 100 * kSectorBytes + 17);
         return cue;
       },
       "truncated"},
      {"garbage cue",
       [](const TempDir& d) {
         return WriteFile(d, "noise.cue", std::string(kNoise, sizeof kNoise - 1));
       },
       "not a disc image"},
      {"empty cue", [](const TempDir& d) { return WriteFile(d, "empty.cue", ""); }, ""},
      {"garbage toc",
       [](const TempDir& d) { return WriteFile(d, "noise.toc", "CD_DA\nTRACK WHAT\n\x01\x02"); },
       ""},
      {"toc longer than its data",
       [](const TempDir& d) {
         const std::string toc = WriteToc(d, "short", {75, 75});
         std::filesystem::resize_file(d.File("short.bin"), 80 * kSectorBytes);
         return toc;
       },
       ""},
      {"a directory",
       [](const TempDir& d) {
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
    EXPECT_EQ(device->Open('D'), 0u);
    EXPECT_EQ(device->Ready().value, 0u);
    EXPECT_EQ(device->Mode().value, MCI_MODE_NOT_READY);
    EXPECT_EQ(device->Play({}), MCIERR_DEVICE_NOT_READY);
    device.reset();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("drive D: disc image " + path + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_NE(err.find("; the drive is empty\n"), std::string::npos) << err;
  }
}

TEST_F(CdDrives, AnImageThatComesBackIsReadAgain) {
  const std::string cue = WriteCueBin(dir, "back", {{75}});
  std::filesystem::rename(dir.File("back.bin"), dir.File("away.bin"));
  ::testing::internal::CaptureStderr();
  auto drives = Drives::FromList(cue, clock);
  EXPECT_FALSE(drives->HoldsAudioDisc('D'));
  std::filesystem::rename(dir.File("away.bin"), dir.File("back.bin"));
  EXPECT_TRUE(drives->HoldsAudioDisc('D'));
  ::testing::internal::GetCapturedStderr();
}

TEST_F(CdDrives, ADataOnlyDiscHoldsNoAudioButHasASerial) {
  auto drives = Drives::FromList(WriteCueBin(dir, "data", {{300, false}}), clock);
  EXPECT_FALSE(drives->HoldsAudioDisc('D'));
  EXPECT_TRUE(drives->Serial('D').has_value());
}

}  // namespace
}  // namespace cdaudio::testing

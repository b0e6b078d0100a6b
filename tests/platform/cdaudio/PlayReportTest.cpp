// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "DeviceFixture.h"
#include "platform/cdaudio/DigitalDevice.h"
#include "platform/cdaudio/PlayReport.h"

namespace cdaudio::testing {
namespace {

// Two tracks of 2 s each.
const std::vector<TrackLayout> kDisc = {{150}, {150}};

// Plays a virtual two-track disc through a DigitalDevice and checks the report it gives: where the
// disc stands, how many frames were heard, and the underruns. Time moves only through Advance, so
// the frame counts are exact at 44100 a second. The plain tests after it check the report's text
// and its writing to a file without any device.
class CdPlayReport : public DeviceFixture {
 protected:
  void SetUp() override {
    drives = Drives::FromList(WriteCueBin(dir, "disc", kDisc), clock);
    digital = std::make_unique<DigitalDevice>(*drives, clock, *output);
    ASSERT_EQ(digital->Open('D'), 0u);
    // With TMSF set, the seek below can name track 2 by its number.
    ASSERT_EQ(digital->SetTimeFormat(MCI_FORMAT_TMSF), 0u);
  }
  void TearDown() override { digital.reset(); }
  std::unique_ptr<DigitalDevice> digital;
};

TEST_F(CdPlayReport, TellsWhereTheDiscIsAndWhatTheRunPlayed) {
  EXPECT_EQ(FormatPlayReport(digital->Report()), "position 0.000\nplayed 0.000\nunderruns 0\n");

  ASSERT_EQ(digital->Play({}), 0u);
  Advance(1000);
  ASSERT_EQ(digital->Pause(), 0u);
  // An empty play after a pause goes on from there: 44100 frames before it and 22050 after make
  // 66150.
  ASSERT_EQ(digital->Play({}), 0u);
  Advance(500);
  PlayReport now = digital->Report();
  EXPECT_EQ(now.frame, 66150u);  // while playing: what is heard
  EXPECT_EQ(now.played, 66150u);

  // A seek moves the disc; the run has played what it has played.
  ASSERT_EQ(digital->SeekTo(MakeTmsf(2, 0, 0, 0)), 0u);
  ASSERT_EQ(digital->Play({}), 0u);
  Advance(250);
  ASSERT_EQ(digital->Stop(), 0u);
  ASSERT_EQ(digital->Close(), 0u);
  now = digital->Report();
  // Track 2 starts at sector 150, frame 88200; 250 ms more is 11025 frames, so 99225 / 44100 gives
  // 2.250 s.
  EXPECT_EQ(now.frame, 150u * 588 + 11025);  // kept after the close, for the report at exit
  EXPECT_EQ(now.played, 66150u + 11025);
  EXPECT_EQ(now.underruns, 0u);
  EXPECT_EQ(FormatPlayReport(now), "position 2.250\nplayed 1.750\nunderruns 0\n");
}

TEST(CdPlayReportText, SecondsToTheMillisecondAndTheUnderruns) {
  // Milliseconds are cut, not rounded: 44 frames are 0.998 ms and show as .000, and 44099 frames
  // stay at 0.999.
  EXPECT_EQ(FormatPlayReport({44100 * 61 + 44, 44099, 3}),
            "position 61.000\nplayed 0.999\nunderruns 3\n");
}

TEST(CdPlayReportFile, IsWrittenOrSaysWhyNot) {
  TempDir dir;
  std::string why;
  const std::string path = dir.File("report");
  ASSERT_TRUE(WritePlayReport(path, {88200, 88200, 1}, &why)) << why;
  std::ostringstream text;
  // The temporary stream lives until the end of the statement, long enough for its buffer to be
  // copied.
  text << std::ifstream(path).rdbuf();
  EXPECT_EQ(text.str(), "position 2.000\nplayed 2.000\nunderruns 1\n");

  // The parent directory does not exist, so the write fails and `why` takes the system's reason.
  EXPECT_FALSE(WritePlayReport(dir.File("missing/report"), {}, &why));
  EXPECT_EQ(why, "No such file or directory");
}

}  // namespace
}  // namespace cdaudio::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "DeviceFixture.h"
#include "platform/cdaudio/DemoDisc.h"

namespace cdaudio::testing {
namespace {

// Checks the generated demo disc, first as a table of contents and a source of samples, then
// through the real device. ReadSectors fetches stereo samples for the tests that compare sound,
// and the fixture at the end plays the disc on the virtual clock.
std::vector<std::int16_t> ReadSectors(Source& source, std::int32_t from, int count) {
  std::vector<std::int16_t> pcm(std::size_t(count) * kFramesPerSector * 2);
  EXPECT_EQ(source.Read(from, count, pcm.data()), ReadResult::kOk);
  return pcm;
}

TEST(CdDemo, HasTwelveTracksOfTwentyToSixtySeconds) {
  const Toc toc = DemoToc();
  EXPECT_TRUE(toc.Problem().empty());
  ASSERT_EQ(toc.Count(), 12);
  EXPECT_EQ(toc.tracks.front().start, 0);
  for (const Track& t : toc.tracks) {
    // In sectors, 75 to the second, so the limits below are 1500 and 4500.
    const std::int32_t length = toc.End(t.number) - t.start;
    EXPECT_GE(length, 20 * 75) << t.number;
    EXPECT_LE(length, 60 * 75) << t.number;
    EXPECT_TRUE(t.audio);
  }
}

TEST(CdDemo, EachTrackIsItsOwnPhraseAtItsOwnLoudness) {
  const Toc toc = DemoToc();
  auto source = MakeDemoSource();
  std::set<int> peaks;
  std::set<std::vector<int>> tunes;
  for (const Track& t : toc.tracks) {
    // The first four seconds: loudest sample, and zero crossings in each
    // tenth of a second, which follow the notes' pitches.
    const auto pcm = ReadSectors(*source, t.start, 4 * 75);
    int peak = 0;
    std::vector<int> crossings(40, 0);
    for (std::size_t i = 1; i < pcm.size() / 2; ++i) {
      peak = std::max(peak, std::abs(int(pcm[2 * i])));
      // Looks at the left channel only. Four seconds are 176400 frames, so the index runs from 0
      // to 39.
      if ((pcm[2 * i] < 0) != (pcm[2 * i - 2] < 0)) ++crossings[i * 10 / 44100];
    }
    EXPECT_GT(peak, 1000) << t.number;
    // Two tracks count as equally loud unless their peaks fall in different steps of 256.
    peaks.insert(peak / 256);
    tunes.insert(crossings);
  }
  EXPECT_EQ(peaks.size(), 12u);
  EXPECT_EQ(tunes.size(), 12u);
}

TEST(CdDemo, AnySectorReadsTheSameHoweverItIsReached) {
  auto one = MakeDemoSource();
  auto two = MakeDemoSource();
  const auto whole = ReadSectors(*one, 5000, 8);
  std::vector<std::int16_t> pieces;
  // Read backwards, so a source that carried its state on from the previous read would give other
  // samples.
  for (int i = 7; i >= 0; --i) {
    const auto s = ReadSectors(*two, 5000 + i, 1);
    pieces.insert(pieces.begin(), s.begin(), s.end());
  }
  EXPECT_EQ(whole, pieces);
}

class CdDemoDevice : public DeviceFixture {};

TEST_F(CdDemoDevice, PlaysOnAMachineWithoutDrives) {
  UseDrives("demo");
  ASSERT_EQ(device->Open('D'), 0u);
  EXPECT_EQ(device->TrackCount().value, 12u);
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(1000);
  EXPECT_EQ(Where(), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(heard.Total(), 44100u);
  ASSERT_EQ(device->OpenDoor(), 0u);
  EXPECT_EQ(device->Mode().value, MCI_MODE_OPEN);
  ASSERT_EQ(device->CloseDoor(), 0u);
  // A closed tray needs two seconds before the disc is ready.
  Advance(2000);
  EXPECT_EQ(device->Ready().value, 1u);
}

}  // namespace
}  // namespace cdaudio::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/cdaudio/Mci.h"
#include "platform/cdaudio/Toc.h"

namespace cdaudio {
namespace {

TEST(CdTmsf, PacksTrackMinutesSecondsAndFramesIntoBytesZeroToThree) {
  EXPECT_EQ(MakeTmsf(3, 4, 59, 0), 0x3B0403u);
  const std::uint32_t p = MakeTmsf(99, 255, 59, 74);
  EXPECT_EQ(p, 0x4A3BFF63u);
  EXPECT_EQ(TmsfTrack(p), 99);
  EXPECT_EQ(TmsfMinutes(p), 255);
  EXPECT_EQ(TmsfSeconds(p), 59);
  EXPECT_EQ(TmsfFrames(p), 74);
}

TEST(CdToc, FindsTheTrackOfASector) {
  const Toc toc{{{1, 0}, {2, 100}, {3, 250, false}}, 400};
  EXPECT_EQ(toc.At(-1), nullptr);
  EXPECT_EQ(toc.At(0)->number, 1);
  EXPECT_EQ(toc.At(99)->number, 1);
  EXPECT_EQ(toc.At(100)->number, 2);
  EXPECT_EQ(toc.At(399)->number, 3);
  EXPECT_EQ(toc.At(400)->number, 3);  // the lead-out counts to the last track
  EXPECT_EQ(toc.End(1), 100);
  EXPECT_EQ(toc.End(3), 400);
  EXPECT_EQ(toc.Find(4), nullptr);
  EXPECT_EQ(toc.AudioEnd(), 250);
  EXPECT_TRUE(toc.HasAudio());
  EXPECT_FALSE((Toc{{{1, 0, false}}, 400}).HasAudio());
}

TEST(CdToc, TellsAnUnusableTableFromAUsableOne) {
  const std::vector<std::pair<Toc, bool>> cases = {
      {{{{1, 0}, {2, 100}}, 200}, true},
      {{{{5, 0}, {6, 100}}, 200}, true},    // numbering need not start at 1
      {{{}, 200}, false},                   // no tracks
      {{{{1, 0}, {2, 100}}, 100}, false},   // lead-out inside the last track
      {{{{1, 0}, {2, 100}}, 50}, false},    // a truncated image's lead-out
      {{{{1, 0}, {2, 0}}, 200}, false},     // overlapping
      {{{{1, 100}, {2, 50}}, 200}, false},  // backwards
      {{{{1, 0}, {3, 100}}, 200}, false},   // a gap in the numbers
      {{{{0, 0}}, 200}, false},
      {{{{1, -5}}, 200}, false},
  };
  for (const auto& [toc, usable] : cases) {
    EXPECT_EQ(toc.Problem().empty(), usable)
        << toc.Count() << " tracks, lead-out " << toc.leadout << ": " << toc.Problem();
  }
}

}  // namespace
}  // namespace cdaudio

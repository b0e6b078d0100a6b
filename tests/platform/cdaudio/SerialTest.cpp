// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "DiscImages.h"
#include "platform/cdaudio/DemoDisc.h"
#include "platform/cdaudio/Drives.h"
#include "platform/cdaudio/Serial.h"
#include "platform/time/VirtualScheduler.h"

namespace cdaudio::testing {
namespace {

// Absolute 04:08:57 and 07:32:42 are sectors 18507 and 33792 of the program
// area (each less the two-second lead-in).
constexpr std::int32_t k040857 = (4 * 60 + 8) * 75 + 57 - 150;
constexpr std::int32_t k073242 = (7 * 60 + 32) * 75 + 42 - 150;

struct SerialCase {
  const char* name;
  Toc toc;
  std::uint32_t serial;
};

TEST(CdSerial, FollowsTheTableOfContents) {
  const std::vector<SerialCase> cases = {
      // 0x000200 + 0x040839, and for two tracks the length 33942 - 150.
      {"worked example", {{{1, 0}, {2, k040857}}, k073242}, 0x00048E39},
      // One track: 0x000200 plus 15000 sectors of length.
      {"one track", {{{1, 0}}, 15000}, 0x00003C98},
      // Three tracks: only the starts, 0x000200 + 0x040839 + 0x07202A.
      {"three tracks", {{{1, 0}, {2, k040857}, {3, k073242}}, 40000}, 0x000B2A63},
      // A data track counts like any other.
      {"data track", {{{1, 0}, {2, k040857, false}, {3, k073242}}, 40000}, 0x000B2A63},
      // 00:02:33 and 00:15:25; the length runs from the first track, and
      // the first start's frame byte (33) counts once more.
      {"late first track", {{{1, 33}, {2, 1000}}, 2000}, 0x000221 + 0x000F19 + 1967 + 33},
      // One track starting at 00:03:07: its start, its length and 7 again.
      {"one track off a second", {{{1, 82}}, 15082}, 0x000307 + 15000 + 7},
      // Three tracks add no length and no frame, however the first starts.
      {"three tracks, late first",
       {{{1, 33}, {2, 1000}, {3, 2000}}, 3000},
       0x000221 + 0x000F19 + 0x001C32},
  };
  for (const SerialCase& c : cases) {
    EXPECT_EQ(VolumeSerial(c.toc), c.serial) << c.name;
  }
}

TEST(CdSerial, TheSameDiscHasTheSameSerialOnEveryLoad) {
  TempDir dir;
  timing::VirtualScheduler clock;
  // The worked example's disc, its .bin a hole of 33792 sectors.
  const std::string cue = WriteCueBin(dir, "worked", {{k040857}, {k073242 - k040857}}, true);
  auto drives = Drives::FromList(cue + ":demo", clock);
  EXPECT_EQ(drives->Serial('D'), 0x00048E39u);
  EXPECT_EQ(drives->Serial('D'), 0x00048E39u);
  auto again = Drives::FromList(cue + ":demo", clock);
  EXPECT_EQ(again->Serial('D'), 0x00048E39u);
  EXPECT_EQ(again->Serial('E'), drives->Serial('E'));
  EXPECT_NE(drives->Serial('E'), drives->Serial('D'));
  EXPECT_FALSE(drives->Serial('F').has_value());
}

}  // namespace
}  // namespace cdaudio::testing

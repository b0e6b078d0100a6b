// SPDX-License-Identifier: GPL-3.0-or-later
// Shuffle and Resume Discs on the real device, with generated disc images and
// the null sink, on the virtual clock: what is heard is what the panel says.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "../platform/cdaudio/DiscImages.h"
#include "RealPlayerFixture.h"
#include "app/FMainForm.h"
#include "platform/cdaudio/Mci.h"

using namespace tk;
using namespace cdaudio;
using cdaudio::testing::TrackLayout;
using cdaudio::testing::WriteCueBin;

namespace {

class RealShuffle : public RealPlayerTest {};

TEST_F(RealShuffle, EachTrackOfAPassIsHeardToItsEndAndNothingOfTheNextOnTheDisc) {
  // A data track first and one between: five audio tracks of 2 s.
  const std::string disc =
      WriteCueBin(dir, "mixed", {{150, false}, {150}, {150}, {150, false}, {150}, {150}, {150}});
  store = store::Store::Open(dir.File("registry.sqlite3"));
  {
    store::TRegIniFile ini(store, "Quorvane");
    ini.OpenKey("CD Player", true);
    ini.WriteString("", "Shuffle", "1");
  }
  Start(disc);
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  const std::vector<std::uint8_t> pass = form->FShuffle->Pass();
  ASSERT_EQ(std::set<std::uint8_t>(pass.begin(), pass.end()),
            (std::set<std::uint8_t>{2, 3, 5, 6, 7}));
  std::vector<std::uint8_t> heard_tracks;
  for (int ms = 0; ms < 20'000 && form->FPlayerMode == MCI_MODE_PLAY; ms += 20) {
    Advance(20);
    const std::uint32_t at = device->Position().value;
    if (device->Mode().value != MCI_MODE_PLAY) continue;
    // Only the track the panel names is heard; its very end reads as the
    // next track's first frame.
    const bool at_end = TmsfTrack(at) == form->FTrack + 1 && (at >> 8) == 0;
    ASSERT_TRUE(TmsfTrack(at) == form->FTrack || at_end)
        << "heard track " << int(TmsfTrack(at)) << " while track " << int(form->FTrack) << " shows";
    if (!at_end && (heard_tracks.empty() || heard_tracks.back() != TmsfTrack(at)))
      heard_tracks.push_back(TmsfTrack(at));
  }
  EXPECT_EQ(heard_tracks, pass);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_STOP);
}

TEST_F(RealShuffle, AResumedDiscPlaysOnWhereItWasStoppedAfterARestart) {
  const std::string disc = WriteCueBin(dir, "plain", {{750}, {750}, {750}});  // 10 s each
  store = store::Store::Open(dir.File("registry.sqlite3"));
  {
    store::TRegIniFile ini(store, "Quorvane");
    ini.OpenKey("CD Player", true);
    ini.WriteString("", "Resume Discs", "1");
  }
  Start(disc);
  Advance(13'500);  // 3.5 s into track 2
  Click(form->StopButton);
  const auto kept = form->MyDiscMan1->LastPosition();
  ASSERT_TRUE(kept);
  EXPECT_EQ(TmsfTrack(*kept), 2);
  EXPECT_EQ(TmsfSeconds(*kept), 3);
  form->Close();
  delete form;
  form = nullptr;
  device.reset();
  Start(disc);
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  Advance(1000);
  const std::uint32_t at = device->Position().value;
  EXPECT_EQ(TmsfTrack(at), 2);
  EXPECT_EQ(TmsfSeconds(at), 4);
  EXPECT_EQ(form->FTrack, 2);
}

}  // namespace

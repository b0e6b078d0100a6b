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
#include "platform/sound/NullSink.h"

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

// On the program's clock, hidden in the tray, nothing but the sound's own
// ticks wakes the player: the next track of a pass must start the moment the
// last one's sound ends, as the next track on the disc does, not at the
// play's next look half a second on.
class RealShuffleOnTheProgramsClock : public RealShuffle {
 protected:
  RealShuffleOnTheProgramsClock() {
    scheduler.ShareWakes(true);
    null_tick = sound::NullSink::kProgramTick;
  }
};

TEST_F(RealShuffleOnTheProgramsClock, HiddenEachTrackOfAPassFollowsTheLastWithoutSilence) {
  // Tracks that end off the sink's half-second grid.
  const std::vector<std::int32_t> sectors = {392, 401, 377, 415};
  const std::string disc = WriteCueBin(dir, "odd", {{392}, {401}, {377}, {415}});
  store = store::Store::Open(dir.File("registry.sqlite3"));
  {
    store::TRegIniFile ini(store, "Quorvane");
    ini.OpenKey("CD Player", true);
    ini.WriteString("", "Shuffle", "1");
  }
  Start(disc);
  form->Hide();
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  const std::vector<std::uint8_t> pass = form->FShuffle->Pass();
  ASSERT_EQ(pass.size(), 4u);
  std::vector<std::uint8_t> shown{form->FTrack};
  std::uint64_t played = output->TotalPlayed();
  int silent_ms = 0, quiet = 0;
  for (int ms = 0; ms < 30'000 && form->FPlayerMode == MCI_MODE_PLAY; ++ms) {
    Advance(1);
    if (form->FTrack != shown.back() && form->FPlayerMode == MCI_MODE_PLAY)
      shown.push_back(form->FTrack);
    const std::uint64_t now = output->TotalPlayed();
    if (now == played) {
      ++quiet;
      continue;
    }
    silent_ms += quiet;  // only a pause that sound follows
    quiet = 0;
    played = now;
  }
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_STOP);
  EXPECT_EQ(shown, pass);
  EXPECT_EQ(silent_ms, 0);
  std::uint64_t whole = 0;
  for (std::int32_t s : sectors)
    whole += std::uint64_t(s) * kFramesPerSector;
  EXPECT_EQ(played, whole) << "every track heard once, to its end";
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

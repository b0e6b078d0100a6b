// SPDX-License-Identifier: GPL-3.0-or-later
// Shuffling: the order's passes on their own, then the panel playing them on
// the scripted device and the virtual clock.
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <set>

#include "MainFormFixture.h"
#include "app/ShuffleOrder.h"
#include "platform/cdaudio/Mci.h"

using namespace tk;
using namespace cdaudio;

namespace {

using Tracks = std::vector<std::uint8_t>;

Tracks OneTo(int n) {
  Tracks t(std::size_t(n), 0);
  std::iota(t.begin(), t.end(), std::uint8_t(1));
  return t;
}

TShuffleOrder::TRandom Seeded(unsigned seed) {
  auto engine = std::make_shared<std::mt19937>(seed);
  return [engine](std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(*engine);
  };
}

// Every track of `tracks` once, in some order.
bool IsPassOver(Tracks pass, Tracks tracks) {
  std::sort(pass.begin(), pass.end());
  std::sort(tracks.begin(), tracks.end());
  return pass == tracks;
}

// The whole pass as Next walks it, from the first.
Tracks Walk(TShuffleOrder& order) {
  Tracks seen{order.Current()};
  while (const std::uint8_t t = order.Next())
    seen.push_back(t);
  return seen;
}

// --- the order on its own -------------------------------------------------------

TEST(ShuffleOrder, EachPassHoldsEveryTrackOnce) {
  const Tracks with_gaps = {2, 3, 4, 6, 7, 8, 9};  // 1, 5 and 10 hold data
  for (const Tracks& tracks : {OneTo(1), OneTo(2), OneTo(3), OneTo(12), OneTo(99), with_gaps}) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(::testing::Message() << tracks.size() << " tracks, seed " << seed);
      TShuffleOrder order(Seeded(seed));
      order.NewPass(tracks);
      const Tracks walked = Walk(order);
      EXPECT_EQ(walked, order.Pass());
      EXPECT_TRUE(IsPassOver(walked, tracks));
      // The end stays the end.
      EXPECT_EQ(order.Next(), 0);
      EXPECT_EQ(order.Current(), walked.back());
    }
  }
}

TEST(ShuffleOrder, TheRandomSourceDecidesTheWholeOrder) {
  // Position i takes the track at i + random(n - i).
  TShuffleOrder lowest([](std::size_t) { return 0; });
  lowest.NewPass({1, 2, 3, 4});
  EXPECT_EQ(lowest.Pass(), (Tracks{1, 2, 3, 4}));
  TShuffleOrder highest([](std::size_t bound) { return bound - 1; });
  highest.NewPass({1, 2, 3, 4});
  EXPECT_EQ(highest.Pass(), (Tracks{4, 1, 2, 3}));
  // Each track is as likely at the front as any other.
  std::vector<int> front(13, 0);
  TShuffleOrder order(Seeded(7));
  for (int i = 0; i < 12000; ++i) {
    order.NewPass(OneTo(12));
    ++front[order.Current()];
  }
  for (int t = 1; t <= 12; ++t)
    EXPECT_NEAR(front[std::size_t(t)], 1000, 150) << "track " << t;
}

TEST(ShuffleOrder, AGivenFirstStartsThePassAndTheLastOfThePassBeforeNever) {
  for (unsigned seed = 1; seed <= 50; ++seed) {
    TShuffleOrder order(Seeded(seed));
    order.NewPass(OneTo(5), 4);
    EXPECT_EQ(order.Current(), 4);
    EXPECT_TRUE(IsPassOver(order.Pass(), OneTo(5)));
    order.NewPass(OneTo(5), 0, 3);
    EXPECT_NE(order.Current(), 3);
    EXPECT_TRUE(IsPassOver(order.Pass(), OneTo(5)));
  }
  // A first that is not among the tracks (a data track) is drawn instead.
  TShuffleOrder order([](std::size_t) { return 0; });
  order.NewPass({2, 3}, 1);
  EXPECT_EQ(order.Pass(), (Tracks{2, 3}));
  // One track: the pass after it can only begin with it.
  order.NewPass({5}, 0, 5);
  EXPECT_EQ(order.Pass(), (Tracks{5}));
  order.NewPass({});
  EXPECT_FALSE(order.HasPass());
  EXPECT_EQ(order.Current(), 0);
  EXPECT_EQ(order.Next(), 0);
  EXPECT_EQ(order.Previous(), 0);
}

TEST(ShuffleOrder, PreviousGoesBackAlongThePassAndStopsAtItsFirst) {
  TShuffleOrder order([](std::size_t bound) { return bound - 1; });
  order.NewPass({1, 2, 3, 4});  // 4 1 2 3
  EXPECT_EQ(order.Previous(), 4);
  EXPECT_EQ(order.Next(), 1);
  EXPECT_EQ(order.Next(), 2);
  EXPECT_EQ(order.Previous(), 1);
  EXPECT_EQ(order.Previous(), 4);
  EXPECT_EQ(order.Previous(), 4);
}

struct ChoiceCase {
  const char* name;
  int steps;  // Next this often before the choice
  std::uint8_t chosen;
  Tracks after;  // the pass then, the choice at the cursor
  std::size_t cursor;
  bool known;
};

class ShuffleChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ShuffleChoice, TheChosenTrackPlaysAndThePassGoesOnFromThere) {
  const ChoiceCase& c = GetParam();
  TShuffleOrder order([](std::size_t) { return 0; });
  order.NewPass({1, 2, 3, 4, 5});
  for (int i = 0; i < c.steps; ++i)
    order.Next();
  EXPECT_EQ(order.Choose(c.chosen), c.known);
  EXPECT_EQ(order.Pass(), c.after);
  EXPECT_EQ(order.Current(), c.after[c.cursor]);
  // What has not been played yet still comes, each once.
  Tracks rest;
  while (const std::uint8_t t = order.Next())
    rest.push_back(t);
  EXPECT_EQ(rest, Tracks(c.after.begin() + std::ptrdiff_t(c.cursor) + 1, c.after.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShuffleChoice,
    ::testing::Values(
        // At 2, the user picks 4: 3 is skipped for now and still comes.
        ChoiceCase{
            "ALaterTrackPlaysNextAndTheSkippedOnesStillCome", 1, 4, {1, 2, 4, 3, 5}, 2, true},
        // At 3, the user picks 1 again: it plays, and 4 and 5 follow.
        ChoiceCase{
            "ATrackPlayedAlreadyPlaysAgainAndTheRestFollows", 2, 1, {2, 3, 1, 4, 5}, 2, true},
        ChoiceCase{"TheCurrentTrackStays", 2, 3, {1, 2, 3, 4, 5}, 2, true},
        ChoiceCase{"TheLastTrackAtTheStart", 0, 5, {1, 5, 2, 3, 4}, 1, true},
        ChoiceCase{"ATrackNotInThePassChangesNothing", 1, 9, {1, 2, 3, 4, 5}, 1, false}),
    [](const ::testing::TestParamInfo<ChoiceCase>& p) { return p.param.name; });

// --- the panel playing them ------------------------------------------------------

class ShuffleTest : public MainFormTest {
 protected:
  // The tracks each play was started for, in order ("play to N ...").
  std::vector<int> PlaysTo() const {
    std::vector<int> tracks;
    for (const std::string& line : device.log) {
      int t = 0;
      if (std::sscanf(line.c_str(), "play to %d", &t) == 1) tracks.push_back(t);
    }
    return tracks;
  }
  int UnboundedPlays() const {
    return int(std::count(device.log.begin(), device.log.end(), "play"));
  }
  Tracks Pass() const { return form->FShuffle->Pass(); }
  // The digits' track.
  int TrackShown() const { return form->HTrack->Value() * 10 + form->LTrack->Value(); }
};

struct PassCase {
  const char* name;
  int tracks;
  std::vector<int> data;  // tracks that hold data
};

class ShuffledPass : public ShuffleTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(ShuffledPass, PlaysEveryAudioTrackOnceThenStopsAsAtTheEndOfTheDisc) {
  const PassCase& c = GetParam();
  Insert(std::vector<int>(std::size_t(c.tracks), 3));
  for (int t : c.data)
    drive[0]->MarkData(t);
  shuffle_random = Seeded(3);
  WriteSetting("Shuffle", "1");
  Start();
  EXPECT_TRUE(form->Shuffle1->Checked());
  Tracks audio;
  for (int t = 1; t <= c.tracks; ++t)
    if (std::find(c.data.begin(), c.data.end(), t) == c.data.end())
      audio.push_back(std::uint8_t(t));
  const Tracks pass = Pass();
  ASSERT_TRUE(IsPassOver(pass, audio));
  // Each track shows its own number and name while it plays.
  std::vector<int> shown;
  for (int s = 0; s < 4 * c.tracks + 4; ++s) {
    Advance(1000);
    if (form->FPlayerMode == MCI_MODE_PLAY && (shown.empty() || shown.back() != TrackShown()))
      shown.push_back(TrackShown());
  }
  EXPECT_EQ(PlaysTo(), std::vector<int>(pass.begin(), pass.end()));
  EXPECT_EQ(shown, std::vector<int>(pass.begin(), pass.end()));
  EXPECT_EQ(UnboundedPlays(), 0);
  // The end of the pass is the end of the disc: stopped at track 1.
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_STOP);
  EXPECT_EQ(device.Mode().value, MCI_MODE_STOP);
  EXPECT_EQ(form->FTrack, 1);
  EXPECT_EQ(device.log.back(), "seek 1 00:00");
}

INSTANTIATE_TEST_SUITE_P(
    Discs, ShuffledPass,
    ::testing::Values(PassCase{"OneTrack", 1, {}}, PassCase{"TwoTracks", 2, {}},
                      PassCase{"ThreeTracks", 3, {}}, PassCase{"TwelveTracks", 12, {}},
                      PassCase{"NinetyNineTracks", 99, {}}, PassCase{"DataFirstAndLast", 6, {1, 6}},
                      PassCase{"DataBetween", 5, {3}}),
    [](const ::testing::TestParamInfo<PassCase>& p) { return p.param.name; });

TEST_F(ShuffleTest, OffByDefaultAndTheDiscPlaysInItsOrder) {
  Insert({3, 3, 3});
  Start();
  EXPECT_FALSE(form->Shuffle1->Checked());
  EXPECT_EQ(form->Shuffle1->Caption(), "S&huffle");
  EXPECT_EQ(ItemBelow(form->LookUpNames1), form->Shuffle1);
  Advance(12000);
  EXPECT_TRUE(PlaysTo().empty());
  EXPECT_EQ(UnboundedPlays(), 1);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_STOP);
}

TEST_F(ShuffleTest, NextAndPreviousFollowThePassAndNextAfterItsLastDrawsANewOne) {
  Insert({30, 30, 30, 30});
  shuffle_random = Seeded(11);
  WriteSetting("Shuffle", "1");
  Start();
  const Tracks pass = Pass();
  EXPECT_EQ(form->FTrack, pass[0]);
  EXPECT_EQ(TrackShown(), pass[0]);
  Click(form->PrevButton);  // the first stays the first
  EXPECT_EQ(form->FTrack, pass[0]);
  for (std::size_t i = 1; i < pass.size(); ++i) {
    Click(form->NextButton);
    EXPECT_EQ(form->FTrack, pass[i]);
    EXPECT_EQ(TrackShown(), pass[i]);
    EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
    char want[32];
    std::snprintf(want, sizeof want, "play to %d 00:30", pass[i]);
    EXPECT_EQ(device.log.back(), want);
  }
  Click(form->PrevButton);
  EXPECT_EQ(form->FTrack, pass[2]);
  Click(form->NextButton);
  EXPECT_EQ(form->FTrack, pass[3]);
  Click(form->NextButton);
  EXPECT_TRUE(IsPassOver(Pass(), OneTo(4)));
  EXPECT_NE(Pass()[0], pass[3]);
  EXPECT_EQ(form->FTrack, Pass()[0]);
  // Paused, they position the device in the pass and play nothing.
  Click(form->PlayButton);
  const Tracks now = Pass();
  device.log.clear();
  Click(form->NextButton);
  EXPECT_EQ(form->FTrack, now[1]);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PAUSE);
  EXPECT_TRUE(PlaysTo().empty());
  Click(form->PlayButton);
  EXPECT_EQ(PlaysTo(), (std::vector<int>{now[1]}));
}

TEST_F(ShuffleTest, ATrackButtonPlaysItsTrackAndThePassGoesOnWithTheRest) {
  Insert({5, 5, 5, 5, 5, 5});
  shuffle_random = [](std::size_t) { return 0; };  // the disc's order, to know it
  WriteSetting("Shuffle", "1");
  Start();
  EXPECT_EQ(Pass(), (Tracks{1, 2, 3, 4, 5, 6}));
  Click(form->TrackButton[5]);
  EXPECT_EQ(Pass(), (Tracks{1, 5, 2, 3, 4, 6}));
  EXPECT_EQ(TrackShown(), 5);
  Advance(6000);
  EXPECT_EQ(TrackShown(), 2);
  Click(form->TrackButton[1]);  // played already: again, and the rest after it
  EXPECT_EQ(TrackShown(), 1);
  Advance(6000 * 4);
  EXPECT_EQ(PlaysTo(), (std::vector<int>{1, 5, 2, 1, 3, 4, 6}));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_STOP);
}

TEST_F(ShuffleTest, WithRepeatEachPassIsDrawnAnew) {
  Insert(std::vector<int>(12, 2));
  shuffle_random = Seeded(5);
  WriteSetting("Shuffle", "1");
  WriteSetting("Repeat", "1");
  Start();
  std::vector<Tracks> passes{Pass()};
  for (int round = 0; round < 3; ++round) {
    Advance(12 * 2000 + 2000);
    ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
    passes.push_back(Pass());
  }
  const std::vector<int> plays = PlaysTo();
  ASSERT_GE(plays.size(), 36u);
  for (std::size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(std::vector<int>(plays.begin() + std::ptrdiff_t(12 * p),
                               plays.begin() + std::ptrdiff_t(12 * p + 12)),
              std::vector<int>(passes[p].begin(), passes[p].end()));
    EXPECT_TRUE(IsPassOver(passes[p], OneTo(12)));
    EXPECT_NE(passes[p], passes[p + 1]);
    EXPECT_NE(passes[p].back(), passes[p + 1].front());
  }
}

TEST_F(ShuffleTest, OffMidPassTheDiscsOrderGoesOnAfterTheTrackThatPlays) {
  Insert({5, 5, 5, 5, 5, 5});
  shuffle_random = [](std::size_t bound) { return bound - 1; };  // 6 1 2 3 4 5
  WriteSetting("Shuffle", "1");
  Start();
  Advance(7000);  // into the pass's second, track 1
  ASSERT_EQ(TrackShown(), 1);
  form->Shuffle1->Click();
  EXPECT_FALSE(form->Shuffle1->Checked());
  EXPECT_EQ(Setting("Shuffle"), "0");
  Advance(4000);  // track 1 plays to its end, then 2, 3 ... in the disc's order
  EXPECT_EQ(TrackShown(), 2);
  EXPECT_EQ(UnboundedPlays(), 1);
  Advance(5000);
  EXPECT_EQ(TrackShown(), 3);
  Advance(20000);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_STOP);
  EXPECT_EQ(PlaysTo(), (std::vector<int>{6, 1}));
}

TEST_F(ShuffleTest, OnWhilePlayingThePassStartsWithTheTrackThatPlaysOnFromWhereItIs) {
  Insert({10, 10, 10, 10});
  shuffle_random = Seeded(2);
  Start();
  Advance(3000);
  const std::size_t before = device.log.size();
  form->Shuffle1->Click();
  EXPECT_EQ(Setting("Shuffle"), "1");
  EXPECT_EQ(Pass()[0], 1);
  EXPECT_TRUE(IsPassOver(Pass(), OneTo(4)));
  // No seek: the track goes on where it was, and now ends with itself.
  EXPECT_EQ(std::vector<std::string>(device.log.begin() + std::ptrdiff_t(before), device.log.end()),
            (std::vector<std::string>{"play to 1 00:10"}));
  Advance(1000);
  EXPECT_EQ(Shown(), "01 00.04");
  Advance(7000);
  EXPECT_EQ(TrackShown(), Pass()[1]);
}

TEST_F(ShuffleTest, StoppedPlayDrawsANewPassAndShiftSTogglesLikeTheMenu) {
  Insert({5, 5, 5});
  shuffle_random = [](std::size_t bound) { return bound - 1; };  // 3 1 2
  Start();
  Click(form->StopButton);
  // The handlers take the key they use up; each call gets it afresh.
  auto key = [this](bool down) {
    std::uint16_t k = 'S';
    (down ? form->OnKeyDown : form->OnKeyUp)(form, k, ssShift);
  };
  key(true);
  key(false);
  EXPECT_TRUE(form->Shuffle1->Checked());
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_STOP);  // Shift+S is not S
  EXPECT_FALSE(form->FShuffle->HasPass());
  Click(form->PlayButton);
  EXPECT_EQ(Pass(), (Tracks{3, 1, 2}));
  EXPECT_EQ(TrackShown(), 3);
  EXPECT_EQ(PlaysTo(), (std::vector<int>{3}));
  // Held, it toggles once.
  key(true);
  key(true);
  key(false);
  EXPECT_FALSE(form->Shuffle1->Checked());
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"
#include "platform/cdaudio/Mci.h"

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tk;
using namespace cdaudio;

namespace {

// Exercises the player's main form through button clicks, held presses and releases, and checks
// what it shows and which commands reach the device. A disc is given as track lengths in seconds
// and has to be inserted before Start; Advance then moves time on in milliseconds, so polls, seek
// steps and drive waits fall at exact moments. The device keeps its commands in a log, where the
// order matters: a seek made during play ends with the seek and then play.
TEST_F(MainFormTest, PlayAfterPauseResumesWherePaused) {
  Insert({60});
  Start();
  Advance(4000);
  // The ten seconds spent paused must not count: 4 s before the pause and 1 s after it show as 5
  // s, where a clock that ran on would show 15.
  Click(form->PlayButton);
  Advance(10000);
  Click(form->PlayButton);
  EXPECT_EQ(form->PlayButton->Mode(), TMyPlayButtonMode::Pause);
  Advance(1000);
  EXPECT_EQ(Shown(), "01 00.05");
}

TEST_F(MainFormTest, PreviousAndNextKeepTheModeAndWrapOnlyForwards) {
  Insert({30, 30, 30});
  Start();
  struct Step {
    TControl* TMainForm::*button;
    int track;
  };
  // Playing: previous at 1 stays at 1, next wraps from 3 to 1.
  const std::pair<bool, int> steps[] = {{false, 1}, {true, 2}, {true, 3}, {true, 1}};
  for (auto [next, track] : steps) {
    // The two branches of a conditional need one type, so one is cast to TControl* and the other
    // converts to it.
    Click(next ? static_cast<TControl*>(form->NextButton) : form->PrevButton);
    EXPECT_EQ(form->FTrack, track);
    EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
    EXPECT_TRUE(form->Timer->Enabled());
    EXPECT_EQ(device.log.back(), "play");
  }
  Click(form->StopButton);
  // Clearing the log lets the next check compare all of it, which proves that Next on a stopped
  // player sends one seek and no play.
  device.log.clear();
  Click(form->NextButton);
  EXPECT_EQ(device.log, (std::vector<std::string>{"seek 2 00:00"}));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_STOP);
  EXPECT_EQ(Readout(), "02 00:00");
}

TEST_F(MainFormTest, AShortSeekPressIsOneStepAndPlayResumesFromIt) {
  Insert({90});
  Start();
  Advance(10000);  // the poll has read 00:10
  Press(form->SkipNextButton);
  EXPECT_EQ(device.log.back(), "stop");
  EXPECT_FALSE(form->Timer->Enabled());
  EXPECT_EQ(Readout().substr(3), "00:11");
  // 200 ms is below the 400 ms after which a held button steps again, so the release finds the
  // single step made by the press.
  Advance(200);
  Release(form->SkipNextButton);
  // Play is the last command after the release, so the seek is the one before it.
  EXPECT_EQ(device.log[device.log.size() - 2], "seek 1 00:11");
  EXPECT_EQ(device.log.back(), "play");
  EXPECT_TRUE(form->Timer->Enabled());
}

TEST_F(MainFormTest, HoldingASeekButtonStepsAt400MsAndThenEvery100Ms) {
  Insert({90});
  Start();
  Advance(20000);
  Press(form->SkipBackButton);
  EXPECT_EQ(Readout().substr(3), "00:19");
  Advance(399);
  EXPECT_EQ(Readout().substr(3), "00:19");
  Advance(1);
  EXPECT_EQ(Readout().substr(3), "00:18");
  // The step at 400 ms gave 00:18; three more, 100 ms apart, give 00:15.
  Advance(300);
  EXPECT_EQ(Readout().substr(3), "00:15");
  for (TMBar* bar : form->LBar)
    EXPECT_EQ(bar->Peak(), 0);
  Release(form->SkipBackButton);
  EXPECT_EQ(device.log[device.log.size() - 2], "seek 1 00:15");
  EXPECT_EQ(device.log.back(), "play");
}

TEST_F(MainFormTest, SeekingStopsAtTheStartAndAtTheEndOfTheTrack) {
  Insert({3, 30});
  Start();
  Advance(500);             // the first poll reads 00:00 of track 1
  Click(form->PlayButton);  // pause
  Press(form->SkipBackButton);
  Advance(1000);
  Release(form->SkipBackButton);
  EXPECT_EQ(Readout().substr(3), "00:00");
  EXPECT_EQ(device.log.back(), "seek 1 00:00");
  Press(form->SkipNextButton);
  // The press and the 17 repeats from 400 to 2000 ms make 18 steps, so without the limit the
  // readout would pass 00:03, the end of the 3 s track.
  Advance(2000);
  Release(form->SkipNextButton);
  EXPECT_EQ(Readout().substr(3), "00:03");
  EXPECT_EQ(device.log.back(), "seek 1 00:03");  // paused: positioned, nothing plays
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PAUSE);
}

TEST_F(MainFormTest, InjectWithADiscPlaysItOnceTheDriveIsReady) {
  Insert({30, 30});
  Start();
  Click(form->StopButton);  // stop
  Click(form->StopButton);  // eject
  Click(form->StopButton);  // inject
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_NOT_READY);
  EXPECT_EQ(form->StopButton->Mode(), TMyStopButtonMode::Inject);  // the door-open look stays
  EXPECT_TRUE(form->SeekDisc->Enabled());
  Advance(2000);  // the drive spins up in 2 s
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_FALSE(form->SeekDisc->Enabled());
  EXPECT_EQ(VisibleTrackButtons(), (std::vector<int>{1, 2}));
  EXPECT_EQ(form->PaintBox1->TitleText(), "No Name");
}

TEST_F(MainFormTest, InjectWithAnEmptyTrayGivesUpAfterAbout22Seconds) {
  Insert({30});
  Start();
  Click(form->StopButton);
  Click(form->StopButton);
  // The disc has to leave both the device and the drive, so that the inject finds the tray empty.
  device.RemoveDisc();
  drive[0]->Remove();
  Click(form->StopButton);
  // The checks at 21 s and 22 s bracket the moment of giving up: still waiting at the first,
  // finished at the second.
  Advance(21000);
  EXPECT_EQ(form->StopButton->Mode(), TMyStopButtonMode::Inject);
  EXPECT_TRUE(form->SeekDisc->Enabled());
  Advance(1000);
  EXPECT_FALSE(form->SeekDisc->Enabled());
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_NOT_READY);
  EXPECT_EQ(form->StopButton->Mode(), TMyStopButtonMode::Eject);
  EXPECT_EQ(form->PaintBox1->TitleText(), "No Disc");
}

TEST_F(MainFormTest, RepeatTogglesWithEveryClick) {
  Insert({30});
  Start();
  // Comparing with the starting value keeps the test independent of the button's default.
  const bool first = form->RepeatButton1->Continue();
  Click(form->RepeatButton1);
  EXPECT_NE(form->RepeatButton1->Continue(), first);
  Click(form->RepeatButton1);
  EXPECT_EQ(form->RepeatButton1->Continue(), first);
}

}  // namespace

namespace {

// Holding seek forward for long runs to the end of the track shown and no
// further, whatever track was shown before; the release sends the device
// there, inside that track.
TEST_F(MainFormTest, SeekingForwardStopsAtTheLengthOfTheTrackShown) {
  struct Case {
    const char* name;
    std::function<void()> select;
    int track;
    int seconds;
  };
  // The selections are stored here but run inside the loop, so they read form through this after
  // Insert and Start, when it is the form of the current case.
  const Case cases[] = {
      {"a track button during play",
       [this] {
         Advance(1000);
         Click(form->TrackButton[3]);
         Advance(600);
       },
       3, 12},
      {"stop after a longer track",
       [this] {
         Click(form->NextButton);  // track 2, 70 s
         Advance(1000);
         Click(form->StopButton);  // back at track 1, 4 s
       },
       1, 4},
      {"repeat after a longer last track",
       [this] {
         Click(form->RepeatButton1);
         Click(form->NextButton);
         Click(form->NextButton);  // track 3, 12 s: the disc ends, track 1 plays
         Advance(12600);
       },
       1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Insert({4, 70, 12});
    Start();
    c.select();
    ASSERT_EQ(form->FTrack, c.track);
    Press(form->SkipNextButton);
    // One step on the press and 47 from 400 to 5000 ms make 48, more than the 12 s of the longest
    // track reached here.
    Advance(5000);
    char end[16];
    std::snprintf(end, sizeof end, "00:%02d", c.seconds);
    // Both sides drop the character between minutes and seconds, so the check does not depend on
    // which separator is showing: 00:12 is compared as 0012.
    EXPECT_EQ(Readout().substr(3, 2) + Readout().substr(6), std::string(end).erase(2, 1));
    Release(form->SkipNextButton);
    // Searched from the back, because a release during play sends play after the seek.
    const auto seek = std::find_if(device.log.rbegin(), device.log.rend(),
                                   [](const std::string& s) { return s.starts_with("seek"); });
    ASSERT_NE(seek, device.log.rend());
    EXPECT_EQ(*seek, "seek " + std::to_string(c.track) + " " + end);
    delete form;
    form = nullptr;
    device.Close();
    // Old entries must go, or the backward search could find the seek of the case before.
    device.log.clear();
  }
}

// After previous, next or a track button while paused or stopped, a seek
// goes from the start of the newly shown track, and play plays that track.
TEST_F(MainFormTest, ASeekAfterASelectionStartsFromTheSelectedTrack) {
  enum class Choice { Next, Prev, Button4 };
  struct Case {
    bool paused;  // else stopped
    Choice choice;
    int track;
  };
  // Pausing stays on track 2, so Next leads to 3; stopping goes back to track 1, so Next leads to
  // 2.
  const Case cases[] = {
      {true, Choice::Next, 3},  {true, Choice::Prev, 1},     {true, Choice::Button4, 4},
      {false, Choice::Next, 2}, {false, Choice::Button4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.paused ? "paused, " : "stopped, ") + std::to_string(c.track));
    Insert({20, 20, 20, 20});
    Start();
    Click(form->TrackButton[2]);
    Advance(4600);  // the poll has read 02 00:04
    Click(c.paused ? static_cast<TControl*>(form->PlayButton) : form->StopButton);
    Click(c.choice == Choice::Next   ? static_cast<TControl*>(form->NextButton)
          : c.choice == Choice::Prev ? static_cast<TControl*>(form->PrevButton)
                                     : form->TrackButton[4]);
    // A click is one step from 00:00 of the selected track; a position left over from the earlier
    // poll would give 00:05.
    Click(form->SkipNextButton);
    const std::string t = "0" + std::to_string(c.track);
    EXPECT_EQ(Readout(), t + " 00:01");
    EXPECT_EQ(device.log.back(), "seek " + std::to_string(c.track) + " 00:01");
    Click(form->PlayButton);
    Advance(1000);
    EXPECT_EQ(device.CurrentTrack().value, std::uint32_t(c.track));
    EXPECT_EQ(Shown(), t + " 00.02");
    delete form;
    form = nullptr;
    device.Close();
  }
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"
#include "platform/cdaudio/Mci.h"

using namespace tk;
using namespace cdaudio;

namespace {

// Presses the main form's track buttons with a simulated disc and a clock moved by hand, and
// checks which buttons show, what a press sends to the device, and how a two-press entry for
// tracks from 10 up begins, blinks and ends. A case inserts a disc, starts the form, clicks and
// moves time with Advance, then compares visible buttons, readout and device log. The log is
// cleared just before a click where the exact commands matter. Expected buttons are ascending
// track numbers, written out or built by this helper, which includes both ends and gives an empty
// list when from is above to.
std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i)
    v.push_back(i);
  return v;
}

TEST_F(MainFormTest, TrackButtonsFollowTheTrackCount) {
  struct Case {
    int tracks;
    std::vector<int> shown;
  };
  // 10 appears from ten tracks on and 20 from twenty. Tracks 11, 12 or 25 get no button at first,
  // as they take a second press.
  const Case cases[] = {
      {7, Range(1, 7)},
      {10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20}},
      {25, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tracks);
    // Parentheses matter: they make c.tracks tracks of 30 seconds, where braces would make a disc
    // of two tracks.
    Insert(std::vector<int>(std::size_t(c.tracks), 30));
    Start();
    EXPECT_EQ(VisibleTrackButtons(), c.shown);
    delete form;
    form = nullptr;
    device.Close();
  }
}

TEST_F(MainFormTest, AButtonSelectsItsTrackAndRestartsPlay) {
  Insert({30, 30, 30});
  Start();
  Advance(3000);
  device.log.clear();
  Click(form->TrackButton[3]);
  // A playing disc is stopped before the seek and started again after it; the paused case below
  // sends the seek alone.
  EXPECT_EQ(device.log, (std::vector<std::string>{"stop", "seek 3 00:00", "play"}));
  EXPECT_EQ(form->FTrack, 3);
  EXPECT_EQ(Readout().substr(0, 2), "03");
  Advance(1000);
  EXPECT_EQ(Shown(), "03 00.01");
}

TEST_F(MainFormTest, WhilePausedAButtonOnlyPositions) {
  Insert({30, 30, 30});
  Start();
  Advance(5000);
  Click(form->PlayButton);  // pause at 00:05
  device.log.clear();
  Click(form->TrackButton[2]);
  EXPECT_EQ(device.log, (std::vector<std::string>{"seek 2 00:00"}));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PAUSE);
  EXPECT_EQ(Readout(), "02 00:00");
  // Time passes without moving the readout, so the seek did not quietly end the pause.
  Advance(2000);
  EXPECT_EQ(Readout(), "02 00:00");
}

TEST_F(MainFormTest, TheTenButtonStartsATwoPressEntryWithABlinkingLowDigit) {
  Insert(std::vector<int>(12, 30));
  Start();
  Click(form->TrackButton10Plus);
  EXPECT_TRUE(form->PreTrackTimer->Enabled());
  EXPECT_EQ(VisibleTrackButtons(), (std::vector<int>{10, 11, 12}));
  // During an entry the same buttons stand for the tens plus their index: TrackButton[0] is 10,
  // [1] is 11 and [2] is 12. Those past the last track are hidden.
  EXPECT_EQ(form->TrackButton[1]->Hint(), "Track 11");
  EXPECT_EQ(Readout().substr(0, 2), "10");
  std::string blinks;
  for (int i = 0; i < 4; ++i) {
    // One timer tick is 500 ms and flips the low digit between blank and 0, while the tens digit
    // stays lit.
    Advance(500);
    blinks += Readout()[1];
  }
  EXPECT_EQ(blinks, "_0_0");
  Click(form->TrackButton[2]);  // shows 12
  EXPECT_EQ(form->FTrack, 12);
  EXPECT_FALSE(form->PreTrackTimer->Enabled());
  EXPECT_EQ(Readout().substr(0, 2), "12");
  EXPECT_EQ(VisibleTrackButtons(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(device.log.back(), "play");
}

TEST_F(MainFormTest, ATwoPressEntryEndsByItselfAfterEightSeconds) {
  Insert(std::vector<int>(25, 60));
  Start();
  Advance(1000);
  Click(form->TrackButton20Plus);
  EXPECT_EQ(VisibleTrackButtons(), (std::vector<int>{20, 21, 22, 23, 24, 25}));
  // 7600 ms holds fifteen ticks of 500 ms, so the entry is still open. The next 500 ms makes 8100
  // and passes the sixteenth tick at 8000.
  Advance(7600);
  EXPECT_TRUE(form->PreTrackTimer->Enabled());
  Advance(500);  // the 16th tick
  EXPECT_FALSE(form->PreTrackTimer->Enabled());
  EXPECT_EQ(VisibleTrackButtons(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20}));
  EXPECT_EQ(Readout().substr(0, 2), "01");
  EXPECT_EQ(form->FTrackTens, 0);
  // The digits must end in their lit colour, whichever phase the blink had reached.
  EXPECT_EQ(form->LTrack->color(), clBtnHighlight);
}

TEST_F(MainFormTest, ADiscOfExactlyTenTracksSelectsTenAtOnceAndStillStartsAnEntry) {
  Insert(std::vector<int>(10, 30));
  Start();
  // Here the ten can only mean track 10, so play moves there at once. The entry still opens with a
  // lone 10 button, and pressing it selects 10 again and ends the entry.
  Click(form->TrackButton10Plus);
  EXPECT_EQ(form->FTrack, 10);
  EXPECT_EQ(device.log.back(), "play");
  EXPECT_TRUE(form->PreTrackTimer->Enabled());
  EXPECT_EQ(VisibleTrackButtons(), (std::vector<int>{10}));
  Click(form->TrackButton[0]);
  EXPECT_EQ(form->FTrack, 10);
  EXPECT_FALSE(form->PreTrackTimer->Enabled());
}

TEST_F(MainFormTest, ATrackChangeDuringAnEntryLeavesTheDigitsAndStripAlone) {
  // Track 1 lasts 31 seconds, so after 30000 ms it is still playing when the entry begins, and the
  // 1500 ms that follow cross into track 2.
  Insert({31, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30});
  Start();
  form->MyDiscMan1->SetTrackName(2, "Two");
  Advance(30000);
  Click(form->TrackButton10Plus);
  Advance(1500);  // play enters track 2 meanwhile
  EXPECT_EQ(form->FTrack, 2);
  // Only the tens digit is compared, because the low one is blinking.
  EXPECT_EQ(Readout().substr(0, 1), "1");
  EXPECT_EQ(form->PaintBox1->TitleText(), "No Name");
}

}  // namespace

namespace {

TEST_F(MainFormTest, TracksAbove29AreReachedOnlyWithNext) {
  Insert(std::vector<int>(35, 30));
  Start();
  Click(form->TrackButton20Plus);
  EXPECT_EQ(VisibleTrackButtons(), (std::vector<int>{20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
  Click(form->TrackButton[9]);
  EXPECT_EQ(form->FTrack, 29);
  // The 20 row ends at index 9, which is track 29, and there is no button for 30; Next steps on
  // from there and wraps from 35 to 1.
  for (int expected = 30; expected <= 35; ++expected) {
    Click(form->NextButton);
    EXPECT_EQ(form->FTrack, expected);
  }
  EXPECT_EQ(Shown(), "35 00.00");
  Click(form->NextButton);
  EXPECT_EQ(form->FTrack, 1);
}

}  // namespace

namespace {

TEST_F(MainFormTest, OpeningTheDoorEndsAPendingEntry) {
  Insert(std::vector<int>(12, 30));
  Start();
  Click(form->TrackButton10Plus);
  Click(form->StopButton);  // stop
  Click(form->StopButton);  // eject
  EXPECT_FALSE(form->PreTrackTimer->Enabled());
  EXPECT_EQ(Readout(), "00 00:00");
  EXPECT_TRUE(VisibleTrackButtons().empty());
  // An entry timer left running would end in this time and bring back buttons for a disc that is
  // gone.
  Advance(9000);  // past the entry's own end
  EXPECT_EQ(Readout(), "00 00:00");
  EXPECT_EQ(form->LTrack->color(), clBtnHighlight);
  EXPECT_TRUE(VisibleTrackButtons().empty());
}

// A quick eject and inject during an entry: the disc that comes back (the
// same or another) gets its own plain buttons, and each chooses its track.
TEST_F(MainFormTest, AfterTheDoorTheButtonsAreTheNewDiscsOwn) {
  struct Case {
    int tracks;
    std::vector<int> shown;
  };
  const Case cases[] = {{12, Range(1, 10)}, {3, Range(1, 3)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tracks);
    Insert(std::vector<int>(12, 30));
    Start();
    Click(form->TrackButton10Plus);
    Click(form->StopButton);
    Click(form->StopButton);
    Insert(std::vector<int>(std::size_t(c.tracks), 30));
    Click(form->StopButton);  // inject
    Advance(2000);
    ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
    EXPECT_FALSE(form->PreTrackTimer->Enabled());
    EXPECT_EQ(VisibleTrackButtons(), c.shown);
    // The tens of the broken-off entry must be cleared: left at 10, this button would mean track
    // 12, which the three-track disc does not have.
    Click(form->TrackButton[2]);
    EXPECT_EQ(form->FTrack, 2);
    EXPECT_EQ(device.log.back(), "play");
    EXPECT_EQ(Readout().substr(0, 2), "02");
    delete form;
    form = nullptr;
    device.Close();
  }
}

}  // namespace

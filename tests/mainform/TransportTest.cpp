/*
 * Drives the main form's transport buttons over a scripted device and a virtual clock. Insert()
 * loads track lengths in seconds, Start() brings up the form, which begins playing, and Advance()
 * lets time pass. The tests then compare the form's mode and readout with the commands in
 * device.log, whose last entries show how a click reached the drive.
 */
#include "MainFormFixture.h"
#include "platform/cdaudio/Mci.h"

using namespace tk;
using namespace cdaudio;

namespace {

TEST_F(MainFormTest, PlayAfterPauseResumesWherePaused) {
  Insert({60});
  Start();
  // 4 s played, then 10 s paused that must not count, then 1 s more: the display reads 5 s.
  Advance(4000);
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
  // The flag picks the button, true for Next; the number is the track expected after that click.
  for (auto [next, track] : steps) {
    Click(next ? static_cast<TControl*>(form->NextButton) : form->PrevButton);
    EXPECT_EQ(form->FTrack, track);
    EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
    EXPECT_TRUE(form->Timer->Enabled());
    EXPECT_EQ(device.log.back(), "play");
  }
  Click(form->StopButton);
  device.log.clear();
  Click(form->NextButton);
  // The loop ended on track 1, so Next goes to 2. While stopped, a single seek is sent and no
  // play.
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
  // substr(3) drops the track digits and the space, "01 ", leaving the time. The press itself
  // already steps from 00:10 to 00:11, before any release.
  EXPECT_EQ(Readout().substr(3), "00:11");
  Advance(200);
  Release(form->SkipNextButton);
  // Release first positions the device and then plays, so the seek is the last entry but one.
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
  // The press took 20 s to 19 and the 400 ms mark took it to 18; three more steps, 100 ms apart,
  // give 15.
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
  // Unlimited, this hold would make 18 steps: one at the press, one at 400 ms and 16 more up to
  // 2000 ms. The 3 s track stops it at 00:03 instead of running into track 2.
  Advance(2000);
  Release(form->SkipNextButton);
  EXPECT_EQ(Readout().substr(3), "00:03");
  EXPECT_EQ(device.log.back(), "seek 1 00:03");  // paused: positioned, nothing plays
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PAUSE);
}

TEST_F(MainFormTest, InjectWithADiscPlaysItOnceTheDriveIsReady) {
  Insert({30, 30});
  Start();
  // The same button stops, ejects and injects in turn, so the order of these three clicks matters.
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
  // The disc is taken out of both the device and the drive while the tray is open, so the
  // following inject finds nothing to play.
  device.RemoveDisc();
  drive[0]->Remove();
  Click(form->StopButton);
  // At 21 s the search must still be running; the next second brings it to 22 s, where it is given
  // up and the button returns to Eject.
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
  // The starting state is read, not assumed, so the test holds for either default.
  const bool first = form->RepeatButton1->Continue();
  Click(form->RepeatButton1);
  EXPECT_NE(form->RepeatButton1->Continue(), first);
  Click(form->RepeatButton1);
  EXPECT_EQ(form->RepeatButton1->Continue(), first);
}

}  // namespace

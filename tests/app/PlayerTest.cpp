// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"
#include "platform/cdaudio/Mci.h"

using namespace tk;
using namespace cdaudio;

namespace {

// What the panel shows in each mode, checked control by control.
struct Panel {
  // Two digits of track, a space, then minutes and seconds, as in 01 00:02; the colon is at index
  // 5.
  std::string readout;
  std::string title;
  bool play_enabled;
  TMyPlayButtonMode play_mode;
  TMyStopButtonMode stop_mode;
  // One flag serves all five because they are enabled and disabled together.
  bool others_enabled;  // previous, next, both seek buttons, "Set disc Name"
  bool timer;
};

// The caller passes the readout in, so it can first settle the colon when the disc is playing and
// the colon blinks.
void ExpectPanel(MainFormTest& t, TMainForm& f, const Panel& p, const std::string& readout) {
  EXPECT_EQ(readout, p.readout);
  EXPECT_EQ(f.PaintBox1->TitleText(), p.title);
  EXPECT_EQ(f.PlayButton->Enabled(), p.play_enabled);
  EXPECT_EQ(f.PlayButton->Mode(), p.play_mode);
  EXPECT_EQ(f.StopButton->Mode(), p.stop_mode);
  // The control's name goes into the failure message, since the loop would otherwise not tell
  // which of the five was wrong.
  for (TControl* c : std::initializer_list<TControl*>{f.PrevButton, f.NextButton, f.SkipBackButton,
                                                      f.SkipNextButton, f.ModeButton1})
    EXPECT_EQ(c->Enabled(), p.others_enabled) << c->Name();
  EXPECT_EQ(f.Timer->Enabled(), p.timer);
  (void)t;
}

TEST_F(MainFormTest, NoDiscShowsZerosNoDiscAndOnlyTheEjectButton) {
  Start();
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_NOT_READY);
  ExpectPanel(*this, *form,
              {"00 00:00", "No Disc", false, TMyPlayButtonMode::Play, TMyStopButtonMode::Eject,
               false, false},
              Readout());
  EXPECT_TRUE(VisibleTrackButtons().empty());
  EXPECT_EQ(form->StopButton->Hint(), "Eject");
  // The timer is off without a disc, so two seconds change nothing on the display.
  Advance(2000);
  EXPECT_EQ(Readout(), "00 00:00");  // the colon does not blink
}

TEST_F(MainFormTest, EachModeSetsThePanel) {
  Insert({65, 40, 50});
  Start();
  Advance(2000);
  // The colon is put back by hand so that the check holds in either phase of the blink.
  ExpectPanel(
      *this, *form,
      {"01 00:02", "No Name", true, TMyPlayButtonMode::Pause, TMyStopButtonMode::Stop, true, true},
      Readout().replace(5, 1, ":"));

  Click(form->PlayButton);  // pause: the time freezes, the colon stays lit
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PAUSE);
  // Three seconds pass in pause, yet the readout below must still be 00:02.
  Advance(3000);
  ExpectPanel(
      *this, *form,
      {"01 00:02", "No Name", true, TMyPlayButtonMode::Play, TMyStopButtonMode::Stop, true, false},
      Readout());
  EXPECT_EQ(form->PlayButton->Hint(), "Play");

  Click(form->StopButton);  // stop: back to the start, the disc's names
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_STOP);
  // The title goes from the track's name to the disc's artist and title, here the placeholders for
  // both.
  ExpectPanel(*this, *form,
              {"01 00:00", "Unknown No Title", true, TMyPlayButtonMode::Play,
               TMyStopButtonMode::Eject, true, false},
              Readout());

  // The button became Eject with the stop, so the same control now opens the door and turns into
  // Inject.
  Click(form->StopButton);  // eject
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_OPEN);
  ExpectPanel(*this, *form,
              {"00 00:00", "No Disc", false, TMyPlayButtonMode::Play, TMyStopButtonMode::Inject,
               false, false},
              Readout());
  EXPECT_TRUE(VisibleTrackButtons().empty());
}

TEST_F(MainFormTest, TheColonBlinksEvery500MsWhilePlaying) {
  Insert({65});
  Start();
  std::string colons;
  for (int i = 0; i < 6; ++i) {
    Advance(500);
    colons += form->Beeper->active() ? ':' : ' ';
  }
  // Sampled at 0.5 s, 1.0 s and so on: dark on the half seconds, lit on the full ones. The seventh
  // sample, at 3.5 s, is dark again, hence the space in the readout below.
  EXPECT_EQ(colons, " : : :");
  Advance(500);
  EXPECT_EQ(Readout(), "01 00 03");
}

TEST_F(MainFormTest, ANewTrackShowsItsNumberAndNameAtOnceAndItsTimeOnTheNextTick) {
  Insert({2, 30});
  Start();
  // Named before track 2 is reached, so the title must pick the name up at the change.
  form->MyDiscMan1->SetTrackName(2, "Second");
  Advance(1500);
  EXPECT_EQ(Shown(), "01 00.01");
  Advance(500);  // 2.0 s: the poll finds track 2
  EXPECT_EQ(form->FTrack, 2);
  // The number is new, but 00.01 is still the time last shown for track 1.
  EXPECT_EQ(Shown(), "02 00.01");
  EXPECT_EQ(form->PaintBox1->TitleText(), "Second");
  EXPECT_EQ(form->FTrackLength, MakeTmsf(0, 0, 30, 0));
  Advance(1000);
  EXPECT_EQ(Shown(), "02 00.01");  // 3.0 s is 00:01 into track 2
}

TEST_F(MainFormTest, AtTheEndOfTheDiscRepeatPlaysItAgain) {
  // Written before Start() so that the form finds the setting when it comes up.
  WriteSetting("Repeat", "1");
  Insert({2, 2});
  Start();
  // The disc lasts 4 s, so this is half a second past its end.
  Advance(4500);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->FTrack, 1);
  EXPECT_EQ(Readout().substr(0, 2), "01");
  EXPECT_EQ(form->PaintBox1->TitleText(), "No Name");
  // One play from the start and one from the repeat.
  EXPECT_EQ(std::count(device.log.begin(), device.log.end(), "play"), 2);
  // CD audio has 75 frames a second, so the disc is less than one second into its second round.
  EXPECT_LT(device.Frame(), 75);
}

TEST_F(MainFormTest, AtTheEndOfTheDiscWithoutRepeatItStopsAtTrackOne) {
  WriteSetting("Repeat", "0");
  Insert({2, 2});
  Start();
  form->MyDiscMan1->SetArtist("Ensemble");
  Advance(4500);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_STOP);
  EXPECT_EQ(Readout(), "01 00:00");
  // Stopping shows the disc's names again, with the artist set above and the placeholder for the
  // missing title.
  EXPECT_EQ(form->PaintBox1->TitleText(), "Ensemble No Title");
  EXPECT_EQ(form->StopButton->Mode(), TMyStopButtonMode::Eject);
  // The last command leaves the disc positioned at track 1 and no play follows it.
  EXPECT_EQ(device.log.back(), "seek 1 00:00");
  EXPECT_FALSE(form->Timer->Enabled());
}

TEST_F(MainFormTest, ANoticeOfAnInterruptedPlayChangesNothing) {
  Insert({30});
  Start();
  PostMessage(form->Handle(), MM_MCINOTIFY, MCI_NOTIFY_ABORTED, 1);
  PostMessage(form->Handle(), MM_MCINOTIFY, MCI_NOTIFY_SUPERSEDED, 1);
  // The notices are only queued until this call delivers them.
  ProcessMessages();
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  // A second play would mean that a notice had been taken for the end of the disc.
  EXPECT_EQ(std::count(device.log.begin(), device.log.end(), "play"), 1);
}

}  // namespace

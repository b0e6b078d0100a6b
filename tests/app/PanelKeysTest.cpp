// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include "MainFormFixture.h"
#include "catalogue/FSetName.h"
#include "platform/cdaudio/Mci.h"

using namespace tk;
using namespace cdaudio;

namespace {

// The panel's keys on the real form: each key must do what a click on its
// button does, and nothing where the button could not be clicked.
enum class From { kPlaying, kPaused, kStopped, kDoorOpen, kNoDisc };

// Every key helper pumps the message queue after its call, so work the form posts to itself is
// done before a test looks at the form or the device log. Down without a matching Up leaves the
// key held, and a second Down then stands for the keyboard's auto-repeat; Key is a full press and
// release.
class PanelKeysTest : public MainFormTest {
 protected:
  // A three-track disc (a minute each) brought to `from` with the mouse;
  // the device's log starts empty there.
  void StartIn(From from) {
    // The disc has to be in before Start(), which begins playing it without a click; kPlaying
    // therefore needs no step of its own and stands at 00:03 after the advance.
    if (from != From::kNoDisc) Insert({60, 60, 60});
    Start();
    Advance(3000);
    if (from == From::kPaused) Click(form->PlayButton);
    // Stop and eject share one button. The first click stops the disc and turns the button into
    // eject, so kDoorOpen takes this click and the next.
    if (from == From::kStopped || from == From::kDoorOpen) Click(form->StopButton);
    if (from == From::kDoorOpen) Click(form->StopButton);
    // Drops the commands of the setup, so a test can compare the whole log with what its keys
    // caused.
    device.log.clear();
  }
  void Down(std::uint16_t key, TShiftState shift = 0) {
    form->HostKeyDown(key, shift);
    ProcessMessages();
  }
  void Up(std::uint16_t key, TShiftState shift = 0) {
    form->HostKeyUp(key, shift);
    ProcessMessages();
  }
  void Key(std::uint16_t key, TShiftState shift = 0) {
    Down(key, shift);
    Up(key, shift);
  }
};

// One row of the table: a starting state, one key press and the full result. Letter keys are given
// as capitals, which are their virtual key codes whether or not shift is down.
struct KeyCase {
  const char* name;
  From from;
  std::uint16_t key;
  TShiftState shift;
  std::uint32_t mode;               // the player's mode afterwards
  std::vector<std::string> device;  // what reached the device
  // Zero when no disc is loaded, which includes the door being open.
  int track;                        // FTrack afterwards
};

class PanelKeyCase : public PanelKeysTest, public ::testing::WithParamInterface<KeyCase> {};

// Sends the press without its release, so a row passes only if the key acts on the way down. The
// log is compared whole, so an extra command or a changed order fails too.
TEST_P(PanelKeyCase, DoesWhatItsButtonDoesHere) {
  const KeyCase& c = GetParam();
  StartIn(c.from);
  Down(c.key, c.shift);
  EXPECT_EQ(form->FPlayerMode, c.mode);
  EXPECT_EQ(device.log, c.device);
  EXPECT_EQ(form->FTrack, c.track);
}

using F = From;
// S and E split the one stop button between them: S works only while it would stop, E only while
// it would eject or load. A track change while playing is stop, seek, play; while paused or
// stopped it is the seek alone. Left at track 1 still sends a seek, to 1 00:00.
const KeyCase kTransportKeys[] = {
    {"SpacePauses", F::kPlaying, VK_SPACE, 0, MCI_MODE_PAUSE, {"pause"}, 1},
    {"SpaceResumes", F::kPaused, VK_SPACE, 0, MCI_MODE_PLAY, {"play"}, 1},
    {"SpacePlaysAStoppedDisc", F::kStopped, VK_SPACE, 0, MCI_MODE_PLAY, {"play"}, 1},
    {"SpaceWithoutADisc", F::kNoDisc, VK_SPACE, 0, MCI_MODE_NOT_READY, {}, 0},
    {"SpaceWithTheDoorOpen", F::kDoorOpen, VK_SPACE, 0, MCI_MODE_OPEN, {}, 0},
    {"SStopsAPlayingDisc", F::kPlaying, 'S', 0, MCI_MODE_STOP, {"stop", "seek start"}, 1},
    {"SStopsAPausedDisc", F::kPaused, 'S', 0, MCI_MODE_STOP, {"stop", "seek start"}, 1},
    {"SOnAStoppedDiscDoesNotEject", F::kStopped, 'S', 0, MCI_MODE_STOP, {}, 1},
    {"EEjectsAStoppedDisc", F::kStopped, 'E', 0, MCI_MODE_OPEN, {"door open"}, 0},
    {"EOpensAnEmptyDrive", F::kNoDisc, 'E', 0, MCI_MODE_OPEN, {"door open"}, 0},
    {"ELoads", F::kDoorOpen, 'E', 0, MCI_MODE_NOT_READY, {"door closed"}, 0},
    {"EOnAPlayingDiscDoesNotStopIt", F::kPlaying, 'E', 0, MCI_MODE_PLAY, {}, 1},
    {"RightGoesToTheNextTrack",
     F::kPlaying,
     VK_RIGHT,
     0,
     MCI_MODE_PLAY,
     {"stop", "seek 2 00:00", "play"},
     2},
    {"RightWhilePausedStaysPaused", F::kPaused, VK_RIGHT, 0, MCI_MODE_PAUSE, {"seek 2 00:00"}, 2},
    {"LeftAtTrackOneStaysThere", F::kStopped, VK_LEFT, 0, MCI_MODE_STOP, {"seek 1 00:00"}, 1},
    {"RightWithoutADisc", F::kNoDisc, VK_RIGHT, 0, MCI_MODE_NOT_READY, {}, 0},
    {"WithCtrlTheKeyIsTheDesktops", F::kPlaying, VK_SPACE, ssCtrl, MCI_MODE_PLAY, {}, 1},
    {"WithAltTheKeyIsTheDesktops", F::kPlaying, 'S', ssAlt, MCI_MODE_PLAY, {}, 1},
    {"AKeyThePanelDoesNotUse", F::kPlaying, 'Q', 0, MCI_MODE_PLAY, {}, 1},
};
// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Keys, PanelKeyCase, ::testing::ValuesIn(kTransportKeys),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PanelKeysTest, LoadingByKeyPlaysTheDiscOnceTheDriveIsReady) {
  StartIn(From::kDoorOpen);
  Key('E');
  // Right after the key the drive is not ready yet: SeekDisc is running and the button still reads
  // Inject. Play starts only in the two seconds that follow.
  EXPECT_TRUE(form->SeekDisc->Enabled());
  EXPECT_EQ(form->StopButton->Mode(), TMyStopButtonMode::Inject);
  Advance(2000);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(VisibleTrackButtons(), (std::vector<int>{1, 2, 3}));
}

TEST_F(PanelKeysTest, ShiftArrowIsOneSeekStepAndThePlayGoesOnFromItOnRelease) {
  StartIn(From::kPlaying);
  Advance(7000);  // the poll has read 00:10
  Down(VK_RIGHT, ssShift);
  // The first step silences the disc but sends no seek; the new position is only on the display
  // until the release.
  EXPECT_EQ(device.log, (std::vector<std::string>{"stop"}));
  // With the timer off, no poll can overwrite the time being chosen.
  EXPECT_FALSE(form->Timer->Enabled());
  EXPECT_EQ(Readout().substr(3), "00:11");
  // The held key repeats: one more step each time, and nothing plays yet.
  Down(VK_RIGHT, ssShift);
  Down(VK_RIGHT, ssShift);
  EXPECT_EQ(Readout().substr(3), "00:13");
  EXPECT_EQ(device.log, (std::vector<std::string>{"stop"}));
  // Shift may already be up when the arrow comes up.
  Up(VK_RIGHT);
  // Three steps from 00:10 give 00:13, sent as a single seek however often the key repeated.
  EXPECT_EQ(device.log, (std::vector<std::string>{"stop", "seek 1 00:13", "play"}));
  EXPECT_TRUE(form->Timer->Enabled());
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  Advance(1000);
  // Shown() has a dot where Readout() has the blinking colon, so the comparison does not depend on
  // the blink.
  EXPECT_EQ(Shown(), "01 00.14");
}

TEST_F(PanelKeysTest, SeekingByKeyWhilePausedPositionsOnReleaseAndStopsAtTheStart) {
  StartIn(From::kPaused);  // at 00:03
  // Five steps back from 00:03 go 2, 1, 0 and then stay at 0, without wrapping into a negative
  // time.
  for (int i = 0; i < 5; ++i)
    Down(VK_LEFT, ssShift);
  EXPECT_EQ(Readout().substr(3), "00:00");
  // A paused disc needs no stop before the seek, and the release below sends no play, so the pause
  // survives.
  EXPECT_TRUE(device.log.empty());
  Up(VK_LEFT, ssShift);
  EXPECT_EQ(device.log, (std::vector<std::string>{"seek 1 00:00"}));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PAUSE);
}

TEST_F(PanelKeysTest, AnotherKeyWhileASeekIsHeldReleasesTheSeekFirst) {
  StartIn(From::kPlaying);
  Down(VK_LEFT, ssShift);  // 00:02, the play stopped
  Down(VK_SPACE);
  // The seek ends as a release would, playing on from 00:02, then space pauses.
  EXPECT_EQ(device.log, (std::vector<std::string>{"stop", "seek 1 00:02", "play", "pause"}));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PAUSE);
  EXPECT_FALSE(form->Timer->Enabled());
  Up(VK_LEFT, ssShift);  // already released: nothing more
  // The four commands are those already checked above; a second release must not seek or play
  // again.
  EXPECT_EQ(device.log.size(), 4u);
}

TEST_F(PanelKeysTest, AHeldKeyPressesItsButtonOnce) {
  StartIn(From::kStopped);
  Down('E');  // eject...
  // The first press has turned the button into Inject, so a repeat taken as a new press would
  // close the door again.
  Down('E');  // ...and the key repeats: no load yet
  Down('E');
  EXPECT_EQ(device.log, (std::vector<std::string>{"door open"}));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_OPEN);
  Up('E');
  Key('E');  // a new press loads
  EXPECT_EQ(device.log, (std::vector<std::string>{"door open", "door closed"}));
  // Lets the loaded disc start playing, so the first space below pauses; a second one acted upon
  // would resume it.
  Advance(2000);
  device.log.clear();
  Down(VK_SPACE);
  Down(VK_SPACE);
  EXPECT_EQ(device.log, (std::vector<std::string>{"pause"}));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PAUSE);
}

TEST_F(PanelKeysTest, SeekKeysDoNothingWithoutADisc) {
  StartIn(From::kNoDisc);
  Down(VK_RIGHT, ssShift);
  Up(VK_RIGHT, ssShift);
  EXPECT_TRUE(device.log.empty());
  EXPECT_EQ(Readout(), "00 00:00");
}

TEST_F(PanelKeysTest, DigitsPressTheTrackButtonsThatAreShowing) {
  StartIn(From::kPaused);
  Key('3');
  EXPECT_EQ(form->FTrack, 3);
  // A track chosen while paused is only positioned, not played.
  EXPECT_EQ(device.log, (std::vector<std::string>{"seek 3 00:00"}));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PAUSE);
  device.log.clear();
  Key('4');  // a three-track disc has no button 4
  Key('9');
  EXPECT_EQ(form->FTrack, 3);
  EXPECT_TRUE(device.log.empty());
  Key(VK_SPACE);
  Key('1');
  EXPECT_EQ(form->FTrack, 1);
  // The first play is the space resuming track 3; the other three come from the 1 key, which now
  // finds the disc playing.
  EXPECT_EQ(device.log, (std::vector<std::string>{"play", "stop", "seek 1 00:00", "play"}));
}

TEST_F(PanelKeysTest, AboveNineTheDigitsFollowTheButtonsOfAPendingEntry) {
  Insert({30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30});
  Start();
  Click(form->TrackButton10Plus);  // the buttons now read 11 and 12
  // Key 2 presses the button in second place, which now reads 12, so it picks track 12 and not
  // track 2.
  Key('2');
  EXPECT_EQ(form->FTrack, 12);
}

TEST_F(PanelKeysTest, RepeatAndHidingGoThroughTheirButtons) {
  StartIn(From::kNoDisc);
  // The starting state is read, not assumed; two presses must bring it back.
  const bool repeat = form->RepeatButton1->Continue();
  Key('R');
  EXPECT_EQ(form->RepeatButton1->Continue(), !repeat);
  Key('R');
  EXPECT_EQ(form->RepeatButton1->Continue(), repeat);
  Key('M');
  EXPECT_FALSE(form->IsShown());
  // The menu item has to offer the way back once the form is hidden.
  EXPECT_EQ(form->ShowAndHideMenu->Caption(), "Show");
}

class PanelNamingKey : public PanelKeysTest {
 protected:
  PanelNamingKey() { store::SetDefaultStore(store); }  // where the dialog keeps its scratch entry
  // Derived destructors run before the base's, so the default store is cleared while the fixture
  // is still whole.
  ~PanelNamingKey() override { store::SetDefaultStore(nullptr); }
  bool DialogOpen() const {
    // The dialog is looked for among the application's components by its type, as the form hands
    // out no pointer to it here.
    for (TComponent* c : app->Components())
      if (dynamic_cast<TSetNameForm*>(c) != nullptr) return true;
    return false;
  }
};

TEST_F(PanelNamingKey, NOpensTheNamingDialogOnlyWithADisc) {
  StartIn(From::kNoDisc);
  Key('N');
  EXPECT_FALSE(DialogOpen());
  EXPECT_TRUE(form->Enabled());

  // The form is already running with an empty drive, so the new disc is taken in through an open
  // and a load.
  Insert({30});
  Key('E');  // open
  Key('E');  // load
  Advance(2000);
  // The rest means nothing without a playing disc, so the test ends here if loading failed.
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  Key('N');
  EXPECT_TRUE(DialogOpen());
  // While the dialog is open the panel takes no keys.
  EXPECT_FALSE(form->Enabled());
  Key(VK_SPACE);
  // Space would have paused the disc, so a mode still at play shows that the key was ignored.
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
}

}  // namespace

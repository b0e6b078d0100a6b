// SPDX-License-Identifier: GPL-3.0-or-later
// "Notify": what the panel tells the desktop of a new track, and when, on the
// scripted device and the virtual clock.
#include <algorithm>

#include "MainFormFixture.h"
#include "platform/cdaudio/Mci.h"

using namespace tk;
using namespace cdaudio;

namespace {

class NotifyTest : public MainFormTest {
 protected:
  NotifyTest() {
    notify = [this](const TTrackNotice& n) { told.push_back(n); };
  }
  // Three tracks of 5 s, named.
  void StartNamed() {
    Insert({5, 5, 5});
    Start();
    form->MyDiscMan1->SetArtist("The Artist");
    form->MyDiscMan1->SetTitle("The Album");
    for (std::uint8_t t = 1; t <= 3; ++t)
      form->MyDiscMan1->SetTrackName(t, std::string("Name ") + char('0' + t));
  }
  void Hide() {
    Click(form->minimizeButton1);
    ASSERT_FALSE(form->OnScreen());
  }
  std::vector<std::string> Summaries() const {
    std::vector<std::string> out;
    for (const TTrackNotice& n : told)
      out.push_back(n.summary);
    return out;
  }
  std::vector<TTrackNotice> told;
};

using Texts = std::vector<std::string>;

TEST_F(NotifyTest, OnByDefaultBelowResumeDiscsAndStored) {
  Insert({5});
  Start();
  EXPECT_TRUE(form->Notify1->Checked());
  EXPECT_EQ(form->Notify1->Caption(), "&Notify");
  EXPECT_EQ(ItemBelow(form->ResumeDiscs1), form->Notify1);
  form->Notify1->Click();
  EXPECT_FALSE(form->Notify1->Checked());
  EXPECT_EQ(Setting("Notify"), "0");
  form->Notify1->Click();
  EXPECT_EQ(Setting("Notify"), "1");
}

TEST_F(NotifyTest, OneWordPerTrackChangeWhileHiddenAndNoneAtTheStartOrWhileShown) {
  StartNamed();
  Advance(6000);  // into track 2, the panel in sight
  EXPECT_TRUE(told.empty());
  Hide();
  EXPECT_TRUE(told.empty());  // hiding is no new track
  Advance(5000);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], (TTrackNotice{"Track 3: Name 3", "The Artist - The Album"}));
  // Pausing and playing again: the same track.
  form->PlayButton->OnClick(form->PlayButton);
  form->PlayButton->OnClick(form->PlayButton);
  EXPECT_EQ(told.size(), 1u);
  // The end of the disc stops it: no track of its own to tell.
  Advance(6000);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_STOP);
  EXPECT_EQ(told.size(), 1u);
  // Next and a track button from the desktop's controls, while paused too.
  form->PlayButton->OnClick(form->PlayButton);
  EXPECT_EQ(Summaries(), (Texts{"Track 3: Name 3", "Track 1: Name 1"}));
  form->NextButton->OnClick(form->NextButton);
  form->PlayButton->OnClick(form->PlayButton);  // pause
  form->TrackButton[1]->OnClick(form->TrackButton[1]);
  EXPECT_EQ(Summaries(),
            (Texts{"Track 3: Name 3", "Track 1: Name 1", "Track 2: Name 2", "Track 1: Name 1"}));
  // Back in sight: nothing, neither now nor for the next track.
  Click(form->minimizeButton1);
  ASSERT_TRUE(form->OnScreen());
  form->PlayButton->OnClick(form->PlayButton);
  Advance(6000);
  EXPECT_EQ(told.size(), 4u);
}

TEST_F(NotifyTest, ACoveredPanelIsOutOfSightToo) {
  StartNamed();
  form->HostExposed(false);
  Advance(6000);
  EXPECT_EQ(Summaries(), (Texts{"Track 2: Name 2"}));
  form->HostExposed(true);
  Advance(5000);
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(NotifyTest, OffSaysNothing) {
  Insert({5, 5, 5});
  WriteSetting("Notify", "0");
  Start();
  EXPECT_FALSE(form->Notify1->Checked());
  Hide();
  Advance(12000);
  EXPECT_TRUE(told.empty());
  form->Notify1->Click();
  form->NextButton->OnClick(form->NextButton);
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(NotifyTest, StandInNamesAreLeftOutAndADiscLoadedUnseenIsTold) {
  Insert({5, 5});
  Start();
  Hide();
  Advance(6000);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], (TTrackNotice{"Track 2", ""}));
  form->MyDiscMan1->SetTitle("Only A Title");
  form->PrevButton->OnClick(form->PrevButton);
  EXPECT_EQ(told.back(), (TTrackNotice{"Track 1", "Only A Title"}));
  form->MyDiscMan1->SetArtist("Only An Artist");
  form->MyDiscMan1->SetTitle("No Title");
  form->NextButton->OnClick(form->NextButton);
  EXPECT_EQ(told.back(), (TTrackNotice{"Track 2", "Only An Artist"}));
  // Stopped, ejected and loaded again by the desktop's controls: the disc
  // that starts to play is told of.
  for (int i = 0; i < 3; ++i)
    form->StopButton->OnClick(form->StopButton);
  told.clear();
  Advance(4000);
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(Summaries(), (Texts{"Track 1"}));
}

TEST_F(NotifyTest, NothingToTellWithoutTheDesktopsNotifications) {
  notify = nullptr;
  StartNamed();
  Hide();
  Advance(11000);  // plays on into track 3, tells nobody, and nothing breaks
  EXPECT_EQ(form->FTrack, 3);
  Advance(6000);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_STOP);
  EXPECT_TRUE(told.empty());
}

// Out of sight the player wakes for nothing new: none of the three playing
// options runs a timer of its own, neither while it plays nor when a track
// changes, a word goes out or a place is kept.
TEST_F(NotifyTest, ThePlayingOptionsAddNoTimer) {
  Insert({40, 40, 40});
  WriteSetting("Shuffle", "1");
  WriteSetting("Resume Discs", "1");
  Start();
  Hide();
  Advance(1000);
  const std::size_t playing = scheduler.ActiveTimers();
  Advance(45'000);  // a new track, a word, and a place kept at 30 s
  ASSERT_EQ(told.size(), 1u);
  ASSERT_TRUE(form->MyDiscMan1->LastPosition());
  EXPECT_EQ(scheduler.ActiveTimers(), playing);
  for (tk::TMenuItem* item : {form->Shuffle1, form->ResumeDiscs1, form->Notify1})
    item->Click();
  Advance(1000);
  EXPECT_EQ(scheduler.ActiveTimers(), playing);
  // Paused, with them on again: as many as the paused panel has without.
  form->PlayButton->OnClick(form->PlayButton);
  Advance(1000);
  const std::size_t paused = scheduler.ActiveTimers();
  for (tk::TMenuItem* item : {form->Shuffle1, form->ResumeDiscs1, form->Notify1})
    item->Click();
  Advance(60'000);
  EXPECT_EQ(scheduler.ActiveTimers(), paused);
  EXPECT_LT(paused, playing);  // the status timer, at least, sleeps
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"
#include "audio/LevelMeter.h"
#include "platform/cdaudio/Mci.h"

using namespace tk;
using namespace cdaudio;

namespace {

class MeterAndVolume : public MainFormTest {
 protected:
  // Plays `ms` of a loud tone through what the meter hears, as the output
  // would while the disc plays, in 10 ms steps on the virtual clock.
  void Hear(int ms, std::int16_t level = 25000) {
    std::vector<std::int16_t> block(441 * 2);
    for (std::size_t i = 0; i < block.size(); ++i)
      block[i] = std::int16_t((i / 2) % 20 < 10 ? level : -level);
    for (int t = 0; t < ms; t += 10) {
      heard.Heard(block.data(), 441);
      Advance(10);
    }
  }
  int LitColumns() const {
    int lit = 0;
    for (TMBar* b : form->LBar)
      lit += b->Peak() > 0;
    for (TMBar* b : form->RBar)
      lit += b->Peak() > 0;
    return lit;
  }
};

TEST_F(MeterAndVolume, TheMeterFollowsWhatIsHeardWhilePlayingAndIsClearedOtherwise) {
  Insert({120});
  Start();
  EXPECT_TRUE(form->AudioIn->Capturing());
  Hear(300);
  EXPECT_EQ(LitColumns(), 16);
  EXPECT_EQ(form->LBar[0]->Peak(), 5);  // a peak of 25000 lights five lines

  Click(form->PlayButton);  // pause: dark at once, capture stopped
  EXPECT_EQ(LitColumns(), 0);
  EXPECT_FALSE(form->AudioIn->Capturing());
  Hear(300);
  EXPECT_EQ(LitColumns(), 0);

  Click(form->PlayButton);  // resume: capture again
  EXPECT_TRUE(form->AudioIn->Capturing());
  Hear(300);
  EXPECT_EQ(LitColumns(), 16);

  Press(form->SkipNextButton);  // a seek press darkens it
  EXPECT_EQ(LitColumns(), 0);
  Hear(200);
  EXPECT_EQ(LitColumns(), 0);
  Release(form->SkipNextButton);
  Hear(300);
  EXPECT_EQ(LitColumns(), 16);

  Click(form->StopButton);
  EXPECT_EQ(LitColumns(), 0);
  Hear(500);
  EXPECT_EQ(LitColumns(), 0);
  EXPECT_FALSE(form->AudioIn->Capturing());  // drained and closed
}

// Off screen nothing wakes the program for the meter: its capture stops in
// the tray and while minimised, and is back, with the next buffer shown, as
// soon as the panel is seen again; a play begun meanwhile waits for that.
TEST_F(MeterAndVolume, TheCaptureSleepsWhileThePanelIsOffScreen) {
  Insert({120});
  Start();
  Hear(300);
  ASSERT_EQ(LitColumns(), 16);

  struct Way {
    const char* name;
    std::function<void()> away, back;
  };
  const Way ways[] = {
      {"tray", [&] { Click(form->minimizeButton1); }, [&] { form->ShowAndHideMenu->Click(); }},
      {"minimised", [&] { form->HostExposed(false); }, [&] { form->HostExposed(true); }},
  };
  for (const Way& way : ways) {
    way.away();
    EXPECT_FALSE(form->OnScreen()) << way.name;
    EXPECT_FALSE(form->AudioIn->Capturing()) << way.name;
    EXPECT_EQ(LitColumns(), 0) << way.name;
    Hear(300);
    EXPECT_EQ(LitColumns(), 0) << way.name;
    way.back();
    EXPECT_TRUE(form->AudioIn->Capturing()) << way.name;
    Hear(60);  // one buffer of the meter and a little
    EXPECT_EQ(LitColumns(), 16) << way.name;
  }

  // Paused in the tray and played from there: still no capture until seen.
  Click(form->PlayButton);
  Click(form->minimizeButton1);
  form->HostKeyDown(VK_SPACE, 0);  // as a media key would
  EXPECT_EQ(form->PlayButton->Mode(), TMyPlayButtonMode::Pause);
  EXPECT_FALSE(form->AudioIn->Capturing());
  form->ShowAndHideMenu->Click();
  EXPECT_TRUE(form->AudioIn->Capturing());
}

TEST_F(MeterAndVolume, StartUpRaisesTheVolumesFromSilenceAndTheBarShowsTheMaster) {
  cd_start = 0;
  master_start = 0;
  Insert({30});
  Start();
  EXPECT_EQ(form->CDAux1->GetVolume(), 3);
  EXPECT_EQ(form->MasterAux1->GetVolume(), 2);
  EXPECT_TRUE(form->Volumebar->Enabled());
  EXPECT_EQ(form->Volumebar->Volume(), 2);
}

TEST_F(MeterAndVolume, LoudVolumesAreLeftAlone) {
  cd_start = 0xFFFFFFFF;
  master_start = 0xFFFFFFFF;
  Insert({30});
  Start();
  EXPECT_TRUE(cd_volume->writes.empty());
  EXPECT_TRUE(master_volume->writes.empty());
  EXPECT_EQ(form->Volumebar->Volume(), 8);
}

TEST_F(MeterAndVolume, TheBarFollowsAnotherProgramsChangeWithinHalfASecond) {
  master_start = 0xFFFFFFFF;
  Insert({30});
  Start();
  master_volume->volume = 0x40004000;
  Advance(500);
  EXPECT_EQ(form->Volumebar->Volume(), form->MasterAux1->GetVolume());
  EXPECT_LT(form->Volumebar->Volume(), 8);
}

TEST_F(MeterAndVolume, WithoutAMasterVolumeTheBarIsDarkAndSaysSo) {
  with_master = false;
  Insert({30});
  Start();
  EXPECT_FALSE(form->Volumebar->Enabled());
  EXPECT_EQ(form->Volumebar->Volume(), 0);
  EXPECT_EQ(form->Volumebar->Hint(), "No Volume Control");
}

// Off screen nobody sees the bar: the poll slows down to every half
// second, and the bar shows the mixer's level the moment the panel is seen
// again. A poll that a button held on the bar had stopped stays stopped
// until the release.
TEST_F(MeterAndVolume, ThePollSlowsOffScreenAndTheBarIsRightWhenSeenAgain) {
  master_start = 0x88888888;  // level 4
  Insert({300});
  Start();
  form->Hide();
  EXPECT_TRUE(form->Mychecker->Enabled());
  EXPECT_EQ(form->Mychecker->Interval(), TVolumeLink::kCheckerOffScreenMs);
  Advance(TVolumeLink::kCheckerOffScreenMs - 100);
  master_volume->volume = 0xCCCCCCCC;  // another program sets 6
  Advance(99);
  EXPECT_EQ(form->Volumebar->Volume(), 4) << "not read again yet";
  form->Show();
  EXPECT_EQ(form->Volumebar->Volume(), 6) << "read as the panel is seen";
  EXPECT_EQ(form->Mychecker->Interval(), TVolumeLink::kCheckerMs);
  master_volume->volume = 0x44444444;  // 2
  Advance(TVolumeLink::kCheckerMs);
  EXPECT_EQ(form->Volumebar->Volume(), 2);

  Press(form->Volumebar);  // 3 while held; the poll stops
  form->HostExposed(false);
  form->HostExposed(true);
  EXPECT_FALSE(form->Mychecker->Enabled()) << "still held";
  Release(form->Volumebar);
  EXPECT_TRUE(form->Mychecker->Enabled());
  EXPECT_EQ(master_volume->volume, 0x66666666u);
}

// On the program's clock, where a timer may wait within its slack for a wake
// that is coming anyway: while stopped, with the title strip stepping, a
// change another program makes to the mixer shows on the bar within 500 ms,
// whenever in the poll's period it comes.
class VolumeOnTheProgramsClock : public MeterAndVolume {
 protected:
  VolumeOnTheProgramsClock() { scheduler.ShareWakes(true); }
};

TEST_F(VolumeOnTheProgramsClock, TheBarShowsAMixerChangeWithin500MsEveryTimeWhileStopped) {
  ASSERT_EQ(scheduler.ActiveTimers(), 0u) << "every timer on the program's rules";
  master_start = 0x88888888;  // level 4
  Insert({300, 300});
  Start();
  Click(form->StopButton);
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_STOP);
  ASSERT_TRUE(form->PaintBox1->MFTimer->Enabled());
  const std::uint32_t levels[] = {0xCCCCCCCC, 0x88888888};  // 6, then 4 again
  timing::Duration worst{0};
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    Advance(1000 + 37 * trial % 500);  // at another moment of the poll each time
    const std::uint32_t level = levels[trial % 2];
    master_volume->volume = level;
    const int want = trial % 2 == 0 ? 6 : 4;
    const timing::Duration changed = scheduler.Now();
    for (int ms = 0; ms < 2000 && form->Volumebar->Volume() != want; ++ms)
      Advance(1);
    ASSERT_EQ(form->Volumebar->Volume(), want);
    const timing::Duration late = scheduler.Now() - changed;
    worst = std::max(worst, late);
    EXPECT_LT(late, timing::Millis(500));
  }
  EXPECT_GT(worst, timing::Millis(100)) << "a poll, not a watch on every change";
}

}  // namespace

namespace {

// Play straight after Stop, while the stopped capture still drains: the
// meter lights for this play and goes on lighting after the drain.
TEST_F(MeterAndVolume, PlayRightAfterStopCapturesAgain) {
  Insert({120});
  Start();
  Hear(300);
  Click(form->StopButton);
  EXPECT_TRUE(form->AudioIn->Capturing());  // draining
  Click(form->PlayButton);
  Hear(1000);
  EXPECT_TRUE(form->AudioIn->Capturing());
  EXPECT_FALSE(form->AudioIn->Draining());
  EXPECT_EQ(LitColumns(), 16);
  Click(form->PlayButton);  // pause, then play once more: the same
  Click(form->PlayButton);
  Hear(1000);
  EXPECT_EQ(LitColumns(), 16);
}

}  // namespace

namespace {

// A press on the bar released elsewhere on the panel or outside the window,
// with either button: nothing is written, and the bar follows the mixer again.
TEST_F(MeterAndVolume, AReleaseAwayFromTheBarLetsItFollowTheMixerAgain) {
  master_start = 0x88888888;  // level 4
  Insert({120});
  Start();
  Press(form->Volumebar, TMouseButton::mbRight);
  EXPECT_EQ(form->Volumebar->Volume(), 3);
  form->HostMouseUp(TMouseButton::mbRight, 0, -20, 90);  // outside the window
  ProcessMessages();
  EXPECT_TRUE(master_volume->writes.empty());
  EXPECT_TRUE(form->Mychecker->Enabled());
  master_volume->volume = 0xCCCCCCCC;  // another program sets 6
  Advance(500);
  EXPECT_EQ(form->Volumebar->Volume(), 6);
  Press(form->Volumebar);
  Release(form->PlayButton);  // elsewhere on the panel
  EXPECT_TRUE(master_volume->writes.empty());
  Advance(500);
  EXPECT_EQ(form->Volumebar->Volume(), 6);
  Click(form->Volumebar);
  ASSERT_FALSE(master_volume->writes.empty());
  EXPECT_EQ(master_volume->writes.back(), 0xEEEEEEEEu);
}

// The mixer's balance survives the bar: the louder side is the level, and a
// click scales both sides alike.
TEST_F(MeterAndVolume, TheBarKeepsTheMixersBalance) {
  master_start = 0x3333FFFF;  // 100 % left, 20 % right
  Insert({120});
  Start();
  EXPECT_EQ(form->Volumebar->Volume(), 8);
  Click(form->Volumebar, 0);
  EXPECT_EQ(master_volume->volume, 0x3333FFFFu);
  for (int i = 0; i < 4; ++i) {
    Press(form->Volumebar, TMouseButton::mbRight);
    Release(form->Volumebar, TMouseButton::mbRight);
  }
  EXPECT_EQ(form->Volumebar->Volume(), 4);
  EXPECT_EQ(master_volume->volume, 0x1B4E8888u);
  Advance(1000);
  EXPECT_EQ(form->Volumebar->Volume(), 4);
}

}  // namespace

namespace {

// The lowest sample of each meter level.
constexpr std::int16_t kLevelFrom[8] = {0, 2299, 6894, 11491, 16086, 20683, 25278, 29875};
// One frame inside each of the meter's eight stretches of a buffer.
constexpr int kStretchFrame[8] = {8, 20, 40, 100, 200, 400, 700, 1500};
constexpr int kBufferFrames = 2024;

// What buffer `n` of the capture is made to show: column k of the right
// group (the first channel) at (n + k) mod 8 lines, of the left group at
// (n + 3k + 1) mod 8, so that no two buffers in a row look alike.
TMeterLevels Designed(int n) {
  TMeterLevels l;
  for (int k = 0; k < 8; ++k) {
    l.RBar[std::size_t(k)] = std::uint8_t((n + k) % 8);
    l.LBar[std::size_t(k)] = std::uint8_t((n + 3 * k + 1) % 8);
  }
  return l;
}

// Frame `f` of the sound that makes the buffers look as designed; the
// frames past the eighth stretch are loud, and the meter must not see them.
void DesignedFrame(int f, std::int16_t* out) {
  const int n = f / kBufferFrames;
  const int at = f % kBufferFrames;
  out[0] = out[1] = 0;
  if (at >= 2000) {
    out[0] = out[1] = 32767;
    return;
  }
  const TMeterLevels l = Designed(n);
  for (int k = 0; k < 8; ++k) {
    if (at != kStretchFrame[k]) continue;
    out[0] = kLevelFrom[l.RBar[std::size_t(k)]];
    out[1] = kLevelFrom[l.LBar[std::size_t(k)]];
  }
}

// The meter as the picture shows it: the lit lines of each column, counted
// from the bottom (a lit line differs from the black panel behind it).
TMeterLevels ShownLevels(const TMainForm& form) {
  auto lit = [&form](const TMBar* bar) {
    const tk::TPoint o = bar->FormOffset();
    const tk::TBitmap& picture = form.Picture();
    const tk::TPixel black = picture.PixelAt(o.X, o.Y + bar->Height() - 1);
    int lines = 0;
    for (int n = 1; n <= 8; ++n)
      lines += picture.PixelAt(o.X + 1, o.Y + bar->Height() - (2 * n - 1)) != black;
    return std::uint8_t(lines);
  };
  TMeterLevels l;
  for (std::size_t k = 0; k < 8; ++k) {
    l.LBar[k] = lit(form.LBar[k]);
    l.RBar[k] = lit(form.RBar[k]);
  }
  return l;
}

// While the panel is seen, every buffer the capture hands back reaches the
// screen with its own levels, in order, in a frame painted at the moment
// the buffer came back (its last frame recorded: 2024 frames at 44.1 kHz).
TEST_F(MeterAndVolume, EveryBufferIsShownInOrderTheMomentItComesBack) {
  Insert({120});
  Start();
  ASSERT_TRUE(form->AudioIn->Capturing());
  const timing::Duration started = scheduler.Now();
  struct Shown {
    std::int64_t at_ms;
    TMeterLevels levels;
  };
  std::vector<Shown> shown;
  desktop.hosts.front()->on_frame = [&] {
    const TMeterLevels now = ShownLevels(*form);
    if (shown.empty() ? now != TMeterLevels{} : now != shown.back().levels)
      shown.push_back(
          {std::chrono::duration_cast<timing::Millis>(scheduler.Now() - started).count(), now});
  };

  // The sound in 10 ms steps, each a little ahead of the clock, as a sink
  // hands it over.
  constexpr int kBuffers = 40;
  int fed = 0;
  std::vector<std::int16_t> block(441 * 2);
  while (fed < kBuffers * kBufferFrames) {
    for (int i = 0; i < 441; ++i)
      DesignedFrame(fed + i, &block[std::size_t(2 * i)]);
    heard.Heard(block.data(), 441);
    fed += 441;
    Advance(10);
  }

  ASSERT_EQ(shown.size(), std::size_t(kBuffers)) << "a buffer was not shown, or shown twice";
  for (int n = 0; n < kBuffers; ++n) {
    // Full once its last frame is recorded, to the next millisecond.
    const std::int64_t full_us =
        (std::int64_t(kBufferFrames) * (n + 1) * 1'000'000 + 44099) / 44100;
    EXPECT_EQ(shown[std::size_t(n)].at_ms, (full_us + 999) / 1000) << "buffer " << n;
    EXPECT_EQ(shown[std::size_t(n)].levels, Designed(n)) << "buffer " << n;
  }
}

}  // namespace

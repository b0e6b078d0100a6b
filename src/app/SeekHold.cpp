// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SeekHold.h"

#include "platform/cdaudio/Mci.h"

using namespace tk;
using namespace cdaudio;

// Lets a held button move FPosition in whole seconds while the device waits. The press stops a
// running play, the step handlers change just FPosition and the digits, and the release sends the
// device there. The position and track fields are references to the panel's own variables, so its
// pointers must be set and outlive this object.
TSeekHold::TSeekHold(const TSeekHoldPanel& panel)
    : Timer(panel.layout->Timer),
      AudioIn(panel.layout->AudioIn),
      mci_(*panel.device),
      FPosition(*panel.FPosition),
      FTrack(*panel.FTrack),
      FTrackLength(*panel.FTrackLength),
      MciPlay(panel.MciPlay),
      ClearMeter(panel.ClearMeter),
      ShowTime(panel.ShowTime) {}

void TSeekHold::SkipBackButtonClick(TObject*) {
  const std::uint8_t m = TmsfMinutes(FPosition);
  const std::uint8_t s = TmsfSeconds(FPosition);
  if (m == 0 && s == 0) return;  // the start of the track
  const std::uint8_t t = TmsfTrack(FPosition);
  // Frames drop to zero, and a minute is borrowed at second 0: 2:00 becomes 1:59.
  FPosition =
      s > 0 ? MakeTmsf(t, m, std::uint8_t(s - 1), 0) : MakeTmsf(t, std::uint8_t(m - 1), 59, 0);
  ShowTime();
}

void TSeekHold::SkipNextButtonClick(TObject*) {
  const std::uint8_t m = TmsfMinutes(FPosition);
  const std::uint8_t s = TmsfSeconds(FPosition);
  // Its end; never past it, so the device is never sent into the next track.
  if (m * 60 + s >= TmsfMinutes(FTrackLength) * 60 + TmsfSeconds(FTrackLength)) return;
  const std::uint8_t t = TmsfTrack(FPosition);
  if (t > FTrack) return;
  // Second 59 carries into the minute: 1:59 becomes 2:00.
  FPosition =
      s == 59 ? MakeTmsf(t, std::uint8_t(m + 1), 0, 0) : MakeTmsf(t, m, std::uint8_t(s + 1), 0);
  ShowTime();
}

void TSeekHold::SeekButtonDown(TMouseButton button, void (TSeekHold::*step)(TObject*)) {
  if (button == TMouseButton::mbRight) return;
  // The enabled timer stands for a running play; without it the press just steps.
  if (Timer->Enabled()) {
    mci_.MciStop();
    Timer->SetEnabled(false);
    // A further press before the release finds the timer off and leaves this set.
    FResumeAfterSeek = true;
    AudioIn->StopNow();
    ClearMeter();
  }
  (this->*step)(nullptr);
}

void TSeekHold::SeekButtonUp() {
  if (FResumeAfterSeek) {
    FResumeAfterSeek = false;
    // The seek comes first because MciPlay starts from where the device is.
    mci_.MciSeekTo(FPosition);
    MciPlay();
    Timer->SetEnabled(true);
    // AudioIn is a reference, so this is the address of the layout's own pointer.
    AudioIn->StartCapture(&AudioIn);
  } else {
    mci_.MciSeekTo(FPosition);
  }
}

void TSeekHold::SkipBackButtonMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  SeekButtonDown(Button, &TSeekHold::SkipBackButtonClick);
}

void TSeekHold::SkipNextButtonMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  SeekButtonDown(Button, &TSeekHold::SkipNextButtonClick);
}

void TSeekHold::SkipBackButtonMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  SeekButtonUp();
}

void TSeekHold::SkipNextButtonMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  SeekButtonUp();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

#include "app/DeviceCalls.h"
#include "app/MainFormLayout.h"

// What the seek hold works with of the panel; the main form fills it in.
struct TSeekHoldPanel {
  TMainFormLayout* layout = nullptr;  // the status timer and the capture
  TDeviceCalls* device = nullptr;
  std::uint32_t* FPosition = nullptr;
  const std::uint8_t* FTrack = nullptr;
  const std::uint32_t* FTrackLength = nullptr;
  // Plays on from where the device is (the form's MciPlay).
  std::function<void()> MciPlay;
  std::function<void()> ClearMeter;
  // The minutes and seconds of FPosition on the digits.
  std::function<void()> ShowTime;
};

// A seek button held: a play stops at the press, each step (the press, then
// the button's repeats) moves the shown time one second within the track,
// and the release seeks the device there and plays on if it played.
class TSeekHold {
 public:
  explicit TSeekHold(const TSeekHoldPanel& panel);

  // The form's handlers of the same names.
  void SkipBackButtonClick(tk::TObject* Sender);
  void SkipNextButtonClick(tk::TObject* Sender);
  void SkipBackButtonMouseDown(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift,
                               int X, int Y);
  void SkipNextButtonMouseDown(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift,
                               int X, int Y);
  void SkipBackButtonMouseUp(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift,
                             int X, int Y);
  void SkipNextButtonMouseUp(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift,
                             int X, int Y);

  // A press stopped the play, which goes on at the release.
  bool FResumeAfterSeek = false;

 private:
  void SeekButtonDown(tk::TMouseButton button, void (TSeekHold::*step)(tk::TObject*));
  void SeekButtonUp();

  tk::TTimer* Timer;
  TAudioIn*& AudioIn;
  TDeviceCalls& mci_;
  std::uint32_t& FPosition;
  const std::uint8_t& FTrack;
  const std::uint32_t& FTrackLength;
  std::function<void()> MciPlay;
  std::function<void()> ClearMeter;
  std::function<void()> ShowTime;
};

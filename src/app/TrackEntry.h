// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

#include "app/MainFormLayout.h"

// What the two-press entry works with of the panel; the main form fills it in.
struct TTrackEntryPanel {
  TMainFormLayout* layout = nullptr;  // the track buttons, PreTrackTimer, the digits
  std::uint8_t* FTrack = nullptr;
  const std::uint8_t* FTrackCount = nullptr;
  const std::uint32_t* FPosition = nullptr;
  // The entry's tens while it waits for the second press, else 0.
  std::uint8_t* FTrackTens = nullptr;
  std::uint8_t* FEntryTicks = nullptr;
  // The track buttons by the track count.
  std::function<void()> ShowTrackButtons;
  // Goes to the track in FTrack.
  std::function<void()> SelectTrack;
};

// The track buttons and the two-press entry above track nine: 10+ or 20+
// first shows the tens' buttons, a second press within eight seconds
// (PreTrackTimer, the 16th tick) chooses the track, the ones digit blinking
// meanwhile; without one the plain buttons come back.
class TTrackEntry {
 public:
  explicit TTrackEntry(const TTrackEntryPanel& panel);

  // The form's handlers of the same names.
  void TrackButton1Click(tk::TObject* Sender);
  void TrackButton20PlusClick(tk::TObject* Sender);
  void PreTrackTimerTimer(tk::TObject* Sender);
  // Ends a pending two-press entry without a choice: the buttons as before it.
  void EndEntry();

 private:
  TTrackButton* (&TrackButton)[10];
  TTrackButton* TrackButton10Plus;
  TTrackButton* TrackButton20Plus;
  tk::TTimer* PreTrackTimer;
  TDigit* HTrack;
  TDigit* LTrack;
  std::uint8_t& FTrack;
  const std::uint8_t& FTrackCount;
  const std::uint32_t& FPosition;
  std::uint8_t& FTrackTens;
  std::uint8_t& FEntryTicks;
  std::function<void()> ShowTrackButtons;
  std::function<void()> SelectTrack;
};

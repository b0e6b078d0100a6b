// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/DeviceCalls.h"
#include "app/DiscResume.h"
#include "app/MainFormLayout.h"
#include "app/ShuffleOrder.h"
#include "app/TrackNotices.h"
#include "platform/cdaudio/Drives.h"
#include "platform/store/Registry.h"

// What the playing order works with of the panel; the main form fills it in.
struct TPlayOrderPanel {
  TMainFormLayout* layout = nullptr;  // the playing options' items, the repeat button
  TDeviceCalls* mci = nullptr;
  cdaudio::Device* device = nullptr;
  cdaudio::Drives* drives = nullptr;
  store::TRegIniFile* FRegIni = nullptr;
  TShuffleOrder* FShuffle = nullptr;
  TDiscResume* FResume = nullptr;
  TTrackNotices* FNotices = nullptr;
  const std::uint32_t* FPlayerMode = nullptr;
  std::uint32_t* FPosition = nullptr;
  std::uint8_t* FTrack = nullptr;
  const std::uint8_t* FTrackCount = nullptr;
  std::uint32_t* FTrackLength = nullptr;
  // Plays on from where the device is (the form's MciPlay).
  std::function<void()> MciPlay;
  std::function<void()> ShowTrack;
  std::function<void()> SetTimeDigitsToZero;
};

// The playing options, "S&huffle", "&Resume Discs" and "&Notify", and what
// they decide: the order of the tracks (a shuffled pass, each audio track
// once) and where a disc starts (where it was left).
class TPlayOrder {
 public:
  static constexpr char kShuffleSetting[] = "Shuffle";  // "1" / "0"

  explicit TPlayOrder(const TPlayOrderPanel& panel);

  // The form's handlers of the same names.
  void Shuffle1Click(tk::TObject* Sender);
  void ResumeDiscs1Click(tk::TObject* Sender);
  void Notify1Click(tk::TObject* Sender);

  // Shuffling: with a pass, and the disc's audio tracks to draw one from.
  bool Shuffled() const;
  std::vector<std::uint8_t> AudioTracks();
  // A new pass, starting with `first` (else a drawn track), which the device
  // is then positioned at.
  void StartShuffledPass(std::uint8_t first = 0);
  // A play that ended with its track goes on with the next one, in the pass
  // or in the disc's order; false at the end, which ends as the disc's does.
  bool PlayAfterTrack();
  // Where a disc just read starts: where it was left, at the first of a new
  // shuffled pass, or where the device put it.
  void PlaceNewDisc();
  // The disc playing or paused: its place kept for when it comes back.
  void KeepPlace();

 private:
  // A check item of the playing options switched and stored; its new state.
  bool ToggleOption(tk::TMenuItem* item, const char* setting);

  tk::TMenuItem* Shuffle1;
  tk::TMenuItem* ResumeDiscs1;
  tk::TMenuItem* Notify1;
  TRepeatButton* RepeatButton1;
  tk::TTimer* PreTrackTimer;
  TCDROM* CDROM1;
  TDeviceCalls& mci_;
  cdaudio::Device& device_;
  cdaudio::Drives* drives_;
  store::TRegIniFile* FRegIni;
  TShuffleOrder* FShuffle;
  TDiscResume* FResume;
  TTrackNotices* FNotices;
  const std::uint32_t& FPlayerMode;
  std::uint32_t& FPosition;
  std::uint8_t& FTrack;
  const std::uint8_t& FTrackCount;
  std::uint32_t& FTrackLength;
  std::function<void()> MciPlay;
  std::function<void()> ShowTrack;
  std::function<void()> SetTimeDigitsToZero;
};

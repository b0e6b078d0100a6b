// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DeviceCalls.h"

#include <utility>

#include "platform/cdaudio/Mci.h"

using namespace tk;
using namespace cdaudio;

// Forwards the player's commands to device_ and keeps the outcome in two shared fields. Commands
// and the track start look-up overwrite FMciError, so it holds only the latest result; the other
// queries and the door closing leave it alone. FDeviceID is nonzero only after an open that
// succeeded.
void TDeviceCalls::MciOpen(char letter) {
  FMciError = device_.Open(letter);
  FDeviceID = FMciError == 0 ? device_.DeviceId() : 0;
}

void TDeviceCalls::MciClose() {
  FMciError = device_.Close();
  // Cleared even when the close reports an error.
  FDeviceID = 0;
}

void TDeviceCalls::MciSetTMSF() {
  FMciError = device_.SetTimeFormat(MCI_FORMAT_TMSF);
}

void TDeviceCalls::MciPlayTo(HWND wnd, std::uint8_t track) {
  // The notice comes from the playback thread; posting hands it to ours.
  Notify notify = [wnd](std::uint32_t code, std::uint16_t id) {
    PostMessage(wnd, MM_MCINOTIFY, code, id);
  };
  // Track 0 means no end position is given.
  if (track == 0) {
    FMciError = device_.Play(std::move(notify));
    return;
  }
  // The end is a place within the track itself: for track 3, track 3 at its own length. An error
  // from this look-up isn't kept.
  const std::uint32_t length = device_.TrackLength(track).value;
  FMciError =
      device_.PlayTo(MakeTmsf(track, TmsfMinutes(length), TmsfSeconds(length), TmsfFrames(length)),
                     std::move(notify));
}

void TDeviceCalls::MciPause() {
  FMciError = device_.Pause();
}
void TDeviceCalls::MciStop() {
  FMciError = device_.Stop();
}
void TDeviceCalls::MciSeekToStart() {
  FMciError = device_.SeekToStart();
}
void TDeviceCalls::MciSeekTo(std::uint32_t position) {
  FMciError = device_.SeekTo(position);
}

std::uint32_t TDeviceCalls::MciTrackStart(std::uint8_t track) {
  const Status s = device_.TrackStart(track);
  FMciError = s.error;
  return s.value;
}

void TDeviceCalls::MciOpenDoor() {
  FMciError = device_.OpenDoor();
}
std::uint32_t TDeviceCalls::MciCloseDoor() {
  return device_.CloseDoor();
}
std::uint32_t TDeviceCalls::MciTrackCount() {
  return device_.TrackCount().value;
}
std::uint32_t TDeviceCalls::MciCurrentTrack() {
  return device_.CurrentTrack().value;
}
std::uint32_t TDeviceCalls::MciPosition() {
  return device_.Position().value;
}
std::uint32_t TDeviceCalls::MciTrackLength(std::uint8_t track) {
  return device_.TrackLength(track).value;
}
std::uint32_t TDeviceCalls::MciMode() {
  return device_.Mode().value;
}
bool TDeviceCalls::MciReady() {
  return device_.Ready().value == 1;
}

// The seek's result replaces the stop's, so a failed stop doesn't show in FMciError.
void TDeviceCalls::MciRewind() {
  MciStop();
  MciSeekToStart();
}

// Seeks even when the start look-up failed, and the seek's result then overwrites that error.
void TDeviceCalls::MciSeekToTrack(std::uint8_t track) {
  MciSeekTo(MciTrackStart(track));
}

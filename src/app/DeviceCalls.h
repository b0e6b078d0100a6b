// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/cdaudio/Device.h"
#include "toolkit/Messages.h"

// The CD audio device as the panel calls it: one call each, the form's
// names for them. Those that record keep the device's code in FMciError;
// the status queries are not checked. The main form is one of these.
class TDeviceCalls {
 public:
  explicit TDeviceCalls(cdaudio::Device& device) : device_(device) {}

  // The device layer's state.
  std::uint16_t FDeviceID = 0;
  std::uint32_t FMciError = 0;

  // Opens the device on the drive of `letter`.
  void MciOpen(char letter);
  void MciClose();
  void MciSetTMSF();
  // Plays to the disc's end, or with `track` to that track's end; the end's
  // notice reaches `wnd` as MM_MCINOTIFY.
  void MciPlayTo(tk::HWND wnd, std::uint8_t track);
  void MciPause();
  void MciStop();
  void MciSeekToStart();
  void MciSeekTo(std::uint32_t position);
  std::uint32_t MciTrackStart(std::uint8_t track);
  void MciOpenDoor();
  std::uint32_t MciCloseDoor();
  std::uint32_t MciTrackCount();
  std::uint32_t MciCurrentTrack();
  std::uint32_t MciPosition();
  std::uint32_t MciTrackLength(std::uint8_t track);
  std::uint32_t MciMode();
  bool MciReady();
  void MciRewind();
  void MciSeekToTrack(std::uint8_t track);

 protected:
  cdaudio::Device& device_;
};

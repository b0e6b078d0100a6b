// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The numbers the player and the CD audio device exchange: return codes,
// modes, notices and the packed track/minute/second/frame position. They are
// the published values of the media control interface the player was
// designed against, so that stored state and tests read the same everywhere.
namespace cdaudio {

// 0 is success; anything else is one of these.
using MciError = std::uint32_t;
constexpr MciError MCIERR_BASE = 256;
constexpr MciError MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 1;    // not open
constexpr MciError MCIERR_HARDWARE = MCIERR_BASE + 6;             // the drive failed
constexpr MciError MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;  // no such drive
constexpr MciError MCIERR_DEVICE_OPEN = MCIERR_BASE + 9;          // already open here
constexpr MciError MCIERR_DEVICE_NOT_READY = MCIERR_BASE + 20;    // no disc, tray open
constexpr MciError MCIERR_OUTOFRANGE = MCIERR_BASE + 26;          // no such track or time
constexpr MciError MCIERR_MUST_USE_SHAREABLE = MCIERR_BASE + 35;  // another program has it
constexpr MciError MCIERR_BAD_TIME_FORMAT = MCIERR_BASE + 37;

// Device modes, as the mode query returns them.
constexpr std::uint32_t MCI_MODE_NOT_READY = 524;
constexpr std::uint32_t MCI_MODE_STOP = 525;
constexpr std::uint32_t MCI_MODE_PLAY = 526;
constexpr std::uint32_t MCI_MODE_RECORD = 527;
constexpr std::uint32_t MCI_MODE_SEEK = 528;
constexpr std::uint32_t MCI_MODE_PAUSE = 529;
constexpr std::uint32_t MCI_MODE_OPEN = 530;

// The end-of-play notice: message number and its wParam values.
constexpr std::uint32_t MM_MCINOTIFY = 0x3B9;
constexpr std::uint32_t MCI_NOTIFY_SUCCESSFUL = 1;
constexpr std::uint32_t MCI_NOTIFY_SUPERSEDED = 2;
constexpr std::uint32_t MCI_NOTIFY_ABORTED = 4;
constexpr std::uint32_t MCI_NOTIFY_FAILURE = 8;

// The one time format the device speaks.
constexpr std::uint32_t MCI_FORMAT_TMSF = 10;

// Packed position: track in byte 0, then minutes, seconds and frames (75 a
// second), counted from the start of that track. A track length uses the
// same places for its minutes, seconds and frames, with 0 in byte 0.
constexpr std::uint32_t MakeTmsf(std::uint8_t track, std::uint8_t minutes, std::uint8_t seconds,
                                 std::uint8_t frames) {
  return std::uint32_t(track) | (std::uint32_t(minutes) << 8) | (std::uint32_t(seconds) << 16) |
         (std::uint32_t(frames) << 24);
}
constexpr std::uint8_t TmsfTrack(std::uint32_t p) {
  return std::uint8_t(p);
}
constexpr std::uint8_t TmsfMinutes(std::uint32_t p) {
  return std::uint8_t(p >> 8);
}
constexpr std::uint8_t TmsfSeconds(std::uint32_t p) {
  return std::uint8_t(p >> 16);
}
constexpr std::uint8_t TmsfFrames(std::uint32_t p) {
  return std::uint8_t(p >> 24);
}

}  // namespace cdaudio

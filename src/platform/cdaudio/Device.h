// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/cdaudio/Mci.h"

namespace timing {
class Scheduler;
}
namespace sound {
class Output;
}

namespace cdaudio {

class Drives;

// A status query's answer: `error` is 0 or an MCIERR_ code; `value` is what
// the query returns (0 when it failed, unless noted).
struct Status {
  MciError error = 0;
  std::uint32_t value = 0;
};

// The end-of-play notice: one of the MCI_NOTIFY_ codes and the device's id.
// Called from any thread; the main window posts MM_MCINOTIFY from it.
using Notify = std::function<void(std::uint32_t code, std::uint16_t device_id)>;

// The CD audio device the player drives, one operation for each of its
// device commands. Positions are packed TMSF (Mci.h). Every command returns
// 0 or an MCIERR_ code. Main thread.
//
// A play runs from the current position to the end of the disc and ends with
// exactly one notice: MCI_NOTIFY_SUCCESSFUL when it reached the end,
// MCI_NOTIFY_SUPERSEDED when another play took its place,
// MCI_NOTIFY_ABORTED when a stop, pause, seek, door command or close ended
// it, MCI_NOTIFY_FAILURE when the disc went away.
class Device {
 public:
  virtual ~Device() = default;

  // Opens the drive of `letter` for this device alone; fails while another
  // device or program holds it, or when the drive cannot be opened at all.
  // An empty drive opens, and is not ready.
  virtual MciError Open(char letter) = 0;
  // Non-zero while open; the notices carry it.
  virtual std::uint16_t DeviceId() const = 0;
  virtual MciError Close() = 0;
  // Only MCI_FORMAT_TMSF is spoken.
  virtual MciError SetTimeFormat(std::uint32_t format) = 0;

  // Plays from the current position to the end of the disc; a paused play
  // resumes where it was. `notify` may be empty.
  virtual MciError Play(Notify notify) = 0;
  // The same, ending (successfully) at the TMSF position `to` rather than at
  // the end of the disc: (track, its length) ends with that track. Given
  // while playing, the play goes on from where it is with the new end. Its
  // notice comes as its last frame is heard, so that a play given then
  // follows without a pause.
  virtual MciError PlayTo(std::uint32_t to, Notify notify) = 0;
  // Keeps the position.
  virtual MciError Pause() = 0;
  // Keeps the position.
  virtual MciError Stop() = 0;
  // To the start of the first track, stopped.
  virtual MciError SeekToStart() = 0;
  // To a TMSF position, stopped.
  virtual MciError SeekTo(std::uint32_t tmsf) = 0;
  virtual MciError OpenDoor() = 0;
  virtual MciError CloseDoor() = 0;

  // TMSF of the start of `track`: (track, 0, 0, 0).
  virtual Status TrackStart(int track) = 0;
  virtual Status TrackCount() = 0;
  virtual Status CurrentTrack() = 0;
  // TMSF of what is being heard, counted from the start of its track.
  virtual Status Position() = 0;
  // Minutes, seconds and frames of `track` in bytes 1, 2 and 3.
  virtual Status TrackLength(int track) = 0;
  // One of the MCI_MODE_ codes (MCI_MODE_NOT_READY when it fails).
  virtual Status Mode() = 0;
  // 1 when a disc is in and ready, else 0.
  virtual Status Ready() = 0;
};

// The device that plays digitally: the drive's audio read by a worker thread
// into a ring and played through `output`. The three must outlive it.
std::unique_ptr<Device> MakeDevice(Drives& drives, timing::Scheduler& scheduler,
                                   sound::Output& output);

}  // namespace cdaudio

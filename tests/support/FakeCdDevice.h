// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "platform/cdaudio/Device.h"
#include "platform/time/Scheduler.h"

// A CD audio device with a scripted disc, on the scheduler's clock: a play
// moves the position in real (or virtual) time and ends with one notice when
// it reaches the end of the disc (or the end it was given). Every command is written to `log`.
class FakeCdDevice final : public cdaudio::Device {
 public:
  explicit FakeCdDevice(timing::Scheduler& scheduler) : scheduler_(scheduler) {}
  ~FakeCdDevice() override;

  // The disc: one length in seconds per track; empty is no disc.
  void InsertDisc(std::vector<int> trackSeconds);
  void RemoveDisc() { tracks_.clear(); }
  // Another program holds the drive: opening fails.
  bool held_elsewhere = false;
  // Closing the door makes the disc ready this long after.
  int spin_up_ms = 2000;

  std::vector<std::string> log;
  int open_count = 0;

  cdaudio::MciError Open(char letter) override;
  std::uint16_t DeviceId() const override { return id_; }
  cdaudio::MciError Close() override;
  cdaudio::MciError SetTimeFormat(std::uint32_t format) override;
  cdaudio::MciError Play(cdaudio::Notify notify) override;
  cdaudio::MciError PlayTo(std::uint32_t to, cdaudio::Notify notify) override;
  cdaudio::MciError Pause() override;
  cdaudio::MciError Stop() override;
  cdaudio::MciError SeekToStart() override;
  cdaudio::MciError SeekTo(std::uint32_t tmsf) override;
  cdaudio::MciError OpenDoor() override;
  cdaudio::MciError CloseDoor() override;
  cdaudio::Status TrackStart(int track) override;
  cdaudio::Status TrackCount() override;
  cdaudio::Status CurrentTrack() override;
  cdaudio::Status Position() override;
  cdaudio::Status TrackLength(int track) override;
  cdaudio::Status Mode() override;
  cdaudio::Status Ready() override;

  // The absolute position in frames from the start of the disc.
  long Frame() const;
  char opened_letter = 0;

 private:
  bool IsReady() const;
  long DiscFrames() const;
  long TrackFirstFrame(int track) const;  // 1-based
  int TrackOf(long frame) const;
  void EndPlay(std::uint32_t code);
  cdaudio::MciError StartPlay(long end, cdaudio::Notify notify);
  void Log(std::string s) { log.push_back(std::move(s)); }

  timing::Scheduler& scheduler_;
  std::vector<int> tracks_;
  std::uint16_t id_ = 0;
  enum class State { Stopped, Playing, Paused } state_ = State::Stopped;
  bool door_open_ = false;
  timing::Duration ready_at_{0};
  long frame_ = 0;                    // while not playing
  timing::Duration play_started_{0};  // while playing
  long play_from_ = 0;
  long play_end_ = 0;  // the frame where the play ends
  cdaudio::Notify notify_;
  timing::Scheduler::TimerId end_timer_ = timing::Scheduler::kNoTimer;
};

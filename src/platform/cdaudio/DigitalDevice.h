// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <vector>

#include "platform/cdaudio/Device.h"
#include "platform/cdaudio/Drive.h"
#include "platform/cdaudio/PlayReport.h"
#include "platform/cdaudio/Playback.h"
#include "platform/time/Scheduler.h"

namespace cdaudio {

// The device behind MakeDevice. Between plays it asks the drive what it
// holds on every command; while playing, the playback owns the drive and the
// position is what the output has played.
class DigitalDevice final : public Device {
 public:
  // How often a play is looked after: its end, a vanished disc, a failed sink.
  static constexpr timing::Millis kWatch{50};
  // How late a look may come: it waits for a wake that is coming anyway (the
  // meter's buffers, the clock's half second), so that it never wakes the
  // program on its own.
  static constexpr timing::Millis kWatchSlack{500};
  // A play given an end of its own (PlayTo) is also looked at the moment its
  // last frame is due to be heard, without slack: whoever gave that end plays
  // on from there (the next track of a shuffled pass), and a late look would
  // be heard as silence. Should the sink be behind the clock then, it is
  // looked at again when the rest is due, and, once nothing is left but the
  // sink's own draining, after kEndStep, twice that, and so on up to
  // kWatchSlack. A sink that plays nothing between two looks is left to
  // the watch.
  static constexpr timing::Millis kEndStep{5};

  DigitalDevice(Drives& drives, timing::Scheduler& scheduler, sound::Output& output);
  ~DigitalDevice() override;

  MciError Open(char letter) override;
  std::uint16_t DeviceId() const override { return id_; }
  MciError Close() override;
  MciError SetTimeFormat(std::uint32_t format) override;
  MciError Play(Notify notify) override;
  MciError PlayTo(std::uint32_t to, Notify notify) override;
  MciError Pause() override;
  MciError Stop() override;
  MciError SeekToStart() override;
  MciError SeekTo(std::uint32_t tmsf) override;
  MciError OpenDoor() override;
  MciError CloseDoor() override;
  Status TrackStart(int track) override;
  Status TrackCount() override;
  Status CurrentTrack() override;
  Status Position() override;
  Status TrackLength(int track) override;
  Status Mode() override;
  Status Ready() override;

  // Where the disc is, or was when the device closed, and what the output
  // played and lost over the run.
  PlayReport Report() const;

 private:
  enum class State { kStopped, kPlaying, kPaused };

  // Brings the state up to date: a play that has ended by itself is wound
  // up, and between plays the drive is asked what it holds.
  void Update();
  void Watch();
  // Ends the current play, keeping its position, with `notice`; a pause
  // keeps the sound server's stream, corked.
  void EndPlay(std::uint32_t notice, bool pausing = false);
  // Plays, or goes on playing, up to `end_sector`; `own_end` for an end
  // that PlayTo gave.
  MciError PlayUpTo(std::int32_t end_sector, bool own_end, Notify notify);
  void StartPlayback(std::uint64_t frame, std::int32_t end_sector);
  // The look at the moment the play's end is due (own ends only), or the
  // next look at a sink draining after `draining_looks` of them.
  void WatchEnd(int draining_looks = 0);
  void StopEndWatch();
  // Queues the running play's notice; Deliver sends it once the command has
  // finished with the device's state, so a handler may call straight back.
  void Send(std::uint32_t notice);
  void Deliver();
  struct Delivery {
    explicit Delivery(DigitalDevice& d) : device(d) {}
    ~Delivery() { device.Deliver(); }
    DigitalDevice& device;
  };
  // Sets the position, stopped; the disc must be loaded.
  void Park(std::uint64_t frame);
  std::uint64_t Frame() const;
  std::uint32_t TmsfAt(std::uint64_t frame) const;
  bool Loaded() const { return media_ == Media::kReady; }

  Drives& drives_;
  timing::Scheduler& scheduler_;
  sound::Output& output_;

  std::uint16_t id_ = 0;
  char letter_ = 0;
  Drive* drive_ = nullptr;
  std::unique_ptr<Claim> claim_;

  Media media_ = Media::kNotReady;
  Toc toc_;                         // the loaded disc, when media_ is kReady
  std::unique_ptr<Source> source_;  // opened on the first play of a disc
  State state_ = State::kStopped;
  std::uint64_t cursor_ = 0;  // disc frame where the next play starts

  std::unique_ptr<Playback> playback_;
  std::int32_t play_end_ = 0;  // the running play's last sector, exclusive
  bool own_end_ = false;       // play_end_ came from PlayTo
  Notify notify_;              // the running play's notice, until sent
  struct Notice {
    Notify notify;
    std::uint32_t code;
    std::uint16_t id;
  };
  std::vector<Notice> outbox_;
  timing::Scheduler::TimerId watch_ = timing::Scheduler::kNoTimer;
  timing::Scheduler::TimerId end_watch_ = timing::Scheduler::kNoTimer;
};

}  // namespace cdaudio

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/DigitalDevice.h"

#include <atomic>

#include "platform/cdaudio/Drives.h"
#include "platform/sound/Output.h"
#include "platform/sound/Pcm.h"

namespace cdaudio {

namespace {

// Carries out the player's commands on a claimed drive, with at most one playback running. A
// command typically sets up a Delivery, refuses a closed device, calls Update to catch up with the
// playback or the drive, and then acts. The position is in the playback while there is one and in
// cursor_ otherwise, so it has to be saved before a playback is destroyed. Two timers call Update
// when no command comes: a regular watch, and a look when an end given by PlayTo is due. Notices
// are queued and go out when the Delivery is destroyed.
std::uint16_t NextDeviceId() {
  static std::atomic<std::uint16_t> next{0};
  std::uint16_t id;
  // Zero means a closed device, so it is skipped when the counter wraps after 65535.
  do {
    id = ++next;
  } while (id == 0);
  return id;
}

// The sector must not be negative, or the unsigned cast makes it huge.
std::uint64_t FrameOf(std::int32_t sector) {
  return std::uint64_t(sector) * kFramesPerSector;
}

}  // namespace

DigitalDevice::DigitalDevice(Drives& drives, timing::Scheduler& scheduler, sound::Output& output)
    : drives_(drives), scheduler_(scheduler), output_(output) {}

DigitalDevice::~DigitalDevice() {
  // Whoever would have heard the notice is going away too.
  notify_ = nullptr;
  // Still needed without a notice: it stops the timers, whose callbacks hold this object, and ends
  // the playback before the source it reads.
  EndPlay(MCI_NOTIFY_ABORTED);
  outbox_.clear();
}

MciError DigitalDevice::Open(char letter) {
  const Delivery delivery(*this);
  if (id_ != 0) return MCIERR_DEVICE_OPEN;
  Drive* drive = drives_.Find(letter);
  if (drive == nullptr) return MCIERR_INVALID_DEVICE_NAME;
  MciError error = 0;
  claim_ = drive->Acquire(&error);
  // A refusal without a reason of its own is reported as a hardware error. Up to here nothing but
  // claim_ has changed, so a failed open leaves the device closed.
  if (claim_ == nullptr) return error != 0 ? error : MCIERR_HARDWARE;
  drive_ = drive;
  letter_ = letter;
  id_ = NextDeviceId();
  // Makes Update take a disc already in the drive as newly in, so that every opening starts at its
  // first track, even with the same disc as before.
  media_ = Media::kNotReady;
  state_ = State::kStopped;
  Update();
  return 0;
}

MciError DigitalDevice::Close() {
  const Delivery delivery(*this);
  if (id_ == 0) return MCIERR_INVALID_DEVICE_ID;
  // Comes first, since the notice takes id_ along and the playback reads from source_. cursor_ is
  // kept for Report.
  EndPlay(MCI_NOTIFY_ABORTED);
  source_.reset();
  claim_.reset();
  drive_ = nullptr;
  id_ = 0;
  media_ = Media::kNotReady;
  return 0;
}

MciError DigitalDevice::SetTimeFormat(std::uint32_t format) {
  const Delivery delivery(*this);
  if (id_ == 0) return MCIERR_INVALID_DEVICE_ID;
  return format == MCI_FORMAT_TMSF ? 0 : MCIERR_BAD_TIME_FORMAT;
}

MciError DigitalDevice::Play(Notify notify) {
  const Delivery delivery(*this);
  if (id_ == 0) return MCIERR_INVALID_DEVICE_ID;
  Update();
  // A running play needs no check of the drive: Update has just found it still going.
  if (!playback_ && !Loaded()) return MCIERR_DEVICE_NOT_READY;
  return PlayUpTo(toc_.AudioEnd(), false, std::move(notify));
}

MciError DigitalDevice::PlayTo(std::uint32_t to, Notify notify) {
  const Delivery delivery(*this);
  if (id_ == 0) return MCIERR_INVALID_DEVICE_ID;
  Update();
  if (!playback_ && !Loaded()) return MCIERR_DEVICE_NOT_READY;
  const Track* t = toc_.Find(TmsfTrack(to));
  if (t == nullptr || TmsfSeconds(to) > 59 || TmsfFrames(to) >= kSectorsPerSecond) {
    return MCIERR_OUTOFRANGE;
  }
  // The end is exclusive and may lie past the track named. On the demo disc (1, 0:34:12) gives
  // sector 2562, the start of track 2, so the play stops just after track 1.
  const std::int32_t sector =
      t->start + (TmsfMinutes(to) * 60 + TmsfSeconds(to)) * kSectorsPerSecond + TmsfFrames(to);
  return PlayUpTo(std::min(sector, toc_.AudioEnd()), true, std::move(notify));
}

MciError DigitalDevice::PlayUpTo(std::int32_t end_sector, bool own_end, Notify notify) {
  if (playback_) {
    // Already playing: the notice changes, and the end if it is another.
    Send(MCI_NOTIFY_SUPERSEDED);
    notify_ = std::move(notify);
    own_end_ = own_end;
    if (end_sector != play_end_) {
      // Read before the reset, after which Frame would give the older cursor_.
      const std::uint64_t frame = Frame();
      playback_.reset();
      StartPlayback(frame, end_sector);
    } else if (own_end_) {
      WatchEnd();
    } else {
      StopEndWatch();
    }
    return 0;
  }
  if (!toc_.HasAudio()) return MCIERR_HARDWARE;
  // Kept from play to play, until the disc changes, the tray opens or the device closes.
  if (!source_) source_ = claim_->OpenSource();
  if (!source_) return MCIERR_HARDWARE;
  // A data track is not played: start at the next audio track.
  std::uint64_t from = cursor_;
  const Track* t = toc_.At(std::int32_t(from / kFramesPerSector));
  // The search stops at the last track even if that one is data.
  while (t != nullptr && !t->audio && t->number < toc_.Last()) {
    t = toc_.Find(t->number + 1);
    from = FrameOf(t->start);
  }
  // An end before the current position gives an empty range rather than one running backwards.
  from = std::min(from, FrameOf(end_sector));
  // Stored only after the checks above, so a play refused with an error never sends a notice.
  notify_ = std::move(notify);
  own_end_ = own_end;
  StartPlayback(from, end_sector);
  return 0;
}

MciError DigitalDevice::Pause() {
  const Delivery delivery(*this);
  if (id_ == 0) return MCIERR_INVALID_DEVICE_ID;
  Update();
  if (playback_) {
    EndPlay(MCI_NOTIFY_ABORTED, true);
    // Set after EndPlay, which leaves the state stopped.
    state_ = State::kPaused;
    return 0;
  }
  return Loaded() ? 0 : MCIERR_DEVICE_NOT_READY;
}

MciError DigitalDevice::Stop() {
  const Delivery delivery(*this);
  if (id_ == 0) return MCIERR_INVALID_DEVICE_ID;
  Update();
  // If Update has just found the play ended, its notice is already queued and this adds none. A
  // paused play also becomes stopped here, with its position kept.
  EndPlay(MCI_NOTIFY_ABORTED);
  if (!Loaded()) return MCIERR_DEVICE_NOT_READY;
  state_ = State::kStopped;
  return 0;
}

MciError DigitalDevice::SeekToStart() {
  const Delivery delivery(*this);
  if (id_ == 0) return MCIERR_INVALID_DEVICE_ID;
  Update();
  EndPlay(MCI_NOTIFY_ABORTED);
  if (!Loaded()) return MCIERR_DEVICE_NOT_READY;
  Park(FrameOf(toc_.tracks.front().start));
  return 0;
}

MciError DigitalDevice::SeekTo(std::uint32_t tmsf) {
  const Delivery delivery(*this);
  if (id_ == 0) return MCIERR_INVALID_DEVICE_ID;
  Update();
  // The play ends before the position is checked, so a seek out of range still stops it and leaves
  // the position where it was.
  EndPlay(MCI_NOTIFY_ABORTED);
  if (!Loaded()) return MCIERR_DEVICE_NOT_READY;
  const Track* t = toc_.Find(TmsfTrack(tmsf));
  if (t == nullptr || TmsfSeconds(tmsf) > 59 || TmsfFrames(tmsf) >= kSectorsPerSecond) {
    return MCIERR_OUTOFRANGE;
  }
  const std::int32_t sector = t->start +
                              (TmsfMinutes(tmsf) * 60 + TmsfSeconds(tmsf)) * kSectorsPerSecond +
                              TmsfFrames(tmsf);
  // The lead-out itself is allowed, and a position past it is refused, where PlayTo would shorten
  // it.
  if (sector > toc_.leadout) return MCIERR_OUTOFRANGE;
  Park(FrameOf(sector));
  return 0;
}

MciError DigitalDevice::OpenDoor() {
  const Delivery delivery(*this);
  if (id_ == 0) return MCIERR_INVALID_DEVICE_ID;
  Update();
  EndPlay(MCI_NOTIFY_ABORTED);
  if (!claim_->OpenTray()) return MCIERR_HARDWARE;
  source_.reset();
  state_ = State::kStopped;
  // Asks the drive again so that Mode shows the open tray at once. The disc then counts as newly
  // in when it comes back, and starts from its beginning.
  Update();
  return 0;
}

MciError DigitalDevice::CloseDoor() {
  const Delivery delivery(*this);
  if (id_ == 0) return MCIERR_INVALID_DEVICE_ID;
  Update();
  if (playback_) return 0;  // the tray of a playing drive is closed
  if (!claim_->CloseTray()) return MCIERR_HARDWARE;
  Update();
  return 0;
}

Status DigitalDevice::TrackStart(int track) {
  const Delivery delivery(*this);
  if (id_ == 0) return {MCIERR_INVALID_DEVICE_ID, 0};
  Update();
  if (!Loaded()) return {MCIERR_DEVICE_NOT_READY, 0};
  if (toc_.Find(track) == nullptr) return {MCIERR_OUTOFRANGE, 0};
  return {0, MakeTmsf(std::uint8_t(track), 0, 0, 0)};
}

Status DigitalDevice::TrackCount() {
  const Delivery delivery(*this);
  if (id_ == 0) return {MCIERR_INVALID_DEVICE_ID, 0};
  Update();
  if (!Loaded()) return {MCIERR_DEVICE_NOT_READY, 0};
  return {0, std::uint32_t(toc_.Count())};
}

Status DigitalDevice::CurrentTrack() {
  const Delivery delivery(*this);
  if (id_ == 0) return {MCIERR_INVALID_DEVICE_ID, 0};
  Update();
  if (!Loaded()) return {MCIERR_DEVICE_NOT_READY, 0};
  return {0, TmsfTrack(TmsfAt(Frame()))};
}

Status DigitalDevice::Position() {
  const Delivery delivery(*this);
  if (id_ == 0) return {MCIERR_INVALID_DEVICE_ID, 0};
  Update();
  if (!Loaded()) return {MCIERR_DEVICE_NOT_READY, 0};
  return {0, TmsfAt(Frame())};
}

Status DigitalDevice::TrackLength(int track) {
  const Delivery delivery(*this);
  if (id_ == 0) return {MCIERR_INVALID_DEVICE_ID, 0};
  Update();
  if (!Loaded()) return {MCIERR_DEVICE_NOT_READY, 0};
  const Track* t = toc_.Find(track);
  if (t == nullptr) return {MCIERR_OUTOFRANGE, 0};
  // A track of 2562 sectors gives 0 minutes, 34 seconds and 12 frames; the track byte stays 0.
  const Msf length = ToMsf(toc_.End(track) - t->start);
  return {0, MakeTmsf(0, std::uint8_t(length.minutes), std::uint8_t(length.seconds),
                      std::uint8_t(length.frames))};
}

Status DigitalDevice::Mode() {
  const Delivery delivery(*this);
  if (id_ == 0) return {MCIERR_INVALID_DEVICE_ID, MCI_MODE_NOT_READY};
  Update();
  // Tested before Loaded, which is false for an open tray too and would hide it.
  if (media_ == Media::kTrayOpen) return {0, MCI_MODE_OPEN};
  if (!Loaded()) return {0, MCI_MODE_NOT_READY};
  switch (state_) {
    case State::kPlaying:
      return {0, MCI_MODE_PLAY};
    case State::kPaused:
      return {0, MCI_MODE_PAUSE};
    default:
      return {0, MCI_MODE_STOP};
  }
}

Status DigitalDevice::Ready() {
  const Delivery delivery(*this);
  if (id_ == 0) return {MCIERR_INVALID_DEVICE_ID, 0};
  Update();
  return {0, Loaded() ? 1u : 0u};
}

// Does not call Update, so it changes nothing and still gives the last position after Close.
PlayReport DigitalDevice::Report() const {
  return {Frame(), output_.TotalPlayed(), output_.TotalUnderruns()};
}

void DigitalDevice::Update() {
  if (playback_) {
    switch (playback_->Poll()) {
      case Playback::State::kPlaying:
        if (output_.BetterWayOut()) {
          // A better way out has come (the sound server is back): the play
          // moves to it from the frame last heard.
          const std::uint64_t frame = Frame();
          // notify_ stays as it is: the move is not a new play and sends no notice.
          playback_.reset();
          StartPlayback(frame, play_end_);
        }
        return;
      case Playback::State::kEnded:
        EndPlay(MCI_NOTIFY_SUCCESSFUL);
        break;
      case Playback::State::kSourceGone:
        EndPlay(MCI_NOTIFY_FAILURE);
        // Dropped only after EndPlay has destroyed the playback that reads from it.
        source_.reset();
        drive_->Lost();
        break;
      case Playback::State::kSinkFailed: {
        // Played on by the next way out from the last frame heard.
        const std::uint64_t frame = Frame();
        output_.SinkFailed();
        playback_.reset();
        StartPlayback(frame, play_end_);
        return;
      }
    }
  }
  if (drive_ == nullptr) return;
  DriveStatus now = drive_->Check();
  if (now.media != Media::kReady) {
    media_ = now.media;
    source_.reset();
    state_ = State::kStopped;
    return;
  }
  // An unchanged disc keeps its position and its paused state. Comparing tables alone would miss a
  // disc taken out, seen as gone, and put back.
  if (media_ != Media::kReady || now.toc != toc_) {
    // A disc newly in: stopped at its start.
    media_ = Media::kReady;
    toc_ = std::move(now.toc);
    source_.reset();
    Park(FrameOf(toc_.tracks.front().start));
  }
}

// Lets a play end, fail or change its way out without any command being given.
void DigitalDevice::Watch() {
  const Delivery delivery(*this);
  Update();
  if (!playback_ && watch_ != timing::Scheduler::kNoTimer) {
    scheduler_.StopTimer(watch_);
    watch_ = timing::Scheduler::kNoTimer;
  }
}

// Needs an open source_, and the caller must have destroyed the old playback, or two would share
// that source for a moment. The watch timer is kept across restarts.
void DigitalDevice::StartPlayback(std::uint64_t frame, std::int32_t end_sector) {
  play_end_ = end_sector;
  playback_ = std::make_unique<Playback>(*source_, toc_, frame, end_sector, output_, letter_);
  state_ = State::kPlaying;
  if (watch_ == timing::Scheduler::kNoTimer) {
    watch_ = scheduler_.StartTimer(kWatch, kWatchSlack, [this] { Watch(); });
  }
  if (own_end_)
    WatchEnd();
  else
    StopEndWatch();
}

void DigitalDevice::WatchEnd(int draining_looks) {
  StopEndWatch();
  const std::uint64_t end = FrameOf(play_end_);
  const std::uint64_t at = Frame();
  // Used once only draining is left: 5, 10, 20 ms and so on to 320. The eighth delay, 640 ms, is
  // over kWatchSlack and is not waited for.
  timing::Millis delay = kEndStep * (1 << draining_looks);
  if (at < end) {
    // Rounded up: a look a little early would only find the play still on.
    delay = timing::Millis(((end - at) * 1000 + sound::kSampleRate - 1) /
                           std::uint64_t(sound::kSampleRate));
  } else if (delay > kWatchSlack) {
    return;  // a sink this slow to drain is left to the watch
  }
  end_watch_ = scheduler_.SingleShot(delay, timing::Millis(0), [this, at, end, draining_looks] {
    // Cleared first, because this timer has fired. A value found here after Update then means that
    // Update restarted the play and set a new look, which replaces this one.
    end_watch_ = timing::Scheduler::kNoTimer;
    const Delivery delivery(*this);
    Update();
    if (!playback_ || !own_end_ || end_watch_ != timing::Scheduler::kNoTimer) return;
    const std::uint64_t now = Frame();
    if (now < end && now == at) return;  // nothing played meanwhile: left to the watch
    // The count goes up only when the last frame had been reached at the previous look too, so the
    // first draining look waits the shortest time.
    WatchEnd(now < end ? 0 : draining_looks + (at < end ? 0 : 1));
  });
}

void DigitalDevice::StopEndWatch() {
  if (end_watch_ == timing::Scheduler::kNoTimer) return;
  scheduler_.StopTimer(end_watch_);
  end_watch_ = timing::Scheduler::kNoTimer;
}

// May be called with nothing playing: the position stays, the timers stop, and Send does nothing
// without a waiting notice.
void DigitalDevice::EndPlay(std::uint32_t notice, bool pausing) {
  if (playback_) {
    cursor_ = Frame();
    if (pausing) playback_->Pause();
    playback_.reset();
    state_ = State::kStopped;
  }
  if (watch_ != timing::Scheduler::kNoTimer) {
    scheduler_.StopTimer(watch_);
    watch_ = timing::Scheduler::kNoTimer;
  }
  StopEndWatch();
  Send(notice);
}

void DigitalDevice::Send(std::uint32_t notice) {
  if (!notify_) return;
  // The id is copied now because Close sets id_ to 0 before the notice goes out. Clearing notify_
  // afterwards is what limits a play to one notice.
  outbox_.push_back({std::move(notify_), notice, id_});
  notify_ = nullptr;
}

void DigitalDevice::Deliver() {
  // Moved to a local list first: a handler may give a new command, whose own Delivery would
  // otherwise change the list being walked.
  auto out = std::move(outbox_);
  outbox_.clear();
  for (Notice& n : out) {
    n.notify(n.code, n.id);
  }
}

// Any play must have ended before this, since Frame ignores cursor_ while a playback exists.
void DigitalDevice::Park(std::uint64_t frame) {
  cursor_ = frame;
  state_ = State::kStopped;
}

std::uint64_t DigitalDevice::Frame() const {
  return playback_ ? playback_->Frame() : cursor_;
}

std::uint32_t DigitalDevice::TmsfAt(std::uint64_t frame) const {
  // Part sectors are dropped and the lead-out is the limit. On the demo disc frame 1947456 is
  // sector 3312, 750 past the start of track 2, which gives (2, 0:10:00).
  const auto sector =
      std::int32_t(std::min<std::uint64_t>(frame / kFramesPerSector, std::uint64_t(toc_.leadout)));
  const Track* t = toc_.At(sector);
  if (t == nullptr) t = &toc_.tracks.front();
  const Msf in = ToMsf(std::max(sector - t->start, 0));
  return MakeTmsf(std::uint8_t(t->number), std::uint8_t(in.minutes), std::uint8_t(in.seconds),
                  std::uint8_t(in.frames));
}

std::unique_ptr<Device> MakeDevice(Drives& drives, timing::Scheduler& scheduler,
                                   sound::Output& output) {
  return std::make_unique<DigitalDevice>(drives, scheduler, output);
}

}  // namespace cdaudio

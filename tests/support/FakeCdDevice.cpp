// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeCdDevice.h"

#include <algorithm>
#include <cstdio>

using namespace cdaudio;

namespace {
// Plays a CD by arithmetic alone: the disc is a list of track lengths, and during a play the
// position is worked out from the scheduler's clock. StartPlay notes where and when the play began
// and sets one timer for its end; EndPlay freezes the position and gives the notice, whether the
// timer or another command ended the play. Inside, positions are frames from the start of the
// disc, and they become track, minute, second and frame only where a command takes or returns
// them.
constexpr long kFramesPerSecond = 75;
}

FakeCdDevice::~FakeCdDevice() {
  // The timer's callback holds `this`, so it must not outlive the device.
  if (end_timer_ != timing::Scheduler::kNoTimer) scheduler_.StopTimer(end_timer_);
}

void FakeCdDevice::InsertDisc(std::vector<int> trackSeconds) {
  tracks_ = std::move(trackSeconds);
  frame_ = 0;
}

bool FakeCdDevice::IsReady() const {
  return !tracks_.empty() && !door_open_ && scheduler_.Now() >= ready_at_;
}

long FakeCdDevice::DiscFrames() const {
  long n = 0;
  for (int s : tracks_)
    n += s * kFramesPerSecond;
  return n;
}

long FakeCdDevice::TrackFirstFrame(int track) const {
  long n = 0;
  for (int i = 1; i < track && i <= int(tracks_.size()); ++i)
    n += tracks_[i - 1] * kFramesPerSecond;
  return n;
}

// Searches from the last track, so a boundary belongs to the track that starts there: with tracks
// of 10 and 20 seconds, frame 749 is in track 1 and 750 in track 2. The very end of the disc
// counts as the last track.
int FakeCdDevice::TrackOf(long frame) const {
  for (int t = int(tracks_.size()); t >= 1; --t)
    if (frame >= TrackFirstFrame(t)) return t;
  return 1;
}

long FakeCdDevice::Frame() const {
  if (state_ != State::Playing) return frame_;
  // The clock counts microseconds here: 2000000 of them make 150 frames. The result is capped
  // below because the clock may be read past the end before the timer has fired.
  const long elapsed =
      long((scheduler_.Now() - play_started_).count() * kFramesPerSecond / 1000000);
  return std::min(play_from_ + elapsed, play_end_);
}

MciError FakeCdDevice::Open(char letter) {
  Log(std::string("open ") + letter);
  if (held_elsewhere) return MCIERR_MUST_USE_SHAREABLE;
  if (id_ != 0) return MCIERR_DEVICE_OPEN;
  id_ = 1;
  ++open_count;
  opened_letter = letter;
  return 0;
}

MciError FakeCdDevice::Close() {
  Log("close");
  if (state_ == State::Playing) EndPlay(MCI_NOTIFY_ABORTED);
  id_ = 0;
  return 0;
}

MciError FakeCdDevice::SetTimeFormat(std::uint32_t format) {
  Log("tmsf");
  return format == MCI_FORMAT_TMSF ? 0 : MCIERR_BAD_TIME_FORMAT;
}

void FakeCdDevice::EndPlay(std::uint32_t code) {
  // Read before the state changes, as Frame() follows the clock only while playing.
  frame_ = Frame();
  state_ = State::Stopped;
  if (end_timer_ != timing::Scheduler::kNoTimer) scheduler_.StopTimer(end_timer_);
  end_timer_ = timing::Scheduler::kNoTimer;
  // Taken out and cleared before the call, so a handler that starts a new play does not have its
  // own notice wiped.
  Notify n = std::move(notify_);
  notify_ = nullptr;
  if (n) n(code, id_);
}

MciError FakeCdDevice::Play(Notify notify) {
  Log("play");
  return StartPlay(DiscFrames(), std::move(notify));
}

MciError FakeCdDevice::PlayTo(std::uint32_t to, Notify notify) {
  char text[48];
  std::snprintf(text, sizeof text, "play to %d %02d:%02d", TmsfTrack(to), TmsfMinutes(to),
                TmsfSeconds(to));
  Log(text);
  if (!IsReady()) return MCIERR_DEVICE_NOT_READY;
  if (TmsfTrack(to) < 1 || TmsfTrack(to) > int(tracks_.size())) return MCIERR_OUTOFRANGE;
  // With a first track of 10 seconds, track 2 at 00:05 is 750 + 375 = frame 1125.
  const long end = TrackFirstFrame(TmsfTrack(to)) +
                   (TmsfMinutes(to) * 60 + TmsfSeconds(to)) * kFramesPerSecond + TmsfFrames(to);
  return StartPlay(std::min(end, DiscFrames()), std::move(notify));
}

MciError FakeCdDevice::StartPlay(long end, Notify notify) {
  if (!IsReady()) return MCIERR_DEVICE_NOT_READY;
  // The old play ends first, which leaves its position in `frame_` for the new one to go on from.
  if (state_ == State::Playing) EndPlay(MCI_NOTIFY_SUPERSEDED);
  if (frame_ >= DiscFrames()) frame_ = 0;
  state_ = State::Playing;
  play_from_ = frame_;
  // An end behind the position makes a play of no length, which still ends through the timer as a
  // success.
  play_end_ = std::max(end, frame_);
  play_started_ = scheduler_.Now();
  notify_ = std::move(notify);
  const long left = play_end_ - frame_;
  end_timer_ = scheduler_.StartTimer(timing::Millis(left * 1000 / kFramesPerSecond),
                                     [this] { EndPlay(MCI_NOTIFY_SUCCESSFUL); });
  return 0;
}

MciError FakeCdDevice::Pause() {
  Log("pause");
  if (state_ == State::Playing) EndPlay(MCI_NOTIFY_ABORTED);
  if (!tracks_.empty()) state_ = State::Paused;
  return 0;
}

MciError FakeCdDevice::Stop() {
  Log("stop");
  if (state_ == State::Playing) EndPlay(MCI_NOTIFY_ABORTED);
  state_ = State::Stopped;
  return 0;
}

MciError FakeCdDevice::SeekToStart() {
  Log("seek start");
  if (state_ == State::Playing) EndPlay(MCI_NOTIFY_ABORTED);
  state_ = State::Stopped;
  // Set after EndPlay, which would otherwise write the played position over it.
  frame_ = 0;
  return IsReady() ? 0 : MCIERR_DEVICE_NOT_READY;
}

MciError FakeCdDevice::SeekTo(std::uint32_t tmsf) {
  char text[48];
  std::snprintf(text, sizeof text, "seek %d %02d:%02d", TmsfTrack(tmsf), TmsfMinutes(tmsf),
                TmsfSeconds(tmsf));
  Log(text);
  if (state_ == State::Playing) EndPlay(MCI_NOTIFY_ABORTED);
  state_ = State::Stopped;
  if (!IsReady()) return MCIERR_DEVICE_NOT_READY;
  // A track out of range is moved to the nearest one, where PlayTo refuses it. The clamp needs at
  // least one track, which IsReady has just made sure of.
  const int track = std::clamp<int>(TmsfTrack(tmsf), 1, int(tracks_.size()));
  frame_ = TrackFirstFrame(track) +
           (TmsfMinutes(tmsf) * 60 + TmsfSeconds(tmsf)) * kFramesPerSecond + TmsfFrames(tmsf);
  return 0;
}

MciError FakeCdDevice::OpenDoor() {
  Log("door open");
  if (state_ == State::Playing) EndPlay(MCI_NOTIFY_ABORTED);
  state_ = State::Stopped;
  door_open_ = true;
  return 0;
}

MciError FakeCdDevice::CloseDoor() {
  Log("door closed");
  // Only a door that was open starts the spin-up; closing a closed one still returns the position
  // to the start.
  if (door_open_) ready_at_ = scheduler_.Now() + timing::Millis(spin_up_ms);
  door_open_ = false;
  frame_ = 0;
  return 0;
}

Status FakeCdDevice::TrackStart(int track) {
  if (!IsReady() || track < 1 || track > int(tracks_.size())) return {MCIERR_OUTOFRANGE, 0};
  return {0, MakeTmsf(std::uint8_t(track), 0, 0, 0)};
}

Status FakeCdDevice::TrackCount() {
  if (!IsReady()) return {MCIERR_DEVICE_NOT_READY, 0};
  return {0, std::uint32_t(tracks_.size())};
}

Status FakeCdDevice::CurrentTrack() {
  if (!IsReady()) return {MCIERR_DEVICE_NOT_READY, 0};
  return {0, std::uint32_t(TrackOf(Frame()))};
}

Status FakeCdDevice::Position() {
  if (!IsReady()) return {MCIERR_DEVICE_NOT_READY, 0};
  const long f = Frame();
  const int t = TrackOf(f);
  // 4580 frames into a track are 61 seconds and 5 frames, given as 1 minute, 1 second, 5 frames.
  const long in = f - TrackFirstFrame(t);
  return {0,
          MakeTmsf(std::uint8_t(t), std::uint8_t(in / kFramesPerSecond / 60),
                   std::uint8_t(in / kFramesPerSecond % 60), std::uint8_t(in % kFramesPerSecond))};
}

Status FakeCdDevice::TrackLength(int track) {
  if (!IsReady() || track < 1 || track > int(tracks_.size())) return {MCIERR_OUTOFRANGE, 0};
  const int s = tracks_[track - 1];
  return {0, MakeTmsf(0, std::uint8_t(s / 60), std::uint8_t(s % 60), 0)};
}

Status FakeCdDevice::Mode() {
  // Asked first, because an open door also makes IsReady false and would be reported as not ready.
  if (door_open_) return {0, MCI_MODE_OPEN};
  if (!IsReady()) return {0, MCI_MODE_NOT_READY};
  switch (state_) {
    case State::Playing:
      return {0, MCI_MODE_PLAY};
    case State::Paused:
      return {0, MCI_MODE_PAUSE};
    case State::Stopped:
      return {0, MCI_MODE_STOP};
  }
  return {0, MCI_MODE_NOT_READY};
}

Status FakeCdDevice::Ready() {
  return {0, IsReady() ? 1u : 0u};
}

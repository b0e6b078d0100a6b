// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/MprisModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <utility>

#include "app/FMainForm.h"
#include "app/PanelCommands.h"
#include "platform/cdaudio/Mci.h"
#include "platform/files/FolderWatch.h"
#include "platform/store/Store.h"
#include "toolkit/Application.h"

using namespace tk;
using namespace cdaudio;

namespace {

// Nobody seeks further than this; it keeps the step count sane.
constexpr std::int64_t kLongestSeekSeconds = 100 * 60;

bool Usable(const TControl* b) {
  return b->Enabled() && b->Visible();
}

// Minutes, seconds and frames of a packed position or length.
std::int64_t MicrosOf(std::uint32_t tmsf) {
  const std::int64_t seconds = TmsfMinutes(tmsf) * 60 + TmsfSeconds(tmsf);
  return seconds * 1'000'000 + TmsfFrames(tmsf) * 1'000'000 / 75;
}

}  // namespace

TMprisModel::TMprisModel(TMainForm& form, timing::Scheduler& scheduler)
    : form_(form), scheduler_(scheduler) {
  last_ = State();
  Anchor(scheduler_.Now(), Running());
  // Nobody sees the poll to the moment: it waits up to two of its intervals
  // for a wake that is coming anyway (the panel's timers, the sound's tick),
  // a missed one dropped, so that it never wakes the program on its own.
  poll_ = scheduler_.StartTimer(kPoll, 2 * kPoll, [this] {
    try {
      Poll();
    } catch (const std::exception&) {
      // The catalogue could not be read this time; the next poll tries again.
    }
  });
}

TMprisModel::~TMprisModel() {
  scheduler_.StopTimer(poll_);
}

bool TMprisModel::LookOutside(const std::string& path) const {
  if (path != watched_path_) {
    // The store's file and its journal: another program's commit writes
    // there.
    watched_path_ = path;
    const std::filesystem::path file(path);
    store_folder_ =
        std::make_unique<files::FolderWatch>(scheduler_, [this] { store_written_ = true; });
    if (!store_folder_->Add(file.parent_path().string(), {{}, {}, {file.filename().string()}},
                            true))
      store_folder_.reset();
    store_written_ = true;
  }
  if (store_folder_) return std::exchange(store_written_, false);
  const timing::Duration now = scheduler_.Now();
  const bool look = !looked_outside_ || now - *looked_outside_ >= kLookOutside;
  if (look) looked_outside_ = now;
  return look;
}

bool TMprisModel::Running() const {
  return form_.FPlayerMode == MCI_MODE_PLAY && form_.Timer->Enabled();
}

void TMprisModel::Anchor(timing::Duration at, bool running) {
  anchor_tmsf_ = form_.FPosition;
  anchor_us_ = PanelPositionUs();
  anchor_at_ = at;
  anchor_running_ = running;
}

std::int64_t TMprisModel::PanelPositionUs() const {
  return MicrosOf(form_.FPosition);
}

std::string TMprisModel::TrackId() const {
  if (form_.FTrackCount == 0) return kNoTrack;
  // Object path elements take letters, digits and underscores only.
  std::string serial = form_.MyDiscMan1->Serial();
  for (char& c : serial)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  if (serial.empty()) serial = "unknown";
  return "/org/quorvane/cdplayer/disc_" + serial + "/track_" + std::to_string(form_.FTrack);
}

const TMprisModel::Names& TMprisModel::TrackNames() const {
  TMyDiscMan& disc = *form_.MyDiscMan1;
  const std::shared_ptr<store::Store> in_use =
      disc.StoreInUse() ? disc.StoreInUse() : store::DefaultStore();
  // Asked before the names are read: a change landing while they are read
  // moves it again, and the next poll reads them once more. Our own writes
  // (the naming dialog) show at once; another program's, which cost the
  // store a look at the file, once its folder says the file was written.
  const std::uint64_t revision = in_use->Revision(LookOutside(in_use->Path()));
  if (names_ && names_->serial == disc.Serial() && names_->track == form_.FTrack &&
      names_->track_count == form_.FTrackCount && names_->revision == revision &&
      names_->store.lock() == in_use)
    return *names_;
  Names fresh{disc.Serial(), form_.FTrack, form_.FTrackCount, in_use, revision, {}, {}, {}};
  // A stand-in name is not sent: the desktop would show "No Name" by
  // "Unknown" as if they were the song and the artist.
  using Kind = TMyDiscMan::TNameKind;
  fresh.title = disc.TrackTitle(form_.FTrack);
  fresh.album = disc.Title();
  if (TMyDiscMan::IsPlaceholder(Kind::Title, fresh.album)) fresh.album.clear();
  fresh.artist = disc.Artist();
  if (TMyDiscMan::IsPlaceholder(Kind::Artist, fresh.artist)) fresh.artist.clear();
  names_ = std::move(fresh);
  return *names_;
}

TMprisState TMprisModel::State() const {
  TMprisState s;
  switch (form_.FPlayerMode) {
    case MCI_MODE_PLAY:
      s.playback_status = "Playing";
      break;
    case MCI_MODE_PAUSE:
      s.playback_status = "Paused";
      break;
    default:
      s.playback_status = "Stopped";
  }
  s.track.id = TrackId();
  if (form_.FTrackCount != 0) {
    s.track.length_us = MicrosOf(form_.FTrackLength);
    const Names& names = TrackNames();
    s.track.title = names.title;
    s.track.album = names.album;
    s.track.artist = names.artist;
    s.track.number = form_.FTrack;
    s.position_us = PanelPositionUs();
    // The panel reads the device twice a second; between its reads the
    // position moves on with the clock.
    if (form_.FPosition == anchor_tmsf_ && anchor_running_ && Running()) {
      const auto since =
          std::chrono::duration_cast<std::chrono::microseconds>(scheduler_.Now() - anchor_at_);
      s.position_us = anchor_us_ + std::min<std::int64_t>(since.count(), 1'000'000);
    }
    if (s.track.length_us > 0) s.position_us = std::min(s.position_us, s.track.length_us);
  }
  if (form_.MasterAux1->Active()) {
    s.volume = form_.Volumebar->Volume() / double(TVolumebar::kMaxVolume);
    s.can_set_volume = form_.Volumebar->Enabled();
  }
  s.can_play = Usable(form_.PlayButton);
  s.can_pause = Usable(form_.PlayButton);
  s.can_go_next = Usable(form_.NextButton);
  s.can_go_previous = Usable(form_.PrevButton);
  s.can_seek = Usable(form_.SkipNextButton) && Usable(form_.SkipBackButton);
  s.shuffle = form_.Shuffle1->Checked();
  s.loop_status = form_.RepeatButton1->Continue() ? "Playlist" : "None";
  return s;
}

void TMprisModel::Poll() {
  const TMprisState now = State();
  Changes changes;
  auto differs = [&](bool changed, const char* name) {
    if (changed) changes.properties.push_back(name);
  };
  differs(now.playback_status != last_.playback_status, "PlaybackStatus");
  differs(now.track != last_.track, "Metadata");
  differs(now.volume != last_.volume, "Volume");
  differs(now.can_go_next != last_.can_go_next, "CanGoNext");
  differs(now.can_go_previous != last_.can_go_previous, "CanGoPrevious");
  differs(now.can_play != last_.can_play, "CanPlay");
  differs(now.can_pause != last_.can_pause, "CanPause");
  differs(now.can_seek != last_.can_seek, "CanSeek");
  differs(now.shuffle != last_.shuffle, "Shuffle");
  differs(now.loop_status != last_.loop_status, "LoopStatus");

  const timing::Duration at = scheduler_.Now();
  const bool running = Running();
  if (form_.FPosition != anchor_tmsf_) {
    // Playing moves the position on by the time gone by; anything else
    // within the same track is a jump.
    const std::int64_t panel = PanelPositionUs();
    std::int64_t expected = anchor_us_;
    if (anchor_running_) {
      expected += std::chrono::duration_cast<std::chrono::microseconds>(at - anchor_at_).count();
    }
    changes.seeked = now.track.id == last_.track.id && now.track.id != kNoTrack &&
                     std::llabs(panel - expected) > kJumpUs;
    Anchor(at, running);
  } else if (running != anchor_running_) {
    Anchor(at, running);  // the play starts or stands still from here
  }
  changes.seeked = changes.seeked || seeked_;
  seeked_ = false;
  last_ = now;
  if ((!changes.properties.empty() || changes.seeked) && OnChanged) OnChanged(State(), changes);
}

void TMprisModel::Command(const std::function<void()>& f) {
  // While the panel is disabled (a dialog of ours is open) it takes no
  // commands from anywhere.
  if (!form_.Enabled()) return;
  if (Application != nullptr) {
    Application->Guard(f);
  } else {
    f();
  }
  Poll();
}

void TMprisModel::Raise() {
  form_.ComeForward();
}

void TMprisModel::Quit() {
  TControl* power = form_.PowerButton1;
  if (power->OnClick) power->OnClick(power);
}

void TMprisModel::Play() {
  Command([this] { RunPanelCommand(form_, "play"); });
}

void TMprisModel::Pause() {
  Command([this] { RunPanelCommand(form_, "pause"); });
}

void TMprisModel::PlayPause() {
  Command([this] { RunPanelCommand(form_, "play-pause"); });
}

void TMprisModel::Stop() {
  Command([this] { RunPanelCommand(form_, "stop"); });
}

void TMprisModel::Next() {
  Command([this] { RunPanelCommand(form_, "next"); });
}

void TMprisModel::Previous() {
  Command([this] { RunPanelCommand(form_, "previous"); });
}

void TMprisModel::SeekSteps(std::int64_t seconds) {
  seconds = std::clamp(seconds, -kLongestSeekSeconds, kLongestSeekSeconds);
  if (seconds == 0) return;
  TControl* b = seconds > 0 ? static_cast<TControl*>(form_.SkipNextButton) : form_.SkipBackButton;
  if (!Usable(b) || !b->OnMouseDown || !b->OnClick || !b->OnMouseUp) return;
  // A press (the first step), a click for each step after it, and the
  // release, where the device is positioned and a stopped play goes on.
  b->OnMouseDown(b, TMouseButton::mbLeft, ssLeft, 0, 0);
  for (std::int64_t i = 1; i < std::llabs(seconds); ++i) {
    const std::uint32_t before = form_.FPosition;
    b->OnClick(b);
    if (form_.FPosition == before) break;  // the start or the end of the track
  }
  b->OnMouseUp(b, TMouseButton::mbLeft, 0, 0, 0);
  seeked_ = true;
}

void TMprisModel::Seek(std::int64_t offset_us) {
  Command([this, offset_us] { SeekSteps(std::llround(double(offset_us) / 1e6)); });
}

void TMprisModel::SetPosition(const std::string& track_id, std::int64_t position_us) {
  Command([this, &track_id, position_us] {
    const TMprisState now = State();
    if (track_id != now.track.id || track_id == kNoTrack) return;
    if (position_us < 0 || position_us > now.track.length_us) return;
    const std::int64_t from = TmsfMinutes(form_.FPosition) * 60 + TmsfSeconds(form_.FPosition);
    SeekSteps(position_us / 1'000'000 - from);
  });
}

std::string TMprisModel::OpenUri(const std::string& uri) {
  if (uri.rfind("file://", 0) != 0 && uri.rfind("cdda://", 0) != 0)
    return "only file:// and cdda:// URIs open here";
  return form_.AskToOpen({uri});
}

bool TMprisModel::SetVolume(double volume) {
  if (!State().can_set_volume) return false;
  Command([this, volume] {
    if (std::isnan(volume)) return;
    const int level = int(std::lround(std::clamp(volume, 0.0, 1.0) * TVolumebar::kMaxVolume));
    form_.Volumebar->SetVolume(level);
    // The bar's click writes its level to the master volume.
    if (form_.Volumebar->OnClick) form_.Volumebar->OnClick(form_.Volumebar);
  });
  return true;
}

void TMprisModel::SetShuffle(bool on) {
  Command([this, on] {
    if (form_.Shuffle1->Checked() != on) form_.Shuffle1->Click();
  });
}

bool TMprisModel::SetLoopStatus(const std::string& status) {
  if (status != "Playlist" && status != "None") return false;
  Command([this, on = status == "Playlist"] {
    if (form_.RepeatButton1->Continue() != on) PressPanelButton(form_.RepeatButton1);
  });
  return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/time/Scheduler.h"

class TMainForm;
namespace files {
class FolderWatch;
}
namespace store {
class Store;
}

// One track as the desktop's media controls see it.
struct TMprisTrack {
  std::string id;  // a D-Bus object path, TMprisModel::kNoTrack without a disc
  std::int64_t length_us = 0;
  // The track's name, or "Track n" while it has none of its own.
  std::string title;
  std::string album;   // the disc's title; empty while it has none
  std::string artist;  // the disc's artist; empty while it has none
  int number = 0;
  friend bool operator==(const TMprisTrack&, const TMprisTrack&) = default;
};

// The player in the terms of the MPRIS2 Player interface.
struct TMprisState {
  std::string playback_status = "Stopped";  // "Playing", "Paused" or "Stopped"
  TMprisTrack track;
  std::int64_t position_us = 0;  // within the track
  double volume = 0;             // the master volume, 0.0 to 1.0
  bool can_set_volume = false;   // false without a master volume control
  bool can_go_next = false;
  bool can_go_previous = false;
  bool can_play = false;
  bool can_pause = false;
  bool can_seek = false;
  bool shuffle = false;              // the tray's "Shuffle"
  std::string loop_status = "None";  // "Playlist" while the panel repeats the disc
};

// What the desktop's media controls (MPRIS2 on the session bus) see of the
// main window and what they may ask of it. Every command presses the panel's
// own button through its events, and only where the panel would let it be
// pressed: a disabled or hidden button, or a panel disabled while a dialog is
// open, makes the command do nothing.
//
// The state comes from the main window's fields and controls on a cheap poll;
// each poll that finds a change reports it. The track's names are read from
// the catalogue only when the track or the catalogue's store changed; a
// change by another program is looked for when the store's folder says its
// file was written (or, where it cannot be watched, once every
// kLookOutside).
class TMprisModel {
 public:
  static constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
  static constexpr timing::Millis kPoll{250};
  static constexpr timing::Millis kLookOutside{1000};
  // A position that moves by more than this against the clock has jumped.
  static constexpr std::int64_t kJumpUs = 750'000;

  TMprisModel(TMainForm& form, timing::Scheduler& scheduler);
  ~TMprisModel();
  TMprisModel(const TMprisModel&) = delete;
  TMprisModel& operator=(const TMprisModel&) = delete;

  // The state now, the position carried on from the panel's last poll of the
  // device while it plays.
  TMprisState State() const;

  // The Player interface's properties that changed, by their names, and
  // whether the position jumped (a seek, not the play moving on).
  struct Changes {
    std::vector<std::string> properties;
    bool seeked = false;
  };
  std::function<void(const TMprisState& now, const Changes& changes)> OnChanged;

  // The window as the tray's "Show" brings it, and the power button.
  void Raise();
  void Quit();
  void Play();
  void Pause();
  void PlayPause();
  void Stop();
  void Next();
  void Previous();
  // Whole seconds, nearest, through the seek buttons' steps: the device is
  // positioned once, at the end, and never beyond the track's bounds.
  void Seek(std::int64_t offset_us);
  // Ignored for another track or a position outside this one.
  void SetPosition(const std::string& track_id, std::int64_t position_us);
  // A file:// or cdda:// URI, opened as a drop is once the call has its
  // answer; the refusal's one line, or "" when it names a disc.
  std::string OpenUri(const std::string& uri);
  // Through the volume bar; false where there is no master volume to set.
  bool SetVolume(double volume);
  // Through the tray's "Shuffle".
  void SetShuffle(bool on);
  // "Playlist" and "None" through the panel's repeat button; false, changing
  // nothing, for anything else ("Track": a disc repeats whole or not at all).
  bool SetLoopStatus(const std::string& status);

  // Looks for changes now (the poll timer does this on its own).
  void Poll();

 private:
  void Command(const std::function<void()>& f);
  void SeekSteps(std::int64_t seconds);
  bool Running() const;  // playing, and the panel's status timer reading the device
  void Anchor(timing::Duration at, bool running);
  std::int64_t PanelPositionUs() const;
  std::string TrackId() const;

  // The names of the track that plays, as read for this disc, track and
  // store revision.
  struct Names {
    std::string serial;
    int track = 0;
    int track_count = 0;
    std::weak_ptr<store::Store> store;
    std::uint64_t revision = 0;
    std::string title, album, artist;
  };
  const Names& TrackNames() const;
  // Whether the names must look for another program's change to the store
  // on `path` now.
  bool LookOutside(const std::string& path) const;

  TMainForm& form_;
  timing::Scheduler& scheduler_;
  timing::Scheduler::TimerId poll_ = timing::Scheduler::kNoTimer;
  TMprisState last_;
  // The panel's position, when this model first saw it and whether the
  // play was running then: the position moves on from there while it runs.
  std::int64_t anchor_us_ = 0;
  timing::Duration anchor_at_{0};
  std::uint32_t anchor_tmsf_ = 0;
  bool anchor_running_ = false;
  bool seeked_ = false;  // a seek command moved the position
  mutable std::optional<Names> names_;
  mutable std::optional<timing::Duration> looked_outside_;
  // The folder of the store in use, while it can be watched.
  mutable std::unique_ptr<files::FolderWatch> store_folder_;
  mutable std::string watched_path_;
  mutable bool store_written_ = true;  // since the last look
};

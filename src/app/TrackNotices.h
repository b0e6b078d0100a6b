// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "catalogue/MyDiscMan.h"

// What the desktop is told of a new track.
struct TTrackNotice {
  std::string summary;  // "Track 3: Name", or "Track 3" while it has no name
  std::string body;     // "Artist - Title", either alone, or empty
  friend bool operator==(const TTrackNotice&, const TTrackNotice&) = default;
};

// "Notify": a word to the desktop when the track changes while the panel
// cannot be seen (hidden in the tray, minimised, covered wholly). Nothing
// while it can be seen: the panel shows the track itself. One word per
// track: the same track shown again (a pause and play, the panel coming
// back) says nothing.
class TTrackNotices {
 public:
  static constexpr char kSwitch[] = "Notify";  // on unless a number that is 0

  // The desktop's notifications; empty for none.
  explicit TTrackNotices(std::function<void(const TTrackNotice&)> send) : send_(std::move(send)) {}

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }

  // The panel came to `track` of the disc `names` is open on.
  void TrackShown(TMyDiscMan& names, std::uint8_t track, bool panel_seen);
  // What would be said of `track` now.
  static TTrackNotice NoticeOf(TMyDiscMan& names, std::uint8_t track);

 private:
  std::function<void(const TTrackNotice&)> send_;
  bool enabled_ = true;
  std::string serial_;  // the track last shown, told or not
  std::uint8_t track_ = 0;
};
